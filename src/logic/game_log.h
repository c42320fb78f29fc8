#pragma once

#include <QString>
#include <QStringList>

class AppLocalizations;

// The game log's per-language lines. The log entry record stays plain data in the models
// layer; what a key means to a reader lives here, next to the other game rules.

// One log key rendered in the active language with its three parameter texts. A key that
// this client does not know renders as the key itself, in every language.
QString formatLogKey(const QString& key, const QString& name, const QString& val, const QString& target,
                     const AppLocalizations& l10n);

// Whether the key has a line of its own (the 37 keys the server sends today).
bool isKnownLogKey(const QString& key);

// Every key with a line of its own, sorted.
QStringList knownLogKeys();
