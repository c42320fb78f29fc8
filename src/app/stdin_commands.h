#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QSocketNotifier;
class VendralApp;

// A command line on standard input for tests that drive the real program as a second
// process; made only when VENDRAL_STDIN_COMMANDS=1 is in the environment. One command a
// line:
//   open-drawer    opens the page's end drawer (the chat)
//   press-mic      presses the microphone button (the voice controller's toggle)
//   close-window   the window's close button, as the window manager delivers it
//   confirm        presses the confirm button of the question on top
//   report         writes one "state ..." line to standard output
//   place S W H    puts the window on screen S (0 the first) at its top left, W x H logical
//   guide          opens the rules guide, as the settings menu does
//   practice       opens the practice game, as the settings menu does
//   practice-step  plays the practice game's current step (see practice_walk.h)
//   back           dismisses the route on top (the guide, the practice game, a dialog)
//   memory         writes one "memory ..." line: what the picture caches hold, in kB
// An unknown command gets one line on standard error; the end of input stops the reading.
class StdinCommands : public QObject {
    Q_OBJECT
public:
    static bool wanted();

    explicit StdinCommands(VendralApp& window, QObject* parent = nullptr);

    // The "state ..." line of `report`.
    static QByteArray stateLine(VendralApp& window);
    // The "memory ..." line of `memory`.
    static QByteArray memoryLine();

private:
    void readAvailable();
    void run(const QByteArray& command);

    QPointer<VendralApp> m_window;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
};
