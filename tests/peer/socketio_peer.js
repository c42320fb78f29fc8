// Scripted Socket.IO server for the event-socket tests.
//
// Started as `node socketio_peer.js '<config JSON>'`; listens on 127.0.0.1
// (config.port, 0 for any) and prints {"event":"listening","port":N}. Reports
// go to stdout as JSON lines; commands come on stdin as JSON lines and are
// answered with {"event":"ack","seq":...}. Exits when stdin closes.
//
// config: transports (server side, e.g. ["polling"] to refuse WebSocket),
// pingInterval, pingTimeout, maxHttpBufferSize, connectTimeout, port,
// watchRequests (report every HTTP request and upgrade with its headers),
// holdUpgrades (with watchRequests and no WebSocket: leave upgrades hanging),
// reportFrames (report every message a client sends as the text that arrived,
// {"event":"frame","id":...,"data":"2[...]"}, before socket.io reads it).
"use strict";

const http = require("http");
const { report, serveCommands } = require("./peer_control");
const { Server } = require("socket.io");

const config = JSON.parse(process.argv[2] || "{}");

const tcpSockets = new Set();
const httpServer = http.createServer();
httpServer.on("connection", (s) => {
  tcpSockets.add(s);
  s.on("close", () => tcpSockets.delete(s));
});
const io = new Server(httpServer, {
  transports: config.transports || ["polling", "websocket"],
  pingInterval: config.pingInterval || 25000,
  pingTimeout: config.pingTimeout || 20000,
  maxHttpBufferSize: config.maxHttpBufferSize || 1e6,
  connectTimeout: config.connectTimeout || 45000,
});

// Watchers go in after socket.io has taken over the "request" event, so that
// they see its requests too.
if (config.watchRequests) {
  httpServer.prependListener("request", (req) =>
    report({ event: "request", method: req.method, url: req.url, headers: req.headers }));
  httpServer.prependListener("upgrade", (req, socket) => {
    report({ event: "upgrade", url: req.url, headers: req.headers });
    // Without WebSocket on the server nobody else answers an upgrade: refuse
    // it as a server without the watcher would (unless told to hang).
    if (httpServer.listenerCount("upgrade") === 1 && !config.holdUpgrades) {
      socket.end("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
    }
  });
}

const state = {
  reject: null,        // { message, data, count } refuses that many CONNECTs (-1: all)
  holdConnect: false,  // leaves CONNECTs unanswered
};

io.use((socket, next) => {
  if (state.holdConnect) {
    report({ event: "connect_held", transport: socket.conn.transport.name });
    return;
  }
  if (state.reject && state.reject.count !== 0) {
    if (state.reject.count > 0) state.reject.count--;
    const err = new Error(state.reject.message || "refused");
    if (state.reject.data !== undefined) err.data = state.reject.data;
    report({ event: "rejected", auth: socket.handshake.auth });
    return next(err);
  }
  next();
});

io.engine.on("connection_error", (err) =>
  report({ event: "connection_error", code: err.code, message: err.message }));

io.on("connection", (socket) => {
  report({
    event: "connection",
    id: socket.id,
    transport: socket.conn.transport.name,
    url: socket.request.url,
    query: socket.handshake.query,
    headers: socket.handshake.headers,
    auth: socket.handshake.auth,
  });
  socket.conn.on("upgrade", (t) => report({ event: "upgrade_done", id: socket.id, transport: t.name }));
  socket.conn.on("packet", (p) => {
    if (p.type === "pong") report({ event: "pong", id: socket.id });
    if (config.reportFrames && p.type === "message") report({ event: "frame", id: socket.id, data: p.data });
  });
  socket.onAny((name, ...args) => {
    report({ event: "event", id: socket.id, name, args });
    if (name === "echo") socket.emit("echo", ...args);
  });
  socket.on("disconnect", (reason) => report({ event: "disconnect", id: socket.id, reason }));
});

function targets(cmd) {
  const all = [...io.of("/").sockets.values()];
  return cmd.id ? all.filter((s) => s.id === cmd.id) : all;
}

// Leaves a connection open but stops every packet towards the client: no
// pings, no data. The server's own ping timeout goes with it.
function silence(conn) {
  clearTimeout(conn.pingIntervalTimer);
  clearTimeout(conn.pingTimeoutTimer);
  const dummy = { refresh() {} };
  conn.pingIntervalTimer = dummy;
  conn.pingTimeoutTimer = dummy;
  conn.schedulePing = () => {};
  conn.resetPingTimeout = () => {};
  conn.sendPacket = () => {};
}

const commands = {
  emit(cmd) {
    for (const s of targets(cmd)) s.emit(cmd.name, ...(cmd.args || []));
  },
  emitBig(cmd) {
    const big = "x".repeat(cmd.size);
    for (const s of targets(cmd)) s.emit(cmd.name, big);
  },
  // An event with a binary attachment (the client does not take binary).
  emitBinary(cmd) {
    for (const s of targets(cmd)) s.emit(cmd.name, Buffer.from([1, 2, 3]));
  },
  // A Socket.IO DISCONNECT: the client must not reconnect by itself.
  disconnect(cmd) {
    for (const s of targets(cmd)) s.disconnect(false);
  },
  // Closes the Engine.IO session (close packet / WebSocket close).
  drop(cmd) {
    for (const s of targets(cmd)) s.conn.close();
  },
  // Cuts every TCP connection at once, as a network fault would.
  cut() {
    for (const s of tcpSockets) s.destroy();
  },
  stall(cmd) {
    for (const s of targets(cmd)) silence(s.conn);
  },
  // One raw Engine.IO message (a Socket.IO packet of the test's making).
  raw(cmd) {
    for (const s of targets(cmd)) s.conn.write(cmd.data);
  },
  // One raw Engine.IO packet of a given type name ("noop", "upgrade", ...).
  rawPacket(cmd) {
    for (const s of targets(cmd)) s.conn.sendPacket(cmd.type, cmd.data);
  },
  // One raw WebSocket frame, bypassing Engine.IO (WebSocket clients only).
  rawFrame(cmd) {
    for (const s of targets(cmd)) {
      const t = s.conn.transport;
      if (t.name === "websocket") t.socket.send(cmd.data);
    }
  },
  setReject(cmd) {
    state.reject = cmd.count === 0 ? null : { message: cmd.message, data: cmd.data, count: cmd.count ?? -1 };
  },
  holdConnect(cmd) {
    state.holdConnect = !!cmd.on;
  },
  clients() {
    report({
      event: "clients",
      ids: [...io.of("/").sockets.values()].map((s) => ({ id: s.id, transport: s.conn.transport.name })),
      engineCount: io.engine.clientsCount,
    });
  },
};

serveCommands({ commands, io, httpServer, tcpSockets, port: config.port });
