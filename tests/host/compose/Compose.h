#pragma once

// What the tests of the composing images share.

#include "support/Images.h"
#include "support/Streams.h"

#include <vector>

bool operator==(const CQelFrame& a, const CQelFrame& b);
void PrintTo(const CQelFrame& frame, std::ostream* out);

namespace test {

inline constexpr CQelFrame kWhole = {QelUnit::Fraction, 0.5, 0.5, 1, 1};
inline constexpr CQelClip kNoClip;

CQelClip ClipTo(const CQelFrame& frame);

/// Four squares of `side` pixels: red and green above, blue and black below.
ComPtr<IQelBitmap> Quadrants(int side);
/// The colours a quarter of the way in from each corner of a rectangle, row by row.
std::vector<COLORREF> QuadrantsIn(const Canvas& canvas, const RECT& rect);

void SetMask(const Image& image, const ComPtr<IQelBitmap>& mask);
Image CloneOf(const Image& image);
GUID IdentityOf(const Image& image);
DWORD RenderFlagsOf(const Image& image);

struct LaidOut
{
    ComPtr<IQelImageParseItem> item;
    Image image;
    CQelFrame frame;
    CQelFrame deviceFrame;
    CQelClip clip;
};

std::vector<LaidOut> ItemsOf(const ComPtr<IQelImageCollection>& collection);
std::vector<LaidOut> LayOut(const Image& image, const CQelFrame& frame, DWORD flags = QelLayoutFlat,
                            const CQelDeviceMapping& mapping = PixelMapping({}), const CQelClip& clip = {});
std::vector<Image> ImagesOf(const std::vector<LaidOut>& items);

// The blocks that the records share.
Bytes Versioned(std::initializer_list<double> values);
Bytes SizeBlock(std::uint32_t unit = 2, double width = 1, double height = 1, double rotation = 0);
Bytes PositionBlock(std::uint32_t unit = 2, double x = 0.5, double y = 0.5);
Bytes Joined(const auto&... values)
{
    return Record().Put(values...);
}

/// A host's cache that merely holds what it is given: images under their identity, other objects under a
/// count.
class HoldingCache final : public HostObject<IQelImageCache>, public IQelObjectCache
{
public:
    IUnknown* Context() { return static_cast<IQelImageCache*>(this); }
    static GUID ObjectKey(unsigned long number) { return {number, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0xAA}}; }

    std::vector<Image> images;
    std::vector<ComPtr<IUnknown>> objects;
    bool takesObjects = true;
    HRESULT storeResult = S_OK;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return HostObject::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return HostObject::Release(); }

private:
    STDMETHODIMP StoreImage(IQelImage* image, GUID* key) override;
    STDMETHODIMP FetchImage(const GUID* key, BOOL, IQelImage** image) override;
    STDMETHODIMP Fetch(const GUID* key, IUnknown** object) override;
    STDMETHODIMP Store(IUnknown* object, GUID* key) override;
    STDMETHODIMP Remove(const GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP Exists(const GUID* key) override { return key->Data1 < objects.size() ? S_OK : S_FALSE; }
};

} // namespace test
