#pragma once

#include "logic/chat_lines.h"
#include "models/game_models.h"
#include "widgets/kit/relayout_request.h"
#include "widgets/kit/wrapped_lines.h"

#include <QAbstractListModel>
#include <QCache>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTextLayout>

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
// no name, others at the left in white with the sender's name, when it has one, above. A
// bubble is at most
// 55 % of the window's width. Text is drawn as plain text, inside its bubble.
//
// A line is laid out once and kept while its text and width stay: the list asks the size of
// every row whenever rows come or go, so a row not yet painted gets a size guessed from its
// characters (LineCountGuess), and only rows painted are laid out. A painted row whose
// laid-out height differs from the guess asks the list, once per turn of the event loop, to
// place its rows again.
//
// Laying out a line of colour emoji decodes each emoji's picture (the font engine keeps none),
// a few milliseconds for every dozen: rows painted by a view lay out at most
// emojiPerTurn() emoji (and always one row) each turn of the event loop, none in the turn of
// the view's first paint (the turn that built the chat), and the rows left wait for the next
// turn, painted empty until then. Rows without emoji never wait.
class ChatBubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr double kMaxWidthShare = 0.55;
    static constexpr int kEmojiPerTurn = 100;
    int emojiPerTurn() const { return m_emojiPerTurn; }
    // A budget for this delegate alone; 0 lays out every row painted at once.
    void setEmojiPerTurn(int emoji) { m_emojiPerTurn = emoji; }
    explicit ChatBubbleDelegate(QObject* parent = nullptr);

    // The window's width, for a row painted or measured outside any view; in a view the
    // view's window gives it.
    void setWindowWidth(int width);
    // How many lines were laid out: the work the list's layout and painting cost. A line is
    // laid out once for each width, and only when it is painted.
    int linesMeasured() const { return m_linesMeasured; }
    // Whether a row painted lately was left for a later turn, not laid out yet.
    bool rowsWaiting() const { return !m_waiting.isNull(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Line {
        QString name;
        QString text;
        bool own = false;
        int textWidth = 0; // the most the text may take, in whole pixels
        bool operator==(const Line&) const = default;
        friend size_t qHash(const Line& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.name, key.text, key.own, key.textWidth);
        }
    };
    // A line laid out: its text wrapped at the line's width (plain text, never markup, a
    // long word broken anywhere, the lines one under the other from the top) and its name
    // as shown.
    struct Bubble {
        QTextLayout text;
        QSizeF textSize; // widest line (at most the width), total height
        QString name;    // elided to the width; empty when none shows (own line, no name)
        double nameWidth = 0;
    };
    struct Layout {
        QRectF bubble;
        QRectF name;
        QRectF text;
    };
    Line lineFor(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The bubble of `line`, laid out now unless it is kept.
    const Bubble& bubbleFor(const Line& line) const;
    // The row's height once laid out.
    static int rowHeight(const Bubble& bubble);
    int estimatedRowHeight(const Line& line) const;
    Layout placed(const Bubble& bubble, const QRect& row, bool own) const;
    // Whether a row costing `emoji` may be laid out in this turn; counts it when it may.
    bool mayLayOutNow(int emoji) const;
    // Counts `emoji` laid out in this turn, and sees that the count is reset next turn.
    void spend(int emoji) const;
    // Paints `view` again next turn, for a row it was not given now.
    void paintLater(const QWidget* view) const;

    int m_windowWidth = 800;
    // Laid-out lines, the rows painted lately (a few screens of them).
    mutable QCache<Line, Bubble> m_bubbles;
    // Heights of rows laid out, for the fonts of one language; a chat holds at most a
    // thousand lines, the table is emptied well beyond.
    mutable QHash<Line, int> m_heights;
    mutable QFont m_font;
    mutable std::optional<LineCountGuess> m_guess;
    mutable int m_linesMeasured = 0;
    mutable RelayoutRequest m_relayout;
    // Emoji laid out since the event loop last turned.
    mutable int m_emojiThisTurn = 0;
    int m_emojiPerTurn = kEmojiPerTurn;
    mutable bool m_paintedInView = false;
    mutable QPointer<QWidget> m_waiting;
};
