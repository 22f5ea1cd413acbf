#pragma once

// The filter images, which recolour what has been drawn beneath the upright bounds of their frame, within
// their clip. A put that changes the value is announced and makes the image dirty.

#include "Base.h"

inline constexpr IID IID_IQelBlackAndWhiteFilterOlder = QelGuid("2FAE9B9C-0727-450B-BC91-AA35F170D760");
inline constexpr IID IID_IQelSepiaFilterOlder = QelGuid("CADDFFB5-18D4-4E49-8C0B-5F9FDC88639D");

/// Of "Larkspire.BlackAndWhiteFilter".
QEL_INTERFACE(IQelBlackAndWhiteFilter, "5558D84F-1AC1-4B61-A3DE-3BCC51232D97")
struct IQelBlackAndWhiteFilter : IUnknown
{
    /// Above 1 lightens. At first 1, for which 0 also stands.
    STDMETHOD(PutGamma)(float gamma) = 0;
    STDMETHOD(GetGamma)(float* gamma) = 0;
    /// From -1 to 1, at first 0. Any other value counts as 0.
    STDMETHOD(PutContrast)(float contrast) = 0;
    STDMETHOD(GetContrast)(float* contrast) = 0;
};

/// Of "Larkspire.E6XPFilter": the look of cross-processed slide film. All three start at 0.
QEL_INTERFACE(IQelE6XPFilter, "5ADFCB68-C12C-4164-ACAD-3A04BA0DB70E")
struct IQelE6XPFilter : IUnknown
{
    /// Added to the gamma of 0.8 that bends the saturation.
    STDMETHOD(PutSaturationGamma)(float saturationGamma) = 0;
    STDMETHOD(GetSaturationGamma)(float* saturationGamma) = 0;
    /// Added to a contrast of 0.4.
    STDMETHOD(PutContrast)(float contrast) = 0;
    STDMETHOD(GetContrast)(float* contrast) = 0;
    /// Times 1.35 the gamma of the result; 0 leaves that at 1.
    STDMETHOD(PutGamma)(float gamma) = 0;
    STDMETHOD(GetGamma)(float* gamma) = 0;
};

/// Of "Larkspire.SepiaFilter": a toned monochrome.
QEL_INTERFACE(IQelSepiaFilter, "8B127388-8A4E-49E6-B627-70D67FD1B548")
struct IQelSepiaFilter : IUnknown
{
    /// In whole degrees, unlike the fractions of a turn of the bitmap records: 0 to 359, at first 30. A hue
    /// below -59 or above 359 tones black.
    STDMETHOD(PutHue)(short hue) = 0;
    STDMETHOD(GetHue)(short* hue) = 0;
    /// Above 1 lightens. At first 1, for which 0 also stands.
    STDMETHOD(PutGamma)(float gamma) = 0;
    STDMETHOD(GetGamma)(float* gamma) = 0;
    /// From -1 to 1, at first 0. Any other value counts as 0.
    STDMETHOD(PutContrast)(float contrast) = 0;
    STDMETHOD(GetContrast)(float* contrast) = 0;
};
