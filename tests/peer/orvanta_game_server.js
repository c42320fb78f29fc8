"use strict";
// A small, deterministic game server for the whole-game test of the client: one room, the
// connecting player as host and one bot, fixed decks, a low points goal. Every rule is
// decided here; the client only sends requests and draws the room states it gets back.
//
// Started as `node orvanta_game_server.js '<config JSON>'`; prints
// {"event":"listening","port":N}, then reports as JSON lines: connection {id, query},
// event {id, name, args} for every request in arrival order, state {phase, round,
// currentIndex, actionsLeft, pendingFinalRound, scores} after every change, refused
// {name, reason} for a request the rules turn down, disconnect {id}. Commands on stdin
// (peer_control.js) are acknowledged; closing stdin stops the server.
//
// config: port (default 0: any), goal (points that start the final round, default 6),
// actions (per turn, default 3), botDelayMs (between the bot's steps, default 300),
// speedFactor (of the room, default 0.4), signIn and playerName (see the request handler),
// autoGame (for the memory bench: the first client to connect is seated at once as host of a
// game with autoGame.bots bots (default 2) that starts dealt; the server plays every seat, the
// client's too, each step botDelayMs apart: it activates a portal card its hand pays, takes a
// market character while its portal holds fewer than two, takes a market pearl under its hand
// limit, else lets the action go; the client ends its own turns as it does when no action is
// left, after 3 s the server does; with autoGame.held the game waits for the stdin command
// "newGame", which also deals the next game once one finished. The decks never run out: the
// discard is shuffled back and characters are drawn in a fixed cycle of the art there is), localPlay (a game played by hand,
// scripts/play-local.sh; true or {seed, deck}: see local_play.js. The client's own catalogue is
// dealt shuffled, from the seed when one is given, with a pearl deck of every value; an
// activation uses an action and pays the diamonds of its steps, the market can be refreshed, a
// hand over its limit discards, up to maxPlayers - 1 bots join and each plays its cards, and
// "/version" is answered so that the client's update check finds nothing to do, and "/rooms"
// with an empty list. The cards' abilities are not played. The stdin command "arrange" sets a
// seat's hand, portal, diamonds and actions for a test), recordGame (no server: a whole local
// game is played at once by the server alone and written to stdout as one JSON document, see
// record_game.js).

const http = require("http");
const { report, serveCommands } = require("./peer_control");
const { Server } = require("socket.io");

const config = JSON.parse(process.argv[2] || "{}");
const GOAL = config.goal ?? 6;
const ACTIONS = config.actions ?? 3;
const BOT_DELAY = config.botDelayMs ?? 300;
const SPEED = config.speedFactor ?? 0.4;
const BOT_ID = "bot-1";
const RECORD = config.recordGame || null;
const LOCAL = config.localPlay || RECORD ? setUpLocalPlay(config.localPlay || RECORD) : null;

function setUpLocalPlay(options) {
  const rules = require("./local_play");
  const settings = typeof options === "object" ? options : {};
  const seed = Number.isInteger(settings.seed) ? settings.seed : Math.floor(Math.random() * 2 ** 31);
  return { rules, catalogue: rules.loadCatalogue(settings.deck), next: rules.random(seed), diamondIds: 8000 };
}

const tcpSockets = new Set();
const httpServer = http.createServer();
// With config.signIn (a game played by hand, scripts/play-local.sh), the sign-in start of the
// web service is answered too: the browser is sent straight back to the client's loopback
// listener with a local test account. Anything else but the event socket's own path is not
// served here.
httpServer.on("request", (req, res) => {
  if (req.url.startsWith("/socket.io/")) return;
  const url = new URL(req.url, "http://127.0.0.1");
  if (LOCAL && url.pathname === "/version") {
    // Every version is the latest: the local game never asks for an update.
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(JSON.stringify({ min_version: "0.0.0", latest_version: "0.0.0", android_url: "" }));
    return;
  }
  if (LOCAL && url.pathname === "/rooms") {
    // The local game has no other rooms: its list is empty, not unreadable.
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(JSON.stringify({ rooms: [] }));
    return;
  }
  const port = Number(url.searchParams.get("port"));
  if (config.signIn && url.pathname === "/auth/google/start" && port > 0 && port < 65536) {
    const account = { id: "local-player", name: config.playerName || "Local Player", email: "player@localhost" };
    const back = new URL(`http://127.0.0.1:${port}/callback`);
    back.searchParams.set("state", url.searchParams.get("state") || "");
    back.searchParams.set("data", Buffer.from(JSON.stringify(account)).toString("base64url"));
    res.writeHead(302, { Location: back.toString() });
    res.end();
    return;
  }
  res.writeHead(404);
  res.end();
});
httpServer.on("connection", (s) => {
  tcpSockets.add(s);
  s.on("close", () => tcpSockets.delete(s));
});
const io = new Server(httpServer, { transports: ["websocket", "polling"] });

