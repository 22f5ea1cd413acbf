#pragma once

#include "kit/Bitmap.h"
#include "kit/Forms.h"

#include <span>

namespace qel {

/// One weight of a sharpening kernel, and the levels that it meets along the row.
struct SharpenTap
{
    const float* levels;
    float weight;
};

/// Writes `count` sums of the taps' levels, truncated to bytes. Each product is rounded to single precision
/// and added in the taps' order, since the order shows in the result. Every tap's levels may be read up to 32
/// beyond `count`.
using ConvolveForm = void(std::span<const SharpenTap> taps, BYTE* target, std::size_t count);

extern const kit::Forms<ConvolveForm, 3> kConvolveForms;

/// Adds to every byte of a 24-bit bitmap `amount` percent of its difference from a Gaussian blur over `size`
/// by `size` pixels. Beyond the edges the outermost pixels repeat. Sizes other than 3, 5 and 7 do nothing.
void Sharpen(kit::Bitmap& bitmap, int size, int amount);
/// The same through the given form.
void Sharpen(kit::Bitmap& bitmap, int size, int amount, ConvolveForm* form);

} // namespace qel
