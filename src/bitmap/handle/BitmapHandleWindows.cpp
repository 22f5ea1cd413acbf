/*
 * Exchanges images with Windows as device-dependent bitmaps and as DIBs in global memory. The
 * setters empty the handle before they convert. The ChangeTo methods give the image up once it is
 * exported, while the Get methods leave the handle as it was.
 */
#include "bitmap/handle/BitmapHandle.h"
#include "kit/Dib.h"

namespace qel {

namespace {

bool IsTrueColorSection(HBITMAP bitmap)
{
    DIBSECTION section{};
    // GetObject fills a whole DIBSECTION only for a DIB section; a plain bitmap returns a smaller
    // size.
    return GetObjectA(bitmap, sizeof(section), &section) == sizeof(section) &&
           section.dsBm.bmBitsPixel == kTrueColorBits;
}

kit::Result ConvertFromDDB(HDC dc, kit::Bitmap& target, HBITMAP bitmap, HPALETTE palette)
{
    if (GetObjectType(bitmap) != OBJ_BITMAP)
        return kit::Result::NoBitmap;
    const kit::Result result = kit::FromDdb(dc, bitmap, palette, target);
    // On success without a palette, a true-colour section is deleted here, so the caller must not
    // use it again. Other bitmaps stay the caller's.
    if (!kit::Failed(result) && !palette && IsTrueColorSection(bitmap))
        DeleteObject(bitmap);
    return result;
}

/// Gives the handle's image up when it could be exported.
template <class Exported>
Exported GiveUp(CQelBitmapHandle& handle, Exported exported)
{
    handle.SetResult(exported ? kit::Result::Success : kit::Result::Failure);
    // After a failed export the image stays in the handle.
    if (exported)
        handle.Reset();
    return exported;
}

} // namespace

void CQelBitmapHandle::SetWindowsBitmap(HANDLE bitmap)
{
    Reset();
    if (!bitmap) {
        SetResult(kit::Result::Success);
    } else if (GetObjectType(bitmap) == OBJ_BITMAP) {
        const OwnedDC display(::CreateDCA("DISPLAY", nullptr, nullptr, nullptr));
        SetDDB(display, static_cast<HBITMAP>(bitmap), nullptr);
        SetResolution(0, 0);
    } else if (GlobalFlags(bitmap) == GMEM_INVALID_HANDLE) {
        Check(kit::Result::BadParameter);
    } else {
        const GlobalMemory dib(bitmap);
        Check(kit::FromDib(dib.Get(), m_bitmap));
    }
}

CQelBitmapHandle& CQelBitmapHandle::operator=(HGLOBAL dib)
{
    Reset();
    const GlobalView view(dib);
    // No data means an empty handle, not an error.
    Check(view.Data() ? kit::FromDib({view.Data(), view.Size()}, m_bitmap) : kit::Result::Success);
    return *this;
}

void CQelBitmapHandle::SetDDB(HDC dc, HBITMAP bitmap, HPALETTE palette)
{
    Reset();
    Check(ConvertFromDDB(dc, m_bitmap, bitmap, palette));
}

GlobalMemory CQelBitmapHandle::ChangeToDIB()
{
    return GiveUp(*this, kit::ToDib(GetBitmap()));
}

GdiBitmap CQelBitmapHandle::ChangeToDDB(HDC dc)
{
    return GiveUp(*this, kit::ToDdb(dc, GetBitmap()));
}

GlobalMemory CQelBitmapHandle::GetDIB() const
{
    // Exporting a pending source goes through a copy, which is given up in place of this const
    // handle.
    return m_source ? CQelBitmapHandle(*this).ChangeToDIB() : kit::ToDib(m_bitmap);
}

GdiBitmap CQelBitmapHandle::GetDDB(HDC dc) const
{
    return m_source ? CQelBitmapHandle(*this).ChangeToDDB(dc) : kit::ToDdb(dc, m_bitmap);
}

} // namespace qel
