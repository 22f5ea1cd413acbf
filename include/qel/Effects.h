#pragma once

// The settings of the library's own layer effects, each of which also answers IQelEffect. No value is checked
// when it is put; a length that is negative, not finite or enormous keeps the effect from being drawn.

#include "ImageEffects.h"

/// Of "Larkspire.DropShadowEffect": the image's shape, displaced, behind it.
QEL_INTERFACE(IQelDropShadowEffect, "3FA1B891-D79D-4B09-8840-1D8C3B0F678A")
struct IQelDropShadowEffect : IUnknown
{
    /// From 0 to 1, at first 0.5.
    STDMETHOD(PutOpacity)(float opacity) = 0;
    STDMETHOD(GetOpacity)(float* opacity) = 0;
    /// Where the shadow falls, in turns counter-clockwise from the right, however the image is turned; at
    /// first 0.125.
    STDMETHOD(PutAngle)(float angle) = 0;
    STDMETHOD(GetAngle)(float* angle) = 0;
    /// At first black.
    STDMETHOD(PutColor)(COLORREF color) = 0;
    STDMETHOD(GetColor)(COLORREF* color) = 0;
    /// The QelUnit of the lengths, at first a fraction of the shorter side of the image's bounds.
    STDMETHOD(PutUnits)(long units) = 0;
    STDMETHOD(GetUnits)(long* units) = 0;
    /// How far it falls, at first 0.025.
    STDMETHOD(PutDistance)(float distance) = 0;
    STDMETHOD(GetDistance)(float* distance) = 0;
    /// The softness of the edge, at first 0.
    STDMETHOD(PutSize)(float size) = 0;
    STDMETHOD(GetSize)(float* size) = 0;
    /// Grows the shape by half this length on every side; at first 0.1.
    STDMETHOD(PutSpread)(float spread) = 0;
    STDMETHOD(GetSpread)(float* spread) = 0;
};

/// Of "Larkspire.OuterGlowEffect": a halo behind the image.
QEL_INTERFACE(IQelOuterGlowEffect, "793D9F51-8F5A-47E0-A971-7EF59629BED9")
struct IQelOuterGlowEffect : IUnknown
{
    /// From 0 to 1, at first 0.5.
    STDMETHOD(PutOpacity)(float opacity) = 0;
    STDMETHOD(GetOpacity)(float* opacity) = 0;
    /// At first black.
    STDMETHOD(PutColor)(COLORREF color) = 0;
    STDMETHOD(GetColor)(COLORREF* color) = 0;
    /// The QelUnit of the lengths, at first a fraction of the shorter side of the image's bounds.
    STDMETHOD(PutUnits)(long units) = 0;
    STDMETHOD(GetUnits)(long* units) = 0;
    /// The softness of the edge, at first 0.
    STDMETHOD(PutSize)(float size) = 0;
    STDMETHOD(GetSize)(float* size) = 0;
    /// Grows the shape by half this length on every side; at first 0.1.
    STDMETHOD(PutSpread)(float spread) = 0;
    STDMETHOD(GetSpread)(float* spread) = 0;
};

/// Of "Larkspire.InnerGlowEffect": a band along the inside of the image's edge.
QEL_INTERFACE(IQelInnerGlowEffect, "9A8F09C1-9BF6-46C6-A4CC-6841BEC31258")
struct IQelInnerGlowEffect : IUnknown
{
    /// From 0 to 1, at first 0.5.
    STDMETHOD(PutOpacity)(float opacity) = 0;
    STDMETHOD(GetOpacity)(float* opacity) = 0;
    /// At first black.
    STDMETHOD(PutColor)(COLORREF color) = 0;
    STDMETHOD(GetColor)(COLORREF* color) = 0;
    /// Neither drawn nor stored.
    STDMETHOD(PutSource)(short source) = 0;
    STDMETHOD(GetSource)(short* source) = 0;
    /// The QelUnit of the lengths, at first a fraction of the shorter side of the image's bounds.
    STDMETHOD(PutUnits)(long units) = 0;
    STDMETHOD(GetUnits)(long* units) = 0;
    /// The band is half this wide; at first 0.1.
    STDMETHOD(PutChoke)(float choke) = 0;
    STDMETHOD(GetChoke)(float* choke) = 0;
    /// The softness of the band. While it is 0, as at first, an image that fills its bounds has no edge to
    /// glow.
    STDMETHOD(PutSize)(float size) = 0;
    STDMETHOD(GetSize)(float* size) = 0;
};

/// Of "Larkspire.OutlineEffect": a line along the image's edge.
QEL_INTERFACE(IQelOutlineEffect, "89D2FD01-9CC0-4A39-92A4-FBA6E1A76E89")
struct IQelOutlineEffect : IUnknown
{
    /// Whether the line lies behind the image instead of over it; answers 1 or 0.
    STDMETHOD(PutBehind)(short behind) = 0;
    STDMETHOD(GetBehind)(short* behind) = 0;
    /// From 0 to 1, at first 1.
    STDMETHOD(PutOpacity)(float opacity) = 0;
    STDMETHOD(GetOpacity)(float* opacity) = 0;
    /// At first black.
    STDMETHOD(PutColor)(COLORREF color) = 0;
    STDMETHOD(GetColor)(COLORREF* color) = 0;
    /// The QelUnit of the lengths, at first a fraction of the shorter side of the image's bounds.
    STDMETHOD(PutUnits)(long units) = 0;
    STDMETHOD(GetUnits)(long* units) = 0;
    /// The line reaches half this length outward and, over the image, a quarter inward; at first 0.01.
    STDMETHOD(PutWidth)(float width) = 0;
    STDMETHOD(GetWidth)(float* width) = 0;
};

/// Of "Larkspire.BevelEmbossEffect", which only keeps these settings for the host and draws nothing.
QEL_INTERFACE(IQelBevelEmbossEffect, "2CDDB491-3654-4801-8B15-E2336DDD8115")
struct IQelBevelEmbossEffect : IUnknown
{
    /// At first 0. Reading a parameter text makes it 2.
    STDMETHOD(PutType)(short type) = 0;
    STDMETHOD(GetType)(short* type) = 0;
    /// From 0 to 1, at first 0.75.
    STDMETHOD(PutOpacity)(float opacity) = 0;
    STDMETHOD(GetOpacity)(float* opacity) = 0;
    /// At first 0.
    STDMETHOD(PutDirection)(short direction) = 0;
    STDMETHOD(GetDirection)(short* direction) = 0;
    /// The QelUnit of the lengths, at first a fraction of the shorter side of the image's bounds.
    STDMETHOD(PutUnits)(long units) = 0;
    STDMETHOD(GetUnits)(long* units) = 0;
    /// At first 0.05, and again after reading a parameter text.
    STDMETHOD(PutDepth)(float depth) = 0;
    STDMETHOD(GetDepth)(float* depth) = 0;
    /// At first 0.05; not stored.
    STDMETHOD(PutSize)(float size) = 0;
    STDMETHOD(GetSize)(float* size) = 0;
    /// Likewise.
    STDMETHOD(PutSoften)(float soften) = 0;
    STDMETHOD(GetSoften)(float* soften) = 0;
    /// At first white.
    STDMETHOD(PutHilightColor)(COLORREF hilightColor) = 0;
    STDMETHOD(GetHilightColor)(COLORREF* hilightColor) = 0;
    /// At first black.
    STDMETHOD(PutShadowColor)(COLORREF shadowColor) = 0;
    STDMETHOD(GetShadowColor)(COLORREF* shadowColor) = 0;
};
