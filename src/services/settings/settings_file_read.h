#pragma once

#include <QByteArray>
#include <QString>

// Reads the settings file without trusting what lies at its place. The place is looked at
// before anything is opened: a named pipe would hold the reader until somebody writes to
// it, and a device or a huge file would fill the memory. So only a regular file of at most
// `maxBytes` is read, it is opened so that nothing can block the open, and never more than
// `maxBytes` + 1 bytes are read, whatever the file claims.
//
// A link in the file's place is not followed, wherever it points: the file is always written
// by replacing what is at its place (a link included, never through it), so a link there was
// not made by the program, and what it points to is not the settings the program wrote.
struct SettingsFileRead {
    enum class Outcome {
        Missing,    // nothing there: no settings yet
        Read,       // `bytes` holds the whole file
        NotRegular, // a link, a folder, a pipe, a device, a socket: `why` names it
        TooLarge,   // larger than the cap: `why` says how large
        Unreadable, // a regular file that cannot be read: `why` says why
    };
    Outcome outcome = Outcome::Missing;
    QByteArray bytes;
    QString why;
};

SettingsFileRead readSettingsFile(const QString& path, qint64 maxBytes);
