/*
 * Builds a two-button question on VoiceAlertDialog and shows it as a modal route that resolves to
 * a bool. Cancel is added first and confirm second, and cancelButton and confirmButton read
 * buttons by those indices, so the order of the addButton calls must not change.
 */
#include "widgets/frame/confirm_dialog.h"

#include "widgets/kit/modal_route_stack.h"

#include <QPushButton>

ConfirmDialog::ConfirmDialog(LocalizedText title, LocalizedText message, LocalizedText confirm,
                             QWidget* parent)
    : VoiceAlertDialog(parent), m_title(std::move(title)), m_message(std::move(message)),
      m_confirm(std::move(confirm))
{
    QPushButton* cancel = addButton(ButtonKind::Text);
    QPushButton* ok = addButton(ButtonKind::Filled);
    // The value passed to closeModalRoute becomes the route's result: false for cancel, true for
    // confirm.
    connect(cancel, &QPushButton::clicked, this, [this] { closeModalRoute(this, false); });
    connect(ok, &QPushButton::clicked, this, [this] { closeModalRoute(this, true); });
    retranslate();
}

void ConfirmDialog::retranslate()
{
    setTexts(tr4(m_title), tr4(m_message));
    cancelButton()->setText(tr4(QStringLiteral("취소"), QStringLiteral("Cancel"),
                                QStringLiteral("キャンセル"), QStringLiteral("取消")));
    confirmButton()->setText(tr4(m_confirm));
}

QCoro::Task<bool> showConfirmDialog(QWidget* context, LocalizedText title, LocalizedText message,
                                    LocalizedText confirm)
{
    auto* dialog = new ConfirmDialog(std::move(title), std::move(message), std::move(confirm));
    ModalRouteOptions options;
    options.barrierDismissible = true;
    const std::optional<bool> answer = co_await showModalRoute<bool>(context, dialog, options);
    // A tap on the barrier ends the route without a value, which is reported as false.
    co_return answer.value_or(false);
}
