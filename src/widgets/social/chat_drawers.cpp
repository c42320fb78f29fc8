#include "widgets/social/chat_drawers.h"

#include "logic/game_log.h"
#include "widgets/kit/choice_chip.h"
#include "widgets/kit/drag_scroll.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/fonts.h"
#include "widgets/kit/icons.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/relayout_request.h"
#include "widgets/kit/scroll_bar_style.h"
#include "widgets/kit/wrapped_lines.h"
#include "widgets/social/social_icons.h"

#include <QCache>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

const QColor kDrawer = QColor::fromRgba(Palette::chatDrawer);
const QColor kHeader = QColor::fromRgba(Palette::chatDrawerHeader);

QString chatTitle()
{
    return tr4(QStringLiteral("채팅"), QStringLiteral("Chat"), QStringLiteral("チャット"),
               QStringLiteral("聊天"));
}

const QColor kLogText = QColor::fromRgba(Palette::chatLogText);
const QColor kLogDivider = QColor::fromRgba(Palette::highlight(30));

// Lays `text` out in lines of at most `width`, breaking inside a word only when the word
// alone is wider than a line; returns the height of the lines.
double layOutLogText(QTextLayout& layout, double width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// One log line: its whole text wrapped inside the padding, a thin divider under it. The
// row height is measured with the same padding the paint uses, so nothing is cut. A log of
// thousands of entries is placed again whenever one comes, so rows not yet painted are
// sized by a guess from their characters and only the rows painted are laid out, once
// each while their text and width stay; a painted row whose height differs from the guess
// asks the list to place its rows again, once per turn of the event loop.
class GameLogDelegate : public QStyledItemDelegate {
public:
    GameLogDelegate(QListView* view, QObject* parent)
        : QStyledItemDelegate(parent), m_view(view), m_layouts(kLayoutsKept)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const Row row{index.data().toString(), m_view->viewport()->width()};
        if (m_view->font() != m_font || m_heights.size() > kHeightsKept) {
            m_heights.clear();
            m_layouts.clear();
            m_font = m_view->font();
            m_guess.emplace(m_font);
        }
        if (const auto found = m_heights.constFind(row); found != m_heights.constEnd())
            return {row.width, *found};
        const int lines = m_guess->lines(row.text, row.width - 2 * kGameLogPaddingH);
        return {row.width, int(std::ceil(lines * QFontMetricsF(m_font).height())) + 2 * kGameLogPaddingV + 1};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect rect = option.rect;
        const Row row{index.data().toString(), m_view->viewport()->width()};
        QTextLayout* layout = m_layouts.object(row);
        if (!layout) {
            ++m_laidOut;
            layout = new QTextLayout(row.text, m_view->font());
            const double textHeight = layOutLogText(*layout, row.width - 2 * kGameLogPaddingH);
            m_layouts.insert(row, layout);
            const int height = int(std::ceil(textHeight)) + 2 * kGameLogPaddingV + 1;
            if (m_heights.value(row, -1) != height) {
                m_heights.insert(row, height);
                if (height != rect.height())
                    m_relayout.ask(this);
            }
        }
        painter->save();
        // Marks stacked on a letter stay in their row.
        painter->setClipRect(rect);
        painter->setPen(kLogText);
        layout->draw(painter, QPointF(rect.left() + kGameLogPaddingH, rect.top() + kGameLogPaddingV));
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), kLogDivider);
        painter->restore();
    }

    // How many rows were laid out.
    int laidOut() const { return m_laidOut; }

private:
    struct Row {
        QString text;
        int width = 0;
        bool operator==(const Row&) const = default;
        friend size_t qHash(const Row& row, size_t seed = 0) { return qHashMulti(seed, row.text, row.width); }
    };
    static constexpr int kLayoutsKept = 150;
    static constexpr qsizetype kHeightsKept = 8000;

    QListView* m_view;
    mutable QCache<Row, QTextLayout> m_layouts;
    mutable QHash<Row, int> m_heights;
    mutable QFont m_font;
    mutable std::optional<LineCountGuess> m_guess;
    mutable int m_laidOut = 0;
    mutable RelayoutRequest m_relayout;
};

class DrawerGlyph : public QWidget {
public:
    explicit DrawerGlyph(char16_t icon) : m_icon(icon) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintMaterialIcon(painter, QRectF(rect()), m_icon, Qt::white, 22);
    }

private:
    char16_t m_icon;
};

} // namespace

int gameLogRowHeight(const QString& text, const QFont& font, int rowWidth)
{
    QTextLayout layout(text, font);
    const double textHeight = layOutLogText(layout, rowWidth - 2 * kGameLogPaddingH);
    return int(std::ceil(textHeight)) + 2 * kGameLogPaddingV + 1;
}

int clampDrawerTab(int index)
{
    return qBound(0, index, 1);
}

ChatDrawerContent::ChatDrawerContent(RoomPtr room, std::optional<QString> myPlayerId,
                                     std::function<void(const QString&)> onSend, QWidget* parent,
                                     std::function<bool()> isConnected)
    : QWidget(parent), m_onSend(onSend), m_isConnected(std::move(isConnected))
{
    setObjectName(QStringLiteral("ChatDrawer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget;
    header->setFixedHeight(56);
    header->setAutoFillBackground(true);
    QPalette p = header->palette();
    p.setColor(QPalette::Window, kHeader);
    header->setPalette(p);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    row->addWidget(new DrawerGlyph(SocialIcon::chatBubble));
    auto* title = new ElidedLabel(chatTitle());
    title->setTextFont(appFont(17, 800));
    title->setColor(Qt::white);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(title, 1, Qt::AlignVCenter);
    layout->addWidget(header);
    m_panel = new ChatPanel({room, myPlayerId, onSend, false, m_isConnected});
    layout->addWidget(m_panel, 1);
}

void ChatDrawerContent::setRoom(RoomPtr room, std::optional<QString> myPlayerId)
{
    m_panel->setProps({room, myPlayerId, m_onSend, false, m_isConnected});
}

void ChatDrawerContent::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), kDrawer);
}

