/*
 * Turns motion plans into one-line text and tells whether a plan does anything. Describe is a
 * visitor with one overload per step type; describeStep applies it to a MotionStep through
 * std::visit, and describeSteps puts each timed step's start in milliseconds before its text.
 * Missing players, pearls and cards print as "-", and flags are appended as " name" only when set,
 * so lines stay short and comparable as plain strings.
 */
#include "widgets/table/motion/motion_plan.h"

namespace {

// A null pointer prints as "-", so a step with a missing player, pearl or card still describes
// without dereferencing it.
QString id(const PlayerPtr& p)
{
    return p ? p->id : QStringLiteral("-");
}

QString pearl(const PearlPtr& p)
{
    return p ? QString::number(p->id) : QStringLiteral("-");
}

QString card(const CharacterPtr& c)
{
    return c ? QString::number(c->id) : QStringLiteral("-");
}

// Gives " me", " reveal" and the like with a leading blank, or an empty text, so a flag can be
// appended straight after the last field.
QString flag(bool on, const char* name)
{
    return on ? QLatin1Char(' ') + QLatin1String(name) : QString();
}

// Pearl ids joined by commas with no blanks; a null pearl shows as "-", an empty list as an empty
// text.
QString pearls(const QList<PearlPtr>& list)
{
    QStringList ids;
    for (const PearlPtr& p : list)
        ids.append(pearl(p));
    return ids.join(QLatin1Char(','));
}

// std::visit needs an overload for each alternative of MotionStep; a step type without one here
// does not compile.
struct Describe {
    QString operator()(const PearlTakeStep& s) const
    {
        // The one-argument arg fills %1 with the slot, then the two-argument arg fills %2 and %3.
        // E.g. slot 2, pearl 17, taker "p1" and takerIsMe give "pearlTake slot=2 pearl=17 taker=p1
        // me".
        return QStringLiteral("pearlTake slot=%1 pearl=%2 taker=%3")
                   .arg(s.slot)
                   .arg(pearl(s.pearl), id(s.taker)) +
               flag(s.takerIsMe, "me") + flag(s.revealSlot, "reveal");
    }
    QString operator()(const PearlRefillStep& s) const
    {
        return QStringLiteral("pearlRefill slot=%1 pearl=%2").arg(s.slot).arg(pearl(s.pearl));
    }
    QString operator()(const CharacterTakeStep& s) const
    {
        return QStringLiteral("characterTake slot=%1 card=%2 taker=%3")
                   .arg(s.slot)
                   .arg(card(s.card), id(s.taker)) +
               flag(s.takerIsMe, "me") + flag(s.revealSlot, "reveal");
    }
    QString operator()(const CharacterRefillStep& s) const
    {
        return QStringLiteral("characterRefill slot=%1 card=%2").arg(s.slot).arg(card(s.card));
    }
    QString operator()(const PortalMarketSwapStep& s) const
    {
        return QStringLiteral("portalMarketSwap slot=%1 card=%2 taker=%3")
                   .arg(s.slot)
                   .arg(card(s.card), id(s.takerOld)) +
               flag(s.takerIsMe, "me");
    }
    QString operator()(const PearlDeckDrawStep& s) const
    {
        return QStringLiteral("pearlDeckDraw pearl=%1 player=%2").arg(pearl(s.pearl), id(s.newSeat)) +
               flag(s.isMe, "me");
    }
    QString operator()(const HandToDiscardStep& s) const
    {
        return QStringLiteral("handToDiscard player=%1").arg(id(s.seat)) +
               flag(s.releasesIncoming, "incoming");
    }
    QString operator()(const CharacterDeckDrawStep& s) const
    {
        return QStringLiteral("characterDeckDraw card=%1 player=%2").arg(card(s.card), id(s.newSeat)) +
               flag(s.isMe, "me");
    }
    QString operator()(const PortalUnhideSafetyStep& s) const
    {
        return QStringLiteral("portalUnhideSafety card=%1").arg(s.cardId);
    }
    QString operator()(const SoundStep& s) const
    {
        return QStringLiteral("sound ") + soundEffectName(s.sound);
    }
    QString operator()(const ActivationStep& s) const
    {
        QString text = QStringLiteral("activation card=%1 player=%2").arg(card(s.card), id(s.newSeat)) +
                       flag(s.isMe, "me");
        // The owner part shows only when an owner id is set; a missing owner slot prints as -1.
        if (s.ownerId)
            text += QStringLiteral(" from=%1:%2").arg(*s.ownerId).arg(s.ownerSlot.value_or(-1)) +
                    flag(s.ownerIsMe, "mine");
        // The payment shows when pearls or diamonds were paid: pearls 4 and 9 with 1 diamond give
        // " paid=4,9+1d".
        if (!s.pearls.isEmpty() || s.diamonds > 0)
            text += QStringLiteral(" paid=%1+%2d").arg(pearls(s.pearls)).arg(s.diamonds);
        return text;
    }
    QString operator()(const PortalDiscardStep& s) const
    {
        return QStringLiteral("portalDiscard card=%1 player=%2").arg(card(s.card), id(s.oldSeat)) +
               flag(s.isMe, "me");
    }
    QString operator()(const DiamondCardStep& s) const
    {
        // Each chained arg fills the lowest marker left: index, then count, then the player.
        return QStringLiteral("diamondCard index=%1 count=%2 player=%3")
                   .arg(s.index)
                   .arg(s.count)
                   .arg(id(s.seat)) +
               flag(s.isMe, "me");
    }
    QString operator()(const ScoreGainStep& s) const
    {
        return QStringLiteral("scoreGain +%1 player=%2").arg(s.points).arg(id(s.seat)) + flag(s.isMe, "me");
    }
    QString operator()(const PearlToDiscardStep& s) const
    {
        return QStringLiteral("pearlToDiscard pearl=%1 index=%2").arg(pearl(s.pearl)).arg(s.oldHandIndex);
    }
    QString operator()(const PearlStolenFromMeStep& s) const
    {
        return QStringLiteral("stolenFromMe pearl=%1 index=%2 thief=%3")
            .arg(pearl(s.pearl))
            .arg(s.oldHandIndex)
            .arg(id(s.thief));
    }
    QString operator()(const PearlStolenToMeStep& s) const
    {
        return QStringLiteral("stolenToMe pearl=%1 victim=%2").arg(pearl(s.pearl), id(s.victimOld));
    }
    QString operator()(const PearlStolenObserverStep& s) const
    {
        return QStringLiteral("stolenObserved victim=%1 thief=%2").arg(id(s.victimOld), id(s.thief));
    }
    QString operator()(const TurnBannerStep& s) const
    {
        return QStringLiteral("banner player=%1").arg(s.playerId) + flag(s.announcesMe, "me");
    }
};

} // namespace

