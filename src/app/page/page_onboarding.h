#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// The first-run onboarding: the rules guide over `context`, then on request the practice
// game. Runs at most once per page; the settings menu reaches the practice game again.
class PageOnboarding : public QObject {
    Q_OBJECT
public:
    // The practice game; none until it exists (the onboarding then ends after the guide).
    using PracticeGame = std::function<QCoro::Task<>(QWidget* context)>;

    explicit PageOnboarding(QWidget* context, QObject* parent = nullptr);

    void setPracticeGame(PracticeGame game) { m_practiceGame = std::move(game); }
    // Stops it from starting; a guide already open stays.
    void release() { m_released = true; }

    QCoro::Task<> run();
    // The settings menu's entry; nothing while no practice game is set.
    void playPracticeGame();

    bool started() const { return m_started; }

private:
    QPointer<QWidget> m_context;
    PracticeGame m_practiceGame;
    bool m_started = false;
    bool m_released = false;
};
