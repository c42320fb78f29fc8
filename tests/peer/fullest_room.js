"use strict";
// The fullest room the client's reading keeps whole: five seats with full portals and
// activated rows, 2,000 log entries, 1,000 chat lines of 200 characters and 100 spectators.
// Two variants, a turn apart, so that a stream of them in turn differs in every part a view
// draws: the turn, the hands, the log's newest entries and the chat's newest lines.
//
// fullestRoom(variant, meId, mark): the room as sent to the client whose seat id is `meId`
// (seat 0). `mark` goes into the newest chat line ("mark <n>") and into "round", so a reader
// can tell which state it has.

const SEATS = 5;
const LOG_ENTRIES = 2000;
const CHAT_LINES = 1000;
const SPECTATORS = 100;
const CHAT_CHARS = 200;

const ARTS = ["unicorn_01", "archmage_01", "alchemist_01", "bat-monkey_01", "sage-of-dawn_01"];
const LOG_KEYS = ["logActionTakeDisplay", "logActionTakeChar", "logActionActivate", "logTurnMsg", "logActionPass"];

function card(id) {
  const art = ARTS[id % ARTS.length];
  return {
    id,
    key: art,
    name: "Sage of Dawn",
    costType: "seq345",
    points: 3,
    diamonds: 1,
    imageAsset: "assets/scans/characters/" + art + ".webp",
  };
}

function seat(i, variant, meId) {
  const current = i === 1 + variant;
  const hand = [];
  for (let h = 0; h < 5; h++) hand.push({ id: 100 * (i + 1) + h, value: ((h + variant) % 8) + 1 });
  const portal = [card(1000 + 10 * i), card(1001 + 10 * i)];
  const activated = [];
  for (let a = 0; a < 8; a++) activated.push(card(2000 + 20 * i + a));
  return {
    id: i === 0 ? meId : "seat-" + i,
    name: "Player " + i,
    isBot: i >= 3,
    isHost: i === 0,
    connected: true,
    isCurrentTurn: current,
    handCount: i === 0 ? hand.length : 4 + variant,
    handLimit: 5,
    hand: i === 0 ? hand : [],
    portal,
    activated,
    score: 3 * i + variant,
    diamonds: i,
  };
}

function fullestRoom(variant, meId, mark) {
  const players = [];
  for (let i = 0; i < SEATS; i++) players.push(seat(i, variant, meId));
  const turnSeat = 1 + variant;
  const log = [];
  // Newest first; the second variant has moved on by one entry.
  for (let e = 0; e < LOG_ENTRIES; e++) {
    const n = LOG_ENTRIES - e + variant;
    log.push({ key: LOG_KEYS[n % LOG_KEYS.length], params: { name: "Player " + (n % SEATS), val: String(n % 8) } });
  }
  const chat = [];
  // Oldest first; the newest line carries the mark.
  for (let c = 0; c < CHAT_LINES; c++) {
    const n = c + variant;
    const text = c === CHAT_LINES - 1 ? "mark " + mark + " " : "line " + n + " ";
    chat.push({
      id: "chat-" + n,
      ts: 1765790000 + n,
      playerId: "seat-" + (n % SEATS),
      name: "Player " + (n % SEATS),
      text: (text + "x".repeat(CHAT_CHARS)).slice(0, CHAT_CHARS),
      isSpectator: false,
    });
  }
  const spectators = [];
  for (let s = 0; s < SPECTATORS; s++) spectators.push({ id: "spec-" + s, name: "Watcher " + s, photoUrl: null });
  return {
    roomCode: "FULL5",
    maxPlayers: SEATS,
    speedFactor: 1.0,
    phase: "playing",
    hostId: meId,
    isPublic: true,
    marketPearls: [
      { id: 900 + variant, value: 3 },
      { id: 902, value: 8 },
      { id: 903, value: 5 },
      { id: 904, value: 1 },
    ],
    marketCharacters: [card(910 + variant), card(912)],
    players,
    turn: { currentIndex: turnSeat, playerId: "seat-" + turnSeat, actionsLeft: 3 - variant, round: mark },
    log,
    chat,
    pearlDeckCount: 40,
    characterDeckCount: 30,
    pearlDiscardCount: 10,
    isSpectator: false,
    spectatorCount: SPECTATORS,
    spectators,
  };
}

module.exports = { fullestRoom };
