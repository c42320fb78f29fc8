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

void ChatMessagesModel::setMessages(const QList<ChatMessagePtr>& messages,
                                    const std::optional<QString>& myPlayerId)
{
    if (messages == m_messages && myPlayerId == m_me)
        return;
    // A chat only grows at its end in the common case: append rather than reset, so the
    // view keeps its place.
    const bool grows =
        myPlayerId == m_me && messages.size() > m_messages.size() &&
        std::equal(m_messages.begin(), m_messages.end(), messages.begin(),
                   [](const ChatMessagePtr& a, const ChatMessagePtr& b) {
                       return a->playerId == b->playerId && a->name == b->name && a->text == b->text;
                   });
    if (grows) {
        beginInsertRows({}, int(m_messages.size()), int(messages.size()) - 1);
        m_messages = messages;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_messages = messages;
    m_me = myPlayerId;
    endResetModel();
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

QSize ChatBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row(0, 0, option.rect.width() > 0 ? option.rect.width() : m_windowWidth, 0);
    const Layout l =
        layoutFor(row, index.data(ChatMessagesModel::NameRole).toString(),
                  index.data(Qt::DisplayRole).toString(), index.data(ChatMessagesModel::OwnRole).toBool());
    return QSize(row.width(), int(std::ceil(l.bubble.height() + kRowGap)));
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
