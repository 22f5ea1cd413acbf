/*
 * Gives the tests of the composing images their shared tools: a test picture and the points to
 * sample in it, lists of what a layout produced, byte blocks of the saved records, and a cache
 * that hands back what it was given. Interface calls in the free functions go through Must, so
 * callers get plain values instead of result codes.
 */
#include "Compose.h"

#include <cmath>

bool operator==(const CQelFrame& a, const CQelFrame& b)
{
    // Expected frames are written with rounded decimals such as 70.71068, so an exact comparison
    // would fail. Rotation is compared as a plain number: 0 and 1 count as different.
    const auto close = [](double x, double y) { return std::abs(x - y) < 1e-4; };
    return a.unit == b.unit && close(a.x, b.x) && close(a.y, b.y) && close(a.width, b.width) &&
           close(a.height, b.height) && close(a.rotation, b.rotation);
}

void PrintTo(const CQelFrame& frame, std::ostream* out)
{
    *out << "unit " << static_cast<int>(frame.unit) << ": " << frame.width << " x " << frame.height << " at "
         << frame.x << ", " << frame.y << " turned by " << frame.rotation;
}

namespace test {

CQelClip ClipTo(const CQelFrame& frame)
{
    return {QelClipKind::OneFrame, frame};
}

ComPtr<IQelBitmap> Quadrants(int side)
{
    Canvas picture(2 * side, 2 * side, kBlack);
    picture.Fill({0, 0, side, side}, kRed);
    picture.Fill({side, 0, 2 * side, side}, kGreen);
    picture.Fill({0, side, side, 2 * side}, kBlue);
    return BitmapOf(picture);
}

std::vector<COLORREF> QuadrantsIn(const Canvas& canvas, const RECT& rect)
{
    const auto [left, top, right, bottom] = rect;
    // For {10, 20, 50, 40} the steps are 10 and 5, which gives the points (20, 25), (40, 25), (20,
    // 35) and (40, 35).
    const int x = (right - left) / 4;
    const int y = (bottom - top) / 4;
    return {canvas.At(left + x, top + y), canvas.At(right - x, top + y), canvas.At(left + x, bottom - y),
            canvas.At(right - x, bottom - y)};
}

void SetMask(const Image& image, const ComPtr<IQelBitmap>& mask)
{
    Must(As<IQelImageMask>(image)->PutMask(mask.Get()));
}

Image CloneOf(const Image& image)
{
    Image clone;
    Must(image->Clone(&clone));
    return clone;
}

GUID IdentityOf(const Image& image)
{
    GUID identity;
    Must(image->GetObjectID(&identity));
    return identity;
}

DWORD RenderFlagsOf(const Image& image)
{
    DWORD flags;
    Must(As<IQelImageRenderInfo>(image)->GetRenderFlags(&flags));
    return flags;
}

std::vector<LaidOut> ItemsOf(const ComPtr<IQelImageCollection>& collection)
{
    long count = 0;
    Must(collection->Count(&count));
    std::vector<LaidOut> items(count);
    for (long i = 0; i < count; ++i) {
        ComPtr<IUnknown> entry;
        Must(collection->Item(_variant_t(i), &entry));
        // These names bind to the members of LaidOut in the order of their declaration, so
        // reordering that struct would mix them up here.
        auto& [item, image, frame, deviceFrame, clip] = items[i];
        item = As<IQelImageParseItem>(entry);
        Must(item->GetImage(&image));
        Must(item->GetFrame(&frame));
        Must(item->GetInnerFrame(&deviceFrame));
        Must(item->GetClip(&clip));
    }
    return items;
}

std::vector<LaidOut> LayOut(const Image& image, const CQelFrame& frame, DWORD flags,
                            const CQelDeviceMapping& mapping, const CQelClip& clip)
{
    const auto collection = Create<IQelImageCollection>(CLSID_QelImageCollection);
    Must(image->Layout(collection.Get(), nullptr, &mapping, &frame, &clip, flags));
    return ItemsOf(collection);
}

std::vector<Image> ImagesOf(const std::vector<LaidOut>& items)
{
    std::vector<Image> images;
    for (const LaidOut& item : items)
        images.push_back(item.image);
    return images;
}

Bytes Versioned(std::initializer_list<double> values)
{
    Record record;
    for (const double value : values)
        record.Put(Hex("00 00"), value);
    return record;
}

Bytes SizeBlock(std::uint32_t unit, double width, double height, double rotation)
{
    return Joined(Hex("00 01"), unit, Versioned({width, height, rotation}));
}

Bytes PositionBlock(std::uint32_t unit, double x, double y)
{
    return Joined(Hex("00 01"), unit, Versioned({x, y}));
}

HRESULT HoldingCache::QueryInterface(REFIID iid, void** out)
{
    // With takesObjects off, the cache acts as a host that keeps images but no other objects.
    if (iid != IID_IQelObjectCache || !takesObjects)
        return HostObject::QueryInterface(iid, out);
    *out = static_cast<IQelObjectCache*>(this);
    AddRef();
    return S_OK;
}

HRESULT HoldingCache::StoreImage(IQelImage* image, GUID* key)
{
    *key = IdentityOf(images.emplace_back(image));
    return storeResult;
}

HRESULT HoldingCache::FetchImage(const GUID* key, BOOL, IQelImage** image)
{
    *image = nullptr;
    // An unknown key is no failure here: the result is S_OK with a null image.
    for (const Image& held : images) {
        if (IdentityOf(held) == *key)
            return held.CopyTo(image);
    }
    return S_OK;
}

HRESULT HoldingCache::Fetch(const GUID* key, IUnknown** object)
{
    // The key's first number is an index into the list, so Exists has to check its range before
    // the list is read.
    return Exists(key) == S_OK ? objects[key->Data1].CopyTo(object) : STG_E_FILENOTFOUND;
}

HRESULT HoldingCache::Store(IUnknown* object, GUID* key)
{
    *key = ObjectKey(objects.size());
    // The key is made from the size before the object is added, which makes it the object's index.
    // The object is kept even when storeResult reports a failure.
    objects.emplace_back(object);
    return storeResult;
}

} // namespace test
