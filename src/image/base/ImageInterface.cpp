// The interfaces of every image.

#include "framework/ComError.h"
#include "framework/Strings.h"
#include "image/base/ImagePart.h"

namespace qel {

namespace {

// Translates IQelImage calls into calls on the image object. Guard serves plain reads, GuardChange
// fires the change notice once the setter has returned, and GuardDescent counts the nesting of
// calls that may reach further images. Pointers are unwrapped inside the lambdas, so that whatever
// In or Out raises stays within the guard.
class MainPart final : public ImagePart<CQelImageBase, IQelImage>
{
    STDMETHODIMP GetObjectID(GUID* identity) override
    {
        return Guard([&] { Out(identity) = Object().GetObjectID(); });
    }

    STDMETHODIMP PutObjectID(const GUID* identity) override
    {
        // Putting the identity that the image already has leaves the modified flag alone, but
        // still fires the change notice.
        return GuardChange([&] {
            // A cache that knows the new identity from another image rewrites only what is dirty.
            if (In(identity) != Object().GetObjectID())
                Object().SetModified(true);
            // Has to follow the comparison; set earlier, the two identities would match and the
            // image would not be marked modified.
            Object().SetObjectID(*identity);
        });
    }

    // A container may pass these two questions on to its child.
    STDMETHODIMP GetSize(CQelSize* size) override
    {
        return GuardDescent([&] { Out(size) = Object().GetSize(); });
    }

    STDMETHODIMP GetLayoutMode(long* mode) override
    {
        return GuardDescent([&] { Out(mode) = Object().GetLayoutMode(); });
    }

    STDMETHODIMP PutSize(const CQelSize* size) override
    {
        return GuardChange([&] { Object().SetSize(In(size)); });
    }

    STDMETHODIMP PutLayoutMode(long mode) override
    {
        return GuardChange([&] { Object().SetLayoutMode(mode); });
    }

    STDMETHODIMP GetPosition(CQelPosition* position) override
    {
        return Guard([&] { Out(position) = Object().GetPosition(); });
    }

    STDMETHODIMP PutPosition(const CQelPosition* position) override
    {
        return GuardChange([&] { Object().SetPosition(In(position)); });
    }

    STDMETHODIMP Layout(IUnknown* collection, IUnknown* parentItem, const CQelDeviceMapping* mapping,
                        const CQelFrame* frame, const CQelClip* clip, DWORD flags) override
    {
        // The narrowed interfaces are temporaries that last until CalcFrame returns, so the
        // request's raw pointers rely on them no longer than that.
        return GuardDescent([&] {
            Object().CalcFrame({Narrow<IQelImageCollection>(collection).Get(),
                                Narrow<IQelImageParseItem>(parentItem).Get(), In(mapping), In(frame),
                                In(clip), flags});
        });
    }

    STDMETHODIMP Draw(HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, const CQelClip* clip,
                      DWORD flags) override
    {
        return GuardDescent(
            [&] { Object().DrawImage(dc, In(mapping), In(frame), In(clip), flags, nullptr); });
    }

    STDMETHODIMP DrawWithCallback(HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame,
                                  const CQelClip* clip, DWORD flags, CQelDrawCallback* callback) override
    {
        // Takes the same path as Draw, which passes a null callback; Out gives a reference here,
        // and its address goes on.
        return GuardDescent(
            [&] { Object().DrawImage(dc, In(mapping), In(frame), In(clip), flags, &Out(callback)); });
    }

    STDMETHODIMP Clone(IQelImage** clone) override
    {
        return GuardDescent([&] { HandOut(clone, [&] { return Object().Clone(); }); });
    }

    STDMETHODIMP SetTag(BSTR name, VARIANT value) override
    {
        // Names become narrow text here, in GetTag and in RemoveTag alike; all three need the same
        // conversion to meet the same entry. The caller still owns the VARIANT, hence the copy.
        return GuardChange([&] { Object().SetTag(ToAnsi(TextOf(name)), CopyOfValue(value)); });
    }

    STDMETHODIMP GetTag(BSTR name, VARIANT* value) override
    {
        return Guard([&] { HandOut(value, [&] { return Object().GetTag(ToAnsi(TextOf(name))); }); });
    }

    STDMETHODIMP RemoveTag(BSTR name) override
    {
        return GuardChange([&] { Object().RemoveTag(ToAnsi(TextOf(name))); });
    }

    STDMETHODIMP RemoveAllTags() override
    {
        // The sinks are notified even if there was no tag to remove.
        return GuardChange([&] { Object().RemoveAllTags(); });
    }

    STDMETHODIMP EnumTags(IEnumString** names) override
    {
        return Guard([&] { HandOut(names, [&] { return Object().EnumTags(); }); });
    }
};

// Derives from Part directly, since its one read neither changes the image nor descends into
// others.
class RenderInfoPart final : public Part<CQelImageBase, IQelImageRenderInfo>
{
    STDMETHODIMP GetRenderFlags(DWORD* flags) override
    {
        return Guard([&] { Out(flags) = Object().GetRenderFlags(); });
    }
};

} // namespace

void CQelImageBase::ExposeImage()
{
    // One part answers to two more interface identifiers besides its own. Its address is kept as
    // the image that every notice hands to the sinks, so this has to run before the first notice.
    m_interface = &Expose<MainPart>({IID_IQelImageSecond, IID_IQelImageOlder});
    Expose<RenderInfoPart>();
}

} // namespace qel
