#include "widgets/social/chat_messages_model.h"

#include "widgets/kit/fonts.h"
#include "widgets/kit/palette.h"
#include "widgets/kit/wrapped_lines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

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
// Measured rows kept: a full chat at a few widths.
constexpr qsizetype kSizesKept = 4000;
const QColor kOwnFill = QColor::fromRgba(Palette::chatOwnBubble);
const QColor kOtherFill = QColor(Qt::white);
const QColor kDark = QColor::fromRgba(Palette::ink);

// `text` wrapped at `width` (plain text, never markup), a long word broken anywhere; the
// lines are placed one under the other from the top.
struct Wrapped {
    std::unique_ptr<QTextLayout> layout;
    QSizeF size; // widest line, total height
};

Wrapped wrapped(const QString& text, const QFont& font, double width)
{
    Wrapped out{std::make_unique<QTextLayout>(text, font), {}};
    WrappedLines lines(*out.layout);
    out.layout->beginLayout();
    double height = 0;
    double widest = 0;
    for (QTextLine line = lines.next(width); line.isValid(); line = lines.next(width)) {
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = qMax(widest, line.naturalTextWidth());
    }
    out.layout->endLayout();
    out.size = QSizeF(widest, height);
    return out;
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

ChatBubbleDelegate::ChatBubbleDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

ChatBubbleDelegate::Layout ChatBubbleDelegate::layoutFor(const QRect& row, const QString& name,
                                                         const QString& text, bool own) const
{
    const double maxBubble = qMax(60.0, qMin(m_windowWidth * kMaxWidthShare, row.width() - 2 * kSide));
    const double maxText = maxBubble - 2 * kPadH;
    const QFont textFont = appFont(kTextSize);
    const QFont nameFont = appFont(kNameSize, 700);
    const QSizeF textSize = wrapped(text, textFont, maxText).size;
    double contentWidth = textSize.width();
    double nameHeight = 0;
    if (!own) {
        const QFontMetricsF metrics(nameFont);
        contentWidth = qMax(contentWidth, qMin(maxText, metrics.horizontalAdvance(name)));
        nameHeight = metrics.height() + 2;
    }
    contentWidth = qMax(contentWidth, 8.0);
    const double bubbleWidth = contentWidth + 2 * kPadH;
    const double bubbleHeight = nameHeight + textSize.height() + 2 * kPadV;
    const double x = own ? row.right() + 1 - kSide - bubbleWidth : row.left() + kSide;
    Layout out;
    out.bubble = QRectF(x, row.top() + kRowGap / 2, bubbleWidth, bubbleHeight);
    out.name = QRectF(x + kPadH, out.bubble.top() + kPadV, contentWidth, nameHeight);
    out.text = QRectF(x + kPadH, out.bubble.top() + kPadV + nameHeight, contentWidth, textSize.height());
    return out;
}

void ChatBubbleDelegate::setWindowWidth(int width)
{
    if (width == m_windowWidth)
        return;
    m_windowWidth = width;
    m_sizes.clear();
}

QSize ChatBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row(0, 0, option.rect.width() > 0 ? option.rect.width() : m_windowWidth, 0);
    SizeKey key{index.data(ChatMessagesModel::NameRole).toString(), index.data(Qt::DisplayRole).toString(),
                index.data(ChatMessagesModel::OwnRole).toBool(), row.width()};
    const QFont font = appFont(kTextSize);
    if (font != m_sizesFont || m_sizes.size() > kSizesKept) {
        m_sizes.clear();
        m_sizesFont = font;
    }
    if (const auto found = m_sizes.constFind(key); found != m_sizes.constEnd())
        return *found;
    ++m_linesMeasured;
    const Layout l = layoutFor(row, key.name, key.text, key.own);
    const QSize size(row.width(), int(std::ceil(l.bubble.height() + kRowGap)));
    m_sizes.insert(std::move(key), size);
    return size;
}

void ChatBubbleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const bool own = index.data(ChatMessagesModel::OwnRole).toBool();
    const QString name = index.data(ChatMessagesModel::NameRole).toString();
    const QString text = index.data(Qt::DisplayRole).toString();
    const Layout l = layoutFor(option.rect, name, text, own);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(own ? Qt::NoPen : QPen(QColor::fromRgba(Palette::withAlpha(Palette::tan, 160)), 1));
    painter->setBrush(own ? kOwnFill : kOtherFill);
    painter->drawRoundedRect(l.bubble, kRadius, kRadius);
    if (!own) {
        painter->setPen(kDark);
        painter->setFont(appFont(kNameSize, 700));
        const QFontMetricsF metrics(painter->font());
        painter->drawText(l.name, Qt::AlignLeft | Qt::AlignTop,
                          metrics.elidedText(name, Qt::ElideRight, l.name.width() + 1));
    }
    painter->setPen(own ? QColor(Qt::white) : kDark);
    // A pixel of slack: the measured width is the widest line's, which must not wrap again.
    wrapped(text, appFont(kTextSize), l.text.width() + 1).layout->draw(painter, l.text.topLeft());
    painter->restore();
}
