#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// A warning line that a peer can make us write again and again (a junk answer to each poll)
// is written once; its repeats are only counted. The count is written as one line when
// another line comes, when the quiet period after the first repeat ends, or when the log
// goes. So a flood of one line costs a line per period, not a line per answer.
class RepeatedLineLog : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const QString& line)>;
    static constexpr int kDefaultPeriodMs = 10'000;

    // `sink` writes one finished line; the default writes it as a warning.
    explicit RepeatedLineLog(Sink sink = {}, int periodMs = kDefaultPeriodMs, QObject* parent = nullptr);
    ~RepeatedLineLog() override;

    void write(const QString& line);
    // Writes the count of repeats not yet told, if any.
    void flush();

private:
    Sink m_sink;
    QString m_last;
    bool m_hasLast = false;
    int m_repeats = 0;
    QTimer m_period;
};
