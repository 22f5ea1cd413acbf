// A TIFF block is a header and directories of 12-byte entries, joined by offsets from the block's start:
//
//     header     byte order and magic number (4 bytes), offset of the first directory (4)
//     directory  count (2), entries, offset of the next directory (4)
//     entry      tag (2), type (2), count (4), the value when it fits and else its offset (4)

#include "bitmap/handle/info/Exif.h"

#include "framework/Numbers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qel {

namespace {

using namespace std::string_view_literals;

constexpr std::uint16_t kOrientationTag = 274;
constexpr std::uint16_t kXResolutionTag = 282;
constexpr std::uint16_t kYResolutionTag = 283;
constexpr std::uint16_t kResolutionUnitTag = 296;
constexpr std::uint16_t kExifDirectoryTag = 34665;
constexpr std::uint16_t kGpsDirectoryTag = 34853;
constexpr std::uint16_t kUserCommentTag = 37510;
constexpr std::uint16_t kInteroperabilityDirectoryTag = 40965;

constexpr int kInches = 2;
constexpr int kCentimetres = 3;

constexpr std::uint32_t kCountBytes = 2;
constexpr std::uint32_t kEntryBytes = 12;
constexpr std::uint32_t kOffsetBytes = 4;
/// A user comment begins with the name of its character code.
constexpr std::uint32_t kCommentPrefixBytes = 8;

/// Entries and texts of a sound block do not overlap. One that makes us read itself this many times over is
/// damaged, which bounds the time and the memory that it can cost.
constexpr std::size_t kMostReadings = 4;

enum class Type : std::uint16_t
{
    Byte = 1,
    Ascii = 2,
    Short = 3,
    Long = 4,
    Rational = 5,
    SignedLong = 9,
    SignedRational = 10,
};

struct Entry
{
    std::uint16_t tag;
    Type type;
    std::uint32_t count;
    std::uint32_t field; ///< where the value or its offset lies

    bool IsOne(Type wanted) const { return type == wanted && count == 1; }
};

struct Damaged
{
};

/// Reads the block in its own byte order, and raises `Damaged` for anything beyond it.
class CQelByteOrderReader
{
public:
    explicit CQelByteOrderReader(std::span<const BYTE> block) : m_block(block)
    {
        const std::span<const BYTE> mark = CheckedOffset(0, 4);
        m_bigEndian = std::ranges::equal(mark, "MM\0*"sv);
        if (!m_bigEndian && !std::ranges::equal(mark, "II*\0"sv))
            throw Damaged();
    }

    bool Holds(std::uint32_t offset, std::uint32_t need) const
    {
        return offset <= m_block.size() && need <= m_block.size() - offset;
    }

    std::span<const BYTE> CheckedOffset(std::uint32_t offset, std::uint32_t need) const
    {
        if (!Holds(offset, need))
            throw Damaged();
        return m_block.subspan(offset, need);
    }

    std::uint16_t Get16(std::uint32_t offset) const
    {
        const std::span<const BYTE> bytes = CheckedOffset(offset, 2);
        return m_bigEndian ? MAKEWORD(bytes[1], bytes[0]) : MAKEWORD(bytes[0], bytes[1]);
    }

    std::uint32_t Get32(std::uint32_t offset) const
    {
        const std::uint32_t first = Get16(offset);
        const std::uint32_t second = Get16(offset + 2);
        return m_bigEndian ? first << 16 | second : second << 16 | first;
    }

private:
    std::span<const BYTE> m_block;
    bool m_bigEndian = false;
};

class ExifWalk
{
public:
    ExifWalk(std::span<const BYTE> block, CQelKitFileInfo& info)
        : m_reader(block), m_info(info), m_allowance(block.size() * kMostReadings)
    {
    }

    void Run()
    {
        const std::uint32_t first = m_reader.Get32(4);
        if (first == 0)
            throw Damaged();
        m_directories.push_back(first);
        for (std::size_t i = 0; i < m_directories.size() && m_directories[i] != 0; ++i)
            ReadDirectory(m_directories[i]);

        // The directory that follows the first describes the thumbnail.
        const std::uint32_t next = m_reader.Get32(first + DirectoryBytes(first) - kOffsetBytes);
        if (next != 0 && m_reader.Holds(next, kCountBytes) && m_reader.Holds(next, DirectoryBytes(next)))
            m_info.flags |= m_info.kHasStamp;
        m_info.SetOrientationTag(m_orientation);
        if (m_unit == kInches || m_unit == kCentimetres)
            m_info.SetResolution(m_resolution.x, m_resolution.y, m_unit == kCentimetres);
    }

private:
    std::uint32_t DirectoryBytes(std::uint32_t offset) const
    {
        return kCountBytes + m_reader.Get16(offset) * kEntryBytes + kOffsetBytes;
    }