// The decks in a fixed order, so every run deals the same game.
function pearlDeck() {
  const values = [3, 5, 1, 7, 2, 8, 4, 6, 3, 5, 1, 7, 2, 8, 4, 6, 3, 5, 1, 7];
  return values.map((value, i) => ({ id: 200 + i, value }));
}
function character(id, key, name, costType, points, diamonds) {
  return {
    id,
    key,
    name,
    costType,
    points,
    diamonds,
    imageAsset: `assets/scans/characters/${key}.webp`,
  };
}
function characterDeck() {
  return [
    character(12, "sage-of-dawn_01", "Sage of Dawn", "same2", 3, 0),
    character(13, "sage-of-dawn_01", "Sage of Dawn", "seq2", 1, 0),
    character(14, "sage-of-dawn_01", "Sage of Dawn", "same2", 2, 0),
    character(15, "sage-of-dawn_01", "Sage of Dawn", "seq2", 1, 0),
  ];
}

// The endless character deck of an autoGame: every card art in turn, costs one pearl or a pair.
const AUTO_ART = [
  "alchemist_01", "archmage_01", "bandana-scout_01", "bat-monkey_01", "sage-of-dawn_01", "unicorn_01",
];
let autoCard = 0;
function nextAutoCharacter() {
  const n = autoCard++;
  const costs = ["seq2", "same2", "seq4", "seq6", "same2", "seq1"];
  const art = AUTO_ART[n % AUTO_ART.length];
  return character(500 + n, art, "Sage of Dawn", costs[n % costs.length], 1 + (n % 3), n % 2);
}

let room = null; // the one room
const sockets = new Map(); // seat id -> socket

function newRoom(host, socket, body) {
  return {
    roomCode: "LIVE1",
    maxPlayers: Number.isInteger(body.maxPlayers) ? body.maxPlayers : 2,
    // A local game keeps the speed the player's client asks for.
    speedFactor: LOCAL && typeof body.speedFactor === "number" ? body.speedFactor : SPEED,
    phase: "lobby",
    hostId: socket.id,
    isPublic: !!body.isPublic,
    players: [seat(socket.id, host, false)],
    turn: { currentIndex: 0, playerId: null, actionsLeft: 0, round: 1, pendingFinalRound: false, startingPlayerIndex: 0 },
    finalRound: false,
    marketPearls: [],
    marketCharacters: [],
    pearlDeck: [],
    characterDeck: [],
    pearlDiscard: [],
    log: [],
    chat: [],
  };
}

function seat(id, name, isBot) {
  return {
    id,
    name,
    isHost: !isBot,
    isBot,
    connected: true,
    isReady: isBot,
    diceRoll: isBot ? 3 : null,
    handLimit: 5,
    hand: [],
    portal: [],
    activated: [],
    diamondCards: [],
    diamonds: 0,
    score: 0,
  };
}

function deal() {
  if (LOCAL) {
    dealLocal();
    return;
  }
  room.pearlDeck = pearlDeck();
  room.characterDeck = characterDeck();
  room.marketPearls = [
    { id: 100, value: 2 },
    { id: 101, value: 4 },
    { id: 102, value: 4 },
    { id: 103, value: 6 },
  ];
  room.marketCharacters = [
    character(10, "sage-of-dawn_01", "Sage of Dawn", "seq2", 3, 1),
    character(11, "sage-of-dawn_01", "Sage of Dawn", "seq44", 3, 0),
  ];
  startPlaying();
}

