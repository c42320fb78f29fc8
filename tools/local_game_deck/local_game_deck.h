#pragma once

#include <QByteArray>
#include <QJsonArray>

// The character deck that the local game server (tests/peer/orvanta_game_server.js, started by
// scripts/play-local.sh) deals: the client's own catalogue, one entry per distinct card with
// the number of its copies, each with the cost, points, diamonds and picture its face shows.
// The server reads the committed copy, tests/peer/local_game_deck.json; a test checks that
// copy against this list, so the two cannot drift apart.
//
// Each entry: {"key", "name", "costType", "points", "diamonds", "imageAsset", "copies"}. The
// Dwarf row of the catalogue stands for seven cards, one per bonus pearl 1 to 7, each with a
// pair of its own number as cost: they are written out one by one.
QJsonArray localGameDeck();

// The deck as the committed file holds it (indented JSON, one trailing line break).
QByteArray localGameDeckFileText();
