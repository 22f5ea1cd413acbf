/*
 * Puts a COM interface in front of the composite. A call turns each VARIANT into a CQelItemKey and
 * each name into narrow text, has frames and clips checked by Usable, then edits through
 * CQelCompositeImage or reads its lists directly. These conversions run inside the body given to
 * Guard, so a failure in them takes the same way out as one in the edit itself.
 */
#include "framework/Strings.h"
#include "image/base/ContextPersistence.h"
#include "image/composite/CompositeImage.h"
#include "image/composite/Placement.h"

#include <qel/Composition.h>

namespace qel {

namespace {

using Key = CQelItemKey;

std::string NameOf(BSTR name)
{
    return ToAnsi(TextOf(name));
}

class CompositePart final : public Part<CQelCompositeImage, IQelCompositeImage>
{
    /// Refused here, with a cause, rather than by every drawing.
    template <class Placing>
    static const Placing& Usable(const Placing* placing, Where where = Where::current())
    {
        // The default argument is evaluated at the call, so In gets the place of the method that
        // called Usable and not of this helper.
        const Placing& given = In(placing, where);
        RequireItemUnits(given);
        return given;
    }

    STDMETHODIMP AddItem(VARIANT key, BSTR name, const CQelFrame* frame, const CQelClip* clip,
                         IQelImage* child) override
    {
        return Guard([&] {
            // The inner braces fill the lookup part that an item inherits; frame and clip follow.
            // All of it is built before the list is touched, so a refused frame or clip adds
            // nothing.
            Object().AddItem({{Key(key), NameOf(name), child}, Usable(frame), Usable(clip)});
        });
    }

    STDMETHODIMP InsertItem(VARIANT where, VARIANT key, BSTR name, const CQelFrame* frame,
                            const CQelClip* clip, IQelImage* child) override
    {
        return Guard([&] {
            Object().InsertItem(Key(where), {{Key(key), NameOf(name), child}, Usable(frame), Usable(clip)});
        });
    }

    STDMETHODIMP RemoveItem(VARIANT key) override
    {
        // An index removes one item, any other kind of key every item it designates. A key without
        // a match changes nothing and raises no error.
        return Guard([&] { Object().RemoveItem(Key(key)); });
    }

    STDMETHODIMP SwapItems(VARIANT first, VARIANT second) override
    {
        return Guard([&] { Object().SwapItems(Key(first), Key(second)); });
    }

    STDMETHODIMP ClearItems() override
    {
        return Guard([&] { Object().ClearItems(); });
    }

    STDMETHODIMP MoveItemBackward(VARIANT key) override
    {
        return Guard([&] { Object().MoveItemBackward(Key(key)); });
    }

    STDMETHODIMP MoveItemForward(VARIANT key) override
    {
        return Guard([&] { Object().MoveItemForward(Key(key)); });
    }

    STDMETHODIMP MoveItemToBack(VARIANT key) override
    {
        // The back is position 0, the lowest item and the first to be drawn.
        return Guard([&] { Object().MoveItemToBack(Key(key)); });
    }

    STDMETHODIMP MoveItemToFront(VARIANT key) override
    {
        return Guard([&] { Object().MoveItemToFront(Key(key)); });
    }

    STDMETHODIMP GetItemCount(long* count) override
    {
        return Guard([&] { Out(count) = Object().Items().size(); });
    }

    STDMETHODIMP GetItemChild(VARIANT key, IQelImage** child) override
    {
        return Guard([&] { HandOut(child, [&] { return Item(key).image; }); });
    }

    STDMETHODIMP SetItemChild(VARIANT key, IQelImage* child) override
    {
        return Guard([&] { Object().SetItemChild(Key(key), child); });
    }

    STDMETHODIMP GetItemName(VARIANT key, BSTR* name) override
    {
        return Guard([&] { HandOut(name, [&] { return MakeBstr(Item(key).name); }); });
    }

    STDMETHODIMP SetItemName(VARIANT key, BSTR name) override
    {
        return Guard([&] { Object().SetItemName(Key(key), NameOf(name)); });
    }