// Empties every seat and the log and hands the first turn to the higher dice roll.
function startPlaying() {
  room.pearlDiscard = [];
  room.log = [];
  for (const p of room.players) {
    Object.assign(p, { hand: [], portal: [], activated: [], diamondCards: [], diamonds: 0, score: 0 });
  }
  let start = 0;
  room.players.forEach((p, i) => {
    if ((p.diceRoll ?? 0) > (room.players[start].diceRoll ?? 0)) start = i;
  });
  room.turn = { currentIndex: start, actionsLeft: ACTIONS, round: 1, pendingFinalRound: false, startingPlayerIndex: start };
  room.finalRound = false;
  room.phase = "playing";
  log("logGameStarted", {});
}

// The local game's deal: the shuffled catalogue, four market pearls and two market characters.
function dealLocal() {
  room.pearlDeck = LOCAL.rules.pearlDeck(LOCAL.next);
  room.characterDeck = LOCAL.rules.characterDeck(LOCAL.catalogue, LOCAL.next);
  room.marketPearls = room.pearlDeck.splice(0, 4);
  room.marketCharacters = room.characterDeck.splice(0, 2);
  startPlaying();
}

// The room as the client with seat id `viewer` may see it: only its own hand face up.
function viewFor(viewer) {
  const current = room.players[room.turn.currentIndex];
  return {
    roomCode: room.roomCode,
    maxPlayers: room.maxPlayers,
    speedFactor: room.speedFactor,
    phase: room.phase,
    hostId: room.hostId,
    isPublic: room.isPublic,
    marketPearls: room.marketPearls,
    marketCharacters: room.marketCharacters,
    players: room.players.map((p) => ({
      id: p.id,
      name: p.name,
      isHost: p.isHost,
      isBot: p.isBot,
      connected: p.connected,
      isReady: p.isReady,
      diceRoll: p.diceRoll,
      handCount: p.hand.length,
      handLimit: p.handLimit,
      hand: p.id === viewer ? p.hand : [],
      portal: p.portal,
      activated: p.activated,
      diamondCards: p.diamondCards,
      diamonds: p.diamonds,
      score: p.score,
      isCurrentTurn: room.phase === "playing" && current === p,
    })),
    turn: {
      currentIndex: room.turn.currentIndex,
      playerId: room.phase === "playing" && current ? current.id : null,
      actionsLeft: room.turn.actionsLeft,
      round: room.turn.round,
      pendingFinalRound: room.turn.pendingFinalRound,
      startingPlayerIndex: room.turn.startingPlayerIndex,
      finalRoundTurnsRemaining: room.finalRound ? room.players.length - turnsTakenThisRound() : null,
    },
    log: room.log,
    chat: room.chat,
    pearlDeckCount: room.pearlDeck.length,
    characterDeckCount: room.characterDeck.length,
    pearlDiscardCount: room.pearlDiscard.length,
  };
}

function turnsTakenThisRound() {
  const n = room.players.length;
  return (room.turn.currentIndex - room.turn.startingPlayerIndex + n) % n;
}

function broadcast() {
  if (!room) return;
  for (const [id, socket] of sockets) socket.emit("room:update", viewFor(id));
  report({
    event: "state",
    phase: room.phase,
    round: room.turn.round,
    currentIndex: room.turn.currentIndex,
    actionsLeft: room.turn.actionsLeft,
    pendingFinalRound: room.turn.pendingFinalRound,
    finalRound: room.finalRound,
    scores: room.players.map((p) => p.score),
  });
}

function refuse(socket, name, reason) {
  report({ event: "refused", name, reason });
  socket.emit("game:error", reason);
}

function currentSeat() {
  return room && room.phase === "playing" ? room.players[room.turn.currentIndex] : null;
}

function log(key, params) {
  room.log.unshift({ key, params });
}

