#pragma once
// The two voice buttons the table places side by side: the microphone button and the
// received-audio button. They hold no voice state: they read the controller, follow
// its changes and call its operations.

#include "widgets/voice/voice_icon_button.h"

#include <QPointer>

#include <QCoroTask>

class VoiceController;

class VoiceControls : public VoiceIconButton {
    Q_OBJECT
public:
    VoiceControls(VoiceController* controller, bool isSpectator, QWidget* parent = nullptr);

    void setSpectator(bool isSpectator);
    bool isSpectator() const { return m_isSpectator; }
    voice_views::MicButtonState state() const;

    // The press: the spectator notice, or the controller's microphone operations.
    QCoro::Task<> press();

private:
    void refresh();
    // A notice with the crossed-out microphone.
    void showNotice(const QString& text);

    QPointer<VoiceController> m_controller;
    bool m_isSpectator;
};

class VoiceOutputToggle : public VoiceIconButton {
    Q_OBJECT
public:
    explicit VoiceOutputToggle(VoiceController* controller, QWidget* parent = nullptr);

private:
    void refresh();

    QPointer<VoiceController> m_controller;
};
