#pragma once

#include "widgets/frame/room_overlays.h"

// Shown over the page while it joins the room of an invitation link.
class DeepLinkJoiningOverlay : public RoomVeilOverlay {
    Q_OBJECT
public:
    explicit DeepLinkJoiningOverlay(const QString& roomCode = {}, QWidget* parent = nullptr);
    void setRoomCode(const QString& roomCode);
    const QString& roomCode() const { return m_roomCode; }

protected:
    QString buildTitle() const override;
    QString buildDetail() const override;

private:
    QString m_roomCode;
};
