#pragma once

#include "image/base/BitmapObject.h"
#include "image/base/ImageBase.h"

namespace qel {

/// An image that shows one bitmap object, over its auxiliary bitmap and through its mask bitmap.
class CQelBitmapImage final : public ImageClass<CQelBitmapImage>
{
public:
    static constexpr CLSID kClassID = CLSID_QelBitmapImage;
    static constexpr const char* kProgID = "Larkspire.BitmapImage";

    CQelBitmapImage() { ExposeInterfaces(); }
    /// Gets a bitmap object of its own, which shares the pixels until either is edited.
    CQelBitmapImage(const CQelBitmapImage& other);

    // Properties (BitmapImage.cpp).

    /// Never null: an image without a bitmap gets an empty one.
    ComPtr<IQelBitmap> GetBitmap();
    void SetBitmap(IQelBitmap* bitmap);
    void ApplyLUT(const VARIANT& tables);

    /// The pixels of the final image; the image's own size only while the bitmap is empty.
    CQelSize GetSize() override;
    ComPtr<IUnknown> GetColorSpace() override;
    void SetColorSpace(IUnknown* colorSpace) override;

    void CalcFrame(const LayoutRequest& request) override { LayOutLeaf(request, request.clip); }

    // Drawing (BitmapImageDraw.cpp).

    DWORD GetRenderCaps() override;
    bool ReadsBackground() override;
    bool GetBlitRects(const RECT& frame, long& width, long& height, RECT& image, RECT& visible,
                      RECT& window) override;
    void Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
              const CQelClip& clip, DWORD flags) override;

    // The storage form and the stream form (BitmapImageRecord.cpp). A sink that cancels raises E_FAIL.

    void Save(IStorage& storage, IUnknown& cache);
    void Load(IStorage& storage, IUnknown& cache, BOOL loadNow);
    void Save(IStream& stream, bool clearDirty);
    void Load(IStream& stream, bool loadNow);

private:
    void ExposeInterfaces();
    NativeBitmap Native() { return NativeBitmap(GetBitmap()); }

    void DrawBitmaps(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame, const CQelClip& clip,
                     DWORD flags);

    struct Head;
    int WriteHead(CQelArchive& archive) const;
    Head ReadHead(CQelArchive& archive);
    void ReadSettings(CQelArchive& archive, IUnknown& cache);
    void ReadInlineSettings(IStream& stream);

    ComPtr<IQelBitmap> m_bitmap;
};

} // namespace qel
