// Every operation here builds its result first and only then lets go of the old data: the source may be the
// bitmap itself, and a rectangle that is refused must not cost it its picture.

#include "bitmap/Bitmap.h"

#include "bitmap/object/BitmapData.h"

#include <algorithm>

namespace qel {

namespace {

constexpr COLORREF kOpaque = RGB(0, 0, 0);

struct Area
{
    int x;
    int y;
    int width;
    int height;
};

/// An area of a bitmap's final image in the pixels of its mask source, at least one each way. Nothing unless
/// the bitmap has a bitmap mask.
std::optional<Area> ScaleRectToMaskSource(CQelBitmapData& data, const Area& area)
{
    const SIZE image = data.GetFinal().GetSize();
    const SIZE mask = data.mask.source.GetSize();
    if (data.mask.type != QelMaskBitmap || image.cx == 0 || image.cy == 0 || mask.cx == 0 || mask.cy == 0)
        return std::nullopt;
    return Area{MulDiv(mask.cx, area.x, image.cx), MulDiv(mask.cy, area.y, image.cy),
                std::max(1, MulDiv(mask.cx, area.width, image.cx)),
                std::max(1, MulDiv(mask.cy, area.height, image.cy))};
}

/// Gives a bitmap that was made from another one the other's mask. A bitmap mask comes as `maskSource`,
/// reshaped like the image; the regions of any other move by `offset` so that they stay on their pixels.
void TakeOverMask(CQelBitmapData& data, CQelBitmapData& source, CQelBitmapHandle maskSource, POINT offset)
{
    if (source.mask.type != QelMaskBitmap) {
        data.mask.CopyFrom(source.mask);
        data.mask.samples.Rescale(source.GetFinal().GetSize(), offset, data.GetFinal().GetSize());
    } else if (maskSource.IsValid()) {
        data.mask.Start(QelMaskBitmap, true);
        data.mask.source = std::move(maskSource);
    }
    data.Changed(true);
}

/// The mask source of `target` once `source` has been pasted into it; empty when the source brings none.
CQelBitmapHandle PasteMaskSource(CQelBitmapData& target, CQelBitmapData& source, const Area& area)
{
    const std::optional<Area> place = ScaleRectToMaskSource(source, area);
    if (!place)
        return {};
    CQelBitmapHandle result = target.mask.source;
    if (result.IsValid()) {
        result.Paste(source.mask.source, place->x, place->y, place->width, place->height);
    } else {
        // There is nothing to paste into yet, so all around the pasted part is opaque.
        const SIZE size = target.GetFinal().GetSize();
        const Area whole = *ScaleRectToMaskSource(source, {0, 0, size.cx, size.cy});
        result.CopyRectFrom(source.mask.source, -std::max(place->x, 0), -std::max(place->y, 0), whole.width,
                            whole.height, kOpaque);
    }
    return result;
}

} // namespace

void CQelBitmap::Scale(const std::function<void(CQelBitmapHandle& result, CQelBitmapHandle& source)>& scale)
{
    const Access old = Read();
    CQelBitmapHandle image;
    scale(image, old->GetFinal());

    const Access data = Replace();
    data->GetFinal() = std::move(image);
    data->mask.CopyFrom(old->mask);
    data->Changed(true);
}

void CQelBitmap::Resize(int width, int height, int bitsPerPixel)
{
    Scale([&](auto& result, auto& source) { result.Resize(source, width, height, bitsPerPixel); });
}

void CQelBitmap::ResizeToMemorySize(std::uint32_t bytes, int bitsPerPixel)
{
    Scale([&](auto& result, auto& source) { result.ResizeToMemorySize(source, bytes, bitsPerPixel); });
}

void CQelBitmap::Resample(int width, int height)
{
    Scale([&](auto& result, auto& source) { result.Resample(source, width, height); });
}

void CQelBitmap::ResampleToMemorySize(std::uint32_t bytes)
{
    Scale([&](auto& result, auto& source) { result.ResampleToMemorySize(source, bytes); });
}

void CQelBitmap::CropFrom(const CQelBitmap& source, int x, int y, int width, int height)
{
    const SharedData from = source.Share();
    const Lock lock(m_mutex);
    CQelBitmapHandle image, maskSource;
    image.CropFrom(from->GetFinal(), x, y, width, height);
    if (const auto area = ScaleRectToMaskSource(*from, {x, y, width, height})) {
        // Place and size are rounded apart, so together they may reach a pixel beyond the edge.
        const SIZE size = from->mask.source.GetSize();
        maskSource.CropFrom(from->mask.source, std::min<int>(area->x, size.cx - area->width),
                            std::min<int>(area->y, size.cy - area->height), area->width, area->height);
    }

    const Access data = Replace();
    data->GetFinal() = std::move(image);
    TakeOverMask(*data, *from, std::move(maskSource), {x, y});
}

void CQelBitmap::PasteFrom(const CQelBitmap& source, int x, int y, int width, int height)
{
    const SharedData from = source.Share();
    const Access data = Edit();
    CQelBitmapHandle& image = data->GetFinal();
    CQelBitmapHandle maskSource = PasteMaskSource(*data, *from, {x, y, width, height});
    image.Paste(from->GetFinal(), x, y, width, height);
    TakeOverMask(*data, *from, std::move(maskSource), {-x, -y});
}

void CQelBitmap::CopyRect(const CQelBitmap& source, int x, int y, int width, int height, COLORREF fill)
{
    const SharedData from = source.Share();
    const Lock lock(m_mutex);
    CQelBitmapHandle image, maskSource;
    image.CopyRectFrom(from->GetFinal(), x, y, width, height, fill);
    if (const auto area = ScaleRectToMaskSource(*from, {x, y, width, height}))
        maskSource.CopyRectFrom(from->mask.source, area->x, area->y, area->width, area->height, kOpaque);

    const Access data = Replace();
    data->draftEnabled = from->draftEnabled;
    data->draftMemoryBudget = from->draftMemoryBudget;
    data->GetFinal() = std::move(image);
    TakeOverMask(*data, *from, std::move(maskSource), {x, y});
}

} // namespace qel
