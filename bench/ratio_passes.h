#pragma once
// A bench that measures the table at a real device pixel ratio runs each ratio in a process of
// its own: QT_SCALE_FACTOR is read once, when the application object is made, so one process
// cannot show a window at two ratios. The parent runs the program again with `--dpr N` for each
// ratio, echoes what the pass prints and takes the figure of its last line.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace ratio_passes {

// The ratio asked for by `--dpr N` on the command line, 0 when none was.
inline double requestedRatio(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--dpr") == 0)
            return QByteArray(argv[i + 1]).toDouble();
    }
    return 0;
}

// Makes the screens of the application about to be made have `ratio` (call before QApplication).
inline void useRatio(double ratio)
{
    qputenv("QT_SCALE_FACTOR", QByteArray::number(ratio));
}

// Runs this program with `--dpr ratio`, prints its output with the last line held back, and
// returns the number after "p99_ms:" on that line (NaN when the pass failed).
inline double runPass(double ratio)
{
    QProcess pass;
    pass.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pass.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--dpr"), QString::number(ratio)});
    if (!pass.waitForFinished(-1) || pass.exitStatus() != QProcess::NormalExit || pass.exitCode() != 0) {
        std::printf("the pass at dpr %g failed\n", ratio);
        return std::numeric_limits<double>::quiet_NaN();
    }
    QStringList lines = QString::fromUtf8(pass.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QString last = lines.isEmpty() ? QString() : lines.takeLast();
    for (const QString& line : lines)
        std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    const QString prefix = QStringLiteral("p99_ms:");
    if (!last.startsWith(prefix))
        return std::numeric_limits<double>::quiet_NaN();
    return last.mid(prefix.size()).trimmed().toDouble();
}

} // namespace ratio_passes
