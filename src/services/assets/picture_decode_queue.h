#pragma once

#include "services/assets/picture_decoding.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// Decodes pictures from outside on one worker thread, one at a time: the window never waits
// for a large picture, and at most one full-size decode is held in memory at once.
class PictureDecodeQueue {
public:
    PictureDecodeQueue() = delete;

    using Done = std::function<void(const DecodedPicture&)>;

    // Decodes `bytes` for `kind` and calls `done` on `context`'s thread; `done` is dropped when
    // `context` goes first or the queue is drained.
    static void decode(QByteArray bytes, PictureKind kind, QObject* context, Done done);
    // The same for a file of at most `maxBytes` bytes.
    static void decodeFile(QString path, PictureKind kind, qint64 maxBytes, QObject* context, Done done);

    // Waits for the decode that runs and drops those not started (the application's end).
    static void drain();

    // How many decodes were started in this run (tests).
    static int startedCount();
};
