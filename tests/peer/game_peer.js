// Scripted game server for the session-client tests.
//
// Started as `node game_peer.js '<config JSON>'`; listens on 127.0.0.1
// (config.port, 0 for any) and prints {"event":"listening","port":N}. Reports
// go to stdout as JSON lines; commands come on stdin as JSON lines and are
// answered with {"event":"ack","seq":...}. Exits when stdin closes.
//
// config: port, transports (["polling"] refuses WebSocket), pingInterval,
// pingTimeout, trace (every HTTP request and upgrade as it comes and is answered,
// as "trace ..." lines on stderr), wireTimes (for the latency benches: an event report carries wireNs,
// the monotonic clock in ns, as a decimal string, when the WebSocket bytes that
// completed the event were read; every emit is followed by a report sent {name,
// sentNs}, taken just before its frames were handed to the socket).
//
// Reports: connection {id, transport, url, query, headers}, event {id, name,
// args} for every event a client sends (in arrival order), disconnect {id,
// reason}.
//
// Commands:
//   emit {name, args?, id?}          one event to every client (or to `id`)
//   burst {name, items, id?}         the event once per item of `items` (each
//                                    an argument list), back to back
//   streamRooms {count, gapMs?, finishedAt?, id?}
//                                    `count` fullest rooms (fullest_room.js), its two
//                                    variants in turn, one every gapMs [min, max] ms (a
//                                    fixed pseudo-random sequence; [50, 100] by default);
//                                    state n carries the mark n, and state `finishedAt` is
//                                    in phase "finished". Then reports streamEnded {sent,
//                                    endNs} (endNs: the monotonic clock in ns, a decimal text)
//   reply {on, emits}                from now on, answer the client event `on`
//                                    with each {name, args} of `emits`
//   clearReplies {}
//   greet {emits}                    from now on, send each {name, args, padBytes?} of
//                                    `emits` to every client as it connects; padBytes
//                                    adds a "padding" text of that many bytes to the first
//                                    argument (a room over the client's message limit)
//   closeAfter {ms}                  from now on, close the Engine.IO session of every
//                                    client `ms` after it connects (a flaky network);
//                                    0 stops
//   drop {id?}                       close the Engine.IO session
//   cut {}                           destroy every TCP connection
//   stall {id?}                      stop sending anything (pings included)
//   disconnect {id?}                 a Socket.IO DISCONNECT from the server
//   setReject {message, count?}      refuse the next `count` CONNECTs (-1 all,
//                                    0 stops refusing)
//   holdConnect {on}                 leave CONNECTs unanswered
//   clients {}                       report the connected ids
"use strict";

const http = require("http");
const { report, serveCommands } = require("./peer_control");
const { Server } = require("socket.io");
const { fullestRoom } = require("./fullest_room");

const config = JSON.parse(process.argv[2] || "{}");

const tcpSockets = new Set();
const httpServer = http.createServer();
httpServer.on("connection", (s) => {
  tcpSockets.add(s);
  s.on("close", () => tcpSockets.delete(s));
});
// process.hrtime reads CLOCK_MONOTONIC, the clock a bench on this machine reads too. The
// listener goes first, so the time is taken before the frame is parsed and dispatched.
if (config.wireTimes) {
  httpServer.on("upgrade", (req, s) => {
    s.prependListener("data", () => {
      s.lastReadNs = process.hrtime.bigint();
    });
  });
}

const io = new Server(httpServer, {
  transports: config.transports || ["polling", "websocket"],
  pingInterval: config.pingInterval || 25000,
  pingTimeout: config.pingTimeout || 20000,
  connectTimeout: 45000,
});
// After Engine.IO has taken the server's request listeners: it would otherwise keep this one for
// requests outside its path only.
if (config.trace) {
  const describe = (req) => {
    const q = new URL(req.url, "http://127.0.0.1").searchParams;
    return `${req.method} ${q.get("transport")} sid=${q.get("sid") || "-"} port=${req.socket.remotePort}`;
  };
  // Ahead of Engine.IO's own listeners, so the line is written before the request is handled.
  httpServer.prependListener("request", (req, res) => {
    const what = describe(req);
    process.stderr.write(`trace server: ${what} came\n`);
    res.on("finish", () => process.stderr.write(`trace server: ${what} answered ${res.statusCode}\n`));
    res.on("close", () => {
      if (!res.writableFinished) process.stderr.write(`trace server: ${what} closed unanswered\n`);
    });
  });
}

