#pragma once

#include "bitmap/handle/pixels/ToneTable.h"

#include <memory>
#include <string>

namespace qel {

/// A table for each channel, and one that all three pass through afterwards.
struct CQelToneTables
{
    CQelToneTable red;
    CQelToneTable green;
    CQelToneTable blue;
    CQelToneTable all;
};

/// The keying settings of a bitmap, and the colour changes that must not reach its pixels while it is keyed,
/// since they would move the backdrop's colour. `CQelBitmapHandle::ApplyAdjustments` applies those.
struct CQelBitmapAdjustments
{
    std::string settings;
    /// None until tables are applied, which most bitmaps never are. Copies share them; a change replaces
    /// them.
    std::shared_ptr<const CQelToneTables> tables;
    float brightness = 0;
    float contrast = 0;
    float saturation = 0;

    // A value that is not a number counts as 0.
    bool HasBrightnessOrContrast() const { return IsSet(brightness) || IsSet(contrast); }
    bool HasSaturation() const { return IsSet(saturation); }
    bool IsNeutral() const { return !tables && !HasBrightnessOrContrast() && !HasSaturation(); }

private:
    static bool IsSet(float value) { return value < 0 || value > 0; }
};

} // namespace qel
