#pragma once

#include <QString>
#include <QtGlobal>

// What the memory bench reads of the program it runs and writes for it.

// A field of /proc/<pid>/status in kB ("VmHWM", "VmRSS"), -1 when it cannot be read.
long statusKb(qint64 pid, const char* field);

// The settings of a user who signed in before and has seen the tutorial, under `dataHome`.
bool writeSignedInSettings(const QString& dataHome);
