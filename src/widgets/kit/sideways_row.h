#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QScrollArea>

// A row of chips that scrolls sideways (by dragging it, by the wheel) and shows that it
// does: where more of the row lies beyond an edge, its content fades out towards that edge
// into `background`, the colour the row stands on, under a small chevron in `hint`.
class SidewaysRow : public QScrollArea {
    Q_OBJECT
public:
    struct Style {
        int height = 38;
        QMargins margins;
        int spacing = 6;
        QColor background;
        QColor hint;
    };
    static constexpr int kFadeWidth = 40;
    static constexpr int kChevronSize = 20;

    SidewaysRow(const QList<QWidget*>& items, Style style, QWidget* parent = nullptr);

    // Whether part of the row lies beyond its start (left) or end (right) edge now.
    bool fadesStart() const;
    bool fadesEnd() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class EdgeFades* m_fades;
};