// One take of the current seat; returns the reason it is refused, or null.
let pearlRefills = 0;
function refillDecks() {
  if (LOCAL) {
    // The discard is shuffled back once the pearl deck runs low; the character deck just ends.
    if (room.pearlDeck.length < 4 && room.pearlDiscard.length)
      room.pearlDeck.push(...LOCAL.rules.shuffle(room.pearlDiscard.splice(0), LOCAL.next));
    return;
  }
  if (!config.autoGame) return;
  if (room.pearlDeck.length < 2) {
    pearlRefills++;
    const fresh = pearlDeck().map((x) => ({ id: x.id + 1000 * pearlRefills, value: x.value }));
    room.pearlDeck.push(...room.pearlDiscard.splice(0), ...fresh);
  }
  while (room.characterDeck.length < 2) room.characterDeck.push(nextAutoCharacter());
}

function takePearl(p, body) {
  if (room.turn.actionsLeft < 1) return "no actions left";
  refillDecks();
  if (body.source === "deck") {
    if (!room.pearlDeck.length) return "the pearl deck is empty";
    p.hand.push(room.pearlDeck.shift());
    log("logActionTakeDeck", { name: p.name });
  } else {
    const slot = body.index;
    if (!Number.isInteger(slot) || !room.marketPearls[slot]) return "no pearl in that slot";
    p.hand.push(room.marketPearls[slot]);
    room.marketPearls[slot] = room.pearlDeck.length ? room.pearlDeck.shift() : null;
    log("logActionTakeDisplay", { name: p.name, val: String(p.hand[p.hand.length - 1].value) });
  }
  room.turn.actionsLeft -= 1;
  return null;
}

function takeCharacter(p, body) {
  if (room.turn.actionsLeft < 1) return "no actions left";
  refillDecks();
  // A full portal takes nothing, and the card stays where it was.
  if (p.portal.length >= (LOCAL ? 2 : 3)) return "the portal is full";
  let card;
  if (body.source === "deck") {
    if (!room.characterDeck.length) return "the character deck is empty";
    card = room.characterDeck.shift();
  } else {
    const slot = body.index;
    if (!Number.isInteger(slot) || !room.marketCharacters[slot]) return "no character in that slot";
    card = room.marketCharacters[slot];
    room.marketCharacters[slot] = room.characterDeck.length ? room.characterDeck.shift() : null;
  }
  if (p.portal.length >= 3) return "the portal is full";
  p.portal.push(card);
  room.turn.actionsLeft -= 1;
  log(body.source === "deck" ? "logActionTakeCharDeck" : "logActionTakeChar", { name: p.name, val: card.name });
  return null;
}

// The costs this server deals, checked on the pearls' values.
function paysCost(costType, values) {
  const sorted = [...values].sort((a, b) => a - b);
  const seq = /^seq(\d+)$/.exec(costType);
  if (seq) return sorted.join("") === seq[1].split("").sort().join("");
  if (costType === "same2") return sorted.length === 2 && sorted[0] === sorted[1];
  return false;
}

function activate(p, body) {
  if (LOCAL) return activateLocal(p, body);
  const card = p.portal[body.portalIndex];
  if (!card) return { reason: "no character at that place" };
  const ids = Array.isArray(body.cardIds) ? body.cardIds : [];
  const pearls = ids.map((id) => p.hand.find((h) => h.id === id));
  if (pearls.some((x) => !x) || new Set(ids).size !== ids.length) return { reason: "those pearls are not in the hand" };
  if (!paysCost(card.costType, pearls.map((x) => x.value))) return { reason: "the pearls do not pay the cost" };
  p.hand = p.hand.filter((h) => !ids.includes(h.id));
  room.pearlDiscard.push(...pearls);
  p.portal.splice(body.portalIndex, 1);
  p.activated.push(card);
  p.score += card.points;
  p.diamonds += card.diamonds;
  log("logActionActivate", { name: p.name, val: card.name });
  if (p.score >= GOAL && !room.turn.pendingFinalRound) {
    room.turn.pendingFinalRound = true;
    log("logWinner12pts", { name: p.name });
  }
  return { used: pearls, card };
}