    STDMETHODIMP GetItemFrame(VARIANT key, CQelFrame* frame) override
    {
        return Guard([&] {
            // Two statements keep the order. In a single assignment the right side would be
            // evaluated first, and a key without a match would raise before Out had seen the
            // pointer.
            CQelFrame& out = Out(frame);
            out = Item(key).frame;
        });
    }

    STDMETHODIMP SetItemFrame(VARIANT key, const CQelFrame* frame) override
    {
        // A frame goes to the first item that the key designates, whereas a child or a name goes
        // to all of them.
        return Guard([&] { Object().SetItemFrame(Key(key), Usable(frame)); });
    }

    STDMETHODIMP GetItemClip(VARIANT key, CQelClip* clip) override
    {
        return Guard([&] {
            CQelClip& out = Out(clip);
            out = Item(key).clip;
        });
    }

    STDMETHODIMP SetItemClip(VARIANT key, const CQelClip* clip) override
    {
        return Guard([&] { Object().SetItemClip(Key(key), Usable(clip)); });
    }

    STDMETHODIMP AddLookup(VARIANT key, BSTR name, IQelImage* object) override
    {
        return Guard([&] { Object().AddLookup({Key(key), NameOf(name), object}); });
    }

    STDMETHODIMP RemoveLookup(VARIANT key) override
    {
        return Guard([&] { Object().RemoveLookup(Key(key)); });
    }

    STDMETHODIMP ClearLookups() override
    {
        return Guard([&] { Object().ClearLookups(); });
    }

    STDMETHODIMP GetLookupCount(long* count) override
    {
        return Guard([&] { Out(count) = Object().Lookups().size(); });
    }

    STDMETHODIMP GetLookupObject(VARIANT key, IQelImage** object) override
    {
        // The lambda returns by value, so HandOut gets a ComPtr of its own rather than a reference
        // into the list.
        return Guard([&] { HandOut(object, [&] { return Lookup(key).image; }); });
    }

    STDMETHODIMP SetLookupObject(VARIANT key, IQelImage* object) override
    {
        return Guard([&] { Object().SetLookupObject(Key(key), object); });
    }

    STDMETHODIMP GetLookupName(VARIANT key, BSTR* name) override
    {
        return Guard([&] { HandOut(name, [&] { return MakeBstr(Lookup(key).name); }); });
    }

    STDMETHODIMP SetLookupName(VARIANT key, BSTR name) override
    {
        return Guard([&] { Object().SetLookupName(Key(key), NameOf(name)); });
    }

    STDMETHODIMP GetItemKey(VARIANT key, VARIANT* storedKey) override
    {
        return Guard([&] { HandOut(storedKey, [&] { return Item(key).key.ToVariant(); }); });
    }

    STDMETHODIMP SetItemKey(VARIANT key, VARIANT newKey) override
    {
        // Keys need not be unique. When two items share one, the calls that take the first match
        // reach the lower item.
        return Guard([&] { Object().SetItemKey(Key(key), Key(newKey)); });
    }

    STDMETHODIMP CountItems(VARIANT key, long* count) override
    {
        // An index counts 1 or 0. Other kinds count every match, and none gives 0 rather than an
        // error.
        return Guard([&] { Out(count) = Object().Items().FindAll(Key(key)).size(); });
    }

    // The reference leads into a record that the list owns, so the getters copy from it at once.
    const CQelCompositeItem& Item(const VARIANT& key) const { return Object().Items().At(Key(key)); }
    const CQelCompositeLookup& Lookup(const VARIANT& key) const { return Object().Lookups().At(Key(key)); }
};

} // namespace

void CQelCompositeImage::ExposeInterfaces()
{
    // Both constructors call this, so a copy exposes parts of its own. CompositePart is registered
    // for the older interface ID as well.
    Expose<CompositePart>({IID_IQelCompositeImageOlder});
    Expose<PersistStoragePart<CQelCompositeImage>>();
}

} // namespace qel
