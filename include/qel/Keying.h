#pragma once

// "Larkspire.Primatte": a keying engine of the host's own, with which to work out the settings text for
// IQelBitmapPrimatte::SetPrimatteMask. docs/keying.md explains the model behind the values.
//
// A colour is a VT_I4 or VT_UI4 COLORREF, or a two-dimensional array of them such as IQelBitmap::GetPixels
// answers; where one colour is wanted, an array stands for its mean. Levels are thousandths, and values out
// of range are clamped. S_FALSE is a refusal that changed nothing. Without qelPrimatte.dll every method
// answers E_NOTIMPL.

#include "Bitmap.h"

/// The backdrop that SampleBitmap looks for.
enum QelScreenKind : long
{
    QelScreenAny = 0,
    QelScreenGreen = 1,
    QelScreenBlue = 2,
};

/// What the opacity of a pixel depends on.
enum QelKeyingMode : long
{
    QelKeyByColor = 1,         ///< its own colour alone
    QelKeyByNeighbourhood = 2, ///< near an edge, also the pixels around it (the default)
};

QEL_INTERFACE(IQelPrimatte, "F72E8A52-0066-44AA-A6C4-59F1E0DB8889")
struct IQelPrimatte : IUnknown
{
    /// Replaces all settings. The empty text gives the defaults; a malformed one is refused.
    STDMETHOD(SetSettings)(BSTR settings) = 0;
    /// All settings as text. S_FALSE, with `settings` not written, while they are the defaults.
    STDMETHOD(GetSettings)(BSTR* settings) = 0;
    /// Finds the backdrop in a bitmap: `screen` is a QelScreenKind, `tolerance` a level by which to key more
    /// than the backdrop needs. S_FALSE when there is none.
    STDMETHOD(SampleBitmap)(IQelBitmap* bitmap, long screen, long tolerance) = 0;
    /// Sets the backdrop's colour.
    STDMETHOD(SetColor4)(VARIANT color) = 0;

    /// Takes the backdrop, with its unevenness and noise, from samples of it.
    STDMETHOD(SetSamples5)(VARIANT colors) = 0;
    /// Cleans the backdrop: these colours vanish.
    STDMETHOD(SetSamples6)(VARIANT colors) = 0;
    /// Cleans the foreground: these colours become opaque.
    STDMETHOD(SetSamples7)(VARIANT colors) = 0;
    /// Restores detail: these colours no longer vanish.
    STDMETHOD(SetSamples8)(VARIANT colors) = 0;
    /// Restores translucency: these colours are no longer opaque.
    STDMETHOD(SetSamples9)(VARIANT colors) = 0;
    /// Removes the backdrop's cast from these colours.
    STDMETHOD(SetSamples10)(VARIANT colors) = 0;

    /// Removes a step more, or less, of the spill in a colour.
    STDMETHOD(SetColor11)(VARIANT color, VARIANT_BOOL more) = 0;
    /// Makes a translucent colour a step more, or less, opaque.
    STDMETHOD(SetColor12)(VARIANT color, VARIANT_BOOL more) = 0;
    /// Exempts a colour from keying, such as a green tie; or ends the exemption.
    STDMETHOD(SetColor13)(VARIANT color, VARIANT_BOOL protect) = 0;
    /// Sets the backdrop and its whole description at once; refuses values that are out of range.
    STDMETHOD(SetColor14)(VARIANT color, long clear, long solid, long haze, long noise, long spread) = 0;

    /// The level to which spill is removed.
    STDMETHOD(SetValue15)(long spill) = 0;
    /// Sets the QelKeyingMode.
    STDMETHOD(SetValue16)(long mode) = 0;
    /// Undoes the last change.
    STDMETHOD(Action17)() = 0;
    /// Redoes what was undone.
    STDMETHOD(Action18)() = 0;
    /// The QelKeyingMode.
    STDMETHOD(GetValue19)(long* mode) = 0;
    /// The backdrop's COLORREF; -1 while there is none.
    STDMETHOD(GetValue20)(long* color) = 0;

    /// Maps the matte's levels from `inBlack`..`inWhite` onto `outBlack`..`outWhite`.
    STDMETHOD(Set22)(long inBlack, long inWhite, long outBlack, long outWhite) = 0;
    /// The part of a bitmap that SampleBitmap looks at, in thousandths of its sides.
    STDMETHOD(Set21)(long left, long top, long right, long bottom) = 0;
    /// How many pixels a neighbourhood reaches, and whether faint strands are brought out of the backdrop.
    STDMETHOD(Set24)(long reach, VARIANT_BOOL strands) = 0;
    /// What Set24 set; the flag is 0 or 1.
    STDMETHOD(Get23)(short* reach, VARIANT_BOOL* strands) = 0;
    /// Thickens translucent pixels, or with a negative level thins them.
    STDMETHOD(SetValue26)(long density) = 0;
    /// The degrees of hue on either side of the backdrop's within which a colour can be keyed.
    STDMETHOD(SetValue25)(long spread) = 0;

    /// Runs the engine over a bitmap and up to two more of as many pixels. No bitmap changes, and the four
    /// values are not read.
    STDMETHOD(ProcessBitmap)
    (IQelBitmap* first, IQelBitmap* second, IQelBitmap* third, long, long, long, long) = 0;
    /// Returns to the default settings.
    STDMETHOD(Reset)() = 0;
};
