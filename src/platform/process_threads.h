#pragma once
// The threads this process runs now, by the names the system knows them by (at most 15
// bytes: what pthread_setname_np or QThread's object name set, cut there). Read from
// /proc/self/task; empty where that is not mounted.

#include <QString>
#include <QStringList>

QStringList processThreadNames();

// The name the system gives a thread that was named `name`.
QString systemThreadName(const QString& name);

// Waits until no thread named one of `names` is left, for at most `timeoutMs`; whether none
// is. A finished QThread is only done with its work: Qt's threads are detached, and the
// system thread still ends, with its thread-local destructors, after a wait for it returned.
bool waitUntilThreadsGone(const QStringList& names, int timeoutMs);
