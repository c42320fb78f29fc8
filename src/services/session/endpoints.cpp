/*
 * Resolves where the client connects by trying a run-only override, the settings store, an
 * environment variable and a built-in default in that order. The first value that parses as an
 * absolute http(s) address with a host is kept. setServiceUrlOverride and setWebsiteUrlOverride
 * write the overrides into one static struct, and pickAddress reads it on every call. Nothing is
 * cached, so a settings change takes effect at the next lookup. Plain text values such as the STUN
 * list and the user agent use a simpler fallback, and the Google logo and Apple addresses each
 * keep rules of their own.
 */
#include "services/session/endpoints.h"

#include "platform/network_failure_text.h"
#include "services/settings/web_storage_impl.h"

#include <vendral/build_config.h>

#include <QDebug>

#include <optional>

namespace {

struct Overrides {
    std::optional<QUrl> serviceUrl;
    std::optional<QUrl> websiteUrl;
};

Overrides& overrides()
{
    // Both fields start empty; only setOverride and clearOverridesForTesting change them.
    static Overrides instance;
    return instance;
}

std::optional<QUrl> webAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

// How a configured address is written where a scheme may be left out: the game server's
// address is often given as "localhost:3000", which would otherwise read as the scheme
// "localhost" and be passed over for the built-in address.
enum class Scheme { Required, PlainWhenMissing };

std::optional<QUrl> configuredAddress(const QString& text, Scheme scheme)
{
    const QString trimmed = text.trimmed();
    if (scheme == Scheme::PlainWhenMissing && !trimmed.contains(QLatin1String("://")))
        return webAddress(QStringLiteral("http://") + trimmed);
    return webAddress(trimmed);
}

// The first usable address among the settings value, the environment variable and the
// build default; a value that is set but unusable is reported and passed over.
QUrl pickAddress(const char* what, const std::optional<QUrl>& override, const QString& settingsKey,
                 const char* environmentVariable, const char* buildDefault, Scheme scheme)
{
    // An override is stored only after it has parsed, so it is returned without another check.
    if (override)
        return *override;
    // A missing key or a blank value is passed over silently; only a non-blank value that fails to
    // parse draws a warning.
    if (const std::optional<QString> stored = WebStorage::getString(settingsKey);
        stored && !stored->trimmed().isEmpty()) {
        if (const std::optional<QUrl> url = configuredAddress(*stored, scheme))
            return *url;
        qWarning().noquote() << "Endpoints: the setting" << settingsKey
                             << "is not an http(s) address; ignored";
    }
    if (environmentVariable) {
        const QString fromEnvironment = qEnvironmentVariable(environmentVariable);
        if (!fromEnvironment.trimmed().isEmpty()) {
            if (const std::optional<QUrl> url = configuredAddress(fromEnvironment, scheme))
                return *url;
            qWarning().noquote() << "Endpoints:" << environmentVariable
                                 << "is not an http(s) address; ignored";
        }
    }
    // The build default goes through the same parsing, so a service default written as "host:port"
    // works too; if it fails, the result is an empty QUrl.
    if (const std::optional<QUrl> url = configuredAddress(QString::fromUtf8(buildDefault), scheme))
        return *url;
    qWarning().noquote() << "Endpoints: the built-in address of the" << what << "is not usable";
    return {};
}

QString storedText(const QString& key)
{
    // A missing key and a stored value of only spaces both give an empty string.
    return WebStorage::getString(key).value_or(QString()).trimmed();
}

bool setOverride(std::optional<QUrl>& slot, const QString& text, const char* what, Scheme scheme)
{
    // Clearing succeeds even when no override was set.
    if (text.trimmed().isEmpty()) {
        slot.reset();
        return true;
    }
    const std::optional<QUrl> url = configuredAddress(text, scheme);
    // A refused text returns false before the slot is touched, so the previous override stays in
    // force.
    if (!url) {
        qWarning().noquote() << "Endpoints: the" << what
                             << "address given is not an http(s) address; ignored";
        return false;
    }
    slot = url;
    qDebug().noquote() << "Endpoints: using" << Endpoints::forLog(*url) << "as the" << what;
    return true;
}

} // namespace

QUrl Endpoints::serviceUrl()
{
    return pickAddress("web service", overrides().serviceUrl, QStringLiteral("service_url"),
                       "VENDRAL_SERVICE_URL", vendral::build::kDefaultServiceUrl, Scheme::PlainWhenMissing);
}

