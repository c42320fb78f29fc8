#include "widgets/social/chat_messages_model.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/shaped_line.h"
#include "widgets/kit/wrapped_lines.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
constexpr double kPadH = 12;
constexpr double kPadV = 8;
constexpr double kRowGap = 6;
constexpr double kSide = 10;
constexpr double kRadius = 14;
constexpr double kNameSize = 11;
constexpr double kTextSize = 14;
// Row heights kept: a full chat at a few widths.
constexpr qsizetype kHeightsKept = 4000;
// Laid-out lines kept: the rows of a few screens.
constexpr int kBubblesKept = 150;
const QColor kOwnFill = QColor::fromRgba(Palette::chatOwnBubble);
const QColor kOtherFill = QColor(Qt::white);
const QColor kDark = QColor::fromRgba(Palette::ink);

// The height the sender's name takes above the text: none when no name shows (an own line,
// or a line whose sender has no name), which the row's height and the bubble agree on.
double nameLineHeight(bool nameShown)
{
    return nameShown ? QFontMetricsF(appFont(kNameSize, 700)).height() + 2 : 0;
}

} // namespace

bool isOwnChatLine(const ChatMessage& line, const std::optional<QString>& myPlayerId)
{
    return myPlayerId.has_value() && line.playerId == *myPlayerId;
}

ChatMessagesModel::ChatMessagesModel(QObject* parent) : QAbstractListModel(parent) {}

ChatLinesChange ChatMessagesModel::setMessages(const QList<ChatMessagePtr>& messages,
                                               const std::optional<QString>& myPlayerId)
{
    if (myPlayerId != m_me) {
        // Every line may change sides.
        const ChatLinesChange all{0, int(m_messages.size()), int(messages.size())};
        beginResetModel();
        m_messages = messages;
        m_me = myPlayerId;
        endResetModel();
        return all;
    }
    const ChatLinesChange change = chatLinesChange(m_messages, messages);
    if (change.kept == 0 && !change.unchanged()) {
        beginResetModel();
        m_messages = messages;
        endResetModel();
        return change;
    }
    if (change.dropped > 0) {
        beginRemoveRows({}, 0, change.dropped - 1);
        m_messages.remove(0, change.dropped);
        endRemoveRows();
    }
    if (change.added > 0) {
        beginInsertRows({}, change.kept, change.kept + change.added - 1);
        m_messages = messages;
        endInsertRows();
    } else {
        // The same lines in the newest records, so the old ones can go.
        m_messages = messages;
    }
    return change;
}

int ChatMessagesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ChatMessagesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_messages.size())
        return {};
    const ChatMessage& line = *m_messages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case NameRole:
        return line.name;
    case OwnRole:
        return isOwnChatLine(line, m_me);
    default:
        return {};
    }
}

ChatBubbleDelegate::ChatBubbleDelegate(QObject* parent) : QStyledItemDelegate(parent), m_bubbles(kBubblesKept)
{
}

void ChatBubbleDelegate::setWindowWidth(int width)
{
    m_windowWidth = width;
}

ChatBubbleDelegate::Line ChatBubbleDelegate::lineFor(const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const
{
    const int windowWidth = option.widget ? option.widget->window()->width() : m_windowWidth;
    const int rowWidth = option.rect.width() > 0 ? option.rect.width() : windowWidth;
    const double maxBubble = qMax(60.0, qMin(windowWidth * kMaxWidthShare, rowWidth - 2 * kSide));
    return Line{index.data(ChatMessagesModel::NameRole).toString(), index.data(Qt::DisplayRole).toString(),
                index.data(ChatMessagesModel::OwnRole).toBool(), int(maxBubble - 2 * kPadH)};
}

const ChatBubbleDelegate::Bubble& ChatBubbleDelegate::bubbleFor(const Line& line) const
{
    if (const Bubble* kept = m_bubbles.object(line))
        return *kept;
    ++m_linesMeasured;
    auto* bubble = new Bubble;
    bubble->text.setText(line.text);
    bubble->text.setFont(appFont(kTextSize));
    bubble->text.setCacheEnabled(true);
    WrappedLines lines(bubble->text);
    bubble->text.beginLayout();
    double height = 0;
    double widest = 0;
    for (QTextLine l = lines.next(line.textWidth); l.isValid(); l = lines.next(line.textWidth)) {
        l.setPosition(QPointF(0, height));
        height += l.height();
        widest = qMax(widest, l.naturalTextWidth());
    }
    bubble->text.endLayout();
    // A run that cannot be broken (one cluster of joined emoji) is wider than the line; the
    // bubble stays its width and the text is cut at its side.
    bubble->textSize = QSizeF(qMin(widest, double(line.textWidth)), height);
    if (!line.own && !line.name.isEmpty()) {
        // The name is shaped here once, and its paints draw that shaping.
        const QFont nameFont = appFont(kNameSize, 700);
        ShapedLine name = sharedShapedLine(line.name, nameFont);
        bubble->name = line.name;
        if (name.width() > line.textWidth) {
            bubble->name = QFontMetricsF(nameFont).elidedText(line.name, Qt::ElideRight, line.textWidth);
            name = sharedShapedLine(bubble->name, nameFont);
        }
        bubble->nameWidth = qMin(double(line.textWidth), name.width());
    }
    m_bubbles.insert(line, bubble);
    return *bubble;
}

ChatBubbleDelegate::Layout ChatBubbleDelegate::placed(const Bubble& bubble, const QRect& row, bool own) const
{
    const double nameHeight = nameLineHeight(!bubble.name.isEmpty());
    const double contentWidth = qMax(8.0, qMax(bubble.textSize.width(), bubble.nameWidth));
    const double bubbleWidth = contentWidth + 2 * kPadH;
    const double bubbleHeight = nameHeight + bubble.textSize.height() + 2 * kPadV;
    const double x = own ? row.right() + 1 - kSide - bubbleWidth : row.left() + kSide;
    Layout out;
    out.bubble = QRectF(x, row.top() + kRowGap / 2, bubbleWidth, bubbleHeight);
    out.name = QRectF(x + kPadH, out.bubble.top() + kPadV, contentWidth, nameHeight);
    out.text =
        QRectF(x + kPadH, out.bubble.top() + kPadV + nameHeight, contentWidth, bubble.textSize.height());
    return out;
}

int ChatBubbleDelegate::rowHeight(const Bubble& bubble)
{
    const double nameHeight = nameLineHeight(!bubble.name.isEmpty());
    return int(std::ceil(nameHeight + bubble.textSize.height() + 2 * kPadV + kRowGap));
}

int ChatBubbleDelegate::estimatedRowHeight(const Line& line) const
{
    const QFontMetricsF text(appFont(kTextSize));
    const double nameHeight = nameLineHeight(!line.own && !line.name.isEmpty());
    if (!m_guess)
        m_guess.emplace(appFont(kTextSize));
    const int lines = m_guess->lines(line.text, line.textWidth);
    return int(std::ceil(nameHeight + lines * text.height() + 2 * kPadV + kRowGap));
}

QSize ChatBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFont font = appFont(kTextSize);
    if (font != m_font || m_heights.size() > kHeightsKept) {
        m_heights.clear();
        m_bubbles.clear();
        m_guess.reset();
        m_font = font;
    }
    const Line line = lineFor(option, index);
    const int width = option.rect.width() > 0 ? option.rect.width() : m_windowWidth;
    if (const auto found = m_heights.constFind(line); found != m_heights.constEnd())
        return QSize(width, *found);
    return QSize(width, estimatedRowHeight(line));
}

