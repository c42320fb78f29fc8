"use strict";
// A whole local game played by the game server alone (orvanta_game_server.js with config
// recordGame), for the client's checks that every route to a room state shows the same: one
// room from its first lobby state to its end and back to its lobby, as the player "Ana" (seat
// "me") sees it, with the other events in between in the order a client gets them.
//
// Two seats are people ("Ana" and "Bo"), so that the turn countdown runs on their turns; the
// rest are bots. Every seat plays by the local game's rules; the people with more variety than
// the bots (deck draws, a market refresh, a character from the deck, a hand over its limit
// that discards at the end of the turn), so that every kind of move comes up. Chat lines come
// from every seat now and then, as room states of their own.
//
// config.recordGame: {seats (2 to 5), seed, rounds (after which the final round follows,
// default 4), chatEvery (a chat line after every that many states, default 7)};
// config.speedFactor as for the server.
// Output: {seats, viewer, events}, each event a room state ({name: "room:update", room} for the
// first, {name: "room:update", roomChanges} for every later one: only what changed from the
// state before, which keeps a game to a few hundred kilobytes) or another pushed event
// ({name, payload}, such as "activation:pearls-used"), in the order a client gets them. In
// roomChanges a key holds its new value, except "logAdded" (the new log entries, newest first,
// to put in front of the log), "chatAdded" (the new lines, to put after the chat) and
// "playerChanges" (per seat, in seat order, its id and the keys that changed).

// The games under tests/support/route_games were written by
//   node tests/peer/orvanta_game_server.js '{"recordGame":{"seats":N,"seed":S,"rounds":R}}'
// with N, S, R = 2, 22, 6; 3, 33, 6; 5, 55, 5.

const PHRASES = ["Hello!", "Let's go!", "Nice!", "Thank you!", "One more!", "Well played!"];

function recordGame(options, api, game) {
  const seats = Math.max(2, Math.min(5, Number(options.seats) || 2));
  const chatEvery = Number(options.chatEvery) || 7;
  const rounds = Number(options.rounds) || 4;
  const next = game.next;
  const events = [];
  let previous = null; // the last recorded view, uncompressed
  let sinceChat = 0;
  let chatTurn = 0;

  game.setRecorder({ event: (name, payload) => events.push({ name, payload: clone(payload) }) });

  const record = () => {
    const view = clone(api.viewFor("me"));
    events.push(previous ? { name: "room:update", roomChanges: changes(previous, view) } : { name: "room:update", room: view });
    previous = view;
    sinceChat++;
  };
  const chat = (seat, text) => {
    game.room().chat.push({ playerId: seat.id, name: seat.name, text });
    record();
    sinceChat = 0;
  };
  // Now and then a line from the next seat in turn, as a state of its own.
  const maybeChat = () => {
    if (sinceChat < chatEvery) return;
    const room = game.room();
    const seat = room.players[chatTurn % room.players.length];
    chat(seat, PHRASES[chatTurn % PHRASES.length]);
    chatTurn++;
  };
  const roll = () => 1 + Math.floor(next() * 100);

  // The lobby: I open the room, Bo joins, talks, rolls and gets ready, the bots join, I roll and
  // get ready.
  const socket = { id: "me" };
  game.setRoom(api.newRoom("Ana", socket, { maxPlayers: seats, speedFactor: options.speedFactor }));
  const room = game.room();
  record();
  const bo = api.seat("bo", "Bo", false);
  bo.isHost = false;
  room.players.push(bo);
  record();
  chat(bo, "Hello!");
  bo.diceRoll = roll();
  record();
  bo.isReady = true;
  record();
  for (let i = 1; i <= seats - 2; i++) {
    room.players.push(api.seat(`bot-${i}`, i === 1 ? "Bot" : `Bot ${i}`, true));
    record();
  }
  const me = room.players[0];
  me.diceRoll = roll();
  record();
  me.isReady = true;
  record();
  chat(me, "Let's go!");

  api.dealLocal();
  record();
  for (let guard = 0; room.phase === "playing" && guard < 2000; guard++) {
    // The game is kept short: after its last round the final round follows, as when a seat
    // has reached the goal.
    if (room.turn.round >= rounds && !room.turn.pendingFinalRound && !room.finalRound) {
      room.turn.pendingFinalRound = true;
      const leader = [...room.players].sort((a, b) => b.score - a.score)[0];
      room.log.unshift({ key: "logWinner12pts", params: { name: leader.name } });
    }
    const p = api.currentSeat();
    if (room.turn.actionsLeft > 0) {
      if (!takeHelpfulPearl(p, api, room, viewerAtLimit(p))) {
        if (p.isBot) api.localBotStep(p);
        else personStep(p, api, room, next, viewerAtLimit(p));
      }
      record();
    } else {
      if (p.hand.length > p.handLimit) {
        const ids = p.hand.slice(p.handLimit).map((x) => x.id);
        if (!api.discardHand(p, { cardIds: ids })) record();
      }
      api.endTurn();
      record();
    }
    maybeChat();
  }
  // Back to the lobby, as the host's button does: everyone rolls and gets ready again.
  room.phase = "lobby";
  for (const p of room.players) {
    p.isReady = p.isBot;
    p.diceRoll = p.isBot ? 3 : null;
  }
  record();
  chat(bo, "One more!");

  game.setRecorder(null);
  return { seats, viewer: "me", events };
}

