#include "widgets/home/home_screen_rules.h"

#include "widgets/kit/scale.h"

#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>

double homeScaleFor(QSizeF bodyArea)
{
    return tableScaleFor(bodyArea);
}

double homeControlColumnWidth(double bodyWidth)
{
    return std::clamp(bodyWidth * kHomeColumnShare, kHomeColumnMin, kHomeColumnMax);
}

QString normalizeRoomCode(const QString& typed)
{
    return typed.trimmed().toUpper();
}

SignInButtonsState signInButtonsState(bool checkingSavedLogin, bool signingIn)
{
    SignInButtonsState state;
    state.enabled = !checkingSavedLogin && !signingIn;
    if (checkingSavedLogin) {
        state.label = SignInLabel::checking;
    } else if (signingIn) {
        state.label = SignInLabel::signingIn;
    }
    return state;
}

InboxBadge inboxBadgeFor(int receivedNotes, int unreadCount)
{
    InboxBadge badge;
    if (receivedNotes <= 0) {
        return badge;
    }
    badge.tappable = true;
    badge.mailBadge = true;
    if (unreadCount > 0) {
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
    return playerName.left(end > 0 ? end : playerName.size());
}

bool isWebImageAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