// A local game's activation: it uses an action, may raise pearls by one at a diamond a step,
// and its diamonds (as face-down diamond cards) are the seat's to spend.
function activateLocal(p, body) {
  if (room.turn.actionsLeft < 1) return { reason: "no actions left" };
  const card = p.portal[body.portalIndex];
  if (!card) return { reason: "no character at that place" };
  const ids = Array.isArray(body.cardIds) ? body.cardIds : [];
  const pearls = ids.map((id) => p.hand.find((h) => h.id === id));
  if (pearls.some((x) => !x) || new Set(ids).size !== ids.length) return { reason: "those pearls are not in the hand" };
  const adjustments = body.adjustments && typeof body.adjustments === "object" ? body.adjustments : {};
  const paid = LOCAL.rules.checkPayment(card, pearls, adjustments, p.diamonds);
  if (paid.reason) return { reason: paid.reason };
  p.hand = p.hand.filter((h) => !ids.includes(h.id));
  room.pearlDiscard.push(...pearls);
  p.portal.splice(body.portalIndex, 1);
  p.activated.push(card);
  p.score += card.points;
  p.diamonds += card.diamonds - paid.spent;
  p.diamondCards.splice(0, paid.spent);
  for (let i = 0; i < card.diamonds; i++)
    p.diamondCards.push({ id: LOCAL.diamondIds++, key: "diamond", name: "Diamond", upsideDown: true });
  room.turn.actionsLeft -= 1;
  log("logActionActivate", { name: p.name, val: card.name });
  if (p.score >= GOAL && !room.turn.pendingFinalRound) {
    room.turn.pendingFinalRound = true;
    log("logWinner12pts", { name: p.name });
  }
  return { used: pearls, card, spent: paid.spent };
}

// Four fresh market pearls for one action; the old ones go to the discard.
function refreshPearls() {
  if (room.turn.actionsLeft < 1) return "no actions left";
  refillDecks();
  if (room.pearlDeck.length < 4) return "the pearl deck is empty";
  room.pearlDiscard.push(...room.marketPearls.filter((x) => x));
  room.marketPearls = room.pearlDeck.splice(0, 4);
  room.turn.actionsLeft -= 1;
  log("logActionRefreshPearls", { name: currentSeat().name });
  return null;
}

// The pearls a hand over its limit lets go of, down to the limit and no further.
function discardHand(p, body) {
  const ids = body && Array.isArray(body.cardIds) ? body.cardIds : [];
  if (!ids.length || new Set(ids).size !== ids.length || ids.some((id) => !p.hand.some((h) => h.id === id)))
    return "those pearls are not in the hand";
  if (p.hand.length - ids.length < Math.min(p.hand.length, p.handLimit) || p.hand.length <= p.handLimit)
    return "the hand keeps only its limit";
  room.pearlDiscard.push(...p.hand.filter((h) => ids.includes(h.id)));
  p.hand = p.hand.filter((h) => !ids.includes(h.id));
  log("logActionDiscardHand", { name: p.name, val: String(ids.length) });
  return null;
}

// One step of a local game's bot: a portal card its hand pays is activated, else a market
// character joins a portal with room, else a pearl is taken under the hand limit, else the
// action is passed.
function localBotStep(me) {
  if (activateFirstPayable(me)) return;
  const slot = room.marketCharacters.findIndex((x) => x);
  if (me.portal.length < 2 && slot >= 0 && !takeCharacter(me, { source: "display", index: slot })) return;
  if (me.hand.length < me.handLimit) {
    const pearl = room.marketPearls.findIndex((x) => x);
    if (!takePearl(me, pearl >= 0 ? { source: "display", index: pearl } : { source: "deck" })) return;
  }
  giveUpAction(me);
}

// The first portal card of `me` that the hand pays, activated; false when none is.
function activateFirstPayable(me) {
  for (let i = 0; i < me.portal.length; i++) {
    const ids = LOCAL.rules.findPayment(me.portal[i], me.hand, me.diamonds);
    const done = ids && activateLocal(me, { portalIndex: i, cardIds: ids });
    if (done && !done.reason) {
      // Every table replays an opponent's payment from this.
      announce("activation:pearls-used", { characterCardId: done.card.id, usedPearls: done.used, diamondsSpent: done.spent });
      return true;
    }
  }
  return false;
}