GameLogChatDrawerContent::GameLogChatDrawerContent(Props props, QWidget* parent)
    : QWidget(parent), m_props(std::move(props))
{
    setObjectName(QStringLiteral("GameLogChatDrawer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget;
    bar->setFixedHeight(56);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, kHeader);
    bar->setPalette(p);
    auto* tabs = new QHBoxLayout(bar);
    tabs->setContentsMargins(10, 8, 10, 8);
    tabs->setSpacing(8);
    const QList<std::pair<char16_t, QString>> labels{
        {SocialIcon::chatBubble, chatTitle()},
        {SocialIcon::history, tr4(QStringLiteral("게임 로그"), QStringLiteral("Game Log"),
                                  QStringLiteral("ゲームログ"), QStringLiteral("游戏日志"))}};
    ChipStyle style;
    style.fill = Qt::transparent;
    style.border = QColor::fromRgba(Palette::chipBorderOnDark);
    style.text = QColor::fromRgba(Palette::chipTextOnDark);
    style.selectedFill = QColor::fromRgba(Palette::green);
    style.selectedBorder = QColor::fromRgba(Palette::chatChipSelected);
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new ChoiceChip(labels[i].second);
        tab->setLeadingIcon(labels[i].first);
        tab->setChipStyle(style);
        tab->setStretch(true);
        tab->setChipHeight(38);
        connect(tab, &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
        m_tabs << tab;
        tabs->addWidget(tab, 1);
    }
    layout->addWidget(bar);
    m_pages = new QStackedWidget;
    m_panel = new ChatPanel({m_props.room, m_props.myPlayerId, m_props.onSend, true, m_props.isConnected});
    m_pages->addWidget(m_panel);
    m_logModel = new QStringListModel(this);
    m_log = new QListView;
    m_log->setModel(m_logModel);
    m_log->setFrameShape(QFrame::NoFrame);
    m_log->setSelectionMode(QAbstractItemView::NoSelection);
    m_log->setFocusPolicy(Qt::NoFocus);
    // Every row is placed in one pass, from the heights guessed or measured: placed in
    // batches, the list would be as long as its first batch after each state, and a reader
    // further down would be thrown back to it.
    m_log->setUniformItemSizes(false);
    m_log->setResizeMode(QListView::Adjust);
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_log->setFont(appFont(13));
    m_log->setItemDelegate(new GameLogDelegate(m_log, m_log));
    m_log->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    m_log->viewport()->setAutoFillBackground(false);
    applyThinScrollBar(m_log->verticalScrollBar(), QColor::fromRgba(Palette::scrollThumbOnDark));
    m_pages->addWidget(m_log);
    layout->addWidget(m_pages, 1);
    // A sideways swipe over the pages turns to the other tab, as a tap on it does; a row
    // inside that scrolls sideways keeps the swipe.
    DragScroller::setSwipeHandler(m_pages, [this](int step) {
        const int next = clampDrawerTab(currentTab() + step);
        if (next != currentTab())
            selectTab(next);
    });
    showTab(clampDrawerTab(m_props.initialTab), false);
}

void GameLogChatDrawerContent::fillLog()
{
    m_logStale = false;
    QStringList lines;
    if (m_props.room) {
        const AppLocalizations& l10n = AppLocalizations::of();
        for (const LogEntryPtr& entry : m_props.room->log)
            lines << formatLogEntry(entry, l10n);
    }
    if (lines != m_logModel->stringList()) {
        m_logModel->setStringList(lines);
        placeRowsNow(m_log);
    }
}

int GameLogChatDrawerContent::logRowsLaidOut() const
{
    return static_cast<GameLogDelegate*>(m_log->itemDelegate())->laidOut();
}

QStringList GameLogChatDrawerContent::logLines()
{
    if (m_logStale)
        fillLog();
    return m_logModel->stringList();
}

void GameLogChatDrawerContent::setProps(Props props)
{
    const int oldInitial = m_props.initialTab;
    m_props = std::move(props);
    m_panel->setProps({m_props.room, m_props.myPlayerId, m_props.onSend, true, m_props.isConnected});
    // A log of thousands of entries is written out only while it is shown.
    m_logStale = true;
    const int next = clampDrawerTab(m_props.initialTab);
    if (m_props.initialTab != oldInitial && next != currentTab())
        showTab(next, true);
    else if (currentTab() == kLogTab)
        fillLog();
}

int GameLogChatDrawerContent::currentTab() const
{
    return m_pages->currentIndex();
}

void GameLogChatDrawerContent::selectTab(int index)
{
    showTab(clampDrawerTab(index), true);
}

void GameLogChatDrawerContent::showTab(int index, bool report)
{
    if (index == kLogTab && m_logStale)
        fillLog();
    m_pages->setCurrentIndex(index);
    for (int i = 0; i < m_tabs.size(); ++i)
        static_cast<ChoiceChip*>(m_tabs[i])->setSelected(i == index);
    if (report && m_props.onTabChanged)
        m_props.onTabChanged(index);
}

void GameLogChatDrawerContent::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), kDrawer);
}
