#pragma once
// Reconstructs what happened between two room states and plans it as motion.
//
// The server pushes whole rooms and never says who took which card; the planner reads it
// from the two rooms and the log entries that are new in the second: who took the pearl of
// which slot, what was refilled, drawn, activated, discarded and stolen. It places every move
// at a stagger offset so that the moves of one difference play one after another in a fixed
// order. It has no widget, no timer and no memory: the same input gives the same plan.
//
// A plan holds two kinds of step. Motion (flights, their marks and the sounds of what was
// done) shows how the table got from one room to the other. The rest follows from the rooms
// whatever came between: the countdown started, restarted or stopped, the lobby's dice, the
// banner that announces whose turn it now is, with its sound, and the payments used up. A
// jump plans only the second kind.

#include "logic/room_log_difference.h"
#include "models/game_models.h"
#include "widgets/table/motion/activation_payments.h"
#include "widgets/table/motion/motion_plan.h"

#include <optional>

struct RoomDifference {
    RoomPtr oldRoom = {};
    RoomPtr newRoom = {};
    // The local player's seat id (the host's seat for a spectator); none for an onlooker's
    // table, which draws every move in another player's form.
    std::optional<QString> myId = {};
    bool spectating = false;
    bool diceShown = false; // the lobby's dice overlay is up (rolling or showing a number)
    const ActivationPaymentStore* payments = nullptr;
    // The new log entries as the session found them; found here when none is given, or
    // when it was found between other rooms.
    const RoomLogDifference* logDifference = nullptr;
    // The session skipped states between the two rooms: nothing is played of what moved in
    // them, only what the new room decides on its own (the countdown, the dice, the banner).
    bool jumped = false;
};

MotionPlan planRoomDifference(const RoomDifference& difference);
