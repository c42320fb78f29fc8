#pragma once
// A pool of one worker thread for one kind of background work, made on first use and never
// destroyed: what is still queued when the program ends needs no finishing.

#include <QString>

class QThreadPool;

QThreadPool* newSingleThreadPool(const QString& name);
