/*
 * Shows one row of a result list: rank, name (with the player's own suffix when the row is
 * theirs), score, and, when the row shows Ven, a change chip and, if the player has points, a
 * total line. The natural widths of these parts go to layoutResultRow, which picks positions and
 * decides whether the name and the chip stay on the first line or move to lines of their own, or
 * whether the chip sits beside the total. arrange turns that layout into a height, and into
 * geometry as well when asked. heightForWidth measures with it and resizeEvent places with it, so
 * the measured height and the placed lines agree. The size policy declares height-for-width, so
 * parent layouts ask for the height at each width.
 */
#include "widgets/dialogs/result_row_view.h"

#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/painters.h"
#include "widgets/kit/palette.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Measures of a row before scaling.
constexpr double kRowPadV = 6;
// The gap between stacked lines before scaling; kRowPadV pads the top and the bottom of the row.
constexpr double kLineGap = 2;

int px(double v)
{
    return int(std::lround(v));
}

// Builds a label held to one unwrapped line, used for every part of the row.
ElidedLabel* oneLine(const QString& value, double size, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new ElidedLabel(value, parent);
    label->setTextFont(appFont(size, weight));
    label->setColor(color);
    label->setMaxLines(1);
    label->setWordWrap(false);
    return label;
}

// The Ven change in a small rounded chip.
class VenChip : public QWidget {
public:
    VenChip(int change, double s, QWidget* parent) : QWidget(parent), m_s(s)
    {
        // Red for a loss and green otherwise, zero included. The fixed size policy keeps the chip
        // at its size hint.
        m_color = QColor::fromRgba(change < 0 ? Palette::errorRed : Palette::successGreen);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(px(6 * s), px(2 * s), px(6 * s), px(2 * s));
        auto* label = oneLine(resultVenText(change), 12 * s, 700, m_color, this);
        label->setObjectName(QStringLiteral("ResultVenChip"));
        layout->addWidget(label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PanelStyle style;
        // Fills with 12% of the colour and borders with 40%; the border is one scaled pixel wide
        // and the radius is 6 scaled pixels.
        style.fill = withOpacity(m_color, 0.12);
        style.border = withOpacity(m_color, 0.4);
        style.borderWidth = m_s;
        style.radius = 6 * m_s;
        paintPanel(painter, QRectF(rect()), style);
    }

private:
    double m_s;
    QColor m_color;
};

} // namespace

