/*
 * Computes the sizes, snapshots, choice rules and texts used by the opponent-target dialogs.
 * fitOpponentActionDialog turns the window, safe area and counts into a column count and tile
 * widths. opponentDialogLayout adds the width of one opponent card inside the frame's content
 * area. stealDialogShown builds the comparable picture the steal dialog rebuilds from. The
 * placement helpers turn PlacementChoices into a confirm state and a result, and the text helpers
 * build each opponent's localized lines.
 */
#include "widgets/dialogs/opponent_target_rules.h"

#include "l10n/app_localizations.h"
#include "models/server_text.h"
#include "widgets/kit/peek_dialog.h"
#include "widgets/kit/scale.h"

#include <algorithm>
#include <cmath>

FitDialogMetrics fitOpponentActionDialog(int n, const QMargins& safe, const QSize& window, int pearlCount,
                                         bool showingHand)
{
    const double W = window.width();
    const double H = window.height();
    const double scale = dialogScaleFor(QSizeF(window));
    const double margin = H >= 740 ? 16 : 8;
    const double dialogWidth = std::min(W - 20, 520 * scale);
    // Two columns need more than one opponent and a width of at least 300; for example, 3
    // opponents in a 360-wide dialog give 2 columns and ceil(3/2) = 2 rows.
    const int columns = n > 1 && dialogWidth >= 300 ? 2 : 1;
    const int rows = int(std::ceil(double(n) / columns));
    // The space left for tiles is the height minus the safe insets, two margins, 48, and 150 when
    // a hand is shown (24 otherwise), but never below 120.
    const double freeHeight =
        std::max(120.0, H - (safe.top() + safe.bottom()) - 2 * margin - 48 - (showingHand ? 150 : 24));
    // Each row's share, less 22, divided by 1.55, clamped between 36 and 70 * scale; for example,
    // 400 free over 2 rows gives (200 - 22) / 1.55 ≈ 114.8, which is then cut to 70 * scale.
    const double tile = std::clamp((freeHeight / std::max(rows, 1) - 22) / 1.55, 36.0, 70 * scale);
    double pearl = 42 * scale;
    if (showingHand && pearlCount > 0) {
        // Pearls are counted at 38 per row; for example, a 380-wide dialog fits 10, so 12 pearls
        // make 2 rows and 96 / 2 / 1.62 ≈ 29.6 before the 28 to 46 * scale clamp.
        const int perRow = int(std::floor(dialogWidth / 38));
        const int pearlRows = int(std::ceil(double(pearlCount) / std::max(perRow, 1)));
        pearl = std::clamp(96.0 / std::max(pearlRows, 1) / 1.62, 28.0, 46 * scale);
    }
    return FitDialogMetrics{.scale = scale,
                            .dialogWidth = dialogWidth,
                            .characterTileWidth = tile,
                            .pearlTileWidth = pearl,
                            .columns = columns};
}

double opponentCardWidth(double bodyWidth, int columns, double scale)
{
    // Two columns split the body evenly after an 8 * scale gap.
    return columns >= 2 ? (bodyWidth - 8 * scale) / 2 : bodyWidth;
}

OpponentDialogLayout opponentDialogLayout(int n, const QMargins& safe, const QSize& window, int pearlCount,
                                          bool showingHand)
{
    const FitDialogMetrics fit = fitOpponentActionDialog(n, safe, window, pearlCount, showingHand);
    // Cards are sized from the frame's content width, not the raw dialog width.
    const double body = DraggablePeekDialog::contentWidthFor(fit.dialogWidth, window, safe);
    return OpponentDialogLayout{.fit = fit, .cardWidth = opponentCardWidth(body, fit.columns, fit.scale)};
}

StealDialogShown stealDialogShown(const RoomState* room, const QList<PlayerPtr>& opponents,
                                  const std::optional<QString>& chosen)
{
    StealDialogShown shown;
    for (const PlayerPtr& opponent : opponents) {
        if (!opponent) {
            continue;
        }
        StealDialogShown::Opponent card{
            .id = opponent->id, .line = opponentCardLine(*opponent), .portal = {}};
        // A null portal slot is kept as id -1, so the slot count still shows and still compares.
        for (const CharacterPtr& character : opponent->portal) {
            if (character) {
                card.portal << StealDialogShown::Character{.id = character->id,
                                                           .imageAsset = character->imageAsset,
                                                           .upsideDown = character->upsideDown};
            } else {
                card.portal << StealDialogShown::Character{.id = -1};
            }
        }
        shown.opponents << card;
    }
    if (!chosen || room == nullptr) {
        return shown;
    }
    // The hand is read from the room's players, not from the opponent list, so it follows the
    // latest room; the first matching id wins, and null pearls are dropped.
    for (const PlayerPtr& player : room->players) {
        if (!player || player->id != *chosen) {
            continue;
        }
        shown.handOwner = player->name;
        for (const PearlPtr& pearl : player->hand) {
            if (pearl) {
                shown.hand << StealDialogShown::Pearl{
                    .id = pearl->id, .value = pearl->value, .swap = pearl->swap};
            }
        }
        break;
    }
    return shown;
}

bool placementCanConfirm(const PlacementChoices& c, bool hasPendingCard)
{
    if (!c.playerId) {
        return false;
    }
    if (hasPendingCard) {
        return true;
    }
    // Without a pending card, "deck" alone is enough, but "market" also needs a slot.
    return c.source == QLatin1String("deck") || (c.source == QLatin1String("market") && c.index.has_value());
}

std::optional<PortalPlacementChoice> placementResult(const PlacementChoices& c, bool hasPendingCard)
{
    if (!c.playerId) {
        return std::nullopt;
    }
    if (hasPendingCard) {
        // A pending card needs only the opponent, so any source and index are left out.
        return PortalPlacementChoice{.playerId = *c.playerId};
    }
    if (c.source) {
        return PortalPlacementChoice{.playerId = *c.playerId, .source = c.source, .index = c.index};
    }
    return std::nullopt;
}

double placementDialogWidth(const QSize& window)
{
    // The frame is the window width less 24, capped at 560 * scale.
    return std::min(window.width() - 24.0, 560 * dialogScaleFor(QSizeF(window)));
}

QString opponentCardLine(const PlayerState& p)
{
    const QString score = QString::number(p.score);
    const QString hand = QString::number(p.handCount);
    const QString name = isolatedRun(p.name);
    const QString en =
        name + QStringLiteral(" · ") + score + QStringLiteral(" pts · ") + hand + QStringLiteral(" cards");
    const QString ko =
        name + QStringLiteral(" · ") + score + QStringLiteral("점 · 손패 ") + hand + QStringLiteral("장");
    return pickKoEn(AppLocalizations::of(), ko, en);
}

QString stealPromptLine(const QString& playerName)
{
    const QString name = isolatedRun(playerName);
    return tr4(name + QStringLiteral("의 손패에서 1장 선택"),
               QStringLiteral("Select 1 card from ") + name + QStringLiteral("'s hand"),
               name + QStringLiteral("の手札から1枚選択"),
               QStringLiteral("从") + name + QStringLiteral("的手牌中选择1张"));
}

QString opponentChipText(const PlayerState& p)
{
    // This gives, for example, "name (12 · 1/2)": the score, then the number of portal slots over
    // 2.
    return isolatedRun(p.name) + QStringLiteral(" (") + QString::number(p.score) + QStringLiteral(" · ") +
           QString::number(p.portal.size()) + QStringLiteral("/2)");
}
