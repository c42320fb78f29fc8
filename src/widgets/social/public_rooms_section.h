#pragma once

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The rooms a section shows: joinable ones only when asked, without the excluded code
// (a missing code counts as ""), in the given order.
QList<QJsonObject> visiblePublicRooms(const QList<QJsonObject>& rooms,
                                      const std::optional<QString>& excludeRoomCode, bool joinableOnly);

// One listed room as shown: lenient about what is missing or of another type.
struct PublicRoomRow {
    QString roomCode;
    QString hostName = QStringLiteral("Player");
    int playerCount = 0;
    int maxPlayers = 5;
    bool canJoin = false;
    int spectatorCount = 0;
};
PublicRoomRow readPublicRoomRow(const QJsonObject& room);

// The "Open Public Rooms" panel: a Refresh button and one row per visible room with Join
// (green) or Watch (slate) that raise onJoin(code, canJoin); the buttons are off while
// the session connects.
class PublicRoomsSection : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QList<QJsonObject> rooms;
        std::function<void()> onRefresh;
        std::function<void(const QString& roomCode, bool canJoin)> onJoin;
        bool connecting = false;
        double scale = 1.0;
        std::optional<QString> excludeRoomCode;
        bool joinableOnly = false;
    };
    explicit PublicRoomsSection(Props props, QWidget* parent = nullptr);
    void setProps(Props props);

    QList<QWidget*> rowButtons() const { return m_buttons; }
    QStringList rowTitles() const { return m_titles; }
    QStringList rowSubtitles() const { return m_subtitles; }
    bool showsEmptyText() const { return m_empty; }
    QWidget* refreshButton() const { return m_refresh; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    Props m_props;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_refresh = nullptr;
    QList<QWidget*> m_buttons;
    QStringList m_titles;
    QStringList m_subtitles;
    bool m_empty = false;
};
