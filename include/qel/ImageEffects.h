#pragma once

// Layer effects, as an image sees them. A host may implement IQelEffect itself; to be loaded again, its class
// must be registered.

#include "Image.h"

/// The two passes get the image's upright `bounds` on the device, its rotation in turns, and a grey bitmap of
/// the size of the bounds that is 0 where the image covers a pixel and 255 where it leaves it alone. The
/// reserved arguments are null and 0. A pass that fails does not stop the drawing.
QEL_INTERFACE(IQelEffect, "41E92EA5-000A-4AB0-8683-A0865B432DEA")
struct IQelEffect : IUnknown
{
    /// The identifier of the effect's class.
    STDMETHOD(GetEffectType)(GUID* type) = 0;
    /// Draws what lies behind the image.
    STDMETHOD(RenderBehind)
    (HDC dc, const CQelDeviceMapping* mapping, const RECT* bounds, float rotation, IUnknown* reserved1,
     IQelBitmap* coverage, long reserved2) = 0;
    /// Draws what lies in front of it.
    STDMETHOD(RenderInFront)
    (HDC dc, const CQelDeviceMapping* mapping, const RECT* bounds, float rotation, IUnknown* reserved1,
     IQelBitmap* coverage, long reserved2) = 0;
    /// A new effect with the same parameters.
    STDMETHOD(Clone)(IQelEffect** clone) = 0;
    /// "key=value" pairs joined by ",": what an image stores of the effect. The text holds no ";".
    STDMETHOD(GetParameters)(BSTR* text) = 0;
    /// Reads such a text. An effect that refuses it is left out of the image being loaded.
    STDMETHOD(SetParameters)(BSTR text) = 0;
};

/// The effects of a bitmap, container, text, text-on-path or vector image, in the order of drawing. An index
/// out of range answers E_INVALIDARG. A change makes the image dirty, but is not announced.
QEL_INTERFACE(IQelEffectList, "0FC518DB-491F-40DD-ADBF-38BD4A5DE6FE")
struct IQelEffectList : IUnknown
{
    /// Adds at the end. A null entry is not drawn, and makes a save fail.
    STDMETHOD(Append)(IQelEffect* effect) = 0;
    /// Adds before an entry that exists.
    STDMETHOD(Insert)(long index, IQelEffect* effect) = 0;
    /// Later entries move down.
    STDMETHOD(Remove)(long index) = 0;
    /// Exchanges two entries.
    STDMETHOD(Swap)(long first, long second) = 0;
    /// Removes all.
    STDMETHOD(Clear)() = 0;
    /// Exchanges with the entry before, which must exist.
    STDMETHOD(MoveUp)(long index) = 0;
    /// Exchanges with the entry after, which must exist.
    STDMETHOD(MoveDown)(long index) = 0;
    /// The first entry is out of range.
    STDMETHOD(MoveToFirst)(long index) = 0;
    /// The last entry is out of range.
    STDMETHOD(MoveToLast)(long index) = 0;
    /// The number of entries.
    STDMETHOD(Count)(long* count) = 0;
    /// The effect at an index.
    STDMETHOD(Item)(long index, IQelEffect** effect) = 0;
};
