/*
 * Shows a snackbar for a received note, with a localized title, the sender's avatar, a message
 * built from the sender's name and an Inbox button. The button's closure holds a guarded host and
 * the caller's callback. Pressing it hides the current snackbar if the host still exists, then
 * runs the callback if one was given.
 */
#include "widgets/social/note_notice.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/app_snackbar.h"
#include "widgets/social/social_formats.h"

#include <QPointer>

void showNoteReceivedSnackBar(QWidget* context, const NotePtr& note, std::function<void()> onOpenInbox)
{
    // Nothing is shown without a widget to find the host from, or without a note to describe.
    if (!context || !note)
        return;
    const AppLocalizations& l10n = AppLocalizations::of();
    // The host is taken now: the button may be pressed after the context went away.
    QPointer<SnackBarHost> host(SnackBarHost::of(context));
    AppSnackBarOptions options;
    options.title = pickText(l10n, QStringLiteral("새 쪽지"), QStringLiteral("New note"),
                             QStringLiteral("新しいメッセージ"), QStringLiteral("新留言"));
    options.leading = AppSnackBar::avatarLeading(note->fromName, note->fromPhotoUrl);
    options.footer = AppSnackBar::alignedEnd(AppSnackBar::filledAction(
        pickText(l10n, QStringLiteral("쪽지함"), QStringLiteral("Inbox"), QStringLiteral("メッセージ"),
                 QStringLiteral("留言箱")),
        [host, onOpenInbox] {
            if (host)
                host->hideCurrent();
            if (onOpenInbox)
                onOpenInbox();
        },
        false));
    options.durationMs = 8000;
    if (host)
        host->show(noteReceivedMessage(l10n, note->fromName), options);
}
