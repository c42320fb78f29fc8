#pragma once
// The two dialogs the main page opens for the voice controller: does the user accept a
// request, and who declined the user's request.

#include "widgets/voice/voice_alert_dialog.h"

#include <QCoroTask>
#include <QStringList>

class QPushButton;

// "<name> wants to use voice chat. Allow?" with Decline (false) and Accept (true).
class VoiceChatRequestDialog : public VoiceAlertDialog {
    Q_OBJECT
public:
    explicit VoiceChatRequestDialog(QString requesterName, QWidget* parent = nullptr);
    const QString& requesterName() const { return m_requesterName; }
    QPushButton* declineButton() const { return buttons().at(0); }
    QPushButton* acceptButton() const { return buttons().at(1); }

protected:
    void retranslate() override;

private:
    QString m_requesterName;
};

// "Voice chat was declined by: <names>" with Confirm.
class VoiceChatRejectedDialog : public VoiceAlertDialog {
    Q_OBJECT
public:
    explicit VoiceChatRejectedDialog(QStringList names, QWidget* parent = nullptr);
    const QStringList& names() const { return m_names; }
    QPushButton* confirmButton() const { return buttons().at(0); }

protected:
    void retranslate() override;

private:
    QStringList m_names;
};

// Opens the request dialog over the window of `context`; a tap outside does not close
// it, and any close without an answer counts as false.
QCoro::Task<bool> showVoiceChatRequestDialog(QWidget* context, QString requesterName);
// Opens the declined dialog for a non-empty list (an empty one shows nothing); a tap
// outside closes it.
QCoro::Task<> showVoiceChatRejectedDialog(QWidget* context, QStringList names);
