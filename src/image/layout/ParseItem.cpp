/*
 * Gives a parse item its COM interface, as getters and setters over the public fields of the
 * object that owns the part. Records pass through Copy and interface pointers through GetLink and
 * PutLink, so null handling and error results are settled in those three templates and not in each
 * accessor.
 */
#include "image/layout/ParseItem.h"

#include "framework/ComError.h"

namespace qel {

namespace {

class ParseItemPart final : public Part<CQelImageParseItem, IQelImageParseItem>
{
    STDMETHODIMP GetParent(IQelImageParseItem** parent) override { return GetLink(Object().parent, parent); }
    STDMETHODIMP PutParent(IQelImageParseItem* parent) override { return PutLink(Object().parent, parent); }
    STDMETHODIMP GetImage(IQelImage** image) override { return GetLink(Object().image, image); }
    STDMETHODIMP PutImage(IQelImage* image) override { return PutLink(Object().image, image); }
    STDMETHODIMP GetFrame(CQelFrame* frame) override { return Copy(&Object().frame, frame); }
    STDMETHODIMP PutFrame(const CQelFrame* frame) override { return Copy(frame, &Object().frame); }
    STDMETHODIMP GetClip(CQelClip* clip) override { return Copy(&Object().clip, clip); }
    STDMETHODIMP PutClip(const CQelClip* clip) override { return Copy(clip, &Object().clip); }
    STDMETHODIMP GetInnerFrame(CQelFrame* frame) override { return Copy(&Object().innerFrame, frame); }
    STDMETHODIMP PutInnerFrame(const CQelFrame* frame) override { return Copy(frame, &Object().innerFrame); }
    STDMETHODIMP GetInnerClip(CQelClip* clip) override { return Copy(&Object().innerClip, clip); }
    STDMETHODIMP PutInnerClip(const CQelClip* clip) override { return Copy(clip, &Object().innerClip); }
    STDMETHODIMP GetPosition(CQelPosition* point) override { return Copy(&Object().position, point); }
    STDMETHODIMP PutPosition(const CQelPosition* point) override { return Copy(point, &Object().position); }

    STDMETHODIMP GetChildren(IQelImageCollection** children) override
    {
        return GetLink(Object().children, children);
    }

    STDMETHODIMP PutChildren(IQelImageCollection* children) override
    {
        // Unlike the parent and the image, this pointer goes through Out before PutLink sees it.
        // The outer Guard is there for that step, as PutLink guards only its own work.
        return Guard([&] { return PutLink(Object().children, &Out(children)); });
    }

    template <class Record>
    HRESULT Copy(const Record* from, Record* to) const
    {
        // Serves both directions: a getter passes the field as the source, a setter passes it as
        // the destination. The right side of an assignment is evaluated first, so In judges its
        // pointer before Out does.
        return Guard([&] { Out(to) = In(from); });
    }

    template <class Interface>
    HRESULT GetLink(const ComPtr<Interface>& link, Interface** object) const
    {
        // The lambda returns the link by value, so HandOut works on a copy and the field keeps its
        // own pointer.
        return Guard([&] { HandOut(object, [&] { return link; }); });
    }

    template <class Interface>
    HRESULT PutLink(ComPtr<Interface>& link, Interface* object) const
    {
        return Guard([&] {
            // Compares objects and not pointers, so putting the object that is already linked
            // leaves the stored pointer alone.
            if (!SameObject(link.Get(), object))
                link = object;
        });
    }
};

} // namespace

CQelImageParseItem::CQelImageParseItem()
{
    Expose<ParseItemPart>();
}

} // namespace qel
