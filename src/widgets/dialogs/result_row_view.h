#pragma once

#include "widgets/dialogs/game_result_rules.h"

#include <QWidget>

class ElidedLabel;

// One row of the game result's ranking: the rank, the name (with the own-row suffix), the
// score and, for a signed-in human, the Ven change in a chip and the total line. Its parts
// go where layoutResultRow puts them for the width the row gets, so a long name gives way
// down to a readable width and never runs into the score.
class ResultRowView : public QWidget {
    Q_OBJECT
public:
    ResultRowView(const ResultRow& row, double scale, QWidget* parent = nullptr);

    ResultRowParts parts() const;
    ResultRowLayout layoutFor(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the parts out for `width`; returns the row's height and, with `apply`, moves the
    // parts there.
    int arrange(int width, bool apply) const;

    double m_s;
    ElidedLabel* m_rank = nullptr;
    ElidedLabel* m_name = nullptr;
    ElidedLabel* m_score = nullptr;
    QWidget* m_chip = nullptr;
    ElidedLabel* m_total = nullptr;
};
