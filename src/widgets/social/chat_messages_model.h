#pragma once

#include "models/game_models.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <optional>

// The chat lines of a room as a list model, first line first; the view builds no widget
// per line, so a long chat costs no more than a short one.
class ChatMessagesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, OwnRole };

    explicit ChatMessagesModel(QObject* parent = nullptr);

    // Replaces the lines; a line is own when its player id is `myPlayerId` (none matches
    // nothing).
    void setMessages(const QList<ChatMessagePtr>& messages, const std::optional<QString>& myPlayerId);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ChatMessagePtr> m_messages;
    std::optional<QString> m_me;
};

// Whether a chat line is the local user's.
bool isOwnChatLine(const ChatMessage& line, const std::optional<QString>& myPlayerId);

// Paints one line as a bubble: own lines at the right in dark green with white text and
// no name, others at the left in white with the sender's name above. A bubble is at most
// 55 % of the window's width. Text is drawn as plain text.
class ChatBubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr double kMaxWidthShare = 0.55;
    explicit ChatBubbleDelegate(QObject* parent = nullptr);

    // The width the bubbles may take (55 % of the window's width).
    void setWindowWidth(int width) { m_windowWidth = width; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Layout {
        QRectF bubble;
        QRectF name;
        QRectF text;
    };
    Layout layoutFor(const QRect& row, const QString& name, const QString& text, bool own) const;
    int m_windowWidth = 800;
};
