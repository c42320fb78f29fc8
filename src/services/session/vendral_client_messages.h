#pragma once

#include <QString>

// The session client's own status and error texts, by message key and session
// language. The language's table is used when there is one, otherwise the
// Korean table; a key missing there is looked up in the Korean table, and a key
// missing everywhere gives the key itself.
QString vendralClientText(const QString& locale, const QString& key);
