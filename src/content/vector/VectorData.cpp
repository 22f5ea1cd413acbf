/*
 * Owns a picture as a Windows metafile or an enhanced one, together with its bounds, and moves it
 * between handles, files, archives and device contexts. Both loaders convert Windows metafiles, so
 * a loaded picture is always enhanced; a plain metafile handle comes only from outside. Such a
 * handle is drawn through an enhanced copy that is made at the first drawing and kept.
 */
#include "content/vector/VectorData.h"

#include "framework/Numbers.h"
#include "kit/SafeFile.h"
#include "kit/Vector.h"

#include <cstring>

namespace qel {

namespace {

constexpr Schema kDataSchema{1};
constexpr Schema kBlockSchema{1};

// The values 0, 1 and 2 are stored in archives, so the order must not change.
enum class BlockKind : std::int32_t
{
    None,
    Metafile,
    EnhancedMetafile,
};

#pragma pack(push, 2)
/// What stands before the bits in a placeable WMF file.
struct PlaceableHeader
{
    static constexpr DWORD kKey = 0x9AC6CDD7;

    DWORD key;
    WORD handle;
    SHORT left, top, right, bottom;
    WORD unitsPerInch;
    DWORD reserved;
    WORD checksum;
};
#pragma pack(pop)
// The fields add up to 4 + 2 + 8 + 2 + 4 + 2 = 22 bytes. Default packing would pad the end to 24,
// and the bits would then be taken from the wrong offset.
static_assert(sizeof(PlaceableHeader) == 22);

/// Any frame serves the kit's copy, which is stretched anew for each drawing. In hundredths of a millimetre.
constexpr LONG kKitCopyExtent = 25400;

/// A loaded drawing keeps its proportions, and its frame encloses what it draws.
EnhancedMetafile ConvertLoadedMetafile(std::span<const BYTE> bits)
{
    return kit::ConvertMetafile(bits, MM_ISOTROPIC, 0);
}

/// Empty when the file cannot be read.
Bytes ReadWholeFile(const std::string& path)
{
    const FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size;
    // With the limit, the low half holds the whole size. A file of 4294967301 bytes would
    // otherwise pass for one of 5.
    if (!file || !GetFileSizeEx(file, &size) || size.QuadPart > MAXLONG)
        return {};
    Bytes bytes(size.LowPart);
    DWORD read = 0;
    // A short read counts as a failure, so no partial picture gets through.
    return ReadFile(file, bytes.data(), bytes.size(), &read, nullptr) && read == bytes.size()
               ? std::move(bytes)
               : Bytes();
}

} // namespace

CQelVectorData::CQelVectorData(const CQelMetafileHandles& adopted)
    : m_metafile(adopted.metafile), m_enhanced(adopted.enhancedMetafile)
{
}

// Duplicates the handles, then lets the other constructor adopt them. The kit's copy is not taken
// along; drawing makes it again when needed.
CQelVectorData::CQelVectorData(const CQelVectorData& other) : CQelVectorData(other.CopyHandles())
{
    m_bounds = other.m_bounds;
}

// Subtracts in double, because 2147483647 - (-1) does not fit in a LONG.
SIZE CQelVectorData::GetSize() const
{
    // Stored bounds can be anything.
    return {Truncate<LONG>(double(m_bounds.right) - m_bounds.left),
            Truncate<LONG>(double(m_bounds.bottom) - m_bounds.top)};
}

// Fills at most one of the two handles, and the caller owns it.
CQelMetafileHandles CQelVectorData::CopyHandles() const
{
    if (m_metafile)
        return {CheckGdi(CopyMetaFileA(m_metafile, nullptr), "CopyMetaFile"), nullptr};
    if (m_enhanced)
        return {nullptr, CheckGdi(CopyEnhMetaFileA(m_enhanced, nullptr), "CopyEnhMetaFile")};
    return {};
}

CQelMetafileHandles CQelVectorData::DetachHandles()
{
    // The copy was derived from the metafile that now leaves, and Draw would go on showing it.
    m_kitCopy.Reset();
    return {m_metafile.Release(), m_enhanced.Release()};
}

void CQelVectorData::Clear()
{
    // A temporary owner adopts the handles and frees them at the end of the scope.
    const CQelVectorData discarded(DetachHandles());
}

bool CQelVectorData::LoadFile(const std::string& path)
{
    // Expects data without a picture, as CQelVector provides it: the loaders set only the enhanced
    // handle, and a metafile still held here would take precedence when copying or saving.
    const Bytes file = ReadWholeFile(path);
    return LoadEnhanced(file) || LoadPlaceable(file);
}

bool CQelVectorData::LoadEnhanced(std::span<const BYTE> file)
{
    m_enhanced = kit::MakeEnhancedMetafile(file);
    if (!m_enhanced)
        return false;
    // Copied as bytes, since nothing aligns the header within the span. It happens only after the
    // kit has accepted the file.
    std::memcpy(&m_bounds, &file[offsetof(ENHMETAHEADER, rclBounds)], sizeof(m_bounds));
    return true;
}

bool CQelVectorData::LoadPlaceable(std::span<const BYTE> file)
{
    PlaceableHeader header;
    if (file.size() < sizeof(header))
        return false;
    std::memcpy(&header, file.data(), sizeof(header));
    if (header.key == PlaceableHeader::kKey)
        m_enhanced = ConvertLoadedMetafile(file.subspan(sizeof(header)));
    // Relies on LoadEnhanced having run first and left the handle null; it stays null when the key
    // does not match or the conversion fails.
    if (!m_enhanced)
        return false;
    m_bounds = {header.left, header.top, header.right, header.bottom};
    return true;
}

Bytes CQelVectorData::GetBits() const
{
    // Called twice: without a buffer it tells the size, with one it fetches the bits.
    const auto get = [this](UINT size, BYTE* bits) {
        return m_metafile ? GetMetaFileBitsEx(m_metafile, size, bits)
                          : GetEnhMetaFileBits(m_enhanced, size, bits);
    };
    Bytes bits(HasPicture() ? get(0, nullptr) : 0);
    // Trims to what was really fetched, so a failed second call gives an empty result.
    if (!bits.empty())
        bits.resize(get(bits.size(), bits.data()));
    return bits;
}

bool CQelVectorData::SaveFile(const std::string& path) const
{
    const Bytes bits = GetBits();
    // No bits from an existing picture is a failure. Without a picture, empty content is what gets
    // written.
    if (HasPicture() && bits.empty())
        return false;
    return !kit::Failed(kit::WriteSafely(path, bits));
}

void CQelVectorData::Load(CQelArchive& archive)
{
    ReadFrameworkSchema(archive, kDataSchema);
    // The bounds precede the picture and are read even when none follows, in the order in which
    // Save writes them.
    m_bounds = archive.ReadValue<RECT>();

    ReadFrameworkSchema(archive, kBlockSchema);
    const auto kind = archive.ReadValue<BlockKind>();
    // Any other kind ends the record here, with no length or block to read.
    if (kind != BlockKind::Metafile && kind != BlockKind::EnhancedMetafile)
        return;
    const Bytes bits = archive.ReadBlock(archive.ReadDword());
    // A Windows metafile becomes an enhanced one on loading, so saving it again writes the other
    // kind.
    m_enhanced = kind == BlockKind::Metafile ? ConvertLoadedMetafile(bits) : kit::MakeEnhancedMetafile(bits);
}

void CQelVectorData::Save(CQelArchive& archive) const
{
    archive << kDataSchema << m_bounds.left << m_bounds.top << m_bounds.right << m_bounds.bottom
            << kBlockSchema;
    if (!HasPicture()) {
        archive << BlockKind::None;
        return;
    }
    const Bytes bits = GetBits();
    // Checked before the kind and length go out, so that no block of length 0 is announced for a
    // picture.
    CheckGdi(!bits.empty(), m_metafile ? "GetMetaFileBitsEx" : "GetEnhMetaFileBits");
    archive << (m_metafile ? BlockKind::Metafile : BlockKind::EnhancedMetafile)
            << static_cast<std::uint32_t>(bits.size());
    archive.WriteBlock(bits);
}

// Const although it may fill m_kitCopy, which is only a cache: the first drawing of a plain
// metafile pays for the conversion, and later ones reuse it.
bool CQelVectorData::Draw(HDC dc, const RECT& destination, float rotation) const
{
    // Played as it is, a Windows metafile would need the mapping mode, which acts after a world transform.
    if (!m_enhanced && !m_kitCopy)
        m_kitCopy = kit::ConvertMetafile(GetBits(), MM_ANISOTROPIC, kKitCopyExtent);
    return !kit::Failed(kit::PaintVector(dc, m_enhanced ? m_enhanced : m_kitCopy, destination, rotation));
}

} // namespace qel
