/*
 * Builds the rankings screen: a back bar with a title, one chip tab per criterion, and a stack
 * holding one page per criterion plus a spinner page. setProps recomputes every tab's rows through
 * rankingRows and hands them to that tab's model. It switches each page between its list and a
 * no-data label, and shows the spinner instead while waiting. RankingDelegate paints each row
 * straight from the model's entry at the screen's scale. resizeEvent derives that scale from the
 * window size and pushes it through applyScale. Index i of the chips, models, lists and pages
 * always matches kTabs[i], because all of them are built in that order.
 */
#include "widgets/social/ranking_screen.h"

#include "widgets/kit/cached_remote_image.h"
#include "widgets/kit/choice_chip.h"
#include "widgets/kit/circular_spinner.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/scale.h"
#include "widgets/social/social_buttons.h"
#include "widgets/social/social_icons.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The order of the tabs. The chip labels in the constructor and the loops in setProps pair with
// these criteria by index.
const QList<RankingCriterion> kTabs{RankingCriterion::HighScore, RankingCriterion::GamePoints,
                                    RankingCriterion::GamesPlayed, RankingCriterion::WinRate};

// The value rows are sorted on, highest first. Win rate is derived from the entry by
// rankingWinRate rather than read from a field.
double sortKey(RankingCriterion c, const RankingEntry& e)
{
    switch (c) {
    case RankingCriterion::HighScore:
        return e.highScore;
    case RankingCriterion::GamePoints:
        return e.points;
    case RankingCriterion::GamesPlayed:
        return e.gamesPlayed;
    case RankingCriterion::WinRate:
        return rankingWinRate(e);
    }
    return 0;
}