bool ChatBubbleDelegate::mayLayOutNow(int emoji) const
{
    if (m_emojiPerTurn <= 0)
        return true;
    if (!m_paintedInView) {
        // A view's first paint comes in the turn that built it, which has had its time.
        m_paintedInView = true;
        spend(m_emojiPerTurn);
    }
    if (emoji > 0 && m_emojiThisTurn > 0 && m_emojiThisTurn + emoji > m_emojiPerTurn)
        return false;
    // A row of no emoji still counts, so the turn ends with a reset.
    spend(qMax(1, emoji));
    return true;
}

void ChatBubbleDelegate::spend(int emoji) const
{
    if (m_emojiThisTurn == 0) {
        // A timer, not a posted call: posted events may all be handled in one turn, timers
        // and input between them.
        auto* self = const_cast<ChatBubbleDelegate*>(this);
        QTimer::singleShot(0, self, [self] {
            self->m_emojiThisTurn = 0;
            if (QWidget* view = self->m_waiting) {
                self->m_waiting = nullptr;
                view->update();
            }
        });
    }
    m_emojiThisTurn += emoji;
}

void ChatBubbleDelegate::paintLater(const QWidget* view) const
{
    const auto* items = qobject_cast<const QAbstractItemView*>(view);
    m_waiting = items ? items->viewport() : const_cast<QWidget*>(view);
}

void ChatBubbleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const Line line = lineFor(option, index);
    // Painted outside a view, a row is laid out at once: nothing would paint it again.
    if (!m_bubbles.contains(line) && option.widget && !mayLayOutNow(emojiCount(line.text))) {
        paintLater(option.widget);
        return;
    }
    const Bubble& bubble = bubbleFor(line);
    const int height = rowHeight(bubble);
    if (m_heights.value(line, -1) != height) {
        m_heights.insert(line, height);
        if (height != option.rect.height())
            m_relayout.ask(this);
    }
    const Layout l = placed(bubble, option.rect, line.own);
    painter->save();
    // Until the rows are placed again this row may be shorter than its bubble.
    painter->setClipRect(option.rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(line.own ? Qt::NoPen : QPen(QColor::fromRgba(Palette::withAlpha(Palette::tan, 160)), 1));
    painter->setBrush(line.own ? kOwnFill : kOtherFill);
    painter->drawRoundedRect(l.bubble, kRadius, kRadius);
    if (!bubble.name.isEmpty()) {
        painter->setPen(kDark);
        painter->setFont(appFont(kNameSize, 700));
        painter->save();
        painter->setClipRect(l.name, Qt::IntersectClip);
        drawShapedText(*painter, l.name, Qt::AlignLeft | Qt::AlignTop, bubble.name);
        painter->restore();
    }
    painter->setPen(line.own ? QColor(Qt::white) : kDark);
    // Marks stacked on a letter and runs that cannot wrap stay inside the bubble.
    painter->setClipRect(l.text.adjusted(0, -kPadV / 2, 0, kPadV / 2), Qt::IntersectClip);
    bubble.text.draw(painter, l.text.topLeft());
    painter->restore();
}
