#pragma once

// What IQelImage::Layout fills: "Larkspire.ImageCollection" and "Larkspire.ImageParseItem".

#include "Image.h"

enum QelLayoutFlags : DWORD
{
    /// All items go into the one collection and name their parent. Otherwise the item of a composite or a
    /// container holds the items of its children in a collection of its own.
    QelLayoutFlat = 0x1,
    QelLayoutSkipHeld = 0x2,       ///< an image that the collection already holds adds nothing
    QelLayoutLookups = 0x4,        ///< a composite's lookup objects as well
    QelLayoutNoLookups = 0x8,      ///< wins over the flag before
    QelLayoutPlaceholders = 0x100, ///< a container's placeholder as well
    QelLayoutAnnounce = 0x200,     ///< a container sends its render notices, and may be cancelled
    QelLayoutOneLevel = 0x1000,    ///< a composite's children get the next flag
    QelLayoutNoDescent = 0x2000,   ///< a composite lays out none of its items
};

/// An ordered list of objects. An index is a VT_I1, VT_UI1, VT_I2 or VT_I4, by value or by reference; one
/// that selects nothing answers E_FAIL with the description "IdentifierNotExist".
QEL_INTERFACE(IQelImageCollection, "B8D607ED-1C7F-4DCF-A836-7478F418DA58")
struct IQelImageCollection : IUnknown
{
    /// The number of entries.
    STDMETHOD(Count)(long* count) = 0;
    /// Always null: walk the collection with Count and Item.
    STDMETHOD(GetEnumerator)(IUnknown** enumerator) = 0;
    /// Appends the pointer as it is, which may be null.
    STDMETHOD(Add)(IUnknown* item) = 0;
    /// Later entries move down.
    STDMETHOD(Remove)(VARIANT index) = 0;
    /// The pointer that was added.
    STDMETHOD(Item)(VARIANT index, IUnknown** item) = 0;
};

/// Where one image of a tree lies. It holds its parent, its image and its children alive.
QEL_INTERFACE(IQelImageParseItem, "1CC59DD4-EDA5-4C37-A96E-FABA613775A9")
struct IQelImageParseItem : IUnknown
{
    /// The item of the parent image in a flat layout; otherwise null.
    STDMETHOD(GetParent)(IQelImageParseItem** parent) = 0;
    STDMETHOD(PutParent)(IQelImageParseItem* parent) = 0;
    /// The image that the item describes.
    STDMETHOD(GetImage)(IQelImage** image) = 0;
    STDMETHOD(PutImage)(IQelImage* image) = 0;
    /// The frame in which the image was laid out, in that frame's unit.
    STDMETHOD(GetFrame)(CQelFrame* frame) = 0;
    STDMETHOD(PutFrame)(const CQelFrame* frame) = 0;
    /// The clip that goes with it.
    STDMETHOD(GetClip)(CQelClip* clip) = 0;
    STDMETHOD(PutClip)(const CQelClip* clip) = 0;
    /// The frame in device units.
    STDMETHOD(GetInnerFrame)(CQelFrame* frame) = 0;
    STDMETHOD(PutInnerFrame)(const CQelFrame* frame) = 0;
    /// The clip in device units; an intersection becomes the whole parent.
    STDMETHOD(GetInnerClip)(CQelClip* clip) = 0;
    STDMETHOD(PutInnerClip)(const CQelClip* clip) = 0;
    /// The image's position in device units.
    STDMETHOD(GetPosition)(CQelPosition* position) = 0;
    STDMETHOD(PutPosition)(const CQelPosition* position) = 0;
    /// The items of the children, unless the layout is flat or the image a leaf. Null cannot be put.
    STDMETHOD(GetChildren)(IQelImageCollection** children) = 0;
    STDMETHOD(PutChildren)(IQelImageCollection* children) = 0;
};
