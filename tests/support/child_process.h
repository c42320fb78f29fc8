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
