#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The one place that knows where the client talks to. Each address comes from, in this
// order: the command line of this run (`--server URL`), the settings store, an environment
// variable meant for development, and the default the program was built with.
//
// | address                     | settings key          | environment variable   |
// |-----------------------------|-----------------------|------------------------|
// | maker's web service, socket | "service_url"         | VENDRAL_SERVICE_URL    |
// | game web site               | "website_url"         | VENDRAL_WEBSITE_URL    |
// | STUN servers (space list)   | "stun_servers"        | -                      |
// | user agent of the session   | "user_agent"          | VENDRAL_USER_AGENT     |
// | Apple service identifier    | "apple_client_id"     | -                      |
// | Apple authorisation address | "apple_authorize_url" | -                      |
// | Google logo image           | "google_logo_url"     | VENDRAL_GOOGLE_LOGO_URL|
//
// An address that is not an absolute http(s) address is passed over with a warning; the web
// service's may leave its scheme out ("localhost:3000" is "http://localhost:3000"). The
// Google logo's variable set to an empty value means no logo (the letter G shows), so that
// a test or an offline start never fetches it.
class Endpoints {
public:
    static QUrl serviceUrl();
    static QUrl websiteUrl();
    static QStringList stunServers();
    static QString userAgent();
    static QString appleClientId();
    // The provider's secure web address; the sign-in appends "/auth/authorize".
    static QUrl appleAuthorizeBaseUrl();
    // The image on the Google sign-in button; empty: none.
    static QUrl googleLogoUrl();

    // `base` with `path` appended to its path ("https://h/api" + "/version" ->
    // "https://h/api/version"); query and fragment of `base` are dropped.
    static QUrl join(const QUrl& base, const QString& path);

    // For this run only, from the command line; an empty text removes the override.
    // Returns false (and keeps what was there) for an address that is not http(s).
    static bool setServiceUrlOverride(const QString& url);
    static bool setWebsiteUrlOverride(const QString& url);
    static void clearOverridesForTesting();

    // True for an absolute http or https address with a host: the only kind of address the
    // client fetches or keeps for a web resource.
    static bool isWebAddress(const QString& text);

    // The address as it may be written to a log line: query, user name and password removed.
    static QString forLog(const QUrl& url);

    Endpoints() = delete;
};
