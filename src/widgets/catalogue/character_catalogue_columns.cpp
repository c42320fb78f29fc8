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
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QColor kInk = QColor::fromRgba(Palette::ink);

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

// The list's content: as wide as the viewport, whatever its cards would like, so a card
// in a narrow column wraps its text instead of running past the column's edge.
class CatalogueListContent : public QWidget {
public:
    QSize minimumSizeHint() const override { return QSize(0, QWidget::minimumSizeHint().height()); }
};

ElidedLabel* headerTitle(const QString& text, QWidget* parent)
{
    auto* title = new ElidedLabel(text, parent);
    title->setObjectName(QStringLiteral("CatalogueColumnTitle"));
    title->setTextFont(appFont(15, 700));
    title->setColor(kInk);
    title->setMaxLines(2);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return title;
}

} // namespace

CatalogueColumn::CatalogueColumn(QList<AbilityCardData> rows, QWidget* parent)
    : SectionPanel(nullptr, SectionPanel::kPadding, 1.0, parent), m_rows(std::move(rows))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(body);
    m_header->setObjectName(QStringLiteral("CatalogueColumnHeader"));
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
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
    clearLayout(m_header->layout());
    fillHeader(m_header);

    m_cardScale = windowScaleFactor(this, ScaleGroup::Dialog);
    const int scroll = m_list->verticalScrollBar()->value();
    auto* content = new CatalogueListContent;
    content->setObjectName(QStringLiteral("CatalogueListContent"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kPanelGap);
    cards->setSizeConstraint(QLayout::SetNoConstraint);
    for (const AbilityCardData& row : m_rows) {
        auto* panel = new AbilityCardPanel(row, m_cardScale, content);
        panel->setCardWidth(m_list->viewport()->width());
        cards->addWidget(panel);
    }
    cards->addStretch(1);
    delete m_list->takeWidget();
    m_list->setWidget(content);
    content->setAutoFillBackground(false);
    m_list->verticalScrollBar()->setValue(scroll);
}

void CatalogueColumn::rebuildIfScaleChanged()
{
    if (windowScaleFactor(this, ScaleGroup::Dialog) != m_cardScale)
        rebuild();
}

bool CatalogueColumn::eventFilter(QObject* watched, QEvent* event)
{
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
    rebuild();
}

void CharacterAbilityColumn::fillHeader(QWidget* header)
{
    auto* row = static_cast<QHBoxLayout*>(header->layout());
    const AppLocalizations& l10n = AppLocalizations::of();
    row->addWidget(new ColumnTypeBadge(typeBadgeLabel(AbilityType::Blue, l10n),
                                       abilityTypeColor(AbilityType::Blue), header));
    row->addSpacing(6);
    row->addWidget(new ColumnTypeBadge(typeBadgeLabel(AbilityType::Red, l10n),
                                       abilityTypeColor(AbilityType::Red), header));
    row->addSpacing(8);
    row->addWidget(headerTitle(abilityColumnTitle(l10n), header), 1, Qt::AlignVCenter);
}

CharacterScoreColumn::CharacterScoreColumn(QWidget* parent) : CatalogueColumn(scoreColumnRows(), parent)
{
    setObjectName(QStringLiteral("CharacterScoreColumn"));
    rebuild();
}

void CharacterScoreColumn::fillHeader(QWidget* header)
{
    auto* row = static_cast<QHBoxLayout*>(header->layout());
    const AppLocalizations& l10n = AppLocalizations::of();
    row->addWidget(new ColumnTypeBadge(typeBadgeLabel(AbilityType::Score, l10n),
                                       abilityTypeColor(AbilityType::Score), header));
    row->addSpacing(8);
    row->addWidget(headerTitle(scoreColumnTitle(l10n), header), 1, Qt::AlignVCenter);
}
