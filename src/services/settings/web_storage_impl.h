#pragma once

#include <QString>

#include <optional>

// The application's only access to its settings file: texts, truth values and reals
// under text keys, kept as one JSON object in the per-user application-support folder.
//
// Nothing here ever fails loudly: a value that cannot be read (no file, a broken file, a
// value of another kind than the one asked for) reads as absent, and a write that cannot
// be made is dropped and leaves the stored values as they were. Everything runs on the
// UI thread; the file is read once and then kept in memory.
//
// What lies at the file's place is looked at before it is opened: anything but a regular
// file (a link, wherever it points, a folder, a named pipe, a device) or a file larger than
// kMaxFileBytes is moved aside unread, with one line, and the program starts with
// defaults. Nothing at that place can hold the start or fill the memory. A write that
// would make the file larger than that is dropped, so what is written is always read back.
class WebStorage {
public:
    // The largest settings file read, and written; the real one holds a few kilobytes.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    static std::optional<QString> getString(const QString& key);
    static std::optional<bool> getBool(const QString& key);
    static std::optional<double> getDouble(const QString& key);

    static void setString(const QString& key, const QString& value);
    static void setBool(const QString& key, bool value);
    // A value that is not finite cannot be kept in the file and is dropped.
    static void setDouble(const QString& key, double value);
    static void remove(const QString& key);

    // The file in use: the one given for tests, else "settings.json" in the
    // application-support folder (empty when the platform gives no such folder).
    static QString filePath();

    // Points the store at another file (an empty path returns to the default) and forgets
    // what was read, so the next operation reads the new file.
    static void setFilePathForTesting(const QString& path);

    WebStorage() = delete;
};