QUrl Endpoints::websiteUrl()
{
    return pickAddress("web site", overrides().websiteUrl, QStringLiteral("website_url"),
                       "VENDRAL_WEBSITE_URL", vendral::build::kDefaultWebsiteUrl, Scheme::Required);
}

QStringList Endpoints::stunServers()
{
    QString text = storedText(QStringLiteral("stun_servers"));
    if (text.isEmpty())
        text = QString::fromUtf8(vendral::build::kDefaultStunServers);
    // A stored text replaces the whole built-in list rather than adding to it. Only spaces
    // separate entries and empty pieces are dropped: "a  b" gives two servers, while a tab stays
    // inside an entry.
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString Endpoints::userAgent()
{
    QString agent = storedText(QStringLiteral("user_agent"));
    if (agent.isEmpty())
        agent = qEnvironmentVariable("VENDRAL_USER_AGENT").trimmed();
    if (agent.isEmpty())
        agent = QStringLiteral("Vendral/") + QString::fromUtf8(vendral::build::kAppVersion);
    // A header value must stay on one line.
    agent.remove(QLatin1Char('\r'));
    // "A\r\nB" becomes "AB", so the text cannot split into a second header line.
    agent.remove(QLatin1Char('\n'));
    return agent;
}

QString Endpoints::appleClientId()
{
    const QString stored = storedText(QStringLiteral("apple_client_id"));
    // A stored identifier is used without checks; only an empty or missing one falls back to the
    // built-in identifier.
    return stored.isEmpty() ? QStringLiteral("app.orvanta.vendral.signin") : stored;
}

QUrl Endpoints::googleLogoUrl()
{
    constexpr const char* variable = "VENDRAL_GOOGLE_LOGO_URL";
    if (const std::optional<QString> stored = WebStorage::getString(QStringLiteral("google_logo_url"));
        stored && !stored->trimmed().isEmpty()) {
        if (const std::optional<QUrl> url = webAddress(*stored))
            return *url;
        qWarning() << "Endpoints: the setting google_logo_url is not an http(s) address; ignored";
    }
    // Unlike pickAddress, a variable that is set but blank means no logo and returns an empty QUrl
    // at once; a usable settings value still wins over it.
    if (qEnvironmentVariableIsSet(variable)) {
        const QString text = qEnvironmentVariable(variable).trimmed();
        if (text.isEmpty())
            return {};
        if (const std::optional<QUrl> url = webAddress(text))
            return *url;
        qWarning().noquote() << "Endpoints:" << variable << "is not an http(s) address; ignored";
    }
    // An unusable build default also gives an empty QUrl, the same as no logo.
    return webAddress(QString::fromUtf8(vendral::build::kDefaultGoogleLogoUrl)).value_or(QUrl());
}

QUrl Endpoints::appleAuthorizeBaseUrl()
{
    if (const std::optional<QString> stored = WebStorage::getString(QStringLiteral("apple_authorize_url"));
        stored && !stored->trimmed().isEmpty()) {
        // A valid http address is refused here too; only https passes, and anything else falls
        // back to the fixed provider address.
        if (const std::optional<QUrl> url = webAddress(*stored);
            url && url->scheme().toLower() == QLatin1String("https"))
            return *url;
        qWarning() << "Endpoints: the setting apple_authorize_url is not an https address; ignored";
    }
    return QUrl(QStringLiteral("https://appleid.apple.com"));
}

QUrl Endpoints::join(const QUrl& base, const QString& path)
{
    QUrl url = base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    QString joined = url.path();
    if (!path.startsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    joined += path;
    url.setPath(joined);
    return url;
}

bool Endpoints::setServiceUrlOverride(const QString& url)
{
    return setOverride(overrides().serviceUrl, url, "web service", Scheme::PlainWhenMissing);
}

bool Endpoints::setWebsiteUrlOverride(const QString& url)
{
    return setOverride(overrides().websiteUrl, url, "web site", Scheme::Required);
}

void Endpoints::clearOverridesForTesting()
{
    // Resets both overrides at once, so later lookups go back to settings, environment and
    // defaults.
    overrides() = Overrides{};
}

bool Endpoints::isWebAddress(const QString& text)
{
    // Uses the same parsing as every address here but not the scheme-less form, so
    // "localhost:3000" is false.
    return webAddress(text).has_value();
}

QString Endpoints::forLog(const QUrl& url)
{
    return addressForDisplay(url);
}