QString soundEffectName(SoundEffect sound)
{
    // The name is read from the sound's info entry as Latin-1 text.
    return QString::fromLatin1(soundEffectInfo(sound).name);
}

bool MotionPlan::isEmpty() const
{
    // A plan is empty only when it has no timed steps and every immediate change under now is off,
    // zero or empty; any one of them set makes it non-empty.
    return steps.isEmpty() && !now.stopTurnTimer && !now.joinDice && !now.endLobbyDice && !now.banner &&
           !now.startTurnTimer && now.sounds.isEmpty() && now.heldMarketPearlSlots.isEmpty() &&
           now.heldMarketCharacterSlots.isEmpty() && now.hiddenHandPearlIds.isEmpty() &&
           now.hiddenPortalCardIds.isEmpty() && now.hiddenDiamondCards == 0 &&
           now.incomingHandCounts.isEmpty() && now.usedPaymentIds.isEmpty() && !now.myDiceRoll;
}

QString describeStep(const MotionStep& step)
{
    return std::visit(Describe{}, step);
}

QStringList describeSteps(const MotionPlan& plan)
{
    QStringList lines;
    // E.g. a refill of slot 1 with pearl 5 at 240 ms gives "240 pearlRefill slot=1 pearl=5".
    for (const TimedMotionStep& s : plan.steps)
        lines.append(QString::number(s.atMs) + QLatin1Char(' ') + describeStep(s.step));
    return lines;
}
