#pragma once

#include <QHash>
#include <QString>

#include <optional>

// A server can send a room that has to be cut twenty times a second for as long as it likes;
// a line for each reading would fill the log. The line of one kind of cut (its record and the
// fields cut) is written at most once a period; the readings between are counted, and the
// count goes with the next line written for that kind. A new kind of cut is written at once.
class CutLinePacer {
public:
    static constexpr qint64 kDefaultPeriodMs = 10'000;

    explicit CutLinePacer(qint64 periodMs = kDefaultPeriodMs) : m_periodMs(periodMs) {}

    // The text to write for `line`, of the cut kind `kind`, at `nowMs` on a steady clock;
    // none when it is only counted.
    std::optional<QString> pass(const QString& kind, const QString& line, qint64 nowMs);
    qsizetype keptKinds() const { return m_kinds.size(); }

private:
    struct Kind {
        qint64 writtenAtMs = 0;
        int held = 0;
    };
    // Kinds are few (a record and its fields), but a hostile stream of ever new field sets
    // must not grow the table without end.
    static constexpr qsizetype kMaxKinds = 256;

    qint64 m_periodMs;
    QHash<QString, Kind> m_kinds;
};
