#include "bitmap/handle/BitmapHandle.h"

#include "bitmap/handle/info/BitmapInformation.h"
#include "framework/Numbers.h"
#include "kit/BitmapDC.h"
#include "kit/codecs/Load.h"

#include <cmath>

namespace qel {

CQelBitmapHandle::CQelBitmapHandle(const CQelBitmapHandle& other) : m_source(other.m_source)
{
    if (other.m_bitmap.IsAllocated())
        Check(m_bitmap.CopyFrom(other.m_bitmap));
}

CQelBitmapHandle::CQelBitmapHandle(CQelBitmapHandle&& other) noexcept
{
    *this = std::move(other);
}

CQelBitmapHandle& CQelBitmapHandle::operator=(const CQelBitmapHandle& other)
{
    return this == &other ? *this : *this = CQelBitmapHandle(other);
}

CQelBitmapHandle& CQelBitmapHandle::operator=(CQelBitmapHandle&& other) noexcept
{
    m_bitmap = std::move(other.m_bitmap);
    m_source = std::exchange(other.m_source, std::nullopt);
    m_result = other.m_result;
    return *this;
}

void CQelBitmapHandle::Reset()
{
    Adopt({});
}

void CQelBitmapHandle::Create(int width, int height, int bitsPerPixel, kit::Colors palette)
{
    Reset();
    const int depth = bitsPerPixel == 8 && palette.empty() ? kit::kGreyDepth : bitsPerPixel;
    Check(m_bitmap.Create(width, height, depth, kit::RowOrder::BottomUp, palette));
}

void CQelBitmapHandle::Adopt(kit::Bitmap bitmap)
{
    m_bitmap = std::move(bitmap);
    m_source.reset();
}

SIZE CQelBitmapHandle::GetSize() const
{
    return m_source ? DecodedSize(m_source->info) : SIZE{m_bitmap.Width(), m_bitmap.Height()};
}

int CQelBitmapHandle::GetBitsPerPixel() const
{
    return m_source ? m_source->info.bitsPerPixel : m_bitmap.BitsPerPixel();
}

std::uint64_t CQelBitmapHandle::GetMemorySize() const
{
    const SIZE size = GetSize();
    return Truncate<std::uint64_t>(std::abs(GetBitsPerPixel() / 8.0 * size.cx * size.cy));
}

void CQelBitmapHandle::GetInformation(CQelBitmapInformation& information) const
{
    CheckKit(m_source ? kit::Result::Success : kit::Result::Failure);
    information.FromFileInfo(m_source->info);
}

void CQelBitmapHandle::GetFileInformation(const std::string& path, CQelBitmapInformation& information)
{
    const CQelKitFileInfo info = CQelBitmapHandle().ReadRasterInfo(path);
    information.FromFileInfo(info);
    if (!IsMultiResolutionFormat(info.format) ||
        kit::Failed(kit::GetStoredSizes(path, information.resolutions)))
        information.resolutions.clear();
}

kit::Bitmap& CQelBitmapHandle::GetBitmap()
{
    DecodeSource();
    return m_bitmap;
}

void CQelBitmapHandle::DecodeSource()
{
    if (!m_source)
        return;
    const kit::LoadOptions options{.orientation = AdjustOrientation(m_source->info.orientation)};
    const kit::Result result = m_source->bytes ? kit::LoadMemory(*m_source->bytes, m_bitmap, options)
                                               : LoadFileWithRetry(m_source->path, m_bitmap, options);
    // Lack of memory says nothing against the source, which may be the only copy of the picture.
    if (result != kit::Result::NoMemory)
        m_source.reset();
    Check(result);
}

kit::BitmapDC CQelBitmapHandle::CreateDC()
{
    kit::BitmapDC dc;
    dc.Open(GetBitmap());
    return dc;
}

kit::Bitmap& CQelBitmapHandle::GetTrueColor()
{
    Check(RunKitOperation(GetBitmap(), m_bitmap, kTrueColorBits));
    return m_bitmap;
}

const kit::Bitmap& CQelBitmapHandle::WorkingImage(CQelBitmapHandle& image, kit::Bitmap& converted)
{
    const kit::Bitmap& bitmap = image.GetBitmap();
    if (bitmap.BitsPerPixel() == kTrueColorBits)
        return bitmap;
    Check(RunKitOperation(bitmap, converted, kTrueColorBits));
    return converted;
}

} // namespace qel
