// The final image comes in from files, streams, Windows and scanners, and goes out the same ways.

#include "bitmap/Bitmap.h"

#include "bitmap/object/BitmapData.h"

namespace qel {

namespace {

/// Makes the alpha channel that a load has left in the mask source, if it has, the bitmap's mask.
void FinishFileLoad(CQelBitmapData& data)
{
    if (data.mask.source.IsValid()) {
        data.mask.type = QelMaskBitmap;
        data.mask.enabled = true;
    }
    data.Changed(true);
}

/// Hands `save` the image and the mask that belong in a file. The final image itself is never adjusted.
template <class Save>
void SaveAdjusted(CQelBitmapData& data, Save save)
{
    CQelBitmapHandle* mask = nullptr;
    if (data.mask.enabled) {
        data.EnsureMask();
        mask = &data.GetFinalMask();
    }
    if (data.mask.adjustments.IsNeutral()) {
        save(data.GetFinal(), mask);
        return;
    }
    // Left pending, the image might find its own file replaced, and be adjusted a second time.
    data.GetFinal().DecodeSource();
    CQelBitmapHandle adjusted = data.GetFinal();
    adjusted.ApplyAdjustments(data.mask.adjustments);
    save(adjusted, mask);
}

} // namespace

void CQelBitmap::Create(int width, int height, int bitsPerPixel, kit::Colors palette)
{
    const Access data = Replace();
    data->GetFinal().Create(width, height, bitsPerPixel, palette);
    data->Changed(false);
}

void CQelBitmap::SetWindowsBitmap(HANDLE bitmap)
{
    const Access data = Replace();
    data->GetFinal().SetWindowsBitmap(bitmap);
    data->Changed(false);
}

void CQelBitmap::SetDDB(HDC dc, HBITMAP bitmap, HPALETTE palette)
{
    const Access data = Replace();
    data->GetFinal().SetDDB(dc, bitmap, palette);
    data->Changed(false);
}

void CQelBitmap::LoadFile(const std::string& path, int bitsPerPixel)
{
    const Access data = Replace();
    data->GetFinal().LoadFile(&m_callbacks, path, bitsPerPixel, &data->mask.source);
    FinishFileLoad(*data);
}

void CQelBitmap::LoadFileFromArchive(CQelArchive& archive, int bitsPerPixel)
{
    const Access data = Replace();
    data->GetFinal().LoadFromArchive(&m_callbacks, archive, bitsPerPixel, &data->mask.source);
    FinishFileLoad(*data);
}

void CQelBitmap::LoadFileResolution(const std::string& path, SIZE resolution, int bitsPerPixel)
{
    const Access data = Replace();
    data->GetFinal().LoadFileResolution(&m_callbacks, path, resolution, bitsPerPixel);
    data->Changed(false);
}

void CQelBitmap::LoadFileStamp(const std::string& path)
{
    const Access data = Replace();
    data->GetFinal().LoadFileStamp(path);
    data->Changed(false);
}

void CQelBitmap::LoadResource(HMODULE module, const char* type, const char* name, int bitsPerPixel)
{
    const Access data = Replace();
    data->GetFinal().LoadResource(module, type, name, bitsPerPixel);
    data->Changed(true);
}

void CQelBitmap::TwainSelectSource(HWND window)
{
    CQelBitmapHandle::TwainSelectSource(window);
}

void CQelBitmap::TwainAcquire(HWND window, int bitsPerPixel)
{
    // The user may well cancel, so the old image stays until the new one is there.
    const Lock lock(m_mutex);
    CQelBitmapHandle acquired;
    acquired.TwainAcquire(window, bitsPerPixel);

    const Access data = Replace();
    data->GetFinal() = std::move(acquired);
    data->Changed(false);
}

GlobalMemory CQelBitmap::ChangeToDIB()
{
    const Access data = Edit();
    GlobalMemory dib = data->GetFinal().ChangeToDIB();
    if (dib)
        data->Clear();
    return dib;
}

GdiBitmap CQelBitmap::ChangeToDDB(HDC dc)
{
    const Access data = Edit();
    GdiBitmap bitmap = data->GetFinal().ChangeToDDB(dc);
    if (bitmap)
        data->Clear();
    return bitmap;
}

GlobalMemory CQelBitmap::GetDIB() const
{
    return Read()->GetFinal().GetDIB();
}

GdiBitmap CQelBitmap::GetDDB(HDC dc) const
{
    return Read()->GetFinal().GetDDB(dc);
}

CQelPixelBlock CQelBitmap::GetPixels(int x, int y, int width, int height) const
{
    return Read()->GetFinal().GetPixels(x, y, width, height);
}

void CQelBitmap::ReadPixels16(Pixels16& pixels) const
{
    Read()->GetFinal().ReadPixels16(pixels);
}

void CQelBitmap::SaveFile(const std::string& path, int format, int bitsPerPixel, int quality)
{
    SaveAdjusted(*Read(), [&](CQelBitmapHandle& image, CQelBitmapHandle* mask) {
        image.SaveFile(&m_callbacks, path, format, bitsPerPixel, quality, mask);
    });
}

void CQelBitmap::SaveFileToArchive(CQelArchive& archive, int format, int bitsPerPixel, int quality)
{
    SaveAdjusted(*Read(), [&](CQelBitmapHandle& image, CQelBitmapHandle* mask) {
        image.SaveToArchive(&m_callbacks, archive, format, bitsPerPixel, quality, mask);
    });
}

HDC CQelBitmap::CreateDC()
{
    const Access data = Edit();
    kit::BitmapDC context = data->GetFinal().CreateDC();
    return context ? m_contexts.emplace_back(std::move(context)).Get() : nullptr;
}

void CQelBitmap::ReleaseDC(HDC dc)
{
    const Access data = Read();
    std::erase_if(m_contexts, [dc](const kit::BitmapDC& context) { return context.Get() == dc; });
    data->Changed(true);
}

} // namespace qel
