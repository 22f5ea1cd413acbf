#pragma once

// The images that pages are made of: the bitmap image, the composite and the two containers.

#include "Geometry.h"

struct IQelBitmap;
struct IQelImage;

QEL_INTERFACE(IQelBitmapImage, "A22E46D9-B884-4F12-808C-3E3D1C54AE32")
QEL_INTERFACE(IQelCompositeImage, "C2B1A372-00F6-45DB-B710-48A3C0FCB294")
QEL_INTERFACE(IQelImageContainer, "16E60738-27FD-46CB-A548-E45623FAAE2E")
QEL_INTERFACE(IQelImageContainerLabeled, "823B09FD-BE39-45F5-927E-8800710DACC5")

/// The older identifier of IQelCompositeImage, which leads to the same methods.
inline constexpr IID IID_IQelCompositeImageOlder = QelGuid("7156161F-651D-4F58-B616-AE87551ADCCA");

/// "Larkspire.BitmapImage" shows one bitmap object in the frame that it is given.
struct IQelBitmapImage : IUnknown
{
    /// The bitmap that the image shows. An image without one gets an empty one first.
    STDMETHOD(GetBitmap)(IQelBitmap** bitmap) = 0;
    /// Shows this very object, not a copy; null leaves the image empty. No changed notice is fired.
    STDMETHOD(PutBitmap)(IQelBitmap* bitmap) = 0;
};

/// "Larkspire.CompositeImage" places images in frames, and keeps further ones, its lookups, without showing
/// them. Items are drawn in list order, so the first lies beneath all others. Their frames and clips are
/// measured from the top-left corner of a rectangle of the composite's size, which must be set to something
/// other than fractions.
///
/// A key that is a small integer names the entry at that position. A string names the entries that were given
/// that string as their key. An object names the entries that hold it or, failing that, were given it as
/// their key. Anything else names the entries without a key. Keys need not be unique: a method acts on the
/// first entry named unless it says "every", and then fails with E_FAIL ("IdentifierNotExist") if there is
/// none.
struct IQelCompositeImage : IUnknown
{
    /// Adds an item on top of all others. The child may be null.
    STDMETHOD(AddItem)
    (VARIANT key, BSTR name, const CQelFrame* frame, const CQelClip* clip, IQelImage* child) = 0;
    /// Adds an item just beneath the one that `where` names.
    STDMETHOD(InsertItem)
    (VARIANT where, VARIANT key, BSTR name, const CQelFrame* frame, const CQelClip* clip,
     IQelImage* child) = 0;
    /// Removes every item named.
    STDMETHOD(RemoveItem)(VARIANT key) = 0;
    /// Exchanges the places of two items in the list. Equal keys do nothing, whatever they name.
    STDMETHOD(SwapItems)(VARIANT first, VARIANT second) = 0;
    /// Removes all items.
    STDMETHOD(ClearItems)() = 0;
    /// Moves an item one step down, unless it is the lowest.
    STDMETHOD(MoveItemBackward)(VARIANT key) = 0;
    /// Moves an item one step up, unless it is the highest.
    STDMETHOD(MoveItemForward)(VARIANT key) = 0;
    /// Moves an item beneath all others.
    STDMETHOD(MoveItemToBack)(VARIANT key) = 0;
    /// Moves an item on top of all others.
    STDMETHOD(MoveItemToFront)(VARIANT key) = 0;
    /// The number of items.
    STDMETHOD(GetItemCount)(long* count) = 0;
    /// The image that an item shows, or null.
    STDMETHOD(GetItemChild)(VARIANT key, IQelImage** child) = 0;
    /// Gives every item named this child, which may be null.
    STDMETHOD(SetItemChild)(VARIANT key, IQelImage* child) = 0;
    /// An item's name: free text, which is not its key.
    STDMETHOD(GetItemName)(VARIANT key, BSTR* name) = 0;
    /// Gives every item named this name.
    STDMETHOD(SetItemName)(VARIANT key, BSTR name) = 0;
    /// An item's frame, in the unit that it was given in.
    STDMETHOD(GetItemFrame)(VARIANT key, CQelFrame* frame) = 0;
    /// Replaces an item's frame, unless the new one is the same in another unit.
    STDMETHOD(SetItemFrame)(VARIANT key, const CQelFrame* frame) = 0;
    /// An item's clip.
    STDMETHOD(GetItemClip)(VARIANT key, CQelClip* clip) = 0;
    /// Replaces an item's clip. The frames of an intersection are not saved.
    STDMETHOD(SetItemClip)(VARIANT key, const CQelClip* clip) = 0;
    /// Appends a lookup. The object may be null.
    STDMETHOD(AddLookup)(VARIANT key, BSTR name, IQelImage* object) = 0;
    /// Removes a lookup.
    STDMETHOD(RemoveLookup)(VARIANT key) = 0;
    /// Removes all lookups.
    STDMETHOD(ClearLookups)() = 0;
    /// The number of lookups.
    STDMETHOD(GetLookupCount)(long* count) = 0;
    /// The image that a lookup keeps, or null.
    STDMETHOD(GetLookupObject)(VARIANT key, IQelImage** object) = 0;
    /// Replaces the image that a lookup keeps.
    STDMETHOD(SetLookupObject)(VARIANT key, IQelImage* object) = 0;
    /// A lookup's name: free text, which is not its key.
    STDMETHOD(GetLookupName)(VARIANT key, BSTR* name) = 0;
    /// Replaces a lookup's name.
    STDMETHOD(SetLookupName)(VARIANT key, BSTR name) = 0;
    /// The key that an item was given, as VT_EMPTY, VT_I4, VT_BSTR or VT_UNKNOWN.
    STDMETHOD(GetItemKey)(VARIANT key, VARIANT* storedKey) = 0;
    /// Replaces an item's key. A key that is an object is saved as no key.
    STDMETHOD(SetItemKey)(VARIANT key, VARIANT newKey) = 0;
    /// The number of items that a key names, which may be 0.
    STDMETHOD(CountItems)(VARIANT key, long* count) = 0;
};

