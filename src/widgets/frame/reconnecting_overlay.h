#pragma once

#include "widgets/frame/room_overlays.h"

// Shown over the page while the session rides out a dropped connection, with the
// seconds left of its grace.
class ReconnectingOverlay : public RoomVeilOverlay {
    Q_OBJECT
public:
    explicit ReconnectingOverlay(int secondsLeft = 0, QWidget* parent = nullptr);
    void setSecondsLeft(int secondsLeft);
    int secondsLeft() const { return m_secondsLeft; }

protected:
    QString buildTitle() const override;
    QString buildDetail() const override;

private:
    int m_secondsLeft;
};
