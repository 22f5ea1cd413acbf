/*
 * Takes resolution, orientation and embedded stamps out of JFIF and Exif segments, and builds a
 * small Exif segment that carries a resolution. Numbers checks the bounds for the parsers, and
 * Directory looks up Exif entries on top of it. Whatever stamp is found goes through Offer, which
 * keeps the first one across all segments of a file.
 */
#include "kit/codecs/formats/JpegSegments.h"

#include "kit/codecs/formats/Formats.h"

#include <tiff.h>

namespace kit {
namespace {

using namespace std::string_view_literals;

// The sv literal keeps the two zero bytes, so the name is 6 bytes long.
constexpr auto kExifName = "Exif\0\0"sv;
constexpr std::uint32_t kEntryBytes = 12;

/// Numbers in either byte order; those that lie outside the bytes read as 0.
struct Numbers
{
    std::span<const BYTE> bytes;
    bool bigEndian = true;

    // The sum is made in 64 bits, so 32-bit offsets and sizes from a file can't wrap round and
    // seem to fit.
    bool Holds(std::uint64_t offset, std::uint64_t size) const { return offset + size <= bytes.size(); }

    std::uint32_t At(std::uint64_t offset, int size) const
    {
        std::uint32_t value = 0;
        // The bytes 01 2C in big-endian order and 2C 01 in little-endian order both give 300.
        for (int i = 0; i < size && Holds(offset, size); ++i)
            value = value << 8 | bytes[offset + (bigEndian ? i : size - 1 - i)];
        return value;
    }
};

/// An image file directory of an Exif block.
class Directory
{
public:
    Directory(const Numbers& block, std::uint32_t offset)
        : m_block(block), m_entries(offset + 2ull), m_count(offset != 0 ? block.At(offset, 2) : 0)
    {
    }

    /// The value of a tag with one whole number, or the offset of a longer one; 0 when it is missing.
    std::uint32_t Number(std::uint16_t tag) const
    {
        for (std::uint32_t i = 0; i < m_count; ++i) {
            const std::uint64_t entry = m_entries + i * kEntryBytes;
            // An entry holds tag, type, count and value at bytes 0, 2, 4 and 8. A short fills only
            // the first two bytes of the value: a big-endian 6 read as four bytes would come out
            // as 393216.
            if (m_block.At(entry, 2) == tag)
                return m_block.At(entry + 8, m_block.At(entry + 2, 2) == TIFF_SHORT ? 2 : 4);
        }
        return 0;
    }

    double Fraction(std::uint16_t tag) const
    {
        // The entry holds only the offset of the fraction, whose numerator and denominator take
        // four bytes each. A missing tag or a zero denominator gives 0.
        const std::uint64_t offset = Number(tag);
        const double denominator = m_block.At(offset + 4, 4);
        return offset != 0 && denominator != 0 ? m_block.At(offset, 4) / denominator : 0;
    }

