#pragma once
// Ties a child process to the test that starts it.
//
// CTest ends a test that outlives its limit with SIGKILL, and a crashed test never runs its
// destructors: a child that only stops when asked (a Node peer, a second program instance, a
// bus daemon) would then keep running, and keep its port, long after the test is gone. Call
// this before QProcess::start(): the kernel kills the child (SIGKILL) as soon as the thread that
// started it ends, so start children from the test's main thread.
//
//   QProcess second;
//   endWithTest(second);
//   second.start(program, arguments);

#include <QProcess>

void endWithTest(QProcess& process);

// The result of running this test's own program again as a child.
struct SelfChildRun {
    bool ended = false; // within the limit
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray output; // standard output, then standard error
};

// Starts this test's program again with `variable` set to `value` in its environment (the
// program's main() looks for it and plays the child's part), tied to the test as above, and
// waits up to `limitMs` for it to end.
SelfChildRun runSelfAsChild(const char* variable, const QString& value, int limitMs = 30000);
