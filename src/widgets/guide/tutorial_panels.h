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

// Colours shared by the guide's parts.
namespace TutorialColours {
inline constexpr QRgb darkGreen = 0xFF234A3C;
inline constexpr QRgb gold = 0xFFD9A441;
inline constexpr QRgb iconGold = 0xFFFFD27A;
inline constexpr QRgb bronze = 0xFFA8743F;
inline constexpr QRgb ink = Palette::ink;
inline constexpr QRgb brown = Palette::midBrown;
inline constexpr QRgb creamLight = 0xFFFFF8EA;
inline constexpr QRgb creamDeep = 0xFFF1DFBE;
inline constexpr QRgb veil = 0xA6140D08;
} // namespace TutorialColours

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
