#pragma once

#include "memory_split.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

// A long session of the real window: the practice game played to its end, the rules guide,
// a whole game against the scripted server with the table shown at each of a list of window
// sizes on the way, twice over in one process. A program's device pixel ratio is fixed for
// its life here: neither a second X screen of another ratio (the window is not moved onto it)
// nor a new Xft.dpi changes it while it runs, so a ratio-2 walk is a process of its own
// (QT_SCALE_FACTOR=2).

struct SessionPass {
    long peakKb = -1;        // VmHWM at the end of the pass
    long endKb = -1;         // VmRSS then
    MemorySplit atPeak;      // at the largest sample of this pass
    QByteArray cachesAtPeak; // the program's "memory ..." line then
    QString phaseAtPeak;     // what the walk was showing then
    QByteArray cachesAtEnd;  // and at the end of the pass
    QByteArray stateAtEnd;   // the program's "state ..." line at the end of the pass
    int practiceSteps = 0;   // steps of the practice game played
    bool practiceDone = false;
    bool gameFinished = false;
    QStringList sizesShown; // the window's size and ratio at each size, as it reported them
    double seconds = 0;
};

struct SessionRun {
    QString failure;
    QList<SessionPass> passes;
};

struct SessionScreen {
    QSize screenPixels; // the X screen, in device pixels
    int ratio = 1;
    QList<QSize> sizes; // the window's sizes in logical pixels, shown in turn during the game
};

SessionRun walkSession(const SessionScreen& screen, int passes = 2);

void printSession(const char* name, const SessionRun& run);
