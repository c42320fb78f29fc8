"use strict";
// A game whose every text turns over on each state: the scripted game server
// (tests/peer/game_peer.js) with one more command, for bench_alternating_texts. It is loaded
// into that server ahead of its own script (NODE_OPTIONS=--require <this file>) and adds the
// command to the ones the server serves, so everything else (the handshake, the reports, the
// other commands) stays the tests' own server.
//
//   streamAlternating {count, gapMs?, firstMark?}
//       `count` fullest rooms (tests/peer/fullest_room.js), one every gapMs ms (50 by default),
//       each followed by a game:error. State n (from 1) carries the mark firstMark + n - 1
//       (its round; firstMark is 1 by default). Its names (the
//       seats', the chat lines' senders', the log entries' and the spectators'), its chat
//       lines and the error are, in the even states, runs of emoji joined by zero-width
//       joiners and, in the odd ones, letters each carrying 63 to 199 combining marks; the
//       room's two variants go in turn every second state, so the table changes too. Reports
//       alternatingSizes {emojiBytes, marksBytes} (the two kinds of room as JSON, in bytes)
//       first, then streamEnded {sent, endNs} (endNs: the monotonic clock in ns, a decimal
//       text) after the last state.

const path = require("path");

const peerDir = path.join(__dirname, "..", "..", "tests", "peer");
const control = require(path.join(peerDir, "peer_control"));
const { fullestRoom } = require(path.join(peerDir, "fullest_room"));

const ZWJ = "\u200d";
// Whole emoji, each a surrogate pair; joined, a run of them is one cluster to a shaper.
const EMOJI = ["\u{1F469}", "\u{1F468}", "\u{1F467}", "\u{1F466}", "\u{1F9D1}", "\u{1F431}", "\u{1F525}"];
// The combining diacritical marks U+0300 to U+036F, above and below alike.
const MARKS_FIRST = 0x300;
const MARKS_COUNT = 0x70;
const LEAST_MARKS = 63;
const MOST_MARKS = 199;

// The room as JSON stays under the client's 2 MiB message limit with these: one letter per
// name, three per chat line, and the chat lines' emoji runs as long as the line a player may type.
const NAME_LETTERS = 1;
const CHAT_LETTERS = 3;
const ERROR_LETTERS = 40;
const NAME_EMOJI = 8;
const CHAT_EMOJI = 60;
const ERROR_EMOJI = 120;

function emojiRun(count, seed) {
  const parts = [];
  for (let i = 0; i < count; i++) parts.push(EMOJI[(seed + i) % EMOJI.length]);
  return parts.join(ZWJ);
}

// `letters` letters, the k-th of them under 63 to 199 marks (a fixed spread over the range).
function markedLetters(letters, seed) {
  let text = "";
  for (let i = 0; i < letters; i++) {
    const k = seed * 7 + i;
    text += String.fromCharCode(0x61 + (k % 26));
    const marks = LEAST_MARKS + ((k * 41) % (MOST_MARKS - LEAST_MARKS + 1));
    for (let m = 0; m < marks; m++) text += String.fromCharCode(MARKS_FIRST + ((k + m) % MARKS_COUNT));
  }
  return text;
}

function hostileText(kind, emojiCount, letterCount, seed) {
  return kind === "emoji" ? emojiRun(emojiCount, seed) : markedLetters(letterCount, seed);
}

function hostileName(kind, seed) {
  return hostileText(kind, NAME_EMOJI, NAME_LETTERS, seed);
}

// The fullest room with every text of `kind` ("emoji" or "marks"), built once per kind and
// variant: a state then costs the server its sending only, and goes out on time.
const built = new Map();
function alternatingRoom(kind, variant, meId) {
  const key = kind + "/" + variant + "/" + meId;
  if (built.has(key)) return built.get(key);
  const room = fullestRoom(variant, meId, 0);
  room.players.forEach((p, i) => (p.name = hostileName(kind, i)));
  room.log.forEach((entry, i) => (entry.params.name = hostileName(kind, i)));
  room.chat.forEach((line, i) => {
    line.name = hostileName(kind, i);
    line.text = hostileText(kind, CHAT_EMOJI, CHAT_LETTERS, i + variant);
  });
  room.spectators.forEach((s, i) => (s.name = hostileName(kind, i)));
  built.set(key, room);
  return room;
}

// The room of state `mark`: its round and its newest chat line carry the mark.
function markedRoom(kind, variant, meId, mark) {
  const room = alternatingRoom(kind, variant, meId);
  const chat = room.chat.slice();
  const newest = chat[chat.length - 1];
  chat[chat.length - 1] = Object.assign({}, newest, { text: "mark " + mark + " " + newest.text });
  return Object.assign({}, room, { chat, turn: Object.assign({}, room.turn, { round: mark }) });
}

function hostileError(kind, mark) {
  return hostileText(kind, ERROR_EMOJI, ERROR_LETTERS, mark);
}

function streamAlternating(io, cmd) {
  const gap = cmd.gapMs || 50;
  const firstMark = cmd.firstMark || 1;
  const kindOf = (n) => (n % 2 === 0 ? "emoji" : "marks");
  const variantOf = (n) => Math.floor(n / 2) % 2;
  const sockets = [...io.of("/").sockets.values()];
  for (const kind of ["emoji", "marks"]) for (const s of sockets) for (const v of [0, 1]) alternatingRoom(kind, v, s.id);
  const bytes = (kind) => Buffer.byteLength(JSON.stringify(markedRoom(kind, 0, "p1", firstMark)));
  control.report({ event: "alternatingSizes", emojiBytes: bytes("emoji"), marksBytes: bytes("marks") });
  // Each state is due `gap` after the one before from the stream's start; one sent late
  // (the server was busy) is sent at once, and the widest gap between two is reported.
  const start = process.hrtime.bigint();
  let lastSent = 0n;
  let widestGapNs = 0n;
  let sent = 0;
  const next = () => {
    sent++;
    const mark = firstMark + sent - 1;
    const kind = kindOf(sent);
    for (const s of io.of("/").sockets.values()) {
      s.emit("room:update", markedRoom(kind, variantOf(sent), s.id, mark));
      s.emit("game:error", hostileError(kind, mark));
    }
    const now = process.hrtime.bigint();
    if (lastSent !== 0n && now - lastSent > widestGapNs) widestGapNs = now - lastSent;
    lastSent = now;
    if (sent >= cmd.count) {
      const widestGapMs = Number(widestGapNs) / 1e6;
      control.report({ event: "streamEnded", sent, endNs: String(now), widestGapMs });
      return;
    }
    const due = start + BigInt(sent * gap) * 1000000n;
    setTimeout(next, Math.max(0, Number(due - process.hrtime.bigint()) / 1e6));
  };
  next();
}

// The server's own script calls this with its commands once it has built its server.
const serve = control.serveCommands;
control.serveCommands = (options) => {
  options.commands.streamAlternating = (cmd) => streamAlternating(options.io, cmd);
  serve(options);
};
