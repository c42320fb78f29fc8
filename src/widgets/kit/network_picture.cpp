/*
 * Fetches a photo through the shared remote image cache, returning it at once when loading has
 * finished and otherwise returning a null image and arranging one callback.
 */
#include "widgets/kit/network_picture.h"

#include "services/assets/remote_image_cache.h"

QImage networkPicture(const QString& address, QObject* requester, std::function<void()> ready)
{
    NetworkImage* image = RemoteImageCache::networkImage(address, PictureKind::Photo);
    // A single-shot connection calls ready once when loading finishes, in the requester's context,
    // and is dropped if the requester is destroyed first.
    if (image->state() == NetworkImage::State::Pending) {
        QObject::connect(
            image, &NetworkImage::finished, requester, [ready] { ready(); }, Qt::SingleShotConnection);
        return {};
    }
    // Reached for a finished image, including a failed load, whose image may be null.
    return image->image();
}
