/*
 * Composes the FormatError message from the key, the expected kind and an optional found kind. It
 * also rebuilds an error under a longer key path when the error is seen from its enclosing record.
 */
#include "models/format_error.h"

namespace {

std::string composeMessage(const QString& key, const QString& expected, const QString& found)
{
    QString text = QStringLiteral("key \"%1\": expected %2").arg(key, expected);
    if (!found.isEmpty())
        text += QStringLiteral(", found %1").arg(found);
    return text.toStdString();
}

} // namespace

FormatError::FormatError(QString key, QString expected, QString found)
    : std::runtime_error(composeMessage(key, expected, found)), m_key(std::move(key)),
      m_expected(std::move(expected)), m_found(std::move(found))
{
}

FormatError FormatError::within(const QString& outerKey) const
{
    if (outerKey.isEmpty())
        return *this;
    QString path = outerKey;
    if (!m_key.isEmpty()) {
        // An index key joins without a dot: "players" with "[2]" gives "players[2]", and with
        // "name" gives "players.name".
        if (!m_key.startsWith(QLatin1Char('[')))
            path += QLatin1Char('.');
        path += m_key;
    }
    return FormatError(path, m_expected, m_found);
}
