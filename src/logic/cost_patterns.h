#pragma once

#include <QList>
#include <QString>

#include <optional>

// Activation cost patterns: does a multiset of pearl values fit a character's cost code?
// The server decides every activation; the client runs this test first so the payment
// dialog can enable its confirm button and explain what is missing.
//
// Values are pearl values (1 to 8 for a real pearl). Order never matters. A value of 0 or
// below is not a pearl the player can pay with (a hidden pearl's face reads as 0), so a
// payment holding one fits no code; that also keeps the sum searches, which prune on the
// values being positive, correct.

// The custom-sum cost "sumCustom:<cardCount>:<targetSum>".
struct CustomSumCost {
    int cardCount = 0; // 0 to 12; 0 means any number of pearls
    int targetSum = 0; // 1 to 80
};

// The custom-sum form of a code (white space around it ignored), or none when the text is
// not exactly that form with both numbers in range.
std::optional<CustomSumCost> parseCustomSumCost(const QString& code);

// True when the pearl values of this attempt together with the values chosen for the wild
// pearls taking part fit the cost code. Codes outside the known table give false.
bool matchesAdjustedActivationCost(const QString& costType, const QList<int>& pearlValues,
                                   const QList<int>& wildValues = {});

// Some window of n consecutive distinct values (each one above the one before).
bool hasStraight(const QList<int>& values, int n);
// Exactly two distinct values, each present exactly twice.
bool hasTwoPairs(const QList<int>& values);
// At least two 6s and either another value twice or 6 at least four times.
bool hasPairAndSixes(const QList<int>& values);
// Whether exactly `count` of the values (chosen by position) add up to `target`. The search
// prunes on a running sum above the target, so it expects positive values; it remembers
// failed states, so its work grows with positions x count x sums, and its depth with the
// number of values.
bool hasSumExactly(const QList<int>& values, int target, int count);

// What a fitting payment looks like, as the payment check needs it to keep its search
// small: how many values it has and, for the sum codes, what they add up to. Taken from
// the same table the matcher uses, so both always agree.
struct CostShape {
    bool known = false;           // a named code or a well-formed custom sum
    int valueCount = 0;           // the exact number of values; 0: any number (sums only)
    std::optional<int> targetSum; // set for the codes that fit by their sum alone
};
CostShape costShapeOf(const QString& costType);
