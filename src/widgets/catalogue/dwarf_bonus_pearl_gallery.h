#pragma once

#include <QWidget>

// The picture of the Dwarf row: its seven cards in one box of a width (see
// dwarfGalleryLayout), clipped to rounded corners.
class DwarfBonusPearlGallery : public QWidget {
    Q_OBJECT
public:
    explicit DwarfBonusPearlGallery(double width, QWidget* parent = nullptr);
    void setGalleryWidth(double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_width;
};
