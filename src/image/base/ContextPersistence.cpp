#include "image/base/ContextPersistence.h"

#include "ArchiveStream.h"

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
    if (held)
        CheckFramework(ImageCacheOf(cache)->StoreImage(image, &key));
    return key;
}

ComPtr<IQelImage> FetchFromCache(IUnknown& cache, const GUID& key, BOOL loadNow)
{
    ComPtr<IQelImage> image;
    if (key != GUID_NULL)
        CheckFramework(ImageCacheOf(cache)->FetchImage(&key, loadNow, image.Put()));
    return image;
}

ComPtr<IStream> OpenElement(IStorage& storage, const wchar_t* name)
{
    ComPtr<IStream> stream;
    CheckFramework(storage.OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put()));
    return stream;
}

void WriteElement(IStorage& storage, const wchar_t* name, const CQelArchiveMemory& record)
{
    ComPtr<IStream> stream;
    CheckFramework(
        storage.CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Put()));
    CQelArchiveStream(stream.Get()).WriteBlock(record.Data());
}

} // namespace qel
