#include "image/base/ContextPersistence.h"

#include "framework/ComError.h"

namespace qel {

namespace {

ComPtr<IQelImageCache> ImageCacheOf(IUnknown& context)
{
    ComPtr<IQelImageCache> cache;
    CheckFramework(context.QueryInterface(IID_PPV_ARGS(cache.Put())));
    return cache;
}

} // namespace

GUID StoreInCache(IUnknown& cache, IQelImage* image)
{
    // A sink that hears of the image's save may take the image out of its parent.
    const ComPtr<IQelImage> held(image);
    GUID key = {};
    if (held) {
        const ComPtr<IQelImageCache> images = ImageCacheOf(cache);
        PassOnFailure(images->StoreImage(image, &key), images);
    }
    return key;
}

ComPtr<IQelImage> FetchFromCache(IUnknown& cache, const GUID& key, BOOL loadNow)
{
    ComPtr<IQelImage> image;
    if (key != GUID_NULL) {
        const ComPtr<IQelImageCache> images = ImageCacheOf(cache);
        PassOnFailure(images->FetchImage(&key, loadNow, image.Put()), images);
    }
    return image;
}

} // namespace qel
