// Live keying: the image is keyed at the size at which it is drawn, over what the target already shows.

#include "bitmap/handle/Adjustments.h"
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/MemoryDC.h"
#include "bitmap/handle/PaintArea.h"
#include "bitmap/handle/SampleRegions.h"
#include "bitmap/handle/pixels/Blend.h"
#include "bitmap/keying/PrimatteLoader.h"
#include "foundation/Geometry.h"
#include "foundation/SetIcmMode.h"

#include <algorithm>

namespace qel {
namespace {

constexpr std::int64_t kBandBytes = 24 * 1024 * 1024;

int GetKeyingBandCount(const RECT& area)
{
    const std::int64_t bytes = std::int64_t{kTrueColorBytes} * Width(area) * Height(area);
    return static_cast<int>(std::min<std::int64_t>((bytes + kBandBytes - 1) / kBandBytes, Height(area)));
}

/// What all bands of one drawing share.
struct KeyedDrawing
{
    HDC target;
    RECT destination;
    RECT source;
    float rotation;
    bool print;
    CQelBitmapHandle& image;
    const CQelBitmapAdjustments& adjustments;
    CQelBitmapHandle regionMask; ///< empty without sample regions
};

/// Keys one area of the target offscreen.
class KeyedBand
{
public:
    KeyedBand(KeyedDrawing& drawing, const RECT& area) : m_drawing(drawing), m_area(area) {}

    void Key(IQelPrimatteEngine& engine)
    {
        m_result.CopyFrom(m_drawing.target, m_area);
        m_scratch.CopyFrom(m_drawing.target, m_area);
        PaintInPlace(m_drawing.image, m_scratch);
        DibToPixels16(m_result, m_background);
        DibToPixels16(m_scratch, m_foreground);

        Pixels16 composite(m_foreground.size());
        Pixels16 matte(m_foreground.size());
        engine.Process(m_width, m_height, m_foreground.data(), matte.data(), m_background.data(), nullptr,
                       composite.data(), matte.data());
        for (int y = 0; y < m_height; ++y)
            NarrowRow(&composite[y * m_width], m_result.Row(y).data(), m_width);

        if (!m_drawing.adjustments.IsNeutral() || IsColorManaged(m_scratch))
            AdjustForeground(composite, matte);
        if (m_drawing.regionMask.IsValid())
            ApplyRegions();
    }

    /// Copies a part of the area back.
    void Show(const RECT& part) const
    {
        const WindowOrigin origin(m_result, {m_area.left - part.left, m_area.top - part.top});
        m_result.CopyTo(m_drawing.target, part);
    }

private:
    /// Paints what falls into the area when `handle` is drawn as the image is, without colour management.
    void PaintInPlace(CQelBitmapHandle& handle, const CQelMemoryDC& surface) const
    {
        const CQelIcmModeGuard colorManagement(surface);
        colorManagement.SetMode(ICM_OFF);
        const WindowOrigin origin(surface, m_area);
        handle.Paint(surface, m_drawing.destination, m_drawing.source, m_drawing.rotation, m_drawing.print);
    }

    /// Fills the scratch surface, whose colour management is the target's, with adjusted pixels.
    void PaintAdjusted(const Pixels16& pixels) const
    {
        CQelBitmapHandle handle;
        handle.Create(m_width, m_height, kTrueColorBits);
        handle.WritePixels16(pixels);
        handle.ApplyAdjustments(m_drawing.adjustments);
        const RECT whole = {0, 0, m_width, m_height};
        handle.Paint(m_scratch, whole, whole, 0, m_drawing.print);
    }

    /// Takes the adjusted composite as far as the subject covers it, so the background stays as it was.
    void AdjustForeground(const Pixels16& composite, const Pixels16& matte) const
    {
        PaintAdjusted(composite);
        Bytes mask(m_width);
        for (int y = 0; y < m_height; ++y) {
            MatteToMask(&matte[y * m_width], mask.data(), m_width);
            BlendRowByPixel(m_result.Row(y), m_scratch.Row(y).data(), mask.data());
        }
    }

    /// Shows the adjusted image where the regions keep it, and the target where they remove it.
    void ApplyRegions() const
    {
        const CQelMemoryDC levels(m_drawing.target, m_width, m_height);
        PaintInPlace(m_drawing.regionMask, levels);
        PaintAdjusted(m_foreground);
        Bytes background(m_width * kTrueColorBytes);
        for (int y = 0; y < m_height; ++y) {
            NarrowRow(&m_background[y * m_width], background.data(), m_width);
            const BYTE* const level = levels.Row(y).data();
            const BYTE* const image = m_scratch.Row(y).data();
            BYTE* const result = m_result.Row(y).data();
            for (std::size_t at = 0; at < background.size(); at += kTrueColorBytes) {
                if (level[at] > CQelBitmapHandle::kUndecidedLevel)
                    std::copy_n(&image[at], kTrueColorBytes, &result[at]);
                else if (level[at] < CQelBitmapHandle::kUndecidedLevel)
                    std::copy_n(&background[at], kTrueColorBytes, &result[at]);
            }
        }
    }

    KeyedDrawing& m_drawing;
    const RECT m_area;
    const int m_width = Width(m_area);
    const int m_height = Height(m_area);
    const CQelMemoryDC m_result{m_drawing.target, m_width, m_height};
    const CQelMemoryDC m_scratch{m_drawing.target, m_width, m_height};
    Pixels16 m_background;
    Pixels16 m_foreground;
};

void PaintBand(KeyedDrawing& drawing, const RECT& band)
{
    const PrimatteEngine engine = RequirePrimatteEngine(drawing.adjustments.settings);

    // With its margin a band is keyed as the whole would be, so neither bands nor repainted parts show seams.
    const int margin = GetKeyingMargin(*engine);
    const RECT whole = TurnedDestination(drawing.destination, drawing.rotation);
    RECT area = band;
    InflateRect(&area, margin, margin);
    IntersectRect(&area, &area, &whole);

    KeyedBand keyed(drawing, area);
    keyed.Key(*engine);
    keyed.Show(band);
}

} // namespace

void CQelBitmapHandle::PaintKeyed(HDC target, const RECT& destination, const RECT& source, float rotation,
                                  const CQelBitmapAdjustments& adjustments, const CQelSampleRegions& regions,
                                  bool print)
{
    const RECT area = VisibleArea(target, destination, rotation);
    if (IsRectEmpty(&area))
        return;

    KeyedDrawing drawing = {target, destination, source, rotation, print, *this, adjustments};
    if (!regions.IsEmpty())
        drawing.regionMask.CreateRegionMask(regions, GetSize());

    const int bands = GetKeyingBandCount(area);
    const auto topOf = [&](int band) { return area.top + MulDiv(Height(area), band, bands); };
    for (int band = 0; band < bands; ++band)
        PaintBand(drawing, {area.left, topOf(band), area.right, topOf(band + 1)});
}

} // namespace qel
