/*
 * Converts a position inside a parent frame to the parent's own unit, and looks through the images
 * that a collection's parse items hold. A position is checked for its unit, offset from the
 * parent's corner and then turned about the parent's centre. Unfit units and failed COM calls
 * raise.
 */
#include "image/layout/Layout.h"

#include "foundation/Geometry.h"
#include "framework/ComError.h"
#include "image/layout/ImageCollection.h"

namespace qel {

namespace {

ComPtr<IQelImage> ImageOfItem(IQelImageCollection& collection, long index)
{
    ComPtr<IUnknown> entry;
    PassOnFailure(collection.Item(Variant(index), entry.Put()), collection);
    const ComPtr<IQelImageParseItem> item = Narrow<IQelImageParseItem>(entry.Get());
    if (!item)
        throw CQelOleException(E_NOINTERFACE);

    ComPtr<IQelImage> image;
    PassOnFailure(item->GetImage(image.Put()), item);
    // A call can succeed and still give no image; raising here lets callers use the result
    // unchecked.
    if (!image)
        throw CQelOleException(E_POINTER);
    return image;
}

} // namespace

void RequireAbsoluteUnits(const CQelFrame& frame)
{
    if (frame.unit == QelUnit::Fraction)
        throw IllegalParentFrameUnits();
}

CQelPosition PlaceInParent(const CQelPosition& position, const CQelFrame& parent)
{
    RequireAbsoluteUnits(parent);

    PointF offset = {};
    switch (position.unit) {
    case QelUnit::Device:
    case QelUnit::Pixels:
        // These two are not converted, so the parent must have the very same unit.
        if (parent.unit != position.unit)
            throw IllegalChildFrameUnits();
        offset = {position.x, position.y};
        break;
    case QelUnit::Fraction:
        offset = {position.x * parent.width, position.y * parent.height};
        break;
    case QelUnit::Inches:
    case QelUnit::Millimetres:
    case QelUnit::Twips:
        if (parent.unit == QelUnit::Pixels)
            throw IllegalParentFrameUnits();
        offset = {ConvertUnitValue(position.x, position.unit, parent.unit),
                  ConvertUnitValue(position.y, position.unit, parent.unit)};
        break;
    default:
        return {parent.unit, 0, 0};
    }

    // A frame's x and y are its centre. With a 200 by 100 parent centred on (100, 50), the
    // fraction (0.25, 0.5) gives the offset (50, 50) and the point (50, 50); half a turn makes it
    // (150, 50).
    const PointF upright = {parent.x - parent.width / 2 + offset.x, parent.y - parent.height / 2 + offset.y};
    const PointF turned = RotatePoint(upright, {parent.x, parent.y}, parent.rotation);
    return {parent.unit, turned.x, turned.y};
}

ComPtr<IQelImageCollection> CreateCollection()
{
    return MakeObject<CQelImageCollection>()->As<IQelImageCollection>();
}

bool AnyImageOf(IQelImageCollection& collection, const std::function<bool(IQelImage*)>& test)
{
    long count = 0;
    PassOnFailure(collection.Count(&count), collection);
    for (long index = 0; index < count; ++index) {
        // The temporary holds the image until the test returns. The first match ends the walk, so
        // later entries go unchecked.
        if (test(ImageOfItem(collection, index).Get()))
            return true;
    }
    return false;
}

} // namespace qel
