#include "bitmap/handle/BitmapHandle.h"

#include "bitmap/handle/ArchiveTransfer.h"
#include "bitmap/handle/RecentPictures.h"
#include "bitmap/handle/info/BitmapInformation.h"
#include "foundation/ArchiveFile.h"
#include "framework/Numbers.h"
#include "kit/BitmapDC.h"
#include "kit/codecs/Load.h"

#include <cmath>

namespace qel {

CQelBitmapHandle::CQelBitmapHandle(const CQelBitmapHandle& other) : m_source(other.m_source)
{
    if (other.m_bitmap.IsAllocated())
        Check(m_bitmap.ShareFrom(other.m_bitmap));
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
    // The caller may write the pixels where the bitmap cannot see it, as a device context does.
    Check(m_bitmap.Own());
    return m_bitmap;
}

CQelBitmapHandle::Picture CQelBitmapHandle::View()
{
    if (!m_source)
        return {Picture(), &m_bitmap};
    // Whatever is drawn, an unedited picture is stored as its file.
    HoldFile();
    if (Picture recent = RecentPictures::Find(*m_source->bytes))
        return recent;
    kit::Bitmap decoded;
    if (const kit::Result result = DecodeInto(decoded); kit::Failed(result)) {
        // The bytes cannot have changed, so a second try would fail too.
        if (result != kit::Result::NoMemory)
            m_source.reset();
        Check(result);
    }
    auto picture = std::make_shared<const kit::Bitmap>(std::move(decoded));
    RecentPictures::Keep(*m_source->bytes, picture);
    return picture;
}

void CQelBitmapHandle::DecodeSource()
{
    if (!m_source)
        return;
    // The same pixels that reading has seen, without decoding them again.
    const Picture recent = m_source->bytes ? RecentPictures::Find(*m_source->bytes) : nullptr;
    const kit::Result result = recent ? m_bitmap.CopyFrom(*recent) : DecodeInto(m_bitmap);
    // Lack of memory says nothing against the source, which may be the only copy of the picture.
    if (result != kit::Result::NoMemory)
        m_source.reset();
    Check(result);
}

kit::Result CQelBitmapHandle::DecodeInto(kit::Bitmap& bitmap, SIZE least) const
{
    const kit::Orientation orientation = AdjustOrientation(m_source->info.orientation);
    // The file stores the picture before it is turned.
    if (IsSwappedOrientation(orientation))
        std::swap(least.cx, least.cy);
    const kit::LoadOptions options{.orientation = orientation, .storedSize = least};
    return m_source->bytes ? kit::LoadMemory(*m_source->bytes, bitmap, options)
                           : LoadFileWithRetry(m_source->path, bitmap, options);
}

void CQelBitmapHandle::HoldFile()
{
    if (!m_source || m_source->bytes)
        return;
    const FileHandle file = OpenHeldFile(FILE_SHARE_READ);
    CQelArchiveFile source(file);
    // Its size is measured, not stored, so it may size the block at once and leave no steps behind in the
    // heap.
    Bytes bytes = RecentPictures::Room(BytesLeft(source));
    source.ReadExactly(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    m_source->bytes = RecentPictures::Hold(std::move(bytes));
}

CQelBitmapHandle::Picture CQelBitmapHandle::WideView(kit::Result& widened)
{
    Picture picture = View();
    widened = kit::Result::Success;
    if (picture->BitsPerPixel() >= kTrueColorBits)
        return picture;
    // Reading widens a shallow image, but must not cost a deep one its alpha or its fine samples.
    picture.reset();
    widened = RunKitOperation(GetBitmap(), m_bitmap, kTrueColorBits);
    return View();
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

CQelBitmapHandle::Picture CQelBitmapHandle::WorkingImage(CQelBitmapHandle& image, kit::Bitmap& converted)
{
    Picture picture = image.View();
    if (picture->BitsPerPixel() == kTrueColorBits)
        return picture;
    Check(RunKitOperation(*picture, converted, kTrueColorBits));
    return {Picture(), &converted};
}

} // namespace qel
