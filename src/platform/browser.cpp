#include "platform/browser.h"

#include <QDebug>
#include <QDesktopServices>

namespace {
Browser* installed = nullptr;
}

bool Browser::canOpen(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

Browser& Browser::instance()
{
    return installed ? *installed : system();
}

Browser* Browser::setInstance(Browser* browser)
{
    Browser* previous = installed;
    installed = browser;
    return previous;
}

Browser& Browser::system()
{
    static SystemBrowser browser;
    return browser;
}

bool SystemBrowser::open(const QUrl& url)
{
    // Only web addresses leave the application: a file, a script or a custom scheme handed
    // over by a settings value or a server document is refused here.
    if (!canOpen(url)) {
        qDebug() << "Browser: refused to open an address that is not http(s):" << url.scheme();
        return false;
    }
    return QDesktopServices::openUrl(url);
}
