#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

// Rules that decide what the home screen shows, apart from the painting.

inline constexpr double kHomeColumnShare = 0.28;
inline constexpr double kHomeColumnMin = 280;
inline constexpr double kHomeColumnMax = 380;
inline constexpr int kHomeMinSeats = 2;
inline constexpr int kHomeMaxSeats = 5;

// 1.35 when the shorter side of the body's area is at least 900, else 1.
double homeScaleFor(QSizeF bodyArea);

// The control column: 0.28 of the body's width held between 280 and 380, whatever the scale.
double homeControlColumnWidth(double bodyWidth);

// A catalogue column narrower than this cuts nearly every text of its cards.
inline constexpr double kHomeMinCatalogueColumnWidth = 200;
inline constexpr double kHomePadding = 12;
inline constexpr double kHomeGap = 12;
// The stacked control column takes at most this share of the height, or as much as leaves
// the catalogue below its least height, whichever is more.
inline constexpr double kHomeStackedColumnShare = 0.55;
inline constexpr double kHomeMinStackedCatalogueHeight = 320;

// Where the home screen puts its three columns inside the body (padding and gaps of 12).
// Side by side while each catalogue column keeps kHomeMinCatalogueColumnWidth; below that
// width the control column spans the width on top, as tall as its content within the cap
// above, and the two catalogue columns share the rest below it, as the lobby does.
// `controlWidth` is the control column's width beside the catalogue (homeColumnFit's); none
// takes the plain width of homeControlColumnWidth.
struct HomeColumns {
    QRectF control;
    QRectF ability;
    QRectF score;
    bool stacked = false;
};
HomeColumns homeColumns(QSizeF area, double controlContentHeight, double controlWidth = 0);

// The control column's width and the screen's scale once the column's texts are measured.
// `widestAtScale` is the widest line of the column (a whole text with the room it needs
// around it) measured at the screen's scale `measuredScale`, so the lines grow with the
// scale. Where they fit, the plain width and scale stand. Else the column widens as far as
// they need, while each catalogue column keeps kHomeMinCatalogueColumnWidth; where that is
// still too narrow, the scale comes down (never below 1) until they fit.
struct HomeColumnFit {
    double width = 0;
    double scale = 1;
};
HomeColumnFit homeColumnFit(QSizeF area, double widestAtScale, double measuredScale);

// The room-code row: the field, a gap of 8 s and Enter Room 140 s wide, side by side while
// the field left beside the button still shows its label whole (`labelRoom`: the label's
// width with the field's inner padding); else the field takes the whole row and Enter Room
// stands under it, 8 s below, as wide as the row. Never a cut label.
inline constexpr double kHomeEnterRoomWidth = 140;
inline constexpr double kHomeEnterRoomGap = 8;
struct HomeRoomCodeRow {
    bool stacked = false;
    double fieldWidth = 0;
    double buttonWidth = 0;
};
HomeRoomCodeRow homeRoomCodeRow(double rowWidth, double scale, double labelRoom);

// The profile card's provider and points chip share a line while both fit whole in the text
// column; else the chip goes under the provider.
bool profileDetailsStacked(double columnWidth, double providerWidth, double gap, double chipWidth);

// The sign-in buttons: which label they carry and whether they can be pressed.
enum class SignInLabel { Own, Checking, SigningIn };
struct SignInButtonsState {
    SignInLabel label = SignInLabel::Own;
    bool enabled = true;
};
SignInButtonsState signInButtonsState(bool checkingSavedLogin, bool signingIn);

// The avatar's inbox: tappable with a mail badge once there are received notes, and a
// count pill while some are unread ("99+" from 100 on).
struct InboxBadge {
    bool tappable = false;
    bool mailBadge = false;
    QString countText; // empty: no count pill
};
InboxBadge inboxBadgeFor(int receivedNotes, int unreadCount);

// The text of the profile avatar without a picture: the first user-perceived character of
// the name, unchanged; nothing for an empty name.
QString profileAvatarText(const QString& playerName);

// Whether a picture address from the server or the settings may be loaded: only http and
// https addresses with a host. Anything else (file, data, relative paths) shows the fallback.
bool isWebImageAddress(const QString& address);
