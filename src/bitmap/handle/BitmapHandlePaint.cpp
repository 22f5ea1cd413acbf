#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/MemoryDC.h"
#include "bitmap/handle/PaintArea.h"
#include "bitmap/handle/pixels/Blend.h"
#include "foundation/Geometry.h"
#include "foundation/SetIcmMode.h"
#include "kit/Paint.h"

#include <algorithm>

namespace qel {

namespace {

/// What a turned image leaves uncovered.
constexpr COLORREF kCornerFill = RGB(255, 0, 0);
/// Small enough to stay in the processor's cache from the copy in to the copy out.
constexpr int kBandPixels = 1 << 17;

/// A host's rectangle may be wider than an integer can say.
SIZE SizeOf(const RECT& rect)
{
    return {Truncate(1.0 * rect.right - rect.left), Truncate(1.0 * rect.bottom - rect.top)};
}

bool IsSameSize(const RECT& first, const RECT& second)
{
    return SizeOf(first).cx == SizeOf(second).cx && SizeOf(first).cy == SizeOf(second).cy;
}

kit::DisplayMode DisplayModeFor(const RECT& destination, const RECT& source, bool print)
{
    if (IsSameSize(destination, source) || !(print || IsResampleNonAccurate()))
        return kit::DisplayMode::Plain;
    return GetResampleFlags() == kit::SizeMode::Bicubic ? kit::DisplayMode::Bicubic
                                                        : kit::DisplayMode::Resample;
}

bool Covers(const kit::Bitmap& bitmap, const RECT& part)
{
    return part.left >= 0 && part.top >= 0 && part.right <= bitmap.Width() && part.bottom <= bitmap.Height();
}

/// Whether a logical unit is a pixel, so that an area can be copied in bands without seams.
bool IsUnscaled(HDC dc)
{
    XFORM transform{};
    return GetMapMode(dc) == MM_TEXT && GetWorldTransform(dc, &transform) && transform.eM11 == 1 &&
           transform.eM12 == 0 && transform.eM21 == 0 && transform.eM22 == 1;
}

/// Blends a 24-bit image through a grey mask straight from their rows. `from` is the pixel of both that
/// lands in the corner of the area.
void BlendPixelForPixel(HDC target, const RECT& area, const kit::Bitmap& image, const kit::Bitmap& mask,
                        POINT from)
{
    const int bandHeight = std::clamp<int>(kBandPixels / Width(area), 1, Height(area));
    const CQelMemoryDC surface(target, Width(area), bandHeight);
    for (LONG top = area.top; top < area.bottom; top += bandHeight) {
        const RECT band{area.left, top, area.right, std::min(top + bandHeight, area.bottom)};
        surface.CopyFrom(target, band);
        for (int row = 0; row < Height(band); ++row) {
            const int y = from.y + (top - area.top) + row;
            BlendRowByPixel(surface.Row(row), &image.Row(y)[from.x * kTrueColorBytes], &mask.Row(y)[from.x]);
        }
        surface.CopyTo(target, band);
    }
}

} // namespace

void CQelBitmapHandle::Paint(HDC target, const RECT& destination, const RECT& source, float rotation,
                             bool print, DWORD rasterOperation)
{
    const Picture picture = View();
    if (!picture->IsAllocated())
        Check(kit::Result::NoBitmap);

    RECT part{source.left, std::min(source.top, source.bottom), source.right,
              std::max(source.top, source.bottom)};
    kit::Bitmap rotated;
    if (rotation != 0) {
        rotated = RotatedPart(*picture, source, rotation, print);
        // Any other turn is seen through the unturned rectangle.
        const SIZE shown = IsAxisAligned(rotation) ? SIZE{rotated.Width(), rotated.Height()} : SizeOf(source);
        part = {0, 0, shown.cx, shown.cy};
        OffsetRect(&part, (rotated.Width() - shown.cx) / 2, (rotated.Height() - shown.cy) / 2);
    }

    const kit::DisplayMode previous = kit::SetDisplayMode(DisplayModeFor(destination, source, print));
    SetResult(kit::Paint(target, rotation != 0 ? rotated : *picture, part,
                         TurnedDestination(destination, rotation), rasterOperation));
    kit::SetDisplayMode(previous);
    Check(m_result);
}

kit::Bitmap CQelBitmapHandle::RotatedPart(const kit::Bitmap& bitmap, const RECT& source, float rotation,
                                          bool print)
{
    CQelBitmapHandle cropped;
    const bool whole = source.left == 0 && source.top == 0 && source.right == bitmap.Width() &&
                       source.bottom == bitmap.Height();
    if (!whole)
        cropped.CropFrom(*this, source.left, source.top, SizeOf(source).cx, SizeOf(source).cy);

    const bool resample = print && !IsAxisAligned(rotation);
    kit::Bitmap rotated;
    Check(RotateKit(whole ? bitmap : cropped.m_bitmap, rotated,
                    {Truncate(rotation * -kit::kFullTurn), !resample, resample, kCornerFill}));
    return rotated;
}

void CQelBitmapHandle::PaintMasked(HDC target, const RECT& destination, const RECT& source, float rotation,
                                   CQelBitmapHandle& mask, bool print)
{
    const RECT area = VisibleArea(target, destination, rotation);
    if (IsRectEmpty(&area))
        return;

    // Colours are managed only while GDI is given the image, which the short way never does.
    const Picture picture = View();
    const Picture cover = mask.View();
    if (rotation == 0 && IsSameSize(destination, source) && IsUnscaled(target) && !IsColorManaged(target) &&
        picture->BitsPerPixel() == kTrueColorBits && cover->IsGrey() && Covers(*picture, source) &&
        Covers(*cover, source)) {
        BlendPixelForPixel(
            target, area, *picture, *cover,
            {source.left + (area.left - destination.left), source.top + (area.top - destination.top)});
        return;
    }

    const CQelMemoryDC background(target, Width(area), Height(area));
    const CQelMemoryDC image(target, Width(area), Height(area));
    const CQelMemoryDC covered(target, Width(area), Height(area));
    background.CopyFrom(target, area);
    // Where the image paints nothing, the target stays as it is.
    std::ranges::copy(background.Bits(), image.Bits().begin());
    {
        const WindowOrigin imageOrigin(image, area);
        const WindowOrigin coverOrigin(covered, area);
        Paint(image, destination, source, rotation, print);
        SetICMMode(covered, ICM_OFF);
        mask.Paint(covered, destination, source, rotation, print);
    }
    BlendThroughMask(background, image, covered);
    background.CopyTo(target, area);
}

} // namespace qel
