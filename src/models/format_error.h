#pragma once

#include <QString>

#include <stdexcept>

// The one error a server map can cause while it is read into a record: a value of the
// wrong type under a key. It names the key (a path such as "players[2].hand[0].value"
// when the value sits inside nested records) and the kind of value that was expected, so
// a debug line can say what the server sent wrong. Reading never repairs a value.
class FormatError : public std::runtime_error {
public:
    // `found` names the kind of value that was there instead ("text", "list", ...).
    FormatError(QString key, QString expected, QString found = {});

    const QString& key() const noexcept { return m_key; }
    const QString& expected() const noexcept { return m_expected; }
    const QString& found() const noexcept { return m_found; }
    // The full message as text ("key \"maxPlayers\": expected a whole number, found text").
    QString message() const { return QString::fromUtf8(what()); }

    // The same error seen from the record that holds the failing one: `outerKey` is put in
    // front of the key ("players[0]" + "name" gives "players[0].name").
    FormatError within(const QString& outerKey) const;

private:
    QString m_key;
    QString m_expected;
    QString m_found;
};
