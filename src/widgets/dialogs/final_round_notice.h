#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class ElidedLabel;

// The notice's lines in the active language.
QString finalRoundTitle();
QString finalRoundNameLine(const std::optional<QString>& name);
QString finalRoundLine();
QString finalRoundTurnsLeftLine(int turnsLeft);

// The short notice that a player reached 12 points and the final round follows this one:
// who, and how many turns the local player has left (not shown for a spectator). A tap on
// it or beside it closes it, and so does its own timer after 1500 ms.
class FinalRoundNotice : public QWidget {
    Q_OBJECT
public:
    FinalRoundNotice(const std::optional<QString>& name, std::optional<int> turnsLeft, const QSize& window,
                     QWidget* parent = nullptr);
    ~FinalRoundNotice() override;

    QString nameLineText() const;
    // Empty when the turns left are not known.
    QString turnsLeftText() const;
    static constexpr int kCloseAfterMs = 1500;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    double m_s;
    ElidedLabel* m_nameLine = nullptr;
    ElidedLabel* m_turnsLeft = nullptr;
    quint64 m_closeTimer = 0;
    bool m_timerStarted = false;
};

// Opens the notice over the window of `context` and resumes when it has closed.
QCoro::Task<> showFinalRoundNotice(QWidget* context, std::optional<QString> name,
                                   std::optional<int> turnsLeft);