function giveUpAction(me) {
  room.turn.actionsLeft -= 1;
  log("logActionPass", { name: me.name });
}

// An event to every client; a recorded game keeps it in its sequence instead.
let recorder = null;
function announce(name, payload) {
  if (recorder) recorder.event(name, payload);
  else io.emit(name, payload);
}

function endTurn() {
  const n = room.players.length;
  const next = (room.turn.currentIndex + 1) % n;
  if (next === room.turn.startingPlayerIndex) {
    // A round ends: the final round follows once someone reached the goal, and the game ends
    // after it.
    if (room.finalRound) {
      room.phase = "finished";
      const best = [...room.players].sort((a, b) => b.score - a.score)[0];
      log("logGameFinished", { name: best.name });
      return;
    }
    if (room.turn.pendingFinalRound && !room.finalRound) {
      room.finalRound = true;
      log("logFinalRound", {});
    }
    room.turn.round += 1;
  }
  room.turn.currentIndex = next;
  room.turn.actionsLeft = ACTIONS;
}

// One step of an autoGame seat: the first of its portal cards its hand pays is activated,
// else a character or a pearl is taken, else the action goes unused.
function autoStep(p) {
  for (let i = 0; i < p.portal.length; i++) {
    const card = p.portal[i];
    const wanted = /^seq(\d+)$/.exec(card.costType);
    let ids = null;
    if (wanted) {
      const pick = [];
      for (const v of wanted[1].split("").map(Number)) {
        const h = p.hand.find((x) => x.value === v && !pick.includes(x.id));
        if (h) pick.push(h.id);
      }
      if (pick.length === wanted[1].length) ids = pick;
    } else if (card.costType === "same2") {
      const pair = p.hand.find((x) => p.hand.some((y) => y !== x && y.value === x.value));
      if (pair) ids = [pair.id, p.hand.find((y) => y !== pair && y.value === pair.value).id];
    }
    if (ids && !activate(p, { portalIndex: i, cardIds: ids }).reason) return;
  }
  if (p.portal.length < 2 && room.marketCharacters.some((x) => x)) {
    if (!takeCharacter(p, { source: "display", index: room.marketCharacters.findIndex((x) => x) })) return;
  }
  if (p.hand.length < p.handLimit) {
    const slot = room.marketPearls.findIndex((x) => x);
    if (!takePearl(p, slot >= 0 ? { source: "display", index: slot } : { source: "deck" })) return;
  }
  room.turn.actionsLeft -= 1;
}

let botTimer = null;
function scheduleBot() {
  clearTimeout(botTimer);
  const p = currentSeat();
  if (config.autoGame && p && room.phase === "playing") {
    botTimer = setTimeout(() => {
      const me = currentSeat();
      if (!me || room.phase !== "playing") return;
      // A client that has not ended its own turn 3 s after its last action is ended here,
      // as a turn timer would.
      if (room.turn.actionsLeft > 0) autoStep(me);
      else endTurn();
      broadcast();
      scheduleBot();
    }, room.turn.actionsLeft > 0 || p.isBot ? BOT_DELAY : 3000);
    return;
  }
  if (!p || !p.isBot) return;
  botTimer = setTimeout(() => {
    const me = currentSeat();
    if (!me || !me.isBot) return;
    // The bot takes the first pearl of the market until its actions are spent, keeping under
    // its hand limit, then ends its turn; a local game's bot plays its cards as well.
    if (LOCAL && room.turn.actionsLeft > 0) {
      localBotStep(me);
    } else if (room.turn.actionsLeft > 0 && me.hand.length < me.handLimit) {
      const slot = room.marketPearls.findIndex((x) => x);
      takePearl(me, slot >= 0 ? { source: "display", index: slot } : { source: "deck" });
    } else {
      endTurn();
    }
    broadcast();
    scheduleBot();
  }, BOT_DELAY);
}

