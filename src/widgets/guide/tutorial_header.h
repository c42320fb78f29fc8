#pragma once

#include "widgets/kit/painters.h"

#include <QWidget>

class ElidedLabel;
class QHBoxLayout;
class QVBoxLayout;
class TutorialIconTile;

// The guide's title block: a dark-green tile with an open book beside the title and the
// one-line summary, on a cream panel with a gold border.
class TutorialHeader : public QWidget {
    Q_OBJECT
public:
    explicit TutorialHeader(QWidget* parent = nullptr);

    void setCompact(bool compact);
    bool compact() const { return m_compact; }
    ElidedLabel* titleLabel() const { return m_title; }
    ElidedLabel* summaryLabel() const { return m_summary; }
    TutorialIconTile* tile() const { return m_tile; }
    // The soft shadow under the panel, drawn by the page behind it.
    static QList<BoxShadow> shadows();
    static constexpr double kRadius = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    bool m_compact = false;
    QHBoxLayout* m_row;
    TutorialIconTile* m_tile;
    ElidedLabel* m_title;
    ElidedLabel* m_summary;
    QVBoxLayout* m_texts;
};
