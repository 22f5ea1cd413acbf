#pragma once

// The multiply-and-blend pass of all masked drawing.

#include "kit/Forms.h"

#include <windows.h>

#include <span>

namespace qel {

class CQelMemoryDC;

/// a * b / 255, rounded down.
constexpr BYTE Multiply(BYTE a, BYTE b)
{
    return static_cast<BYTE>(a * b / 255);
}

/// A mask of 0 gives the image and one of 255 the background.
constexpr BYTE Blend(BYTE background, BYTE image, BYTE mask)
{
    return static_cast<BYTE>(Multiply(255 - mask, image) + Multiply(mask, background));
}

using BlendRowForm = void(std::span<BYTE> background, const BYTE* image, const BYTE* mask);

/// `Blend` into every byte of `background`, each with a mask byte of its own.
void BlendRow(std::span<BYTE> background, const BYTE* image, const BYTE* mask);

/// The same for 24-bit pixels, with one mask byte for each pixel.
void BlendRowByPixel(std::span<BYTE> background, const BYTE* image, const BYTE* mask);

extern const kit::Forms<BlendRowForm, 2> kBlendRowForms;
extern const kit::Forms<BlendRowForm, 2> kBlendRowByPixelForms;

/// `BlendRow` for three surfaces of one size.
void BlendThroughMask(const CQelMemoryDC& background, const CQelMemoryDC& image, const CQelMemoryDC& mask);

} // namespace qel
