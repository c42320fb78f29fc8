/*
 * Shows snackbar notices for incoming friend requests, invitations and friends coming online. Each
 * function returns at once without a context or its subject and looks up the context's snackbar
 * host once. It wraps every button action with dismissThen, so pressing a button hides the current
 * notice before its callback runs. The host is held by QPointer, so a host destroyed in the
 * meantime is skipped both when showing and when a button is pressed.
 */
#include "widgets/social/friend_online_notice.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/kit/palette.h"
#include "widgets/social/notes_formats.h"
#include "widgets/social/social_formats.h"
#include "widgets/social/social_icons.h"

#include <QPointer>

namespace {

// Dismisses the notice through the host found when it was shown, then acts.
std::function<void()> dismissThen(QPointer<SnackBarHost> host, std::function<void()> action)
{
    // The host and the action are captured by value. A gone host only skips the hiding, and the
    // action still runs; an empty action leaves only the hiding.
    return [host, action] {
        if (host)
            host->hideCurrent();
        if (action)
            action();
    };
}

} // namespace

void showFriendRequestSnackBar(QWidget* context, std::function<void()> onAccept,
                               std::function<void()> onReject, const FriendProfilePtr& requester)
{
    if (!context || !requester)
        return;
    const AppLocalizations& l10n = AppLocalizations::of();
    // The notice is shown only if a host is found here; the options are still built when none is.
    QPointer<SnackBarHost> host(SnackBarHost::of(context));
    AppSnackBarOptions options;
    options.title = pickText(l10n, QStringLiteral("받은 친구 요청"), QStringLiteral("Incoming requests"),
                             QStringLiteral("受信した申請"), QStringLiteral("收到的好友请求"));
    options.leading = AppSnackBar::avatarLeading(requester->name, requester->photoUrl);
    // The row holds Reject first and Accept second, each callback moved into its own dismiss
    // wrapper.
    options.footer = AppSnackBar::actionRow(
        {AppSnackBar::outlinedAction(pickText(l10n, QStringLiteral("거절"), QStringLiteral("Reject"),
                                              QStringLiteral("拒否"), QStringLiteral("拒绝")),
                                     dismissThen(host, std::move(onReject))),
         AppSnackBar::filledAction(pickText(l10n, QStringLiteral("수락"), QStringLiteral("Accept"),
                                            QStringLiteral("承認"), QStringLiteral("接受")),
                                   dismissThen(host, std::move(onAccept)))});
    // Request and invite notices stay 12 seconds, longer than the 8 of the online notice.
    options.durationMs = 12000;
    if (host)
        host->show(friendRequestMessage(l10n, requester->name), options);
}

void showFriendInviteSnackBar(QWidget* context, const FriendInvitePtr& invite, std::function<void()> onJoin)
{
    if (!context || !invite)
        return;
    const AppLocalizations& l10n = AppLocalizations::of();
    QPointer<SnackBarHost> host(SnackBarHost::of(context));
    AppSnackBarOptions options;
    options.title = pickText(l10n, QStringLiteral("초대"), QStringLiteral("Invite"), QStringLiteral("招待"),
                             QStringLiteral("邀请"));
    options.icon = SocialIcon::mailOutline;
    options.iconColor = QColor::fromRgba(Palette::brown);
    options.footer = AppSnackBar::alignedEnd(AppSnackBar::filledAction(
        friendInviteButtonLabel(l10n, invite->canJoin), dismissThen(host, std::move(onJoin)), false));
    options.durationMs = 12000;
    if (host)
        host->show(friendInviteMessage(l10n, invite->fromName, invite->roomCode), options);
}

void showFriendOnlineSnackBar(QWidget* context, bool canInvite, const FriendProfilePtr& friendProfile,
                              std::function<void()> onInvite, std::function<bool()> stillAllowed)
{
    if (!context || !friendProfile)
        return;
    const AppLocalizations& l10n = AppLocalizations::of();
    QPointer<SnackBarHost> host(SnackBarHost::of(context));
    AppSnackBarOptions options;
    options.title = pickText(l10n, QStringLiteral("온라인"), QStringLiteral("Online"),
                             QStringLiteral("オンライン"), QStringLiteral("在线"));
    options.leading = AppSnackBar::avatarLeading(friendProfile->name, friendProfile->photoUrl, true);
    // Without permission or a callback the notice has no footer and no button at all.
    if (canInvite && onInvite) {
        // The user may have left the room since the notice appeared: then there is no
        // room to invite into, and the press sends nothing.
        auto guarded = [onInvite, stillAllowed] {
            // An empty stillAllowed counts as allowed; it is asked at press time, not when the
            // notice appears.
            if (stillAllowed && !stillAllowed())
                return;
            onInvite();
        };
        options.footer = AppSnackBar::alignedEnd(
            AppSnackBar::filledAction(pickText(l10n, QStringLiteral("초대"), QStringLiteral("Invite"),
                                               QStringLiteral("招待"), QStringLiteral("邀请")),
                                      dismissThen(host, guarded), false));
    }
    options.durationMs = 8000;
    if (host)
        host->show(friendOnlineMessage(l10n, friendProfile->name), options);
}
