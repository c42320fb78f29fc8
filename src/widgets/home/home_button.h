#pragma once

#include "widgets/kit/painters.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>

#include <functional>

// How one of the home screen's buttons looks: filled, outlined, text or tonal icon.
struct HomeButtonLook {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    double borderWidth = 0;
    QColor content;           // text and icon colour
    double radius = -1;       // negative: half the height (a stadium)
    QMarginsF padding;        // around the content
    QFont font;               // of the label
    QList<BoxShadow> shadows; // under the shape
    double minHeight = 0;
};

// A painted button: an optional leading picture, a gap and the label, centred in the
// shape. Disabled, it is drawn at 38 % opacity and takes no clicks.
class HomeButton : public QAbstractButton {
    Q_OBJECT
public:
    using LeadingPainter = std::function<void(QPainter&, const QRectF&)>;

    explicit HomeButton(QWidget* parent = nullptr);

    void setLook(const HomeButtonLook& look);
    const HomeButtonLook& look() const { return m_look; }
    // The picture before the label (none when `painter` is empty or size is empty).
    void setLeading(LeadingPainter painter, QSizeF size, double gap);
    // An icon alone (no label), drawn at `pixelSize`.
    void setIconGlyph(char16_t glyph, double pixelSize);

    // Room kept above and below the shape for its shadows.
    double shadowMargin() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QSizeF contentSize() const;

    HomeButtonLook m_look;
    LeadingPainter m_leading;
    QSizeF m_leadingSize;
    double m_leadingGap = 0;
    char16_t m_glyph = 0;
    double m_glyphSize = 0;
};