ResultRowView::ResultRowView(const ResultRow& row, double s, QWidget* parent) : QWidget(parent), m_s(s)
{
    setObjectName(QStringLiteral("ResultRow"));
    const QColor ink = QColor::fromRgba(Palette::ink);
    m_rank = oneLine(resultRankLabel(row.rank), 14 * s, 700, ink, this);
    m_rank->setObjectName(QStringLiteral("ResultRank"));
    // The player's own row gets the suffix and a bold weight.
    m_name = oneLine(row.player->name + (row.isMe ? resultOwnSuffix() : QString()), 14 * s,
                     row.isMe ? 700 : 400, ink, this);
    m_name->setObjectName(QStringLiteral("ResultName"));
    m_score = oneLine(resultScoreText(row.player->score), 14 * s, 900, ink, this);
    m_score->setObjectName(QStringLiteral("ResultScore"));
    // The chip and the total line are only created here; parts and arrange test them against null
    // before use.
    if (row.showsVen) {
        m_chip = new VenChip(row.venChange, s, this);
        if (row.player->points) {
            m_total = oneLine(resultTotalLine(*row.player->points), 11 * s, 400,
                              QColor::fromRgba(Palette::faintText), this);
            m_total->setObjectName(QStringLiteral("ResultTotal"));
        }
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Declares height-for-width, so a layout calls heightForWidth for the row's height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ResultRowParts ResultRowView::parts() const
{
    // Takes the natural widths from the size hints; a missing chip or total counts as 0.
    return ResultRowParts{.rank = double(m_rank->sizeHint().width()),
                          .name = double(m_name->sizeHint().width()),
                          .score = double(m_score->sizeHint().width()),
                          .chip = m_chip != nullptr ? double(m_chip->sizeHint().width()) : 0.0,
                          .total = m_total != nullptr ? double(m_total->sizeHint().width()) : 0.0};
}

ResultRowLayout ResultRowView::layoutFor(int width) const
{
    return layoutResultRow(width, parts(), m_s);
}

int ResultRowView::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize ResultRowView::sizeHint() const
{
    const ResultRowParts p = parts();
    // The whole row on one line, at its natural width.
    const double width = p.rank + 12 * m_s + p.name + 8 * m_s + p.score + (p.chip > 0 ? 8 * m_s + p.chip : 0);
    const int w = int(std::ceil(width));
    return QSize(w, heightForWidth(w));
}

QSize ResultRowView::minimumSizeHint() const
{
    // Asks for no minimum width, and for the height the row needs at the width of the rank alone
    // (at least 1).
    return QSize(0, heightForWidth(std::max(1, m_rank->sizeHint().width())));
}

void ResultRowView::resizeEvent(QResizeEvent*)
{
    // Places the children for the new width with the same arithmetic that heightForWidth measures
    // with.
    arrange(width(), true);
}

// Returns the row's height for this width; children are moved only when apply is true.
int ResultRowView::arrange(int width, bool apply) const
{
    const ResultRowLayout row = layoutFor(width);
    const int gap = px(kLineGap * m_s);
    const QSize chip = m_chip != nullptr ? m_chip->sizeHint() : QSize();
    // Clamps a label's width to the room from x to the right edge, never below 0. With width 200,
    // x 170.4 and a hint of 50, the label gets min(50, 200 - 170) = 30.
    const auto fitted = [width](const ElidedLabel* label, double x) {
        return std::max(0, std::min(label->sizeHint().width(), width - int(std::floor(x))));
    };
    // The name's width is rounded down and kept at 0 or more; heightForWidth below is asked for at
    // least 1.
    const int nameWidth = std::max(0, int(std::floor(row.nameWidth)));
    const int lineHeight = m_rank->sizeHint().height();

    // The first line: rank, score, and the name and the chip where they stay on it.
    int first = std::max(lineHeight, m_score->sizeHint().height());
    if (!row.nameOnOwnLine) {
        first = std::max(first, m_name->heightForWidth(std::max(1, nameWidth)));
    }
    if (row.chip == ResultChipPlace::AfterScore) {
        first = std::max(first, chip.height());
    }
    int y = px(kRowPadV * m_s);
    const auto centred = [](int top, int line, int height) { return top + (line - height) / 2; };
    if (apply) {
        m_rank->setGeometry(0, centred(y, first, m_rank->sizeHint().height()), m_rank->sizeHint().width(),
                            m_rank->sizeHint().height());
        const int scoreX = int(std::floor(row.scoreX));
        m_score->setGeometry(scoreX, centred(y, first, m_score->sizeHint().height()), fitted(m_score, scoreX),
                             m_score->sizeHint().height());
        if (row.chip == ResultChipPlace::AfterScore) {
            m_chip->setGeometry(int(std::floor(row.chipX)), centred(y, first, chip.height()), chip.width(),
                                chip.height());
        }
    }
    // Sizes the name to its wrapped height at nameWidth and centres it in the given line.
    const auto placeName = [&](int top, int line) {
        const int height = m_name->heightForWidth(std::max(1, nameWidth));
        m_name->setGeometry(int(std::floor(row.nameX)), centred(top, line, height), nameWidth, height);
    };
    if (apply && !row.nameOnOwnLine) {
        placeName(y, first);
    }
    y += first;
    // A name on its own line sits one gap below the first line, at its wrapped height.
    if (row.nameOnOwnLine) {
        const int height = m_name->heightForWidth(std::max(1, nameWidth));
        y += gap;
        if (apply) {
            placeName(y, height);
        }
        y += height;
    }
    // A chip on its own line is top aligned at its hint size, one gap lower.
    if (row.chip == ResultChipPlace::OwnLine) {
        y += gap;
        if (apply) {
            m_chip->setGeometry(int(std::floor(row.chipX)), y, chip.width(), chip.height());
        }
        y += chip.height();
    }
    if (m_total != nullptr) {
        int line = m_total->sizeHint().height();
        // When the chip sits beside the total, the line is as tall as the taller of the two.
        if (row.chip == ResultChipPlace::WithTotal) {
            line = std::max(line, chip.height());
        }
        y += gap;
        if (apply) {
            const int totalX = int(std::floor(row.totalX));
            m_total->setGeometry(totalX, centred(y, line, m_total->sizeHint().height()),
                                 fitted(m_total, totalX), m_total->sizeHint().height());
            if (row.chip == ResultChipPlace::WithTotal) {
                m_chip->setGeometry(int(std::floor(row.chipX)), centred(y, line, chip.height()), chip.width(),
                                    chip.height());
            }
        }
        y += line;
    }
    // Adds the bottom padding. At s = 1, with a first line of 20 and a total line of 14, the
    // height is 6 + 20 + 2 + 14 + 6 = 48.
    return y + px(kRowPadV * m_s);
}
