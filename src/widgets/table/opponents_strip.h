#pragma once
// The narrow board's strip of other players: pages of opponent panels side by side, swiped
// sideways or paged by the motion, the page dots under them, and the starting-player chip
// over them when the starting player is on another page.

#include "widgets/table/board_inputs.h"
#include "widgets/table/opponent/opponent_rules.h"
#include "widgets/table/table_layout_rules.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class OpponentView;
class StartingPlayerChip;

// The shape of every panel of the strip for the table's inputs, at the base card width `m`
// gives.
opponent_rules::Shape opponentPanelShape(const BoardInputs& in, const NarrowBoardMeasures& m);
// The base card width the strip's panels take: `m`'s, narrowed where the strip is too low
// for a panel's portal above its activated row and the page dots.
double fittedOpponentCardWidth(const BoardInputs& in, const NarrowBoardMeasures& m);

class OpponentsStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChipPageMs = 300;

    explicit OpponentsStrip(QWidget* parent = nullptr);
    ~OpponentsStrip() override;
    void setInputs(const BoardInputs& in, const NarrowBoardMeasures& m);

    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    // The page now drawn (between two pages while it moves).
    double pagePosition() const { return m_position; }
    // Moves to `page` over `ms` (0: at once); `done` runs when it has ended or was
    // interrupted.
    void animateToPage(int page, int ms, const QEasingCurve& curve, std::function<void()> done = {});
    OpponentView* viewFor(const QString& playerId) const { return m_views.value(playerId); }
    QList<OpponentView*> views() const;
    StartingPlayerChip* chip() const { return m_chip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void cancelPressOf(QWidget* owner);
    // `widget` lies in an area of the strip that scrolls sideways.
    bool scrollsSideways(QWidget* widget) const;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();
    void setPosition(double position);
    void settle(int page);

    BoardInputs m_in;
    NarrowBoardMeasures m_m;
    QHash<QString, OpponentView*> m_views;
    QStringList m_order;
    int m_page = 0;
    int m_pageCount = 0;
    double m_position = 0;
    quint64 m_animation = 0;
    std::function<void()> m_animationDone;
    bool m_dragging = false;
    bool m_cancelling = false; // our own release that ends a press inside the strip
    quint64 m_pressTimestamp = 0;
    std::optional<quint64> m_rowPressTimestamp; // the last press that began on a scrolling row
    QPointer<QWidget> m_pressOwner;
    bool m_dragMoved = false;
    QPointF m_pressPoint;
    double m_pressPosition = 0;
    StartingPlayerChip* m_chip;
};

// The capsule with the first-player marker and the starting player's name; a tap pages the
// strip to him.
class StartingPlayerChip : public QWidget {
    Q_OBJECT
public:
    explicit StartingPlayerChip(QWidget* parent = nullptr);
    void setChip(const QString& name, double scale, std::function<void()> onTap);
    const QString& name() const { return m_name; }
    bool tappable() const { return bool(m_onTap); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_name;
    double m_scale = 1;
    std::function<void()> m_onTap;
};
