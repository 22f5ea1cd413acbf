#pragma once

#include "kit/Bitmap.h"

struct IQelBitmap;

namespace qel {

/// A level for each pixel, from which the layer effects shape what they paint. Counts of 0 and less do
/// nothing, and a pass leaves the border alone wherever its window would leave the mask.
class CQelMaskBitmap
{
public:
    /// All 255.
    CQelMaskBitmap(int width, int height);
    CQelMaskBitmap(const CQelMaskBitmap& other);
    CQelMaskBitmap(CQelMaskBitmap&&) = default;

    int Width() const { return m_levels.Width(); }
    int Height() const { return m_levels.Height(); }
    std::span<BYTE> Row(int y) { return m_levels.Row(y).first(Width()); }
    std::span<const BYTE> Row(int y) const { return m_levels.Row(y).first(Width()); }

    /// Puts the levels of an image's coverage into a rectangle of their size.
    void Print(IQelBitmap& coverage, const RECT& destination);

    void Invert();
    /// Grows the bright areas by n / 2 on every side, in a time that does not depend on n.
    void Spread(int n);
    void Shrink(int n);
    /// (n - 1) / 2 passes of `GaussianBlur3x3`.
    void Blur(int n);
    /// Sets a level wherever another mask of this size is 255.
    void FillWhere(const CQelMaskBitmap& other, BYTE level);

private:
    /// The kernel 1 2 1 / 2 4 2 / 1 2 1, over 16 and rounded down.
    void GaussianBlur3x3();
    /// Each level becomes the saturated sum of those within `reach` of it, along its column or its row.
    void ConvolveColumns(int reach);
    void ConvolveRows(int reach);

    kit::Bitmap m_levels;
};

/// Paints a colour into the target through a mask whose top-left pixel lies at `corner`.
void BlendColorThroughMask(HDC target, POINT corner, const CQelMaskBitmap& mask, COLORREF color,
                           float opacity);

} // namespace qel
