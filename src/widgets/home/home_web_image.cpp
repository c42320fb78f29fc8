/*
 * Holds one swappable picture loader, the network one at first, and passes only web addresses to
 * it; any other address gets a null image.
 */
#include "widgets/home/home_web_image.h"

#include "widgets/home/home_screen_rules.h"
#include "widgets/kit/network_picture.h"

namespace {

HomeWebImageLoader& currentLoader()
{
    static HomeWebImageLoader loader = networkPicture;
    return loader;
}

} // namespace

void setHomeWebImageLoader(HomeWebImageLoader loader)
{
    // An empty loader falls back to the network one.
    currentLoader() = loader ? std::move(loader) : HomeWebImageLoader(networkPicture);
}

QImage homeWebImage(const QString& address, QObject* requester, std::function<void()> ready)
{
    if (!isWebImageAddress(address)) {
        return {};
    }
    return currentLoader()(address, requester, std::move(ready));
}