const state = {
  reject: null,
  holdConnect: false,
  replies: new Map(),
  greetings: [],
  closeAfterMs: 0,
};

function padded(emit) {
  const args = (emit.args || []).slice();
  if (emit.padBytes) args[0] = Object.assign({}, args[0] || {}, { padding: "x".repeat(emit.padBytes) });
  return args;
}

io.use((socket, next) => {
  if (state.holdConnect) {
    report({ event: "connect_held", url: socket.request.url });
    return;
  }
  if (state.reject && state.reject.count !== 0) {
    if (state.reject.count > 0) state.reject.count--;
    report({ event: "rejected", url: socket.request.url });
    return next(new Error(state.reject.message || "refused"));
  }
  next();
});

io.on("connection", (socket) => {
  report({
    event: "connection",
    id: socket.id,
    transport: socket.conn.transport.name,
    url: socket.request.url,
    query: socket.handshake.query,
    headers: socket.handshake.headers,
  });
  socket.onAny((name, ...args) => {
    const read = config.wireTimes && socket.request.socket.lastReadNs;
    const entry = { event: "event", id: socket.id, name, args };
    if (read) entry.wireNs = String(read);
    report(entry);
    const answers = state.replies.get(name) || [];
    for (const a of answers) socket.emit(a.name, ...(a.args || []));
  });
  socket.on("disconnect", (reason) => report({ event: "disconnect", id: socket.id, reason }));
  for (const g of state.greetings) socket.emit(g.name, ...padded(g));
  if (state.closeAfterMs > 0) setTimeout(() => socket.conn.close(), state.closeAfterMs);
});

function targets(cmd) {
  const all = [...io.of("/").sockets.values()];
  return cmd.id ? all.filter((s) => s.id === cmd.id) : all;
}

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
    // Taken before the emit: its frames leave within the call, and a client on another core
    // may have read them before the call returns (a time taken after it came out up to a
    // millisecond late). The serialising of the payload is counted with the way.
    const sentNs = process.hrtime.bigint();
    for (const s of targets(cmd)) s.emit(cmd.name, ...(cmd.args || []));
    if (config.wireTimes) report({ event: "sent", name: cmd.name, sentNs: String(sentNs) });
  },
  burst(cmd) {
    for (const s of targets(cmd)) for (const args of cmd.items) s.emit(cmd.name, ...args);
  },
  streamRooms(cmd) {
    const [minGap, maxGap] = cmd.gapMs || [50, 100];
    let seed = 12345;
    let sent = 0;
    const next = () => {
      sent++;
      for (const s of targets(cmd)) {
        const room = fullestRoom((sent - 1) % 2, s.id, sent);
        if (sent === cmd.finishedAt) room.phase = "finished";
        s.emit("room:update", room);
      }
      if (sent >= cmd.count) {
        report({ event: "streamEnded", sent, endNs: String(process.hrtime.bigint()) });
        return;
      }
      seed = (seed * 1103515245 + 12345) % 2147483648;
      setTimeout(next, minGap + (seed % (maxGap - minGap + 1)));
    };
    next();
  },
  reply(cmd) {
    state.replies.set(cmd.on, cmd.emits || []);
  },
  clearReplies() {
    state.replies.clear();
  },
  greet(cmd) {
    state.greetings = cmd.emits || [];
  },
  closeAfter(cmd) {
    state.closeAfterMs = cmd.ms || 0;
  },
  drop(cmd) {
    for (const s of targets(cmd)) s.conn.close();
  },
  cut() {
    for (const s of tcpSockets) s.destroy();
  },
  stall(cmd) {
    for (const s of targets(cmd)) silence(s.conn);
  },
  disconnect(cmd) {
    for (const s of targets(cmd)) s.disconnect(false);
  },
  setReject(cmd) {
    state.reject = cmd.count === 0 ? null : { message: cmd.message, count: cmd.count ?? -1 };
  },
  holdConnect(cmd) {
    state.holdConnect = !!cmd.on;
  },
  clients() {
    report({ event: "clients", ids: [...io.of("/").sockets.values()].map((s) => s.id) });
  },
};

serveCommands({ commands, io, httpServer, tcpSockets, port: config.port });
