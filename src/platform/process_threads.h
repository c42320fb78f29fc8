#pragma once
// The threads this process runs now, by the names the system knows them by (at most 15
// bytes: what pthread_setname_np or QThread's object name set, cut there). Read from
// /proc/self/task; empty where that is not mounted.

#include <QStringList>

QStringList processThreadNames();
