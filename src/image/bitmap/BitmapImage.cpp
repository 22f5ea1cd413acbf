/*
 * Holds the properties of an image that shows one bitmap object, and exposes its interfaces. The
 * COM parts forward to the image's methods, which reach the bitmap through GetBitmap, so that the
 * object is made on first need. The edits here set the modified flag only after the bitmap has
 * taken them. The stream part drops the cache argument, as the stream form keeps its bitmaps
 * inline.
 */
#include "image/bitmap/BitmapImage.h"

#include "bitmap/Bitmap.h"
#include "framework/ComError.h"
#include "image/base/ContextPersistence.h"
#include "image/bitmap/DisplayGeometry.h"

#include <qel/Composition.h>

namespace qel {

namespace {

class BitmapImagePart final : public Part<CQelBitmapImage, IQelBitmapImage>
{
    STDMETHODIMP GetBitmap(IQelBitmap** bitmap) override
    {
        return Guard([&] { HandOut(bitmap, [&] { return Object().GetBitmap(); }); });
    }

    STDMETHODIMP PutBitmap(IQelBitmap* bitmap) override
    {
        return Guard([&] { Object().SetBitmap(bitmap); });
    }
};

class LookupTablePart final : public Part<CQelBitmapImage, IQelBitmapLUT>
{
    STDMETHODIMP ApplyLUT(const VARIANT* tables) override
    {
        return Guard([&] { Object().ApplyLUT(In(tables)); });
    }
};

class StreamFormPart final : public PersistArchivePart<CQelBitmapImage>
{
    STDMETHODIMP Load(IStream* stream, IUnknown*, BOOL loadNow) override
    {
        return Guard([&] { Object().Load(Out(stream), loadNow); });
    }

    STDMETHODIMP Save(IStream* stream, BOOL clearDirty, IUnknown*) override
    {
        return Guard([&] { Object().Save(Out(stream), clearDirty); });
    }
};

} // namespace

CQelBitmapImage::CQelBitmapImage(const CQelBitmapImage& other) : ImageClass(other)
{
    ExposeInterfaces();
    // Tests the member rather than calling GetBitmap, so copying an image that has no bitmap yet
    // creates none on either side.
    if (other.m_bitmap) {
        const ComPtr<IQelBitmap> bitmap = GetBitmap();
        PassOnFailure(bitmap->Assign(NativeBitmap(other.m_bitmap).Object()), bitmap);
    }
}

void CQelBitmapImage::ExposeInterfaces()
{
    Expose<BitmapImagePart>();
    Expose<LookupTablePart>();
    Expose<PersistStoragePart<CQelBitmapImage>>();
    Expose<StreamFormPart>();
    ExposeBitmapDisplay();
    ExposeMask();
    ExposeAuxBitmap();
    ExposeColorSpaceHolder();
    ExposeBlitRects();
    ExposeEffectList();
}

ComPtr<IQelBitmap> CQelBitmapImage::GetBitmap()
{
    if (!m_bitmap)
        m_bitmap = CreateBitmapObject();
    return m_bitmap;
}

void CQelBitmapImage::SetBitmap(IQelBitmap* bitmap)
{
    // Null is allowed: it drops the bitmap, and the next GetBitmap makes an empty one.
    m_bitmap = bitmap;
    SetModified(true);
}

void CQelBitmapImage::ApplyLUT(const VARIANT& tables)
{
    Native()->ApplyLUT(tables);
    SetModified(true);
}

CQelSize CQelBitmapImage::GetSize()
{
    const SIZE pixels = Native()->GetSize();
    // One side other than zero is enough for the pixels to count: 640 by 480 gives that pixel size
    // whatever m_size holds, while 0 by 0 falls back to m_size.
    return pixels.cx != 0 || pixels.cy != 0 ? PixelSize(pixels) : m_size;
}

ComPtr<IUnknown> CQelBitmapImage::GetColorSpace()
{
    ComPtr<IUnknown> colorSpace;
    // A bitmap object without this interface answers a null colour space, not an error.
    if (const auto holder = Query<IQelColorSpaceHolder>(GetBitmap().Get()))
        PassOnFailure(holder->GetColorSpace(colorSpace.Put()), holder);
    return colorSpace;
}

void CQelBitmapImage::SetColorSpace(IUnknown* colorSpace)
{
    // Without a holder the call does nothing and leaves the modified flag as it was.
    if (const auto holder = Query<IQelColorSpaceHolder>(GetBitmap().Get())) {
        PassOnFailure(holder->PutColorSpace(colorSpace), holder);
        SetModified(true);
    }
}

} // namespace qel
