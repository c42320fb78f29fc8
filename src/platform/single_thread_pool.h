#pragma once
// Pools of worker threads, each for one kind of background work, made on first use and kept for
// the process (never destroyed, so a static's destructor may still hand them work). Their
// threads are ended and joined as the application object goes (and by endWorkerPools()),
// after what is queued has run: work handed over to be done is never dropped, and no worker of
// ours is still running, or expiring, while the process tears down.

#include <QString>

class QThreadPool;

// One thread: the work runs in the order it was handed over.
QThreadPool* newSingleThreadPool(const QString& name);
// Up to `threads` threads. `name` is each thread's name (the system keeps 15 bytes of it).
QThreadPool* newWorkerPool(const QString& name, int threads);

// Runs what every pool made above still has queued and joins their threads. A pool given work
// afterwards starts its threads again.
void endWorkerPools();
