#pragma once

#include "widgets/guide/tutorial_layout.h"
#include "widgets/kit/painters.h"

#include <QWidget>

class ElidedLabel;
class QBoxLayout;
class QVBoxLayout;
class TutorialIconTile;

// The example card with its three markers pointing at the cost, the effect and the score.
class TutorialCardSpotlight : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCardAsset = "assets/scans/characters/alchemist_01.webp";

    explicit TutorialCardSpotlight(QWidget* parent = nullptr);

    void setCardWidth(double cardWidth);
    double cardWidth() const { return m_cardWidth; }
    // The card's box and each marker's chip in the view.
    QRectF cardRect() const;
    QRectF markerRect(TutorialMarker marker) const;
    QString markerLabel(TutorialMarker marker) const;
    // False when the card picture could not be read (the last paint drew the fallback).
    bool cardPainted() const { return m_cardPainted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintMarker(QPainter& painter, const TutorialMarkerSpec& spec) const;

    double m_cardWidth = 156;
    bool m_cardPainted = false;
};

// One explanation of the legend: icon, title and text in the item's colour.
class TutorialLegendEntry : public QWidget {
    Q_OBJECT
public:
    TutorialLegendEntry(TutorialLegendItem item, QWidget* parent = nullptr);

    TutorialLegendItem item() const { return m_item; }
    ElidedLabel* titleLabel() const { return m_title; }
    ElidedLabel* textLabel() const { return m_text; }
    void retranslate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TutorialLegendItem m_item;
    QColor m_colour;
    TutorialIconTile* m_icon;
    ElidedLabel* m_title;
    ElidedLabel* m_text;
};

// The anatomy of a character card: the example card beside (or above) the legend.
class TutorialCardGuide : public QWidget {
    Q_OBJECT
public:
    explicit TutorialCardGuide(QWidget* parent = nullptr);

    void setLayoutFor(double cardWidth, bool cardBesideLegend);
    bool cardBesideLegend() const { return m_beside; }
    TutorialCardSpotlight* spotlight() const { return m_spotlight; }
    QWidget* legend() const { return m_legend; }
    const QList<TutorialLegendEntry*>& legendEntries() const { return m_entries; }

    static QList<BoxShadow> shadows();
    static constexpr double kRadius = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* m_layout;
    TutorialCardSpotlight* m_spotlight;
    QWidget* m_legend;
    QList<TutorialLegendEntry*> m_entries;
    bool m_beside = true;
};