/// How a container places a child whose own layout mode is 0. Values not listed cover.
enum class QelFitMode : std::int32_t
{
    Fill = 0,    ///< the child gets the container's frame
    Contain = 1, ///< the child keeps its proportions and just fits into the frame
    Cover = 2,   ///< the child keeps its proportions and just covers the frame
    Stretch = 3, ///< the same as Fill
};

#pragma pack(push, 8)

struct CQelContainerLayout
{
    QelFitMode FitMode = QelFitMode::Cover;
    CQelPosition Position; ///< kept and saved for the host; it places nothing
    CQelSize Size;         ///< likewise
};

#pragma pack(pop)

static_assert(sizeof(CQelContainerLayout) == 64 && offsetof(CQelContainerLayout, Position) == 8 &&
              offsetof(CQelContainerLayout, Size) == 32);

/// "Larkspire.ImageContainer" fits one child into its frame. In layout mode 0 it takes its size and its
/// layout mode from the child.
struct IQelImageContainer : IUnknown
{
    /// The child, or null when the container is empty.
    STDMETHOD(GetChild)(IQelImage** child) = 0;
    /// Replaces the child; null empties the container.
    STDMETHOD(PutChild)(IQelImage* child) = 0;
    /// The layout record.
    STDMETHOD(GetLayout)(CQelContainerLayout* layout) = 0;
    /// Replaces the layout record.
    STDMETHOD(PutLayout)(const CQelContainerLayout* layout) = 0;
    /// A number of the host's, at first 0.
    STDMETHOD(GetUserValue)(long* value) = 0;
    /// Replaces that number. It is cloned, but not saved.
    STDMETHOD(PutUserValue)(long value) = 0;
};

/// "Larkspire.ImageContainerLabeled" is a container with three more properties, all cloned and saved. Setting
/// them fires no changed notice.
struct IQelImageContainerLabeled : IUnknown
{
    /// A copy of the identifier, at first VT_EMPTY.
    STDMETHOD(GetIdentifier)(VARIANT* identifier) = 0;
    /// Keeps a copy of any value, or of what it refers to. Plain numbers, dates and strings survive a save.
    STDMETHOD(PutIdentifier)(VARIANT identifier) = 0;
    /// The text that marks the container while it is empty.
    STDMETHOD(GetLabel)(BSTR* label) = 0;
    /// Replaces the label; null is the empty text.
    STDMETHOD(PutLabel)(BSTR label) = 0;
    /// A number of the host's, at first 0, and apart from the container's user value.
    STDMETHOD(GetValue)(long* value) = 0;
    /// Replaces that number.
    STDMETHOD(PutValue)(long value) = 0;
};