// Paints one ranking row from the model's entry rather than from data(). It draws: a rounded card,
// a place badge, an avatar, the name and subtitle at the left, and the criterion's main value
// (with an optional win-rate line) at the right.
class RankingDelegate : public QStyledItemDelegate {
public:
    RankingDelegate(RankingListModel* model, QListView* view, double scale)
        : QStyledItemDelegate(view), m_model(model), m_view(view), m_scale(scale)
    {
    }
    void setScale(double scale) { m_scale = scale; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The height is 64 scaled, for example 96 px at scale 1.5. The width follows the item
        // rectangle the view offers.
        return QSize(option.rect.width(), int(64 * m_scale));
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const RankingEntryPtr e = m_model->entryAt(index.row());
        // A row with no entry behind it paints nothing.
        if (!e)
            return;
        const AppLocalizations& l10n = AppLocalizations::of();
        const double s = m_scale;
        const int place = index.row() + 1;
        // Places 1 to 3 get a gold-tinted border twice as thick, a filled medal badge, a bolder
        // name and a gold main value.
        const bool top = place <= 3;
        const QRectF row = QRectF(option.rect).adjusted(8 * s, 4 * s, -8 * s, -4 * s);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(top ? QColor::fromRgba(Palette::withAlpha(Palette::gold, 120))
                           : QColor::fromRgba(Palette::highlight(30)),
                       (top ? 2 : 1) * s));
        p->setBrush(QColor::fromRgba(Palette::highlight(14)));
        p->drawRoundedRect(row, 12 * s, 12 * s);
        // Place badge.
        const QRectF badge(row.left() + 10 * s, row.center().y() - 12 * s, 24 * s, 24 * s);
        const QColor colour = rankingBadgeColor(place);
        if (top) {
            p->setPen(QPen(colour, 2 * s));
            // The badge fill is the medal colour at alpha 51, a faint tint under its full-strength
            // ring.
            p->setBrush(QColor(colour.red(), colour.green(), colour.blue(), 51));
        } else {
            p->setPen(QPen(QColor::fromRgba(Palette::highlight(61)), 2 * s));
            p->setBrush(Qt::NoBrush);
        }
        p->drawEllipse(badge);
        p->setPen(top ? colour : QColor::fromRgba(Palette::highlight(97)));
        p->setFont(appFont(11 * s, 800));
        p->drawText(badge, Qt::AlignCenter, QString::number(place));
        // Avatar: the photo through the shared image cache, else a person glyph.
        const QRectF avatar(badge.right() + 10 * s, row.center().y() - 16 * s, 32 * s, 32 * s);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor::fromRgba(Palette::highlight(40)));
        p->drawEllipse(avatar);
        const QString photo = rankingAvatarPhoto(*e);
        if (photo.isEmpty()) {
            paintMaterialIcon(*p, avatar, SocialIcon::person, QColor::fromRgba(Palette::highlight(200)),
                              20 * s);
        } else {
            // The clip to the avatar circle is pushed and popped with save/restore. Without that,
            // the texts drawn afterwards would also be clipped to the circle.
            p->save();
            QPainterPath clip;
            clip.addEllipse(avatar);
            p->setClipPath(clip, Qt::IntersectClip);
            paintCachedRemoteImage(*p, avatar, photo, ImageFit::Cover, m_view->viewport());
            p->restore();
        }
        // Texts.
        const double x = avatar.right() + 12 * s;
        const QString main = rankingMainValue(l10n, m_model->criterion(), *e);
        const QString rate = rankingWinRateLine(l10n, m_model->criterion(), *e);
        const QFont mainFont = appFont(16 * s, 800);
        // The main value's width plus 4 px reserves its box. The name box ends 8 px (scaled)
        // before it, so a long name is elided instead of running under the value. Example: with a
        // row right of 400 at scale 1, right is 388; with a value 60 wide, the name box ends at
        // 320.
        const double mainWidth = QFontMetricsF(mainFont).horizontalAdvance(main) + 4;
        const double right = row.right() - 12 * s;
        const QRectF textBox(x, row.top() + 8 * s, right - mainWidth - 8 * s - x, row.height() - 16 * s);
        p->setPen(Qt::white);
        const QFont nameFont = appFont(14 * s, top ? 800 : 500);
        p->setFont(nameFont);
        p->drawText(textBox, Qt::AlignLeft | Qt::AlignTop,
                    QFontMetricsF(nameFont).elidedText(e->playerName, Qt::ElideRight, textBox.width()));
        p->setPen(QColor::fromRgba(Palette::highlight(150)));
        p->setFont(appFont(11 * s));
        p->drawText(textBox, Qt::AlignLeft | Qt::AlignBottom,
                    rankingSubtitle(l10n, m_model->criterion(), *e));
        p->setPen(top ? QColor::fromRgba(Palette::gold) : QColor(Qt::white));
        p->setFont(mainFont);
        const QRectF mainBox(right - mainWidth, row.top() + 6 * s, mainWidth, 26 * s);
        p->drawText(mainBox, Qt::AlignRight | Qt::AlignVCenter, main);
        // The win-rate line appears only when rankingWinRateLine returns text. It is right-aligned
        // in a 200-wide (scaled) box just under the main value.
        if (!rate.isEmpty()) {
            p->setPen(QColor::fromRgba(Palette::highlight(140)));
            p->setFont(appFont(10 * s));
            p->drawText(QRectF(right - 200 * s, mainBox.bottom(), 200 * s, 18 * s),
                        Qt::AlignRight | Qt::AlignTop, rate);
        }
        p->restore();
    }

private:
    RankingListModel* m_model;
    QListView* m_view;
    double m_scale;
};

} // namespace

// The WinRate tab takes winRateRankings unfiltered, while every other tab keeps only entries with
// at least one game played. The stable sort orders rows by the tab's key, highest first, and
// entries with equal keys keep their input order. Every entry is dereferenced, so the lists must
// not hold null pointers.
QList<RankingEntryPtr> rankingRows(RankingCriterion criterion, const QList<RankingEntryPtr>& rankings,
                                   const QList<RankingEntryPtr>& winRateRankings)
{
    QList<RankingEntryPtr> rows;
    if (criterion == RankingCriterion::WinRate) {
        rows = winRateRankings;
    } else {
        for (const RankingEntryPtr& e : rankings)
            if (e->gamesPlayed > 0)
                rows << e;
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [criterion](const RankingEntryPtr& a, const RankingEntryPtr& b) {
                         return sortKey(criterion, *a) > sortKey(criterion, *b);
                     });
    return rows;
}

QString rankingAvatarPhoto(const RankingEntry& entry)
{
    // A missing or whitespace-only photo URL yields an empty string, which makes the delegate draw
    // the person glyph instead.
    return entry.photoUrl.value_or(QString()).trimmed();
}

