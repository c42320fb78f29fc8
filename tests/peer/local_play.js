"use strict";
// What the game server adds for a game played by hand (scripts/play-local.sh, config localPlay):
// the client's own character deck with the costs, points and diamonds the faces show, a pearl
// deck of every value, the cost patterns the server checks a payment with, and a computer
// player that takes, activates and keeps to its hand limit. The cards' abilities are not played:
// every card counts for its points and diamonds only.

const fs = require("fs");
const path = require("path");

// The committed copy of the client's catalogue (tools/local_game_deck writes it, a test keeps
// it equal to the client's).
function loadCatalogue(file) {
  const text = fs.readFileSync(file || path.join(__dirname, "local_game_deck.json"), "utf8");
  const rows = JSON.parse(text);
  if (!Array.isArray(rows) || !rows.length) throw new Error("the local game deck holds no cards");
  return rows;
}

// A small seeded generator (mulberry32), so that a seed deals the same game again.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function shuffle(list, next) {
  for (let i = list.length - 1; i > 0; i--) {
    const j = Math.floor(next() * (i + 1));
    [list[i], list[j]] = [list[j], list[i]];
  }
  return list;
}

// Every copy of every catalogue card, ids from 1000 on, in a shuffled order.
function characterDeck(rows, next) {
  const cards = [];
  for (const row of rows) {
    for (let c = 0; c < row.copies; c++) {
      cards.push({
        id: 1000 + cards.length,
        key: row.key,
        name: row.name,
        costType: row.costType,
        points: row.points,
        diamonds: row.diamonds,
        imageAsset: row.imageAsset,
      });
    }
  }
  return shuffle(cards, next);
}

// Seven pearls of each value 1 to 8, ids from 3000 on, shuffled.
function pearlDeck(next, firstId = 3000) {
  const pearls = [];
  for (let value = 1; value <= 8; value++) {
    for (let c = 0; c < 7; c++) pearls.push({ id: firstId + pearls.length, value });
  }
  return shuffle(pearls, next);
}

// --- cost patterns: whether the values of a payment fit a card's cost code ---

function sameMultiset(values, wanted) {
  if (values.length !== wanted.length) return false;
  const rest = [...values];
  for (const w of wanted) {
    const i = rest.indexOf(w);
    if (i < 0) return false;
    rest.splice(i, 1);
  }
  return true;
}

function counts(values) {
  const m = new Map();
  for (const v of values) m.set(v, (m.get(v) || 0) + 1);
  return m;
}

function hasSame(values, n) {
  return values.length === n && [...counts(values).values()].some((c) => c >= n);
}

function hasStraight(values, n) {
  const distinct = [...new Set(values)].sort((a, b) => a - b);
  for (let i = 0; i + n <= distinct.length; i++) {
    let run = true;
    for (let k = 1; k < n; k++) if (distinct[i + k] !== distinct[i] + k) run = false;
    if (run) return true;
  }
  return false;
}

function hasTwoPairs(values) {
  const c = [...counts(values).values()];
  return c.length === 2 && c.every((x) => x === 2);
}

function hasPairAndSixes(values) {
  const c = counts(values);
  const sixes = c.get(6) || 0;
  if (sixes < 2) return false;
  if (sixes >= 4) return true;
  return [...c.entries()].some(([v, n]) => v !== 6 && n >= 2);
}

function sum(values) {
  return values.reduce((a, b) => a + b, 0);
}

const SEQUENCES = [
  "2", "11", "12", "18", "22", "33", "44", "55", "66", "77", "333", "345", "357", "567", "1234", "1357",
  "1188", "2468", "6688", "7788", "7777", "8888", "88", "1111", "45678",
];

