/*
 * Reads a process's /proc/<pid>/smaps into one record per mapping, then sorts each mapping's
 * resident size into a MemoryPart and also totals it per file. readMappings parses header lines
 * and attaches each following Rss field to the header above it. readMemorySplit walks the mappings
 * in address order and passes two hints to memoryPartOf: a glibc thread arena, seen as a 64 MiB
 * aligned run of adjacent anonymous mappings, and a thread stack, seen as an unreadable small
 * anonymous mapping right below. memoryPartOf tests in a fixed order, so a name matching several
 * tests lands in the first. printMemorySplit prints the result in MB.
 */
#include "memory_split.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace {

// glibc reserves each arena of another thread as an aligned block of this size.
constexpr quint64 kArenaReservation = quint64(64) << 20;

// Prefix tests on the name as smaps gives it; only "[anon_shmem]" must match exactly.
bool isSharedMemory(const QString& name)
{
    return name.startsWith(QLatin1String("/SYSV")) || name.startsWith(QLatin1String("/dev/shm/")) ||
           name.startsWith(QLatin1String("/memfd:")) || name.startsWith(QLatin1String("/dev/zero")) ||
           name == QLatin1String("[anon_shmem]");
}

bool isLibrary(const QString& name)
{
    // Compiled once; matches names ending in ".so" or ".so" plus a dotted number, e.g.
    // "libfoo.so.6.2.1", but not "libfoo.so.conf".
    static const QRegularExpression so(QStringLiteral("\\.so(\\.[0-9.]+)?$"));
    return so.match(name).hasMatch();
}

bool isGl(const QString& name)
{
    // Substring marks, not prefixes, so a mark anywhere in the path counts; "/dev/dri/" also
    // catches mapped device nodes that are not libraries.
    static const char* const marks[] = {"/libGL",      "/libEGL",    "/libglapi",     "/libgbm",
                                        "/libLLVM",    "/dri/",      "/libdrm",       "/libvulkan",
                                        "/libgallium", "libxcb-glx", "/libxshmfence", "/dev/dri/"};
    return std::any_of(std::begin(marks), std::end(marks),
                       [&](const char* mark) { return name.contains(QLatin1String(mark)); });
}

bool isFont(const QString& name)
{
    // Case-insensitive, so "Sans.TTF" counts; anything under a "/fontconfig/" directory counts as
    // well, whatever its suffix.
    static const QRegularExpression font(QStringLiteral("\\.(ttf|otf|ttc|pfb|pfa|woff2?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return font.match(name).hasMatch() || name.contains(QLatin1String("/fontconfig/"));
}

// One smaps entry: its range [start, end) and read permission from the header, its name (empty for
// anonymous memory), and the Rss in kB taken from its field lines.
struct Mapping {
    quint64 start = 0;
    quint64 end = 0;
    bool readable = false;
    QString name;
    long rssKb = 0;
};

QList<Mapping> readMappings(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps").arg(pid));
    QList<Mapping> mappings;
    // An unreadable file yields an empty list, which leaves readMemorySplit's rssKb at 0 and so
    // its result invalid.
    if (!file.open(QIODevice::ReadOnly))
        return mappings;
    // A header line is "start-end perms offset dev inode [name]"; the fields that follow
    // it are "Key: value kB".
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const int space = line.indexOf(' ');
        const QByteArray first = space < 0 ? line : line.left(space);
        // The first word tells the two kinds of line apart: field lines start with "Key:", headers
        // with the hex address range.
        if (!first.endsWith(':')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // An anonymous header has only the five fixed fields, so five is the least a header
            // can have.
            if (fields.size() < 5)
                continue;
            const QList<QByteArray> range = fields[0].split('-');
            Mapping m;
            m.start = range.value(0).toULongLong(nullptr, 16);
            m.end = range.value(1).toULongLong(nullptr, 16);
            m.readable = fields[1].startsWith('r');
            // The name may hold spaces ("/SYSV00000000 (deleted)"): all that follows the inode.
            qsizetype at = 0;
            // Skips range, perms, offset, dev and inode on the raw line, not the simplified one,
            // so runs of spaces inside the name survive; `at` ends on the space before the name,
            // which trimmed() drops.
            for (int field = 0; field < 5 && at < line.size(); ++field) {
                while (at < line.size() && line[at] == ' ')
                    ++at;
                while (at < line.size() && line[at] != ' ')
                    ++at;
            }
            m.name = QString::fromUtf8(line.mid(at)).trimmed();
            mappings.append(m);
        } else if (line.startsWith("Rss:") && !mappings.isEmpty()) {
            // "Rss:    1234 kB" gives 1234 after trimming and taking the first word; a field line
            // seen before any header is ignored.
            mappings.last().rssKb = line.mid(4).trimmed().split(' ').first().toLong();
        }
    }
    return mappings;
}

} // namespace

// The row labels printMemorySplit prints in enum order; Count is no part and falls through to "?".
const char* memoryPartName(MemoryPart part)
{
    switch (part) {
    case MemoryPart::Heap:
        return "heap (main arena)";
    case MemoryPart::ThreadArenas:
        return "malloc arenas of other threads";
    case MemoryPart::Anonymous:
        return "other anonymous (large blocks, pixels)";
    case MemoryPart::ThreadStacks:
        return "thread stacks";
    case MemoryPart::SharedMemory:
        return "shared memory (MIT-SHM images)";
    case MemoryPart::GlLibraries:
        return "GL, Mesa, LLVM, DRI libraries";
    case MemoryPart::QtLibraries:
        return "Qt libraries and plugins";
    case MemoryPart::Gstreamer:
        return "GStreamer libraries and plugins";
    case MemoryPart::OtherLibraries:
        return "other libraries";
    case MemoryPart::Fonts:
        return "font files and font caches";
    case MemoryPart::OtherFiles:
        return "other files (program, locale, icons)";
    case MemoryPart::Count:
        break;
    }
    return "?";
}

