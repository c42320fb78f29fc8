/*
 * Stateless functions that turn the body's size and measured text widths into the home screen's
 * layout, and small props into display states. homeColumnFit picks the control column's width and
 * scale from the widest measured line, and homeColumns then places the three rectangles using that
 * width. homeRoomCodeRow and profileDetailsStacked decide two inner wrap points from widths the
 * caller measures.
 */
#include "widgets/home/home_screen_rules.h"

#include "widgets/kit/scale.h"

#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <cmath>

double homeScaleFor(QSizeF bodyArea)
{
    return tableScaleFor(bodyArea);
}

// Example: a body 1000 wide gives exactly 280 (the share); a body 1500 wide gives 420, which is
// held to 380.
double homeControlColumnWidth(double bodyWidth)
{
    return std::clamp(bodyWidth * kHomeColumnShare, kHomeColumnMin, kHomeColumnMax);
}

namespace {
// The widest the control column may grow beside the catalogue.
double homeWidestSideColumn(double innerWidth)
{
    // Example: an inner width of 976 leaves 976 − 24 − 400 = 552. A narrow body makes this
    // negative, which only makes the stacked test below true.
    return innerWidth - 2 * kHomeGap - 2 * kHomeMinCatalogueColumnWidth;
}
} // namespace

HomeColumnFit homeColumnFit(QSizeF area, double widestAtScale, double measuredScale)
{
    const double plainScale = homeScaleFor(area);
    const double plainWidth = homeControlColumnWidth(area.width());
    const double innerW = std::max(0.0, area.width() - 2 * kHomePadding);
    // The body is stacked when even the plain column would squeeze a catalogue column below its
    // least width.
    const bool stacked = homeWidestSideColumn(innerW) < plainWidth;
    // What the lines take at the plain scale: they grow with it.
    const double need = measuredScale > 0 ? std::max(0.0, widestAtScale) * plainScale / measuredScale : 0;
    if (stacked) {
        // The column spans the body: only the scale can make room.
        const double scale = need > innerW ? std::max(1.0, plainScale * innerW / need) : plainScale;
        return {plainWidth, scale};
    }
    if (need <= plainWidth)
        return {plainWidth, plainScale};
    // Example with inner width 976: a need of 400 gives width 400 at the plain scale; a need of
    // 800 gives width 552 and scale max(1, plainScale × 552 / 800).
    const double widest = std::max(plainWidth, std::floor(homeWidestSideColumn(innerW)));
    if (need <= widest)
        return {std::ceil(need), plainScale};
    return {widest, std::max(1.0, plainScale * widest / need)};
}

HomeColumns homeColumns(QSizeF area, double controlContentHeight, double controlWidth)
{
    const double w = area.width();
    const double innerW = std::max(0.0, w - 2 * kHomePadding);
    const double innerH = std::max(0.0, area.height() - 2 * kHomePadding);
    const double column = controlWidth > 0 ? controlWidth : homeControlColumnWidth(w);
    const double rest = std::max(0.0, innerW - column - 2 * kHomeGap);
    HomeColumns c;
    // Example: width 1000 gives an inner width of 976 and, with a column of 280, a rest of 672, so
    // each catalogue column is 336; any odd pixel goes to the score column.
    if (rest / 2 >= kHomeMinCatalogueColumnWidth) {
        const double half = std::floor(rest / 2);
        const double x = kHomePadding + column + kHomeGap;
        c.control = QRectF(kHomePadding, kHomePadding, column, innerH);
        c.ability = QRectF(x, kHomePadding, half, innerH);
        c.score = QRectF(x + half + kHomeGap, kHomePadding, rest - half, innerH);
        return c;
    }
    c.stacked = true;
    // Example: an innerH of 676 caps at max(371, 344) = 371, so content 500 tall gets 371 and has
    // to scroll.
    const double cap = std::max(std::floor(kHomeStackedColumnShare * innerH),
                                innerH - kHomeGap - kHomeMinStackedCatalogueHeight);
    const double top = std::min(std::max(controlContentHeight, 0.0), cap);
    c.control = QRectF(kHomePadding, kHomePadding, innerW, top);
    const double y = kHomePadding + top + kHomeGap;
    const double below = std::max(0.0, innerH - top - kHomeGap);
    const double half = std::floor(std::max(0.0, innerW - kHomeGap) / 2);
    c.ability = QRectF(kHomePadding, y, half, below);
    c.score = QRectF(kHomePadding + half + kHomeGap, y, std::max(0.0, innerW - kHomeGap - half), below);
    return c;
}

HomeRoomCodeRow homeRoomCodeRow(double rowWidth, double scale, double labelRoom)
{
    const double button = kHomeEnterRoomWidth * scale;
    const double beside = rowWidth - kHomeEnterRoomGap * scale - button;
    // Example at scale 1: a row 300 wide leaves 152 beside the button, so a label needing 160 puts
    // both on separate lines at full width.
    if (beside >= labelRoom)
        return {false, beside, button};
    return {true, rowWidth, rowWidth};
}

bool profileDetailsStacked(double columnWidth, double providerWidth, double gap, double chipWidth)
{
    // Equal widths still share the line; only a strict overflow stacks the chip.
    return providerWidth + gap + chipWidth > columnWidth;
}

SignInButtonsState signInButtonsState(bool checkingSavedLogin, bool signingIn)
{
    SignInButtonsState state;
    state.enabled = !checkingSavedLogin && !signingIn;
    // Either flag disables the buttons; when both are set, the label for checking the saved login
    // wins.
    if (checkingSavedLogin) {
        state.label = SignInLabel::Checking;
    } else if (signingIn) {
        state.label = SignInLabel::SigningIn;
    }
    return state;
}

InboxBadge inboxBadgeFor(int receivedNotes, int unreadCount)
{
    InboxBadge badge;
    // Unread notes without any received notes show nothing at all.
    if (receivedNotes <= 0) {
        return badge;
    }
    badge.tappable = true;
    badge.mailBadge = true;
    if (unreadCount > 0) {
        // Example: 99 shows as "99", while 100 or more shows as "99+".
        badge.countText = unreadCount < 100 ? QString::number(unreadCount) : QStringLiteral("99+");
    }
    return badge;
}

QString profileAvatarText(const QString& playerName)
{
    if (playerName.isEmpty()) {
        return {};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, playerName);
    const qsizetype end = finder.toNextBoundary();
    // Cutting at the first grapheme boundary keeps a surrogate pair or combining marks together.
    // If no boundary is found, the whole name is returned.
    return playerName.left(end > 0 ? end : playerName.size());
}

bool isWebImageAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    // The scheme is lowered first, so "HTTPS" passes as well.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