// Places 1 to 3 get the medal colours. Every other place gets the same highlight used for the ring
// of a non-top badge.
QColor rankingBadgeColor(int place)
{
    switch (place) {
    case 1:
        return QColor::fromRgba(Palette::medalGold);
    case 2:
        return QColor::fromRgba(Palette::medalSilver);
    case 3:
        return QColor::fromRgba(Palette::medalBronze);
    default:
        return QColor::fromRgba(Palette::highlight(61));
    }
}

RankingListModel::RankingListModel(RankingCriterion criterion, QObject* parent)
    : QAbstractListModel(parent), m_criterion(criterion)
{
}

void RankingListModel::setEntries(QList<RankingEntryPtr> entries)
{
    // The screen follows every change of the session; a reset for the same records would
    // put the list back at its top.
    if (entries == m_entries)
        return;
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int RankingListModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat list, so any valid parent has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant RankingListModel::data(const QModelIndex& index, int role) const
{
    // Only the display role answers, with the player's name. The delegate reads the full entry
    // through entryAt instead.
    if (role == Qt::DisplayRole && index.isValid() && index.row() < m_entries.size())
        return m_entries.at(index.row())->playerName;
    return {};
}

// The order of steps matters. All widgets are built first, then applyScale sizes them, then
// setProps fills the models and pages, and only then does selectTab(0) mark the first chip. Before
// that call, currentTab falls back to 0 because no chip is selected yet.
RankingScreen::RankingScreen(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props))
{
    setObjectName(QStringLiteral("RankingScreen"));
    const AppLocalizations& l10n = AppLocalizations::of();
    auto* layout = new QVBoxLayout(this);
    m_layout = layout;
    auto* bar = new QHBoxLayout;
    auto* back = new SocialIconButton(SocialIcon::arrowBack, QString(), Qt::white);
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_props.onBack)
            m_props.onBack();
    });
    bar->addWidget(back);
    // The title and the labels below are picked through pickText among four languages once, at
    // construction.
    auto* title = new ElidedLabel(pickText(
        l10n, QStringLiteral("Orvanta의 영웅들 (랭킹)"), QStringLiteral("Heroes of Orvanta (Rankings)"),
        QStringLiteral("Vendralの英雄たち（ランキング）"), QStringLiteral("Vendral英雄（排行榜）")));
    m_title = title;
    title->setColor(Qt::white);
    bar->addWidget(title, 1);
    layout->addLayout(bar);
    auto* tabs = new QHBoxLayout;
    const QStringList labels{pickText(l10n, QStringLiteral("하이스코어"), QStringLiteral("High Score"),
                                      QStringLiteral("最高得点"), QStringLiteral("最高分")),
                             QStringLiteral("Ven"),
                             pickText(l10n, QStringLiteral("플레이 횟수"), QStringLiteral("Play Count"),
                                      QStringLiteral("プレイ回数"), QStringLiteral("游玩次数")),
                             pickText(l10n, QStringLiteral("승률"), QStringLiteral("Win Rate"),
                                      QStringLiteral("勝率"), QStringLiteral("胜率"))};
    ChipStyle style;
    style.fill = Qt::transparent;
    style.border = QColor::fromRgba(Palette::chipBorderOnDark);
    style.text = QColor::fromRgba(Palette::chipTextOnDark);
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new ChoiceChip(labels[i]);
        chip->setChipStyle(style);
        chip->setStretch(true);
        // Each chip captures its own index, so a click selects the page built for kTabs[i].
        connect(chip, &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
        m_tabs << chip;
        tabs->addWidget(chip, 1);
    }
    layout->addLayout(tabs);
    m_pages = new QStackedWidget;
    for (RankingCriterion c : kTabs) {
        auto* model = new RankingListModel(c, this);
        m_models << model;
        // Each tab page stacks two children: the list at index 0 and the no-data label at index 1.
        // setProps and showsNoRows rely on these indices.
        auto* page = new QStackedWidget;
        auto* list = new QListView;
        list->setModel(model);
        // The delegate is given this tab's model so it can read entries and the criterion when
        // painting.
        list->setItemDelegate(new RankingDelegate(model, list, m_scale));
        list->setFrameShape(QFrame::NoFrame);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        list->viewport()->setAutoFillBackground(false);
        m_lists << list;
        page->addWidget(list);
        auto* none = new ElidedLabel(pickText(
            l10n, QStringLiteral("랭킹 데이터가 없습니다."), QStringLiteral("No ranking data available."),
            QStringLiteral("ランキングデータがありません。"), QStringLiteral("暂无排行榜数据。")));
        m_noRows << none;
        none->setColor(QColor::fromRgba(Palette::highlight(180)));
        none->setAlignment(Qt::AlignCenter);
        page->addWidget(none);
        m_tabPages << page;
        m_pages->addWidget(page);
    }
    // The spinner page is added after the four tab pages, so m_pages holds five widgets.
    auto* progressHolder = new QWidget;
    auto* ph = new QVBoxLayout(progressHolder);
    auto* spinner = new CircularSpinner(40, 4);
    spinner->setColor(Qt::white);
    ph->addWidget(spinner, 0, Qt::AlignCenter);
    m_progress = progressHolder;
    m_pages->addWidget(m_progress);
    layout->addWidget(m_pages, 1);
    applyScale();
    setProps(m_props);
    selectTab(0);
}

