#pragma once
// The running board of a narrow window (or of a table without a local seat or without
// opponents): the opponents strip on top, the market band in the middle, my area at the
// bottom.

#include "widgets/table/board_inputs.h"
#include "widgets/table/table_layout_rules.h"

#include <QWidget>

class MarketBand;
class NarrowMyArea;
class OpponentsStrip;
class QScrollArea;

class NarrowBoard : public QWidget {
    Q_OBJECT
public:
    explicit NarrowBoard(QWidget* parent = nullptr);
    void setInputs(const BoardInputs& in);
    const NarrowBoardMeasures& measures() const { return m_m; }

    OpponentsStrip* strip() const { return m_strip; }
    MarketBand* market() const { return m_market; }
    NarrowMyArea* myArea() const { return m_myArea; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    BoardInputs m_in;
    NarrowBoardMeasures m_m;
    OpponentsStrip* m_strip;
    QScrollArea* m_marketScroll;
    MarketBand* m_market;
    NarrowMyArea* m_myArea;
};
