#include "platform/socket/engine_io_transport.h"

EngineIoTransport::EngineIoTransport(const EngineIoTransportOptions& options, QObject* parent)
    : QObject(parent), m_options(options)
{
}

EngineIoTransport::~EngineIoTransport() = default;

QUrl EngineIoTransport::requestUrl(const QString& scheme) const
{
    QUrl url = m_options.endpoint;
    url.setScheme(scheme);
    // Every byte outside the unreserved set is percent-encoded by hand: QUrlQuery
    // would leave "+" as it is, which servers read as a space.
    QByteArray query;
    auto add = [&query](const QString& key, const QString& value) {
        if (!query.isEmpty())
            query.append('&');
        query.append(QUrl::toPercentEncoding(key));
        query.append('=');
        query.append(QUrl::toPercentEncoding(value));
    };
    for (const auto& [key, value] : m_options.query)
        add(key, value);
    add(QStringLiteral("EIO"), QStringLiteral("4"));
    add(QStringLiteral("transport"), name());
    if (!m_sid.isEmpty())
        add(QStringLiteral("sid"), m_sid);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}
