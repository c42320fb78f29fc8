#pragma once

#include <QAbstractListModel>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QList>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class ElidedLabel;
class QVBoxLayout;
class SocialIconButton;

// The rooms a section shows: joinable ones only when asked, without the excluded code
// (a missing code counts as ""), in the given order.
QList<QJsonObject> visiblePublicRooms(const QList<QJsonObject>& rooms,
                                      const std::optional<QString>& excludeRoomCode, bool joinableOnly);

// What the section says when it shows no room: that none is open, or, when the last fetch
// could not read the list (no answer, a refused or oversized answer, not a list), that the
// list could not be read; an empty list must not pass for a server without rooms.
QString publicRoomsEmptyText(bool listUnreadable);

// One listed room as shown: lenient about what is missing or of another type; the host's
// name is made fit to show (one line, no direction controls, at most 64 characters).
struct PublicRoomRow {
    QString roomCode;
    QString hostName = QStringLiteral("Player");
    int playerCount = 0;
    int maxPlayers = 5;
    bool canJoin = false;
    int spectatorCount = 0;

    bool operator==(const PublicRoomRow&) const = default;
};
PublicRoomRow readPublicRoomRow(const QJsonObject& room);

// A visible room with its texts in the active language, as one row of the list.
struct PublicRoomLine {
    PublicRoomRow room;
    QString title;
    QString subtitle;

    bool operator==(const PublicRoomLine&) const = default;
};

// The visible rooms as a list model; the list builds no widget per room and a row's texts
// are made only when it is drawn, so thousands of rooms cost what the rows on screen cost.
class PublicRoomsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, CanJoinRole, RoomCodeRole };

    explicit PublicRoomsModel(QObject* parent = nullptr);

    // Replaces the rooms; nothing happens (no reset) when they are the same as before.
    void setRooms(QList<QJsonObject> rooms);
    // The texts are in the language in scope: they are made again.
    void retranslate();
    // One row as shown, in the language in scope.
    PublicRoomLine line(int row) const;
    // How often the rows were replaced, for the tests that check nothing is redone.
    int resetCount() const { return m_resets; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<QJsonObject> m_rooms;
    int m_resets = 0;
};

// The measures of one row at a scale, shared by the painting and the clicks.
struct PublicRoomRowMetrics {
    static constexpr double kTitleSize = 14;
    static constexpr double kSubtitleSize = 12;
    static constexpr double kButtonTextSize = 14;
    static constexpr double kButtonIconSize = 18;
    static constexpr double kButtonPadX = 18;
    static constexpr double kButtonPadY = 9;
    static constexpr double kButtonRadius = 12;
    static constexpr double kIconGap = 6;
    static constexpr double kRowGap = 6;
    static constexpr double kTextGap = 8;

    // `subtitleLines`: 2 where some subtitle needs a second line beside its button.
    explicit PublicRoomRowMetrics(double scale, int subtitleLines = 1);
    double scale;
    int subtitleLines;
    int rowHeight; // one row with the gap under it
    int buttonHeight;
    // The button's box at the right of a row, as wide as its label needs.
    QRect buttonRect(const QRect& row, const QString& label) const;
    // The width the title and the subtitle have beside that button.
    double textWidth(const QRect& row, const QString& label) const;
};

// A subtitle in the lines it takes in `width`: one where it fits, else broken after the
// last " · " piece that still fits on the first line (a piece wider than the whole width
// goes on alone and is cut with an ellipsis only then).
QStringList publicRoomSubtitleLines(const QString& subtitle, double width, const QFontMetricsF& metrics);

// Paints a row: the title and subtitle at the left, the subtitle on two lines where one
// would cut it, and the Join (green) or Watch (slate) button at the right.
class PublicRoomDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PublicRoomDelegate(QObject* parent = nullptr);

    void setScale(double scale);
    // Rows one subtitle line taller, where a subtitle needs it at the list's width.
    void setSubtitleLines(int lines);
    void setEnabledButtons(bool enabled) { m_enabled = enabled; }
    void setPressedRow(int row) { m_pressed = row; }
    const PublicRoomRowMetrics& metrics() const { return m_metrics; }

    static QString buttonLabel(bool canJoin);
    QRect buttonRect(const QRect& row, bool canJoin) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    PublicRoomRowMetrics m_metrics{1.0};
    bool m_enabled = true;
    int m_pressed = -1;
};

// The "Open Public Rooms" panel: a Refresh button and one row per visible room with Join
// (green) or Watch (slate) that raise onJoin(code, canJoin); the buttons are off while
// the session connects. The list is as tall as its rows (the screen around it scrolls)
// and is redone only when what it shows changed; the header follows the language.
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
        // The last fetch could not read the list (what the list shows is from before, if any).
        bool listUnreadable = false;
    };
    explicit PublicRoomsSection(Props props, QWidget* parent = nullptr);
    void setProps(Props props);
    const Props& props() const { return m_props; }

    QStringList rowTitles() const;
    QStringList rowSubtitles() const;
    bool showsEmptyText() const { return m_empty; }
    QString emptyText() const;
    QWidget* refreshButton() const;
    QListView* listView() const { return m_list; }
    const PublicRoomsModel* model() const { return m_model; }
    // The Join or Watch button of a row, in the list's viewport; empty past the last row.
    QRect buttonRect(int row) const;
    bool buttonsEnabled() const { return !m_props.connecting; }
    double scale() const { return m_props.scale; }
    // The header's title and its font, as shown.
    ElidedLabel* titleLabel() const { return m_title; }
    // The width the header needs to show its title whole beside Refresh, at the section's
    // scale.
    double widestLine() const;
    // How often the rows' subtitles were measured against the list's width, for the tests
    // that check nothing is redone.
    int subtitleFits() const { return m_subtitleFits; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLanguageAndScale();
    void updateRows();
    void fitSubtitles();

    Props m_props;
    QVBoxLayout* m_layout = nullptr;
    ElidedLabel* m_title = nullptr;
    SocialIconButton* m_refresh = nullptr;
    ElidedLabel* m_emptyText = nullptr;
    QListView* m_list = nullptr;
    PublicRoomsModel* m_model = nullptr;
    PublicRoomDelegate* m_delegate = nullptr;
    bool m_empty = false;
    int m_pressedRow = -1;
    // What the last measure of the subtitles was made for (the list's width, the model's
    // rows): a move or a height change of the section, or the same rooms again, measure
    // nothing. Reset where the language or the scale changes.
    std::optional<std::pair<int, int>> m_fittedFor;
    int m_subtitleFits = 0;
};
