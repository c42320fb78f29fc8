#pragma once

#include "l10n/app_localizations.h"
#include "widgets/voice/voice_alert_dialog.h"

#include <QCoroTask>

class QPushButton;

// The page's two-button question: a title, a message, "Cancel" (false) and a filled
// confirm button (true). A tap outside closes it without an answer.
class ConfirmDialog : public VoiceAlertDialog {
    Q_OBJECT
public:
    ConfirmDialog(LocalizedText title, LocalizedText message, LocalizedText confirm,
                  QWidget* parent = nullptr);
    QPushButton* cancelButton() const { return buttons().at(0); }
    QPushButton* confirmButton() const { return buttons().at(1); }

protected:
    void retranslate() override;

private:
    LocalizedText m_title;
    LocalizedText m_message;
    LocalizedText m_confirm;
};

// Opens the question over the window of `context`; true only after the confirm button.
QCoro::Task<bool> showConfirmDialog(QWidget* context, LocalizedText title, LocalizedText message,
                                    LocalizedText confirm);