    Directory Next() const
    {
        // The offset of the next directory stands right after the last entry.
        return {m_block, m_count != 0 ? m_block.At(m_entries + m_count * kEntryBytes, 4) : 0};
    }

private:
    // Only a reference, so the Numbers must outlive the directories made from it.
    const Numbers& m_block;
    std::uint64_t m_entries;
    std::uint32_t m_count;
};

void Offer(JpegStamp offered, FileInfo& info, JpegStamp& stamp)
{
    // The flag is set even if an earlier stamp is kept.
    info.flags |= FileInfo::kHasStamp;
    if (stamp.kind == JpegStamp::Kind::None)
        stamp = offered;
}

void ReadJfifExtension(std::span<const BYTE> segment, FileInfo& info, JpegStamp& stamp)
{
    constexpr std::size_t kCode = 5;
    constexpr std::pair<BYTE, JpegStamp::Kind> kKinds[] = {
        {0x10, JpegStamp::Kind::Jpeg}, {0x11, JpegStamp::Kind::Indexed}, {0x13, JpegStamp::Kind::Rgb}};
    for (const auto& [code, kind] : kKinds) {
        // A match means that the byte at kCode exists, so the subspan after it can at most be
        // empty.
        if (Numbers{segment}.At(kCode, 1) == code)
            Offer({kind, segment.subspan(kCode + 1)}, info, stamp);
    }
}

} // namespace

void ReadJfifSegment(std::span<const BYTE> segment, FileInfo& info, JpegStamp& stamp)
{
    if (AsText(segment).starts_with("JFXX\0"sv))
        ReadJfifExtension(segment, info, stamp);
    if (!AsText(segment).starts_with("JFIF\0"sv))
        return;
    if (info.format == Format::Unknown)
        info.format = Format::Jpeg;

    constexpr std::size_t kUnit = 7, kDensityX = 8, kDensityY = 10, kStampSize = 12;
    constexpr std::uint32_t kPerInch = 1, kPerCentimetre = 2;
    const Numbers numbers{segment};
    // With any other unit the densities give only the shape of a pixel, so no resolution is set.
    if (const std::uint32_t unit = numbers.At(kUnit, 1); unit == kPerInch || unit == kPerCentimetre)
        info.SetResolution(numbers.At(kDensityX, 2), numbers.At(kDensityY, 2), unit == kPerCentimetre);
    // The span starts at the two size bytes because ReadPlainStamp reads them first.
    if (numbers.At(kStampSize, 1) != 0 && numbers.At(kStampSize + 1, 1) != 0)
        Offer({JpegStamp::Kind::Rgb, segment.subspan(kStampSize)}, info, stamp);
}

void ReadExifSegment(std::span<const BYTE> segment, FileInfo& info, JpegStamp& stamp)
{
    if (!AsText(segment).starts_with(kExifName))
        return;
    if (info.format == Format::Unknown)
        info.format = Format::Exif;

    // Offsets within the block count from the end of the name.
    const auto bytes = segment.subspan(kExifName.size());
    const Numbers block{bytes, AsText(bytes).starts_with("MM")};
    if (block.At(2, 2) != TIFF_VERSION_CLASSIC)
        return;
    const Directory picture(block, block.At(4, 4));
    info.SetOrientationTag(picture.Number(TIFFTAG_ORIENTATION));
    // A missing unit reads as 0, which is not RESUNIT_NONE, so the resolution is then taken as per
    // inch.
    if (const std::uint32_t unit = picture.Number(TIFFTAG_RESOLUTIONUNIT); unit != RESUNIT_NONE) {
        info.SetResolution(picture.Fraction(TIFFTAG_XRESOLUTION), picture.Fraction(TIFFTAG_YRESOLUTION),
                           unit == RESUNIT_CENTIMETER);
    }

    const Directory thumbnail = picture.Next();
    const std::uint32_t offset = thumbnail.Number(TIFFTAG_JPEGIFOFFSET);
    const std::uint32_t size = thumbnail.Number(TIFFTAG_JPEGIFBYTECOUNT);
    // subspan doesn't check its range, so Holds must come first.
    if (size != 0 && block.Holds(offset, size))
        Offer({JpegStamp::Kind::Jpeg, bytes.subspan(offset, size)}, info, stamp);
}

std::vector<BYTE> MakeExifSegment(Resolution resolution)
{
    std::vector<BYTE> segment(kExifName.begin(), kExifName.end());
    const auto put = [&](std::uint32_t value, int size) {
        // Puts the lowest byte first, matching the byte order mark below: 300 in two bytes becomes
        // 2C 01.
        for (int i = 0; i < size; ++i)
            segment.push_back(static_cast<BYTE>(value >> 8 * i));
    };
    const auto putEntry = [&](std::uint16_t tag, TIFFDataType type, std::uint32_t value) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        put(value, 4);
    };

    constexpr std::uint32_t kDirectory = 8, kEntries = 3, kFractionBytes = 8;
    // 8 + 2 + 3 * 12 + 4 puts the fractions at 50 and 58, counted from the byte order mark. The
    // order of the calls below has to keep to this sum.
    constexpr std::uint32_t kFractions = kDirectory + 2 + kEntries * kEntryBytes + 4;
    put(TIFF_LITTLEENDIAN, 2);
    put(TIFF_VERSION_CLASSIC, 2);
    put(kDirectory, 4);
    put(kEntries, 2);
    putEntry(TIFFTAG_XRESOLUTION, TIFF_RATIONAL, kFractions);
    putEntry(TIFFTAG_YRESOLUTION, TIFF_RATIONAL, kFractions + kFractionBytes);
    putEntry(TIFFTAG_RESOLUTIONUNIT, TIFF_SHORT, RESUNIT_INCH);
    // No further directory follows.
    put(0, 4);
    for (const int dots : {resolution.x, resolution.y}) {
        put(dots, 4);
        put(1, 4);
    }
    return segment;
}

} // namespace kit