// The checks run in order and the first match wins; "/usr/lib/libQt6Core.so.6" is not a GL mark
// but contains "libQt6", so it is a Qt library before the generic ".so" test. For an empty name
// the arena hint beats the stack hint.
MemoryPart memoryPartOf(const QString& name, bool stackLike, bool arenaLike)
{
    if (name.isEmpty())
        return arenaLike   ? MemoryPart::ThreadArenas
               : stackLike ? MemoryPart::ThreadStacks
                           : MemoryPart::Anonymous;
    if (name == QLatin1String("[heap]"))
        return MemoryPart::Heap;
    // "[stack" also covers forms like "[stack:1234]"; the main stack lands here too.
    if (name.startsWith(QLatin1String("[stack")))
        return MemoryPart::ThreadStacks;
    if (isSharedMemory(name))
        return MemoryPart::SharedMemory;
    if (isGl(name))
        return MemoryPart::GlLibraries;
    if (name.contains(QLatin1String("libQt6")) || name.contains(QLatin1String("/qt6/plugins/")))
        return MemoryPart::QtLibraries;
    if (name.contains(QLatin1String("/libgst")) || name.contains(QLatin1String("/gstreamer-1.0/")))
        return MemoryPart::Gstreamer;
    if (isFont(name))
        return MemoryPart::Fonts;
    if (isLibrary(name))
        return MemoryPart::OtherLibraries;
    if (name.startsWith(QLatin1Char('[')))
        return MemoryPart::Anonymous; // [vdso], [vvar] and the like: a few pages
    // Any other path, e.g. the executable itself or a locale archive.
    return MemoryPart::OtherFiles;
}

MemorySplit readMemorySplit(qint64 pid, int largestFiles)
{
    const QList<Mapping> mappings = readMappings(pid);
    MemorySplit split;
    QHash<QString, long> perFile;
    quint64 arenaStart = 0, arenaEnd = 0;
    for (qsizetype i = 0; i < mappings.size(); ++i) {
        const Mapping& m = mappings[i];
        // An anonymous mapping on a 64 MiB boundary may open an arena: the loop follows directly
        // adjacent anonymous mappings until the span reaches 64 MiB. For example, 132 KiB used
        // plus 65404 KiB without access makes exactly 64 MiB and counts; a run that stops short or
        // overshoots does not.
        if (m.name.isEmpty() && m.start % kArenaReservation == 0) {
            // The arena's used part, then the rest of its reservation without access.
            quint64 end = m.end;
            for (qsizetype j = i + 1; j < mappings.size() && mappings[j].start == end &&
                                      mappings[j].name.isEmpty() && end - m.start < kArenaReservation;
                 ++j)
                end = mappings[j].end;
            if (end - m.start == kArenaReservation) {
                arenaStart = m.start;
                arenaEnd = end;
                ++split.arenas;
            }
        }
        // Mappings inside the most recently found arena range, the opening one included, are
        // arena-like. With no arena found yet the range is [0, 0] and matches nothing real.
        const bool arenaLike = m.start >= arenaStart && m.end <= arenaEnd;
        // A thread's stack: its guard page without access right below it.
        const bool stackLike = !arenaLike && i > 0 && m.readable && mappings[i - 1].end == m.start &&
                               !mappings[i - 1].readable && mappings[i - 1].name.isEmpty() &&
                               mappings[i - 1].end - mappings[i - 1].start <= 64 * 1024;
        // The stack hint needs the previous mapping to end exactly where this one starts, be
        // unreadable, anonymous and at most 64 KiB; arena mappings are excluded first.
        const MemoryPart part = memoryPartOf(m.name, stackLike, arenaLike);
        // Each mapping's Rss goes to exactly one part, so the parts add up to rssKb.
        split.partKb[int(part)] += m.rssKb;
        split.rssKb += m.rssKb;
        // A file mapped in several segments is summed under its one name; anonymous and bracketed
        // mappings are left out.
        if (!m.name.isEmpty() && !m.name.startsWith(QLatin1Char('[')))
            perFile[m.name] += m.rssKb;
    }
    for (auto it = perFile.cbegin(); it != perFile.cend(); ++it)
        split.largestFiles.append({it.key(), it.value()});
    // Descending by kB; ties keep whatever order the hash gave.
    std::sort(split.largestFiles.begin(), split.largestFiles.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    // Keeps the largest `largestFiles` entries, or all when there are fewer.
    split.largestFiles.resize(std::min<qsizetype>(largestFiles, split.largestFiles.size()));

    // threads stays 0 when the status file cannot be read.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Threads:"))
                split.threads = line.mid(8).trimmed().toInt();
    return split;
}

void printMemorySplit(const char* title, const MemorySplit& split)
{
    // isValid only tests rssKb > 0, so an unread smaps prints a single line.
    if (!split.isValid()) {
        std::printf("%s: no split (smaps could not be read)\n", title);
        return;
    }
    std::printf("%s: %.1f MB resident, %d threads, %d thread arenas\n", title, double(split.rssKb) / 1024.0,
                split.threads, split.arenas);
    // Every part is printed, zero ones too, kB divided by 1024 to MB.
    for (int p = 0; p < int(MemoryPart::Count); ++p)
        std::printf("  %-42s %7.1f MB\n", memoryPartName(MemoryPart(p)), double(split.partKb[p]) / 1024.0);
    std::printf("  largest files:\n");
    for (const auto& [name, kb] : split.largestFiles)
        std::printf("    %7.1f MB  %s\n", double(kb) / 1024.0, qPrintable(name));
}