    void Spend(std::size_t bytes)
    {
        if (bytes > m_allowance)
            throw Damaged();
        m_allowance -= bytes;
    }

    void ReadDirectory(std::uint32_t offset)
    {
        const std::uint32_t size = m_reader.CheckedOffset(offset, DirectoryBytes(offset)).size();
        Spend(size);
        for (std::uint32_t at = offset + kCountBytes; at + kEntryBytes <= offset + size; at += kEntryBytes)
            ReadEntry({m_reader.Get16(at), Type{m_reader.Get16(at + 2)}, m_reader.Get32(at + 4), at + 8});
    }

    void ReadEntry(const Entry& entry)
    {
        if (entry.tag == kExifDirectoryTag || entry.tag == kGpsDirectoryTag ||
            entry.tag == kInteroperabilityDirectoryTag) {
            const std::uint32_t offset = m_reader.Get32(entry.field);
            if (entry.IsOne(Type::Long) && std::ranges::find(m_directories, offset) == m_directories.end())
                m_directories.push_back(offset);
            return;
        }

        Variant value = ValueOf(entry);
        NoteSetting(entry, value);
        if (value.vt != VT_EMPTY)
            m_info.tags.try_emplace(entry.tag, std::move(value));
    }

    /// The first value that is not 0 counts.
    void NoteSetting(const Entry& entry, const Variant& value)
    {
        const auto note = [&entry](std::uint16_t tag, int& setting, int number) {
            if (entry.tag == tag && setting == 0)
                setting = number;
        };
        if (entry.IsOne(Type::Short)) {
            note(kOrientationTag, m_orientation, value.uiVal);
            note(kResolutionUnitTag, m_unit, value.uiVal);
        } else if (entry.IsOne(Type::Rational) && std::isfinite(value.dblVal)) {
            note(kXResolutionTag, m_resolution.x, Truncate(value.dblVal));
            note(kYResolutionTag, m_resolution.y, Truncate(value.dblVal));
        }
    }

    /// Empty for the kinds of value that are not kept.
    Variant ValueOf(const Entry& entry)
    {
        if (entry.tag == kUserCommentTag && entry.count > kCommentPrefixBytes)
            return TextOf(entry, kCommentPrefixBytes);
        if (entry.type == Type::Ascii)
            return TextOf(entry, 0);

        Variant value;
        if (entry.IsOne(Type::Byte)) {
            value.vt = VT_UI1;
            value.bVal = m_reader.CheckedOffset(entry.field, 1).front();
        } else if (entry.IsOne(Type::Short)) {
            value.vt = VT_I2;
            value.uiVal = m_reader.Get16(entry.field);
        } else if (entry.IsOne(Type::Long) || entry.IsOne(Type::SignedLong)) {
            value.vt = VT_I4;
            value.ulVal = m_reader.Get32(entry.field);
        } else if (entry.IsOne(Type::Rational) || entry.IsOne(Type::SignedRational)) {
            value.vt = VT_R8;
            value.dblVal = QuotientOf(entry);
        }
        return value;
    }

    double QuotientOf(const Entry& entry) const
    {
        const std::uint32_t offset = m_reader.Get32(entry.field);
        const std::uint32_t numerator = m_reader.Get32(offset);
        const std::uint32_t denominator = m_reader.Get32(offset + 4);
        if (entry.type == Type::Rational)
            return 1.0 * numerator / denominator;
        return 1.0 * static_cast<std::int32_t>(numerator) / static_cast<std::int32_t>(denominator);
    }

    Variant TextOf(const Entry& entry, std::uint32_t skipped)
    {
        const std::uint32_t offset = entry.count <= kOffsetBytes ? entry.field : m_reader.Get32(entry.field);
        const std::span<const BYTE> bytes = m_reader.CheckedOffset(offset, entry.count).subspan(skipped);
        const std::string text(bytes.begin(), std::ranges::find(bytes, 0));
        Spend(text.size());
        return Variant(MakeBstr(text));
    }

    CQelByteOrderReader m_reader;
    CQelKitFileInfo& m_info;
    std::size_t m_allowance;
    std::vector<std::uint32_t> m_directories; ///< each once, in the order found
    int m_orientation = 0;
    int m_unit = 0;
    kit::Resolution m_resolution{0, 0};
};

} // namespace

bool ReadExifBlock(std::span<const BYTE> block, CQelKitFileInfo& info)
{
    try {
        ExifWalk(block, info).Run();
        return true;
    } catch (const Damaged&) {
        return false;
    }
}

} // namespace qel
