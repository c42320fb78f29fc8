#pragma once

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

// The code Enter Room sends: blanks around it removed, in upper case.
QString normalizeRoomCode(const QString& typed);

// The sign-in buttons: which label they carry and whether they can be pressed.
enum class SignInLabel { own, checking, signingIn };
struct SignInButtonsState {
    SignInLabel label = SignInLabel::own;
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
