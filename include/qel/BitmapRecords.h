#pragma once

// The parameter records of the bitmap operations. They cross the interfaces by pointer and are stored byte
// for byte, so their layouts are fixed. A hue is a fraction of a full turn, with red at 0.

#include "Base.h"

#pragma pack(push, 8)

/// Tones an image in one hue.
struct CQelMonoToneParameters
{
    float Hue = 0;
    float SaturationLow = 0;  ///< of the darkest pixels, 0 to 1
    float SaturationHigh = 0; ///< of the brightest pixels, 0 to 1
    float ValueLow = 0;       ///< the brightness of the darkest pixels, 0 to 1
    float ValueHigh = 0;      ///< the brightness of the brightest pixels, 0 to 1
    float Gamma = 0;          ///< applied last, to every channel; 0 stands for 1
};
static_assert(sizeof(CQelMonoToneParameters) == 24 && offsetof(CQelMonoToneParameters, Gamma) == 20);

/// A gamma above 1 lifts the middle levels, one below 1 lowers them, and 0 stands for 1.
struct CQelBalanceParameters
{
    float RedGamma = 0;
    float GreenGamma = 0;
    float BlueGamma = 0;
    float ValueGamma = 0; ///< of the brightness, leaving hue and saturation
    float ValueRange = 0; ///< up to 1 for more contrast, down to -1 for less
};
static_assert(sizeof(CQelBalanceParameters) == 20 && offsetof(CQelBalanceParameters, ValueRange) == 16);

/// Removes a green or a blue screen. The hues are fractions of a full turn, not degrees: 1/3 is green.
struct CQelChromaKeyParameters
{
    /// The screen's hue. Whole degrees of it (× 360, truncated) from 90 to 150 key a green screen, from 210
    /// to 270 a blue one; any other fails with QelKitResult::BadParameter.
    float KeyHue = 0;
    float HueRange = 0;       ///< the width of the window of hues that are removed fully, of a turn
    float HueSoftness = 0;    ///< the width of the soft edge on each side of that window, of a turn
    float ChromaSoftness = 0; ///< the width of the chroma ramp, as a fraction of the scale above its start
    float ChromaLevel = 0;    ///< the start of the chroma ramp, 0 to 1; paler pixels stay
};
static_assert(sizeof(CQelChromaKeyParameters) == 20 && offsetof(CQelChromaKeyParameters, ChromaLevel) == 16);

#pragma pack(pop)
