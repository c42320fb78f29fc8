#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Where a process's resident memory lies, read from /proc/<pid>/smaps: the parts a peak is
// made of, so that a figure names what to shrink instead of one sum.

enum class MemoryPart {
    Heap,         // the main arena ([heap])
    ThreadArenas, // the glibc arenas of other threads
    Anonymous,    // other anonymous mappings: large malloc blocks, pixel buffers, pools
    ThreadStacks, // the stacks of threads (a mapping behind a guard page), the main one too
    SharedMemory, // System V and POSIX shared memory: the X backing store's MIT-SHM images
    GlLibraries,  // Mesa, LLVM, libGL/EGL/GLX and the DRI drivers
    QtLibraries,  // libQt6* and the Qt plugins
    Gstreamer,    // libgst* and GStreamer's plugins
    OtherLibraries,
    Fonts,      // font files and fontconfig's caches, mapped
    OtherFiles, // the program itself, locale archive, icon themes and the rest
    Count,
};

const char* memoryPartName(MemoryPart part);

// The part a mapping belongs to, from its name as smaps gives it (empty for anonymous).
// `stackLike` says the mapping sits right behind a guard page; `arenaLike` that it is a
// glibc arena (a 64 MiB aligned reservation).
MemoryPart memoryPartOf(const QString& name, bool stackLike, bool arenaLike);

struct MemorySplit {
    long rssKb = 0;
    long partKb[int(MemoryPart::Count)] = {};
    int threads = 0;
    int arenas = 0;
    // The largest file-backed mappings by resident size, summed per file.
    QList<QPair<QString, long>> largestFiles;

    bool isValid() const { return rssKb > 0; }
};

// The split of the process now (invalid when its smaps cannot be read).
MemorySplit readMemorySplit(qint64 pid, int largestFiles = 12);

// Prints the split, one part a line, under `title`.
void printMemorySplit(const char* title, const MemorySplit& split);
