#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <QWidget>

// The small text boxes of the catalogue: the type badge of a card, the larger badge of a
// column header, and the chips with a card's cost, points and diamonds. Each is its text
// (one or more lines) inside a padded, rounded box.
class CatalogueTextBox : public QWidget {
    Q_OBJECT
public:
    const QString& text() const { return m_text; }
    // The widest the box may be: a line wider than that wraps (at a word where it can), so the
    // box never needs more width than its host gives. Without a limit each line stays whole.
    void setWidthLimit(double width);
    // The lines as drawn.
    const QStringList& lines() const { return m_lines; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    struct Style {
        QFont font;
        QColor textColor;
        QColor fill;
        QColor border;
        double radius = 0; // a pill when larger than half the height
        QMarginsF padding;
    };
    CatalogueTextBox(const QString& text, Style style, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList wrappedLines() const;

    QString m_text;
    Style m_style;
    double m_widthLimit = 0; // 0: none
    QStringList m_lines;
};

// A card's type: a pill in the type colour at 12 % fill and 32 % border, its label at
// 11 x scale, weight 900.
class TypeBadge : public CatalogueTextBox {
    Q_OBJECT
public:
    TypeBadge(const QString& label, const QColor& colour, double scale, QWidget* parent = nullptr);
};

// A column header's type: the same pill, larger and unscaled (label at 15, weight 900).
class ColumnTypeBadge : public CatalogueTextBox {
    Q_OBJECT
public:
    ColumnTypeBadge(const QString& label, const QColor& colour, QWidget* parent = nullptr);
};

// One of a card's figures: white at 80 % with a thin dark border, corners 8, its text at
// 11 x scale, weight 800, in dark ink.
class InfoChip : public CatalogueTextBox {
    Q_OBJECT
public:
    InfoChip(const QString& text, double scale, QWidget* parent = nullptr);
};
