/*
 * Builds the catalogue's two columns. Each is a SectionPanel with a header of type badges and a
 * title, above a drag-scrolled list of AbilityCardPanels. rebuild recreates the header and every
 * card from m_rows for the current window scale and language, and keeps the list's scroll
 * position. A resize of the list's viewport only passes the new width to the existing cards. The
 * header places its badges and title with catalogueHeaderLayout, using the title's two-line width,
 * which is measured once per fill.
 */
#include "widgets/catalogue/character_catalogue_columns.h"

#include "l10n/app_localizations.h"
#include "widgets/catalogue/ability_card_panel.h"
#include "widgets/catalogue/catalogue_badges.h"
#include "widgets/catalogue/character_catalogue_rules.h"
#include "widgets/catalogue/drag_scroll_area.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/scale.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kInk = QColor::fromRgba(Palette::ink);

// The list's content: as wide as the viewport, whatever its cards would like, so a card
// in a narrow column wraps its text instead of running past the column's edge.
class CatalogueListContent : public QWidget {
public:
    // Only the width minimum drops to 0; the height minimum stays the layout's, so the cards are
    // never squeezed vertically.
    QSize minimumSizeHint() const override { return QSize(0, QWidget::minimumSizeHint().height()); }
};

ElidedLabel* titleLabel(const QString& text, QWidget* parent)
{
    auto* title = new ElidedLabel(text, parent);
    title->setObjectName(QStringLiteral("CatalogueColumnTitle"));
    title->setTextFont(appFont(15, 700));
    title->setColor(kInk);
    // The header gives the title the lines it needs: two beside the badges, more under them.
    title->setMaxLines(0);
    return title;
}

// The least width at which `title` shows on two lines.
double twoLineWidth(const ElidedLabel& title)
{
    const int natural = title.sizeHint().width();
    const int oneLine = title.heightForWidth(natural);
    int low = 1;
    int high = natural;
    while (low < high) {
        const int mid = (low + high) / 2;
        // A height under 2.5 lines means at most two lines, so the search finds the smallest width
        // that fits the title on two lines: with 20-tall lines, a width giving 40 passes and one
        // giving 60 does not.
        if (title.heightForWidth(mid) < 2.5 * oneLine)
            high = mid;
        else
            low = mid + 1;
    }
    return high;
}

} // namespace

