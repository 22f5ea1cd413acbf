#pragma once

// The two colour changes that pass through hue, saturation and value. Both work on runs of 24-bit pixels.

#include "bitmap/handle/pixels/LookUp.h"

#include <qel/BitmapRecords.h>

namespace qel {

class MonoToning
{
public:
    explicit MonoToning(const CQelMonoToneParameters& parameters);

    /// The pixels must be grey.
    void Apply(std::span<std::uint8_t> pixels) const { LookUpRow(pixels, m_red, m_green, m_blue); }

private:
    CQelToneTable m_red;
    CQelToneTable m_green;
    CQelToneTable m_blue;
};

class ColorBalance
{
public:
    explicit ColorBalance(const CQelBalanceParameters& parameters);

    void Apply(std::span<std::uint8_t> pixels) const;

private:
    CQelToneTable m_red;
    CQelToneTable m_green;
    CQelToneTable m_blue;
    CQelToneTable m_value;
};

} // namespace qel
