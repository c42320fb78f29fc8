#include "child_process.h"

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
