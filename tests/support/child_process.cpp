#include "child_process.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

void endWithTest(QProcess& process)
{
    const pid_t test = getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([test] {
        (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have ended before the line above took effect.
        if (getppid() != test)
            _exit(127);
    });
}

SelfChildRun runSelfAsChild(const char* variable, const QString& value, int limitMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), value);
    child.setProcessEnvironment(env);
    endWithTest(child);
    child.start(QCoreApplication::applicationFilePath(), {});
    SelfChildRun run;
    if (!child.waitForStarted(10000))
        return run;
    run.ended = child.waitForFinished(limitMs);
    run.exitStatus = child.exitStatus();
    run.exitCode = child.exitCode();
    run.output = child.readAllStandardOutput() + child.readAllStandardError();
    return run;
}