const handlers = {
  "room:create"(socket, body) {
    room = newRoom(socket.handshake.query.name || "Player", socket, body || {});
    socket.emit("game:message", `Created room ${room.roomCode}`);
    broadcast();
  },
  "room:add-bot"(socket) {
    if (!room || room.phase !== "lobby") return refuse(socket, "room:add-bot", "not in a lobby");
    if (LOCAL) {
      if (room.players.length >= room.maxPlayers) return refuse(socket, "room:add-bot", "the room is full");
      const n = room.players.filter((p) => p.isBot).length + 1;
      room.players.push(seat(`bot-${n}`, n === 1 ? "Bot" : `Bot ${n}`, true));
      broadcast();
      return;
    }
    if (room.players.some((p) => p.isBot)) return refuse(socket, "room:add-bot", "the room has its bot");
    room.players.push(seat(BOT_ID, "Bot", true));
    broadcast();
  },
  "player:roll-dice"(socket) {
    const p = room && room.players.find((x) => x.id === socket.id);
    if (!p || room.phase !== "lobby") return refuse(socket, "player:roll-dice", "not in a lobby");
    p.diceRoll = 5;
    broadcast();
  },
  "player:toggle-ready"(socket, body) {
    const p = room && room.players.find((x) => x.id === socket.id);
    if (!p || room.phase !== "lobby") return refuse(socket, "player:toggle-ready", "not in a lobby");
    p.isReady = body && typeof body.ready === "boolean" ? body.ready : !p.isReady;
    broadcast();
  },
  "game:start"(socket) {
    if (!room || room.hostId !== socket.id) return refuse(socket, "game:start", "only the host starts");
    if (room.players.length < 2 || !room.players.every((p) => p.isReady))
      return refuse(socket, "game:start", "not everyone is ready");
    deal();
    broadcast();
    scheduleBot();
  },
  "turn:take-pearl"(socket, body) {
    return turnAction(socket, "turn:take-pearl", () => takePearl(currentSeat(), body || {}));
  },
  "turn:take-character"(socket, body) {
    return turnAction(socket, "turn:take-character", () => takeCharacter(currentSeat(), body || {}));
  },
  "turn:pass-action"(socket) {
    return turnAction(socket, "turn:pass-action", () => {
      if (room.turn.actionsLeft < 1) return "no actions left";
      room.turn.actionsLeft -= 1;
      return null;
    });
  },
  "turn:activate-character"(socket, body) {
    const p = currentSeat();
    if (!p || p.id !== socket.id) return refuse(socket, "turn:activate-character", "not your turn");
    const done = activate(p, body || {});
    if (done.reason) return refuse(socket, "turn:activate-character", done.reason);
    socket.emit("activation:pearls-used", { characterCardId: done.card.id, usedPearls: done.used, diamondsSpent: done.spent || 0 });
    broadcast();
    if (LOCAL) scheduleBot();
  },
  "turn:refresh-pearls"(socket) {
    if (!LOCAL) return;
    return turnAction(socket, "turn:refresh-pearls", refreshPearls);
  },
  "turn:discard-hand"(socket, body) {
    if (!LOCAL) return;
    return turnAction(socket, "turn:discard-hand", () => discardHand(currentSeat(), body));
  },
  "turn:end"(socket) {
    return turnAction(socket, "turn:end", () => {
      endTurn();
      return null;
    });
  },
  "room:return-lobby"(socket) {
    if (!room || room.phase !== "finished") return refuse(socket, "room:return-lobby", "the game is not over");
    room.phase = "lobby";
    for (const p of room.players) {
      p.isReady = p.isBot;
      p.diceRoll = p.isBot ? 3 : null;
    }
    broadcast();
  },
  "room:sync"(socket) {
    if (room) socket.emit("room:update", viewFor(socket.id));
  },
  "room:leave"(socket) {
    if (!room) return;
    room.players = room.players.filter((p) => p.id !== socket.id);
    if (!room.players.some((p) => !p.isBot)) room = null;
  },
};

