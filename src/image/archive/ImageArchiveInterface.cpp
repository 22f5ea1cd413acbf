/*
 * Exposes the image archive to COM clients through IQelImageArchive. The methods of ArchivePart
 * turn VARIANT keys into CQelItemKey and tag names into ANSI, call CQelImageArchive inside Guard,
 * and hand images, previews and tag values out through HandOut. The part declares no state of its
 * own; it works on the archive that Object() gives. Methods that change tags go through EditTags,
 * which marks them for writing back.
 */
#include "framework/Strings.h"
#include "image/archive/ImageArchive.h"

#include <qel/ImageArchive.h>

namespace qel {

namespace {

class ArchivePart final : public Part<CQelImageArchive, IQelImageArchive>
{
    STDMETHODIMP AttachStorage(IStorage* storage) override
    {
        return Guard([&] { Object().AttachStorage(Out(storage)); });
    }

    STDMETHODIMP AddImage(VARIANT key, IQelImage* image, IQelBitmap* preview) override
    {
        // The preview is passed on as it came, since it may be null.
        return Guard([&] { Object().AddItem(CQelItemKey(key), Out(image), preview); });
    }

    STDMETHODIMP InsertImage(VARIANT before, VARIANT key, IQelImage* image, IQelBitmap* preview) override
    {
        return Guard(
            [&] { Object().InsertItemBefore(CQelItemKey(before), CQelItemKey(key), Out(image), preview); });
    }

    STDMETHODIMP RemoveImage(VARIANT key) override
    {
        return Guard([&] { Object().RemoveItem(CQelItemKey(key)); });
    }

    // Keeps its slot in the method table, so that the methods after it stay where callers expect
    // them.
    STDMETHODIMP Reserved(void*) override { return E_NOTIMPL; }

    STDMETHODIMP ContainsImage(VARIANT key) override
    {
        // An unknown key is no failure: S_FALSE also passes SUCCEEDED, so callers must compare
        // with S_OK.
        return Guard([&] { return Object().ContainsItem(CQelItemKey(key)) ? S_OK : S_FALSE; });
    }

    STDMETHODIMP GetImage(VARIANT key, IQelImage** image) override { return GetImageEx(key, 0, 0, image); }

    STDMETHODIMP GetPreview(VARIANT key, IQelBitmap** preview) override
    {
        return Guard([&] { HandOut(preview, [&] { return Object().GetPreview(CQelItemKey(key)); }); });
    }

    STDMETHODIMP GetImageID(VARIANT key, GUID* identity) override
    {
        return Guard([&] {
            GUID& answer = Out(identity);
            answer = Object().GetImageID(CQelItemKey(key));
        });
    }

    STDMETHODIMP SetTag(BSTR name, VARIANT value) override
    {
        // EditTags runs before the arguments are worked out, so the tags count as changed even
        // when converting the name or the value fails.
        return Guard([&] { Object().EditTags().SetTag(ToAnsi(TextOf(name)), CopyOfValue(value)); });
    }

    STDMETHODIMP GetTag(BSTR name, VARIANT* value) override
    {
        return Guard([&] { HandOut(value, [&] { return Object().GetTag(ToAnsi(TextOf(name))); }); });
    }

    STDMETHODIMP RemoveTag(BSTR name) override
    {
        return Guard([&] { Object().EditTags().RemoveKey(ToAnsi(TextOf(name))); });
    }

    STDMETHODIMP RemoveAllTags() override
    {
        return Guard([&] { Object().EditTags().RemoveAll(); });
    }

    STDMETHODIMP GetImageEx(VARIANT key, long flags, long, IQelImage** image) override
    {
        // Flags of 0, as GetImage passes, make loadNow true; QelArchiveDraftsOnly makes it false.
        // Other flags and the third argument have no effect.
        const bool loadNow = !(flags & QelArchiveDraftsOnly);
        return Guard([&] { HandOut(image, [&] { return Object().GetImage(CQelItemKey(key), loadNow); }); });
    }
};

} // namespace

CQelImageArchive::CQelImageArchive()
{
    Expose<ArchivePart>({IID_IQelImageArchiveOlder});
}

IUnknown* CQelImageArchive::FindInterface(REFIID iid)
{
    // Unlike the other classes, the archive is no automation object.
    return iid == IID_IDispatch ? nullptr : CQelComClass::FindInterface(iid);
}

} // namespace qel
