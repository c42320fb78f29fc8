/*
 * Builds the two voice dialogs on the VoiceAlertDialog frame, and the coroutines that open them as
 * modal routes. Each dialog adds its buttons in a fixed order and wires them to close its route.
 * It then fills its texts through retranslate. The show functions create the dialog without a
 * parent and hand it to showModalRoute, with route options that paint a shadow behind the card.
 * They then turn the route's optional result into what the caller gets.
 */
#include "widgets/voice/voice_chat_dialogs.h"

#include "widgets/kit/modal_route_stack.h"
#include "widgets/kit/painters.h"
#include "widgets/voice/voice_texts.h"

#include <QPainter>
#include <QPushButton>

VoiceChatRequestDialog::VoiceChatRequestDialog(QString requesterName, QWidget* parent)
    : VoiceAlertDialog(parent), m_requesterName(std::move(requesterName))
{
    // Order matters: declineButton() reads buttons() at index 0 and acceptButton() at index 1, so
    // decline must be added first.
    QPushButton* decline = addButton(ButtonKind::Text);
    QPushButton* accept = addButton(ButtonKind::Filled);
    accept->setDefault(true);
    // The bool given to closeModalRoute becomes the route's result, which
    // showVoiceChatRequestDialog returns.
    connect(decline, &QPushButton::clicked, this, [this] { closeModalRoute(this, false); });
    connect(accept, &QPushButton::clicked, this, [this] { closeModalRoute(this, true); });
    // Runs after both buttons exist, because it sets their texts through the index accessors.
    retranslate();
}

void VoiceChatRequestDialog::retranslate()
{
    // The name comes first and the question is appended to it, e.g. "Ana" + " wants to use voice
    // chat. Allow?".
    setTexts(tr4(voice_texts::requestTitle), m_requesterName + tr4(voice_texts::requestQuestion));
    declineButton()->setText(tr4(voice_texts::decline));
    acceptButton()->setText(tr4(voice_texts::accept));
}

VoiceChatRejectedDialog::VoiceChatRejectedDialog(QStringList names, QWidget* parent)
    : VoiceAlertDialog(parent), m_names(std::move(names))
{
    QPushButton* confirm = addButton(ButtonKind::Filled);
    confirm->setDefault(true);
    // Closes without a value; showVoiceChatRejectedDialog ignores the result anyway.
    connect(confirm, &QPushButton::clicked, this, [this] { dismissModalRoute(this); });
    retranslate();
}

void VoiceChatRejectedDialog::retranslate()
{
    // Names are joined with ", ", so {"Ana", "Bo"} gives "Voice chat was declined by: Ana, Bo".
    setTexts(tr4(voice_texts::declinedTitle),
             tr4(voice_texts::declinedLeadIn) + m_names.join(QStringLiteral(", ")));
    confirmButton()->setText(tr4(voice_texts::confirm));
}

namespace {

// barrierDismissible decides whether a tap outside the card closes it: false for the request, true
// for the declined notice.
ModalRouteOptions voiceDialogRoute(bool barrierDismissible)
{
    ModalRouteOptions options;
    options.barrierDismissible = barrierDismissible;
    // Escape always closes: without an answer the request counts as declined.
    options.escapeDismisses = true;
    // The content is always one of the VoiceAlertDialogs built below, so the cast holds. The
    // shadow's corner follows the card's scaled radius, e.g. 20 at scale 1.5 gives 30.
    options.paintBehindContent = [](QPainter& painter, QWidget* content, const QSize&) {
        const double radius = VoiceAlertDialog::kRadius * static_cast<VoiceAlertDialog*>(content)->scale();
        paintBoxShadows(painter, QRectF(content->geometry()), radius, elevationShadows(6));
    };
    return options;
}

} // namespace

QCoro::Task<bool> showVoiceChatRequestDialog(QWidget* context, QString requesterName)
{
    auto* dialog = new VoiceChatRequestDialog(std::move(requesterName));
    const std::optional<bool> answer =
        co_await showModalRoute<bool>(context, dialog, voiceDialogRoute(false));
    // An empty optional (Escape, or any close without a button) becomes false, the same as
    // Decline.
    co_return answer.value_or(false);
}

QCoro::Task<> showVoiceChatRejectedDialog(QWidget* context, QStringList names)
{
    // An empty list opens nothing and returns at once.
    if (names.isEmpty())
        co_return;
    auto* dialog = new VoiceChatRejectedDialog(std::move(names));
    // Only waits for the close; the dialog gives no answer.
    co_await showModalRoute<bool>(context, dialog, voiceDialogRoute(true));
}
