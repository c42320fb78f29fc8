#pragma once

#include "logic/chat_lines.h"
#include "models/game_models.h"

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

#include <optional>

// The chat lines of a room as a list model, first line first; the view builds no widget
// per line, so a long chat costs no more than a short one.
class ChatMessagesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, OwnRole };

    explicit ChatMessagesModel(QObject* parent = nullptr);

    // Takes the lines of a new room state; a line is own when its player id is
    // `myPlayerId` (none matches nothing). Lines are compared by what they say, so the
    // same lines in new records change nothing, and lines dropped from the start or added
    // at the end move only those rows: the view keeps its place and lays out only them.
    // Returns how the lines changed (a new `myPlayerId` counts as all lines new).
    ChatLinesChange setMessages(const QList<ChatMessagePtr>& messages,
                                const std::optional<QString>& myPlayerId);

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
    void setWindowWidth(int width);
    // How many lines were laid out to be measured: the work the list's layout costs. A
    // line is measured once for each width; a view that lays out its rows again (after a
    // row came or went) finds the rest measured.
    int linesMeasured() const { return m_linesMeasured; }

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
    struct SizeKey {
        QString name;
        QString text;
        bool own = false;
        int rowWidth = 0;
        bool operator==(const SizeKey&) const = default;
        friend size_t qHash(const SizeKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.name, key.text, key.own, key.rowWidth);
        }
    };
    int m_windowWidth = 800;
    // Measured rows, for the fonts of one language at one window width; a chat holds at
    // most a thousand lines, the cache is emptied well beyond.
    mutable QHash<SizeKey, QSize> m_sizes;
    mutable QFont m_sizesFont;
    mutable int m_linesMeasured = 0;
};
