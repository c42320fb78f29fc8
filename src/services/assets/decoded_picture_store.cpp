/*
 * One store for the whole process, made on its first use.
 */
#include "services/assets/decoded_picture_store.h"

DecodedPictureStore& DecodedPictureStore::shared()
{
    static DecodedPictureStore store;
    return store;
}
