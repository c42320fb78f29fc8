#pragma once

#include "widgets/kit/palette.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <optional>

class QPainter;

// The colours of a pill-shaped chip, for its resting and its selected look.
struct ChipStyle {
    QColor fill = Qt::white;
    QColor border = QColor::fromRgba(Palette::tan);
    QColor text = QColor::fromRgba(Palette::ink);
    QColor selectedFill = QColor::fromRgba(Palette::green);
    QColor selectedBorder = QColor::fromRgba(Palette::green);
    QColor selectedText = Qt::white;
    double borderWidth = 1.2;
};

// Paints the pill of a chip (fill and border) filling `box`; chips that hold more than a
// label (the chat's participant chips) paint their pill with this too.
void paintChipPill(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& border,
                   double borderWidth);

// A pill with a plain-text label, optionally a leading glyph, that can be selected: the
// settings' speed and language choices and the chat's quick phrases. A tap emits
// clicked(); the owner decides what is selected.
class ChoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChoiceChip(const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    const QString& label() const { return m_label; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setChipStyle(const ChipStyle& style);
    const ChipStyle& chipStyle() const { return m_style; }
    // A Material Icons glyph before the label.
    void setLeadingIcon(std::optional<char16_t> icon);
    void setPixelSize(double size);
    // The chip is as wide as its space (equal shares in a row) rather than its label.
    void setStretch(bool stretch);
    void setChipHeight(int height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshPolicy();

    QString m_label;
    bool m_selected = false;
    ChipStyle m_style;
    std::optional<char16_t> m_icon;
    double m_pixelSize = 13;
    bool m_stretch = false;
    int m_height = 34;
};
