#pragma once

#include "widgets/social/chat_panel.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QListView;
class QStackedWidget;
class QStringListModel;

// The lobby's end drawer: a dark header with the chat title over the chat panel.
class ChatDrawerContent : public QWidget {
    Q_OBJECT
public:
    ChatDrawerContent(RoomPtr room, std::optional<QString> myPlayerId,
                      std::function<void(const QString&)> onSend, QWidget* parent = nullptr,
                      std::function<bool()> isConnected = {});
    ChatPanel* panel() const { return m_panel; }
    void setRoom(RoomPtr room, std::optional<QString> myPlayerId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChatPanel* m_panel;
    std::function<void(const QString&)> m_onSend;
    std::function<bool()> m_isConnected;
};

// The in-game end drawer: a Chat tab and a Game Log tab (newest entry first, one line
// each, only the rows in view built). The tab starts at `initialTab` (0..1); every
// settled change of tab is reported through `onTabChanged`.
class GameLogChatDrawerContent : public QWidget {
    Q_OBJECT
public:
    struct Props {
        RoomPtr room;
        std::optional<QString> myPlayerId;
        std::function<void(const QString&)> onSend;
        int initialTab = 0;
        std::function<void(int)> onTabChanged;
        std::function<bool()> isConnected; // none: always
    };
    explicit GameLogChatDrawerContent(Props props, QWidget* parent = nullptr);

    // A new configuration: the room follows; a new initial tab that differs from the old
    // one and from the shown one is jumped to.
    void setProps(Props props);
    int currentTab() const;
    // What a tap on a tab does.
    void selectTab(int index);
    ChatPanel* panel() const { return m_panel; }
    // The log's lines as of the last room (written out now if the log tab has not been shown
    // since).
    QStringList logLines();
    QListView* logList() const { return m_log; }
    // How many log rows were laid out: only rows painted are, once each.
    int logRowsLaidOut() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kLogTab = 1;
    void showTab(int index, bool report);
    void fillLog();

    Props m_props;
    QList<QAbstractButton*> m_tabs;
    QStackedWidget* m_pages;
    ChatPanel* m_panel;
    QListView* m_log;
    QStringListModel* m_logModel;
    bool m_logStale = true; // the log's lines are not yet those of m_props.room
};

// The game log's rows: the text inset by this padding, a 1-pixel divider under it.
inline constexpr int kGameLogPaddingH = 14;
inline constexpr int kGameLogPaddingV = 8;
// The height of a log row of `rowWidth` holding the whole of `text` wrapped in `font`.
int gameLogRowHeight(const QString& text, const QFont& font, int rowWidth);

// Clamps a tab index into 0..1.
int clampDrawerTab(int index);
