// Scripted game server for the voice tests: it relays "voice:signaling" between the
// clients of one room, as the game server does, and pushes room states.
//
// Started as `node voice_peer.js '<config JSON>'`; listens on 127.0.0.1 and prints
// {"event":"listening","port":N}. Commands come on stdin as JSON lines (acknowledged
// with {"event":"ack","seq":...}); exits when stdin closes.
//
// Reports: connection {id}, event {id, name, args} for every client event except
// "voice:signaling", signal {from, to, type, data, relayed} for every voice message,
// disconnect {id}.
//
// Commands:
//   room {code, players: [{id, name, isBot?}]}   puts the connected players among them
//                                                into one room and pushes its state to them
//   emit {name, args?, id?}                      one event to every client (or to `id`)
//   inject {id, senderId, data, pad?}            a voice message to `id` that claims to come
//                                                from `senderId`; pad {key, chars} first sets
//                                                data[key] to that many characters (a huge
//                                                message made here, not sent down the pipe)
//   hold {types, to?}                            keeps relayed messages of these types (to `to`
//                                                only, when given) back
//   release {}                                   sends what was kept, in order, and stops keeping
//   drop {id}                                    closes that client's Engine.IO session (the
//                                                client reconnects, under a new id)
//   clients {}                                   reports the connected ids
"use strict";

const http = require("http");
const { report, serveCommands } = require("./peer_control");
const { Server } = require("socket.io");

const config = JSON.parse(process.argv[2] || "{}");

const tcpSockets = new Set();
const httpServer = http.createServer();
// Anything but the event socket's own path is answered at once, so a client's web requests
// (version check, rooms list) fail fast instead of waiting for their limits.
httpServer.on("request", (req, res) => {
  if (!req.url.startsWith("/socket.io/")) {
    res.writeHead(404);
    res.end();
  }
});
httpServer.on("connection", (s) => {
  tcpSockets.add(s);
  s.on("close", () => tcpSockets.delete(s));
});

const io = new Server(httpServer, { transports: ["websocket", "polling"] });

const state = { roomOf: new Map(), held: [], holdTypes: new Set(), holdTo: null };

function deliver(to, payload) {
  const target = io.of("/").sockets.get(to);
  if (target) target.emit("voice:signaling", payload);
}

io.on("connection", (socket) => {
  report({ event: "connection", id: socket.id });
  socket.onAny((name, ...args) => {
    if (name !== "voice:signaling") report({ event: "event", id: socket.id, name, args });
  });
  socket.on("voice:signaling", (payload) => {
    const to = payload && payload.targetId;
    const data = payload && payload.data;
    const type = data && data.type;
    const sameRoom = state.roomOf.has(socket.id) && state.roomOf.get(socket.id) === state.roomOf.get(to);
    report({ event: "signal", from: socket.id, to, type, data, relayed: sameRoom });
    if (!sameRoom) return;
    const message = { senderId: socket.id, data };
    if (state.holdTypes.has(type) && (!state.holdTo || state.holdTo === to)) state.held.push({ to, message });
    else deliver(to, message);
  });
  socket.on("disconnect", () => report({ event: "disconnect", id: socket.id }));
});

const commands = {
  room(cmd) {
    const players = (cmd.players || []).map((p) => ({
      id: p.id,
      name: p.name,
      isBot: !!p.isBot,
      connected: true,
    }));
    const map = { roomCode: cmd.code || "VOICE", phase: "lobby", players };
    for (const p of players) {
      if (io.of("/").sockets.has(p.id)) state.roomOf.set(p.id, map.roomCode);
    }
    for (const p of players) {
      const s = io.of("/").sockets.get(p.id);
      if (s) s.emit("room:update", map);
    }
  },
  emit(cmd) {
    const all = [...io.of("/").sockets.values()];
    for (const s of cmd.id ? all.filter((x) => x.id === cmd.id) : all) s.emit(cmd.name, ...(cmd.args || []));
  },
  inject(cmd) {
    const data = Object.assign({}, cmd.data);
    if (cmd.pad) data[cmd.pad.key] = "v".repeat(cmd.pad.chars);
    deliver(cmd.id, { senderId: cmd.senderId, data });
  },
  hold(cmd) {
    state.holdTypes = new Set(cmd.types || []);
    state.holdTo = cmd.to || null;
  },
  release() {
    state.holdTypes = new Set();
    const held = state.held;
    state.held = [];
    for (const h of held) deliver(h.to, h.message);
  },
  drop(cmd) {
    const s = io.of("/").sockets.get(cmd.id);
    if (s) s.conn.close();
  },
  clients() {
    report({ event: "clients", ids: [...io.of("/").sockets.keys()] });
  },
};

serveCommands({ commands, io, httpServer, tcpSockets, port: config.port });