double rankingScale(QSizeF window)
{
    return tableScaleFor(window);
}

void RankingScreen::applyScale()
{
    const double s = m_scale;
    m_layout->setContentsMargins(int(12 * s), int(10 * s), int(12 * s), int(10 * s));
    m_layout->setSpacing(int(8 * s));
    m_title->setTextFont(appFont(18 * s, 800));
    for (ChoiceChip* chip : std::as_const(m_tabs)) {
        chip->setPixelSize(13 * s);
        chip->setChipHeight(int(std::lround(34 * s)));
    }
    for (ElidedLabel* none : std::as_const(m_noRows))
        none->setTextFont(appFont(14 * s));
    for (QListView* list : std::as_const(m_lists)) {
        // Every list's delegate was installed as a RankingDelegate in the constructor.
        // doItemsLayout makes the list ask again for the row heights at the new scale.
        static_cast<RankingDelegate*>(list->itemDelegate())->setScale(s);
        list->doItemsLayout();
        list->viewport()->update();
    }
}

void RankingScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scale is taken from the top-level window's size, falling back to the screen's own size.
    // The layout is rescaled only when the scale actually changes.
    const double next = rankingScale(QSizeF(window() ? window()->size() : size()));
    if (next != m_scale) {
        m_scale = next;
        applyScale();
    }
}

void RankingScreen::setProps(Props props)
{
    m_props = std::move(props);
    for (int i = 0; i < kTabs.size(); ++i) {
        const QList<RankingEntryPtr> rows = rankingRows(kTabs[i], m_props.rankings, m_props.winRateRankings);
        m_models[i]->setEntries(rows);
        // A tab with no rows shows its no-data label (page 1) instead of an empty list.
        m_tabPages[i]->setCurrentIndex(rows.isEmpty() ? 1 : 0);
    }
    const int tab = qMax(0, currentTab());
    // While waiting, the spinner page shows whatever tab is selected. Otherwise the selected tab's
    // page is shown.
    m_pages->setCurrentWidget(m_props.waiting ? m_progress : m_tabPages.value(tab));
}

int RankingScreen::currentTab() const
{
    // Returns the first selected chip, or 0 when none is selected.
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i]->isSelected())
            return i;
    return 0;
}

void RankingScreen::selectTab(int index)
{
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setSelected(i == index);
    // While waiting, a tab click only moves the chip highlight. The page follows on the next
    // setProps with waiting off.
    if (!m_props.waiting)
        m_pages->setCurrentWidget(m_tabPages.value(index));
}

bool RankingScreen::showsProgress() const
{
    return m_pages->currentWidget() == m_progress;
}

bool RankingScreen::showsNoRows(int tab) const
{
    // QList::value returns a null page for an index out of range, so an unknown tab reports false.
    return m_tabPages.value(tab) && m_tabPages[tab]->currentIndex() == 1;
}

void RankingScreen::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor::fromRgba(Palette::rankingBackground));
}
