/*
 * Picks the prompt's title, message and button label from the player's first end-of-turn
 * obligation in the room. Hand limit, redraw and redraw-all each get their own words; every other
 * obligation, and no obligation at all, falls through to the portal-placement words after the
 * switch. pickText is given four language variants of each text, pickKoEn two. The hand-limit
 * texts are built with the current hand size and limit.
 */
#include "widgets/table/end_of_turn_rules.h"

EndOfTurnPromptCopy endOfTurnPromptCopy(const PlayerState& player, const RoomState& room,
                                        const AppLocalizations& l10n)
{
    // When firstEndOfTurnObligation yields nothing, the placement words are used, as for
    // PortalPlacement itself.
    switch (firstEndOfTurnObligation(player, room).value_or(TurnObligation::PortalPlacement)) {
    case TurnObligation::HandLimit: {
        // A hand of 9 with a limit of 7 gives the message "Hand 9/7 · You can hold up to 7 cards."
        const QString n = QString::number(player.hand.size());
        const QString limit = QString::number(player.handLimit);
        return {
            pickText(l10n, QStringLiteral("손패 제한 정리"), QStringLiteral("Hand Limit Clean-up"),
                     QStringLiteral("手札上限の整理"), QStringLiteral("手牌上限整理")),
            pickText(l10n,
                     QStringLiteral("손패 ") + n + QStringLiteral("/") + limit + QStringLiteral(" · 최대 ") +
                         limit + QStringLiteral("장을 가지고 있을 수 있습니다."),
                     QStringLiteral("Hand ") + n + QStringLiteral("/") + limit +
                         QStringLiteral(" · You can hold up to ") + limit + QStringLiteral(" cards."),
                     QStringLiteral("手札 ") + n + QStringLiteral("/") + limit + QStringLiteral(" · 最大") +
                         limit + QStringLiteral("枚まで持てます。"),
                     QStringLiteral("手牌 ") + n + QStringLiteral("/") + limit +
                         QStringLiteral(" · 最多可持有 ") + limit + QStringLiteral(" 张。")),
            pickText(l10n, QStringLiteral("선택 카드 버리고 턴 종료"), QStringLiteral("Discard & End Turn"),
                     QStringLiteral("選択カードを捨ててターン終了"), QStringLiteral("弃掉所选卡并结束回合")),
        };
    }
    // Redraw and RedrawAll share the same title and differ in their message and button label.
    case TurnObligation::Redraw:
        return {
            pickKoEn(l10n, QStringLiteral("그림 리퍼 (사신)"), QStringLiteral("Grim Reaper")),
            pickText(l10n, QStringLiteral("교체할 진주 카드를 선택해 주세요."),
                     QStringLiteral("Please select pearl cards to replace."),
                     QStringLiteral("交換する真珠カードを選択してください。"),
                     QStringLiteral("请选择要替换的珍珠卡。")),
            pickText(l10n, QStringLiteral("선택 카드 교체"), QStringLiteral("Replace Selected Cards"),
                     QStringLiteral("選択カードを交換"), QStringLiteral("替换所选卡")),
        };
    case TurnObligation::RedrawAll:
        return {
            pickKoEn(l10n, QStringLiteral("그림 리퍼 (사신)"), QStringLiteral("Grim Reaper")),
            pickText(l10n, QStringLiteral("손패를 모두 교체하시겠습니까?"),
                     QStringLiteral("Replace all cards in your hand?"),
                     QStringLiteral("手札をすべて交換しますか？"), QStringLiteral("要替换手中所有卡吗？")),
            pickText(l10n, QStringLiteral("모두 교체"), QStringLiteral("Replace All"),
                     QStringLiteral("すべて交換"), QStringLiteral("全部替换")),
        };
    // These three break out of the switch so they all reach the placement words below; each
    // enumerator shown here has its own case.
    case TurnObligation::PortalPlacement:
    case TurnObligation::Swap:
    case TurnObligation::EndTurn:
        break;
    }
    // The title and the confirm label are the same text here.
    return {
        pickKoEn(l10n, QStringLiteral("상대 포털에 캐릭터 배치"),
                 QStringLiteral("Place Character on Opponent")),
        pickKoEn(l10n, QStringLiteral("배치할 포털을 선택하세요:"),
                 QStringLiteral("Select a portal to place the character:")),
        pickKoEn(l10n, QStringLiteral("상대 포털에 캐릭터 배치"),
                 QStringLiteral("Place Character on Opponent")),
    };
}
