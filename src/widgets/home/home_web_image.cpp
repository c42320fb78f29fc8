#include "widgets/home/home_web_image.h"

#include "services/assets/remote_image_cache.h"
#include "widgets/home/home_screen_rules.h"

namespace {

QImage networkImage(const QString& address, QObject* requester, std::function<void()> ready)
{
    NetworkImage* image = RemoteImageCache::networkImage(address);
    if (image == nullptr) {
        return {};
    }
    if (image->state() == NetworkImage::State::Pending) {
        QObject::connect(
            image, &NetworkImage::finished, requester, [ready] { ready(); }, Qt::SingleShotConnection);
        return {};
    }
    return image->image();
}

HomeWebImageLoader& currentLoader()
{
    static HomeWebImageLoader loader = networkImage;
    return loader;
}

} // namespace

void setHomeWebImageLoader(HomeWebImageLoader loader)
{
    currentLoader() = loader ? std::move(loader) : HomeWebImageLoader(networkImage);
}

QImage homeWebImage(const QString& address, QObject* requester, std::function<void()> ready)
{
    if (!isWebImageAddress(address)) {
        return {};
    }
    return currentLoader()(address, requester, std::move(ready));
}
