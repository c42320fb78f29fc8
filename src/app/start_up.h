#pragma once

#include <QProcessEnvironment>

// Whether a window can be opened here: a platform plugin named in QT_QPA_PLATFORM, or an
// X11 or Wayland display. Read from the environment given (tests pass their own).
bool displayAvailable(const QProcessEnvironment& environment);

class DeepLinkSource;
class SingleInstance;

// Passes every link a later start hands to `instance` on to `links`. A text that is no
// link, or an instance that does not listen (so no later start can reach it), is a failure
// of `links`.
void forwardHandedLinks(SingleInstance& instance, DeepLinkSource& links);

// The start routine: a link handed to a running instance ends this start at once; else
// the settings, the sound, the window. Driven by a test (VENDRAL_STDIN_COMMANDS=1), the
// program writes one last line once the application is gone: "threads-left " and the names
// of the threads still running, separated by commas.
int runVendral(int argc, char** argv);