// The badges and the title of a column, placed by catalogueHeaderLayout for the header's
// width; its height follows.
class CatalogueColumnHeader : public QWidget {
public:
    explicit CatalogueColumnHeader(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("CatalogueColumnHeader"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void fill(const QList<AbilityType>& types, const QString& text)
    {
        // Refilling deletes the old badges and title first, so a language change replaces them
        // instead of stacking new ones beside them.
        qDeleteAll(m_badges);
        m_badges.clear();
        delete m_title;
        const AppLocalizations& l10n = AppLocalizations::of();
        for (AbilityType type : types) {
            auto* badge = new ColumnTypeBadge(typeBadgeLabel(type, l10n), abilityTypeColor(type), this);
            badge->show();
            m_badges.append(badge);
        }
        m_title = titleLabel(text, this);
        m_title->show();
        // The two-line width depends only on the title's text and font, so it is measured once
        // here rather than on every arrange.
        m_titleTwoLineWidth = twoLineWidth(*m_title);
        updateGeometry();
        // Placing the children right away puts them in position without waiting for a resize.
        arrange(width(), true);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override
    {
        // The natural width puts every badge and the title on one row: each badge with its gap,
        // where the last gap is replaced by the title gap.
        double width = m_title ? m_title->sizeHint().width() : 0;
        for (auto* badge : m_badges)
            width += badge->sizeHint().width() + kCatalogueHeaderBadgeGap;
        if (!m_badges.isEmpty())
            width += kCatalogueHeaderTitleGap - kCatalogueHeaderBadgeGap;
        const int w = int(std::ceil(width));
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSizeHint() const override
    {
        // The header is never narrower than its widest badge.
        int widest = 0;
        for (auto* badge : m_badges)
            widest = std::max(widest, badge->sizeHint().width());
        return QSize(widest, heightForWidth(widest));
    }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

private:
    // The header's height at `width`; places the badges and the title when `place`.
    int arrange(int width, bool place) const
    {
        if (!m_title)
            return 0;
        QList<QSizeF> sizes;
        for (auto* badge : m_badges)
            sizes.append(badge->sizeHint());
        const CatalogueHeaderLayout layout = catalogueHeaderLayout(width, sizes, m_titleTwoLineWidth);
        // The title gets at least 1 pixel, so heightForWidth is never asked about a zero or
        // negative width.
        const int titleWidth = std::max(1, int(std::floor(layout.titleWidth)));
        const int titleHeight = m_title->heightForWidth(titleWidth);
        double height = layout.badgesHeight;
        double titleTop = layout.titleTopLeft.y();
        double badgesTop = 0;
        // Beside the badges, the row is as tall as the taller of the two, and each is centred in
        // it: 26-tall badges and a 40-tall title give a 40-tall header with the badges 7 down.
        // Below the badges, the header ends at the title's bottom.
        if (layout.titleBeside) {
            height = std::max<double>(height, titleHeight);
            titleTop = (height - titleHeight) / 2;
            badgesTop = (height - layout.badgesHeight) / 2;
        } else {
            height = titleTop + titleHeight;
        }
        // heightForWidth calls this with place false, so measuring never moves the children; only
        // fill and resizeEvent place them.
        if (place) {
            for (int i = 0; i < m_badges.size(); ++i)
                m_badges[i]->setGeometry(
                    QRect((layout.badges[i] + QPointF(0, badgesTop)).toPoint(), m_badges[i]->sizeHint()));
            m_title->setGeometry(int(std::round(layout.titleTopLeft.x())), int(std::round(titleTop)),
                                 titleWidth, titleHeight);
        }
        return int(std::ceil(height));
    }

    QList<ColumnTypeBadge*> m_badges;
    ElidedLabel* m_title = nullptr;
    double m_titleTwoLineWidth = 0;
};

CatalogueColumn::CatalogueColumn(QList<AbilityCardData> rows, QWidget* parent)
    : SectionPanel(nullptr, SectionPanel::kPadding, 1.0, parent), m_rows(std::move(rows))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new CatalogueColumnHeader(body);
    column->addWidget(m_header);
    column->addSpacing(kHeaderGap);
    m_list = new DragScrollArea(body);
    m_list->setObjectName(QStringLiteral("CatalogueList"));
    m_list->viewport()->installEventFilter(this);
    column->addWidget(m_list, 1);
    setChild(body);

    connect(&LocalizationScope::instance(), &LocalizationScope::changed, this, &CatalogueColumn::rebuild);
}

QList<AbilityCardPanel*> CatalogueColumn::panels() const
{
    QList<AbilityCardPanel*> found;
    if (QWidget* content = m_list->widget()) {
        for (QObject* child : content->children()) {
            if (auto* panel = qobject_cast<AbilityCardPanel*>(child))
                found.append(panel);
        }
    }
    return found;
}

void CatalogueColumn::rebuild()
{
    m_header->fill(headerBadges(), headerTitle());

    m_cardScale = windowScaleFactor(this, ScaleGroup::Dialog);
    // The scroll value is saved before the content is replaced and restored afterwards, so a
    // rebuild keeps the reader's place in the list.
    const int scroll = m_list->verticalScrollBar()->value();
    auto* content = new CatalogueListContent;
    content->setObjectName(QStringLiteral("CatalogueListContent"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kPanelGap);
    // With no size constraint, the content's size comes from the scroll area rather than from the
    // cards' hints.
    cards->setSizeConstraint(QLayout::SetNoConstraint);
    // WA_Resized tells whether the viewport has been given a size yet; until then its width is
    // provisional, and the cards leave their chips unwrapped.
    const bool listLaidOut = m_list->viewport()->testAttribute(Qt::WA_Resized);
    for (const AbilityCardData& row : m_rows) {
        auto* panel = new AbilityCardPanel(row, m_cardScale, content);
        panel->setCardWidth(m_list->viewport()->width(), !listLaidOut);
        cards->addWidget(panel);
    }
    cards->addStretch(1);
    // takeWidget hands back the old content, which is deleted along with its panels; setWidget
    // then takes the new content.
    delete m_list->takeWidget();
    m_list->setWidget(content);
    content->setAutoFillBackground(false);
    m_list->verticalScrollBar()->setValue(scroll);
}

void CatalogueColumn::rebuildIfScaleChanged()
{
    // Only a change in window scale triggers a rebuild, so ordinary resizes and repeated shows
    // keep the existing cards.
    if (windowScaleFactor(this, ScaleGroup::Dialog) != m_cardScale)
        rebuild();
}

bool CatalogueColumn::eventFilter(QObject* watched, QEvent* event)
{
    // Every viewport resize sends the new width to each card, which re-lays its picture and wraps
    // its chips; no rebuild is needed.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        for (AbilityCardPanel* panel : panels())
            panel->setCardWidth(m_list->viewport()->width());
    }
    return SectionPanel::eventFilter(watched, event);
}

void CatalogueColumn::resizeEvent(QResizeEvent* event)
{
    SectionPanel::resizeEvent(event);
    rebuildIfScaleChanged();
}

void CatalogueColumn::showEvent(QShowEvent* event)
{
    SectionPanel::showEvent(event);
    rebuildIfScaleChanged();
}

CharacterAbilityColumn::CharacterAbilityColumn(QWidget* parent) : CatalogueColumn(abilityColumnRows(), parent)
{
    setObjectName(QStringLiteral("CharacterAbilityColumn"));
    // rebuild runs here, in the subclass constructor, so that its header is filled from this
    // class's headerBadges and headerTitle.
    rebuild();
}

QList<AbilityType> CharacterAbilityColumn::headerBadges() const
{
    return {AbilityType::Blue, AbilityType::Red};
}

QString CharacterAbilityColumn::headerTitle() const
{
    return abilityColumnHeaderText(AppLocalizations::of());
}

CharacterScoreColumn::CharacterScoreColumn(QWidget* parent) : CatalogueColumn(scoreColumnRows(), parent)
{
    setObjectName(QStringLiteral("CharacterScoreColumn"));
    rebuild();
}

QList<AbilityType> CharacterScoreColumn::headerBadges() const
{
    return {AbilityType::Score};
}

QString CharacterScoreColumn::headerTitle() const
{
    return scoreColumnHeaderText(AppLocalizations::of());
}