// The recorded player keeps to the hand limit: a real server waits for his discard, which the
// client asks him for, so his recorded turns never need one (Bo's do, and are discarded).
function viewerAtLimit(p) {
  return p.id === "me" && p.hand.length >= p.handLimit;
}

// One action of a person: a portal card the hand pays is activated as a bot would; otherwise a
// move chosen by the seeded generator, and the action given up when the rules refuse it or the
// move is a pearl that `noPearl` forbids.
function personStep(p, api, room, next, noPearl) {
  if (api.activateFirstPayable(p)) return;
  const pearlSlot = room.marketPearls.findIndex((x) => x);
  const characterSlot = room.marketCharacters.findIndex((x) => x);
  const r = next();
  let refused;
  if (r < 0.12) refused = api.refreshPearls();
  else if (noPearl && (r < 0.32 || r >= 0.66)) refused = "the hand is at its limit";
  else if (r < 0.32) refused = api.takePearl(p, { source: "deck" });
  else if (r < 0.44) refused = api.takeCharacter(p, { source: "deck" });
  else if (r < 0.66) refused = api.takeCharacter(p, { source: "display", index: characterSlot });
  else refused = api.takePearl(p, { source: "display", index: pearlSlot });
  if (refused) api.giveUpAction(p);
}

// A market pearl that lets the hand pay one of the portal's cards is taken first, when the
// portal holds nothing the hand pays already: games then see their activations.
function takeHelpfulPearl(p, api, room, noPearl) {
  if (noPearl || p.portal.some((card) => api.findPayment(card, p.hand, p.diamonds))) return false;
  const slot = room.marketPearls.findIndex(
    (pearl) => pearl && p.portal.some((card) => api.findPayment(card, [...p.hand, pearl], p.diamonds)));
  return slot >= 0 && !api.takePearl(p, { source: "display", index: slot });
}

function clone(x) {
  return x === undefined ? undefined : JSON.parse(JSON.stringify(x));
}

// What `after` changed of `before`: the keys whose values differ; the log and the chat as
// what they added when they only grew; the seats each as its changed keys (with its id) while
// the seats are the same ones in the same order.
function changes(before, after) {
  const written = {};
  for (const key of Object.keys(after)) {
    if (same(before[key], after[key])) continue;
    if (key === "log" && grewInFront(before.log, after.log)) {
      written.logAdded = after.log.slice(0, after.log.length - before.log.length);
    } else if (key === "chat" && grewAtEnd(before.chat, after.chat)) {
      written.chatAdded = after.chat.slice(before.chat.length);
    } else if (key === "players" && sameSeats(before.players, after.players)) {
      written.playerChanges = after.players.map((p, i) => {
        const seat = { id: p.id };
        for (const k of Object.keys(p)) if (!same(before.players[i][k], p[k])) seat[k] = p[k];
        return seat;
      });
    } else {
      written[key] = after[key];
    }
  }
  return written;
}

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

function sameSeats(before, after) {
  return Array.isArray(before) && Array.isArray(after) && before.length === after.length &&
    before.every((p, i) => p.id === after[i].id);
}

function grewInFront(before, after) {
  if (!Array.isArray(before) || !Array.isArray(after) || after.length < before.length) return false;
  const offset = after.length - before.length;
  return before.every((entry, i) => JSON.stringify(entry) === JSON.stringify(after[offset + i]));
}

function grewAtEnd(before, after) {
  if (!Array.isArray(before) || !Array.isArray(after) || after.length < before.length) return false;
  return before.every((line, i) => JSON.stringify(line) === JSON.stringify(after[i]));
}

module.exports = { recordGame };
