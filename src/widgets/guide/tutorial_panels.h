#pragma once

#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QGradient>
#include <QRectF>

class QPainter;

// The guide's rounded boxes: shadows, a gradient or plain fill, and a border drawn inside.
struct TutorialBoxStyle {
    QColor fillTop;        // plain fill when fillBottom is invalid
    QColor fillBottom;     // with fillTop: a gradient
    bool diagonal = false; // gradient from top left to bottom right, else top to bottom
    QColor border;
    double borderWidth = 0;
    double radius = 0;
    QList<BoxShadow> shadows;
};

void paintTutorialBox(QPainter& painter, const QRectF& box, const TutorialBoxStyle& style);

#include <QWidget>

// A square tile with one icon in the middle: the header's book, the rule cards' icons and,
// without a fill, the legend's icons.
class TutorialIconTile : public QWidget {
    Q_OBJECT
public:
    explicit TutorialIconTile(QWidget* parent = nullptr);
    void set(const QString& iconName, double side, double iconSize, QColor iconColour,
             QColor fill = Qt::transparent, double radius = 0);
    const QString& iconName() const { return m_iconName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    char16_t m_glyph = 0;
    double m_iconSize = 0;
    QColor m_iconColour;
    QColor m_fill;
    double m_radius = 0;
};