function paysCost(code, values) {
  const c = String(code).trim();
  const custom = /^sumCustom:(\d+):(\d+)$/.exec(c);
  if (custom) {
    const count = Number(custom[1]);
    const target = Number(custom[2]);
    if (count > 12 || target < 1 || target > 80) return false;
    if (!values.length || (count >= 1 && values.length !== count)) return false;
    return sum(values) === target;
  }
  const seq = /^seq(\d+)$/.exec(c);
  if (seq && SEQUENCES.includes(seq[1])) return sameMultiset(values, seq[1].split("").map(Number));
  const n = values.length;
  switch (c) {
    case "seq222Diamond":
      return sameMultiset(values, [2, 2, 2]);
    case "anyPlus11":
      return n === 3 && values.filter((v) => v === 1).length >= 2;
    case "triple3or6":
      return sameMultiset(values, [3, 3, 3]) || sameMultiset(values, [6, 6, 6]);
    case "triple4or5":
      return sameMultiset(values, [4, 4, 4]) || sameMultiset(values, [5, 5, 5]);
    case "same2":
      return hasSame(values, 2);
    case "same3":
      return hasSame(values, 3);
    case "same4":
      return hasSame(values, 4);
    case "same5":
      return hasSame(values, 5);
    case "sumThree7":
      return n === 3 && sum(values) === 7;
    case "sumCards10":
      return n > 0 && sum(values) === 10;
    case "sumThree10":
      return n === 3 && sum(values) === 10;
    case "sumCards20":
      return n === 3 && sum(values) === 20;
    case "threeEven":
      return n === 3 && values.every((v) => v % 2 === 0);
    case "threeOdd":
      return n === 3 && values.every((v) => v % 2 === 1);
    case "pairAndPair6":
      return n === 4 && hasPairAndSixes(values);
    case "twoPairs":
      return n === 4 && hasTwoPairs(values);
    case "straight5":
      return n === 5 && hasStraight(values, 5);
    case "straight3":
      return n === 3 && hasStraight(values, 3);
    default:
      return false;
  }
}

// The diamonds a cost asks on top of the steps: one for "seq222Diamond".
function extraDiamonds(code) {
  return String(code).trim() === "seq222Diamond" ? 1 : 0;
}

// A payment of `pearls` with `adjustments` ({id: +1}, each step one diamond) for `card` by a
// seat holding `diamonds`: the diamonds it spends, or the reason it is refused. A step of -1
// needs an ability, and no ability is played here; a step on a pearl not paid is not looked at.
function checkPayment(card, pearls, adjustments, diamonds) {
  let spent = extraDiamonds(card.costType);
  const values = [];
  for (const pearl of pearls) {
    const step = Number(adjustments[String(pearl.id)] || 0);
    if (step !== 0 && step !== 1) return { reason: "a pearl can only be raised by one" };
    const value = pearl.value + step;
    if (value > 8) return { reason: "a pearl cannot be raised above 8" };
    spent += step;
    values.push(value);
  }
  if (spent > diamonds) return { reason: "not enough diamonds" };
  if (!paysCost(card.costType, values)) return { reason: "the pearls do not pay the cost" };
  return { spent };
}

// The first choice of pearls of `hand` (smallest first) that pays `card` without diamond steps
// and within `diamonds`, as pearl ids; null when none does.
function findPayment(card, hand, diamonds) {
  if (extraDiamonds(card.costType) > diamonds) return null;
  const n = hand.length;
  const choices = [];
  for (let mask = 1; mask < 1 << n; mask++) choices.push(mask);
  choices.sort((a, b) => bitCount(a) - bitCount(b) || a - b);
  for (const mask of choices) {
    const chosen = hand.filter((_, i) => mask & (1 << i));
    if (paysCost(card.costType, chosen.map((p) => p.value))) return chosen.map((p) => p.id);
  }
  return null;
}

function bitCount(x) {
  let n = 0;
  for (; x; x &= x - 1) n++;
  return n;
}

module.exports = { loadCatalogue, random, shuffle, characterDeck, pearlDeck, paysCost, checkPayment, findPayment };
