#pragma once
// A pool of one worker thread for one kind of background work, made on first use and kept for
// the process. Its thread is ended and joined as the application object goes (and by
// endSingleThreadPools()), after what is queued has run: work handed over to be done is never
// dropped, and no worker of ours is still running, or expiring, while the process tears down.

#include <QString>

class QThreadPool;

QThreadPool* newSingleThreadPool(const QString& name);

// Runs what every pool made above still has queued and joins their threads. A pool given work
// afterwards starts its thread again.
void endSingleThreadPools();
