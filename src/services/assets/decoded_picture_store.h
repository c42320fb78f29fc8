#pragma once

#include "services/assets/byte_budget_cache.h"
#include "services/assets/picture_decoding.h"

#include <QImage>
#include <QString>

// The decoded pictures from outside (card art, photos, logos), all under one memory budget:
// the picture used longest ago leaves first, and is decoded or fetched again when it is next
// shown.
class DecodedPictureStore : public ByteBudgetCache<QString, QImage> {
public:
    // Room for every picture one screen shows: 48 photos take 48 MB at most, a card's art 4 MB.
    static constexpr qsizetype kDefaultBudgetBytes = 96 * 1024 * 1024;
    // A picture the budget could not hold would be decoded or fetched again at every paint.
    static_assert(kDefaultBudgetBytes >= qsizetype(4) * pictureBoxSide(PictureKind::CardArt) *
                                             pictureBoxSide(PictureKind::CardArt) * 4,
                  "the budget holds several pictures of the largest kind shown from outside");

    DecodedPictureStore() : ByteBudgetCache(kDefaultBudgetBytes) {}

    static DecodedPictureStore& shared();

    // The picture under `key`, made the most recent; null when absent.
    QImage picture(const QString& key)
    {
        const QImage* found = find(key);
        return found ? *found : QImage();
    }
    void keep(const QString& key, const QImage& image) { insert(key, image, image.sizeInBytes()); }
};