function turnAction(socket, name, step) {
  const p = currentSeat();
  if (!p || p.id !== socket.id) return refuse(socket, name, "not your turn");
  const reason = step();
  if (reason) return refuse(socket, name, reason);
  broadcast();
  scheduleBot();
}

// An autoGame's room: the first client as host, its bots, dealt and started.
function startAutoGame(socket) {
  room = newRoom(socket.handshake.query.name || "Player", socket, { maxPlayers: 1 + (config.autoGame.bots ?? 2) });
  room.players[0].isReady = true;
  room.players[0].diceRoll = 6;
  for (let i = 1; i < room.maxPlayers; i++) room.players.push(seat(`bot-${i}`, `Bot ${i}`, true));
  deal();
  broadcast();
  scheduleBot();
}

io.on("connection", (socket) => {
  sockets.set(socket.id, socket);
  report({ event: "connection", id: socket.id, query: socket.handshake.query });
  if (config.autoGame && !config.autoGame.held && !room) startAutoGame(socket);
  socket.onAny((name, ...args) => {
    report({ event: "event", id: socket.id, name, args });
    const handler = handlers[name];
    if (handler) handler(socket, args[0]);
  });
  socket.on("disconnect", (reason) => {
    sockets.delete(socket.id);
    report({ event: "disconnect", id: socket.id, reason });
  });
});

const commands = {
  // An autoGame held back (autoGame.held) starts its game for the first client; once a game
  // finished, the next one is dealt in the same room and played the same way (the memory
  // bench's session walk).
  newGame() {
    if (!config.autoGame) return;
    if (!room) {
      const first = sockets.values().next().value;
      if (first) startAutoGame(first);
      return;
    }
    if (room.phase !== "finished") return;
    deal();
    broadcast();
    scheduleBot();
  },
  clients() {
    report({ event: "clients", ids: [...sockets.keys()] });
  },
  // A local game's seat (`seat`: its index, default 0) given pearls of `hand` values, the
  // catalogue cards of `portal` keys, `diamonds` and `actionsLeft`, for a test to play from.
  arrange(cmd) {
    if (!LOCAL || !room || room.phase !== "playing") return;
    const p = room.players[cmd.seat ?? 0];
    if (!p) return;
    if (Array.isArray(cmd.hand)) p.hand = cmd.hand.map((value, i) => ({ id: 6000 + 10 * (cmd.seq ?? 0) + i, value }));
    if (Array.isArray(cmd.portal)) {
      p.portal = cmd.portal.map((key, i) => {
        const row = LOCAL.catalogue.find((r) => r.key === key);
        return { id: 7000 + 10 * (cmd.seq ?? 0) + i, key: row.key, name: row.name, costType: row.costType,
          points: row.points, diamonds: row.diamonds, imageAsset: row.imageAsset };
      });
    }
    if (Number.isInteger(cmd.diamonds)) {
      p.diamonds = cmd.diamonds;
      p.diamondCards = Array.from({ length: cmd.diamonds }, () => ({ id: LOCAL.diamondIds++, key: "diamond", name: "Diamond", upsideDown: true }));
    }
    if (Number.isInteger(cmd.actionsLeft)) room.turn.actionsLeft = cmd.actionsLeft;
    broadcast();
  },
};

if (RECORD) {
  const { recordGame } = require("./record_game");
  const rules = { newRoom, seat, dealLocal, viewFor, currentSeat, localBotStep, activateFirstPayable, giveUpAction,
    takePearl, takeCharacter, refreshPearls, discardHand, endTurn, findPayment: LOCAL.rules.findPayment };
  const game = {
    room: () => room,
    setRoom: (r) => { room = r; },
    setRecorder: (r) => { recorder = r; },
    next: LOCAL.next,
  };
  // One event a line, so that a change of the recording reads as a change of those lines.
  const recorded = recordGame(RECORD, rules, game);
  const events = recorded.events.map((e) => JSON.stringify(e)).join(",\n");
  process.stdout.write(`{"seats":${recorded.seats},"viewer":"${recorded.viewer}","events":[\n${events}\n]}\n`);
  process.exit(0);
} else {
  serveCommands({ commands, io, httpServer, tcpSockets, port: config.port });
}
