/*
 * Puts the image cache, object cache and image event interfaces on the cache object. The methods
 * of the two cache parts unwrap their arguments and pass the call to the CQelImageCache inside
 * Guard, because the cache reports failures by raising and no exception may cross a COM call.
 */
#include "framework/ConnectionPoint.h"
#include "image/archive/ImageCache.h"

#include <qel/ImageEvents.h>

namespace qel {

namespace {

class ImageCachePart final : public Part<CQelImageCache, IQelImageCache>
{
    STDMETHODIMP StoreImage(IQelImage* image, GUID* key) override
    {
        return Guard([&] {
            GUID& answer = Out(key);
            // Not the class's own StoreImage: this is how an image being saved hands over its
            // children, and only a tree's root has its dependencies recorded.
            answer = Object().SaveImageEntry(Out(image));
        });
    }

    STDMETHODIMP FetchImage(const GUID* key, BOOL loadNow, IQelImage** image) override
    {
        return Guard([&] { HandOut(image, [&] { return Object().FetchImage(In(key), loadNow); }); });
    }
};

class ObjectCachePart final : public Part<CQelImageCache, IQelObjectCache>
{
    STDMETHODIMP Fetch(const GUID* key, IUnknown** object) override
    {
        return Guard([&] { HandOut(object, [&] { return Object().FetchObject(In(key)); }); });
    }

    STDMETHODIMP Store(IUnknown* object, GUID* key) override
    {
        return Guard([&] {
            GUID& answer = Out(key);
            answer = Object().StoreObject(Out(object));
        });
    }

    STDMETHODIMP Remove(const GUID* key) override
    {
        return Guard([&] { Object().RemoveObject(In(key)); });
    }

    STDMETHODIMP Exists(const GUID* key) override
    {
        // S_FALSE is a success code too, so a caller has to compare the result with S_OK.
        return Guard([&] { return Object().ObjectExists(In(key)) ? S_OK : S_FALSE; });
    }
};

/// An image may take its context for a sink, or connect to it. The cache has nothing to hear or to tell.
class DeafSinkPart final : public InterfacePart<CQelImageCache, IQelImageEvents>
{
    STDMETHODIMP OnChanged(IQelImage*) override { return S_OK; }
    STDMETHODIMP OnReserved(IQelImage*) override { return S_OK; }
    STDMETHODIMP OnLoaded(IQelImage*) override { return S_OK; }
};

} // namespace

void CQelImageCache::ExposeInterfaces()
{
    Expose<ImageCachePart>();
    Expose<ObjectCachePart>();
    Expose<DeafSinkPart>();
    Expose<ConnectionPointContainer>().AddPoint(IID_IQelImageEvents);
}

} // namespace qel
