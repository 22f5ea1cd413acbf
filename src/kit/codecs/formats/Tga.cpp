/*
 * Reads and writes TGA files, and judges from the first bytes whether something is one. Reading
 * follows the file's order: header, label, colour map, then the rows, plain or run-length packed,
 * each turned the right way round in place. Grey with alpha becomes 32-bit colour, and 15-bit
 * pixels are handled as 16-bit ones. Writing produces uncompressed files with the bottom row
 * first.
 */
#include "kit/Dib.h"
#include "kit/Palette.h"
#include "kit/Rows.h"
#include "kit/codecs/formats/Formats.h"
#include "kit/pixels/PixelAccess.h"

#include <algorithm>

namespace kit {
namespace {

enum Kind : BYTE
{
    kMapped = 1,
    kTrueColor = 2,
    kGrey = 3,
};

#pragma pack(push, 1)
// Laid out byte for byte as in the file, so it can be read and written in one piece; the packing
// and the size check below keep it so.
struct Header
{
    static constexpr BYTE kRuns = 0x08;
    static constexpr BYTE kAlphaBits = 0x0F;
    static constexpr BYTE kRightToLeft = 0x10;
    static constexpr BYTE kTopDown = 0x20;
    static constexpr BYTE kInterleaving = 0xC0;

    BYTE labelBytes;
    BYTE hasMap;
    BYTE type; ///< A `Kind`, and `kRuns`.
    WORD firstEntry;
    WORD entryCount;
    BYTE entryBits;
    WORD left;
    WORD top;
    WORD width;
    WORD height;
    BYTE pixelBits;
    BYTE descriptor;

    // Run-length types are the plain ones plus 8: type 10 is true colour in runs, and 10 without
    // kRuns is 2.
    int GetKind() const { return type & ~kRuns; }
    /// Grey with a byte of alpha to each pixel, which the bitmap holds as colour with alpha.
    bool IsGreyWithAlpha() const { return GetKind() == kGrey && pixelBits == 16; }
    int StoredBytes() const { return WholeBits(pixelBits) / 8; }

private:
    static int WholeBits(int bits) { return bits == 15 ? 16 : bits; }
};
#pragma pack(pop)
static_assert(sizeof(Header) == 18);

bool IsColorDepth(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

/// Reads the colour map, which a file may have without using it.
bool ReadMap(Input& input, const Header& header, std::array<RGBQUAD, 256>& palette)
{
    const int bits = header.entryBits == 15 ? 16 : header.entryBits;
    // Entries past the palette's 256 are still read, since the pixels start right after the map.
    // With firstEntry 250 and entryCount 10, six entries are stored and four dropped.
    for (std::size_t i = 0; header.hasMap && i < header.entryCount; ++i) {
        PixelValue entry;
        if (!input.Read(std::span(entry).first(bits / 8)))
            return false;
        if (header.firstEntry + i < palette.size())
            ConvertRow(entry.data(), bits, {}, &palette[header.firstEntry + i].rgbBlue, 32, 1);
    }
    return true;
}

/// Unpacks run-length packets, which may reach from one row into the next.
class Packets
{
public:
    Packets(Input& input, std::size_t pixelBytes) : m_input(input), m_pixelBytes(pixelBytes) {}

    bool Read(std::span<BYTE> row)
    {
        while (!row.empty()) {
            if (m_left == 0 && !Begin())
                return false;
            // The row and m_left are both whole numbers of pixels, so the part is too, and the
            // copying below never splits a pixel.
            const auto part = row.first(std::min(row.size(), m_left));
            if (!m_repeats && !m_input.Read(part))
                return false;
            for (std::size_t at = 0; m_repeats && at < part.size(); at += m_pixelBytes)
                std::copy_n(m_pixel.begin(), m_pixelBytes, &part[at]);
            m_left -= part.size();
            row = row.subspan(part.size());
        }
        return true;
    }

private:
    bool Begin()
    {
        constexpr BYTE kRepeats = 0x80;
        BYTE head = 0;
        if (!m_input.ReadValue(head))
            return false;
        m_repeats = head & kRepeats;
        // Counted in bytes, and kept between calls. A head of 0x8B repeats 11 + 1 = 12 pixels; at
        // 3 bytes each that is 36 bytes, so a row of 10 pixels takes 30 and the next row gets the
        // other 6.
        m_left = ((head & ~kRepeats) + 1) * m_pixelBytes;
        return !m_repeats || m_input.Read(std::span(m_pixel).first(m_pixelBytes));
    }

    Input& m_input;
    std::size_t m_pixelBytes;
    std::size_t m_left = 0;
    bool m_repeats = false;
    PixelValue m_pixel{};
};

void Mirror(std::span<BYTE> row, std::size_t pixelBytes)
{
    // Reversing the whole row also reverses the bytes inside each pixel, which the loop then puts
    // right: a1 a2 b1 b2 becomes b2 b1 a2 a1, and then b1 b2 a1 a2.
    std::ranges::reverse(row);
    for (std::size_t at = 0; at < row.size(); at += pixelBytes)
        std::ranges::reverse(row.subspan(at, pixelBytes));
}

/// Widens a row of grey and alpha, which fills the first half of the row, to blue, green, red and alpha.
void WidenGreyWithAlpha(BYTE* row, int width)
{
    // From the end, so that no pixel is written over before it is read.
    for (int x = width - 1; x >= 0; --x) {
        // Both bytes are taken out before anything is written, because the first pixel's four
        // bytes cover its own two.
        const BYTE grey = row[2 * x], alpha = row[2 * x + 1];
        std::fill_n(row + 4 * x, 3, grey);
        row[4 * x + 3] = alpha;
    }
}

Result ReadRows(Input& input, const Header& header, Decoding& decoding)
{
    const std::size_t pixelBytes = header.StoredBytes();
    const bool topDown = header.descriptor & Header::kTopDown;
    // One unpacker serves the whole picture, as a packet begun in one row may have pixels left for
    // the next.
    Packets packets(input, pixelBytes);
    for (int i = 0; i < header.height; ++i) {
        BYTE* const start = decoding.Row(topDown ? i : header.height - 1 - i);
        // Covers the bytes that the file stores, which for grey with alpha is half of the bitmap's
        // row.
        const std::span row(start, header.width * pixelBytes);
        if (!(header.type & Header::kRuns ? packets.Read(row) : input.Read(row)))
            return Result::ReadFailed;
        // Has to come before the widening, since pixelBytes is the size of a pixel as stored.
        if (header.descriptor & Header::kRightToLeft)
            Mirror(row, pixelBytes);
        if (header.IsGreyWithAlpha())
            WidenGreyWithAlpha(start, header.width);
        if (const Result result = decoding.Advance(i); Failed(result))
            return result;
    }
    if (!decoding.info.HasAlpha())
        MakeUnusedAlphaOpaque(decoding.Picture());
    return Result::Success;
}

} // namespace

// The format has no signature at its start, so the header's fields have to make sense together.
// ReadTga does not repeat these tests: the map and row code builds on the depths accepted here,
// and a new one must be handled there too.
bool LooksLikeTga(std::span<const BYTE> start)
{
    if (start.size() < sizeof(Header))
        return false;
    const auto header = Load<Header>(start.data());
    if (header.width == 0 || header.height == 0 || (header.descriptor & Header::kInterleaving) ||
        header.hasMap > 1 || (header.hasMap && !IsColorDepth(header.entryBits)))
        return false;
    if (header.GetKind() == kTrueColor)
        return IsColorDepth(header.pixelBits);
    return header.IsGreyWithAlpha() ||
           (header.pixelBits == 8 &&
            (header.GetKind() == kGrey || (header.GetKind() == kMapped && header.hasMap)));
}

Result ReadTga(Input& input, Decoding& decoding)
{
    Header header;
    if (!input.ReadValue(header))
        return Result::ReadFailed;
    FileInfo& info = decoding.info;
    info.format = Format::Tga;
    info.width = header.width;
    info.height = header.height;
    info.bitsPerPixel = header.IsGreyWithAlpha() ? 32 : header.StoredBytes() * 8;
    info.compression = header.type & Header::kRuns ? "Run Length" : "None";
    // Four bytes to a pixel are not enough: the descriptor must also count some alpha bits.
    // Otherwise the flag stays off and ReadRows deals with the fourth byte at the end.
    if ((header.pixelBits == 32 || header.IsGreyWithAlpha()) && (header.descriptor & Header::kAlphaBits))
        info.flags |= FileInfo::kHasAlpha;
    if (!decoding.WantsPixels())
        return Result::Success;

    input.Skip(header.labelBytes);
    // Starts out as zeros, so indices that the file's map does not cover come out black.
    std::array<RGBQUAD, 256> palette{};
    if (!ReadMap(input, header, palette))
        return Result::ReadFailed;
    const Result result = decoding.Start(header.IsGreyWithAlpha()    ? Colors()
                                         : header.GetKind() == kGrey ? GreyPalette()
                                                                     : palette);
    return Failed(result) ? result : ReadRows(input, header, decoding);
}

Result WriteTga(Output& output, Encoding& encoding)
{
    const Colors map = encoding.IsGrey() ? Colors() : encoding.Palette();
    Header header{};
    header.type = encoding.IsGrey() ? kGrey : kTrueColor;
    if (!map.empty()) {
        header.type = kMapped;
        header.hasMap = true;
        header.entryCount = map.size();
        header.entryBits = 24;
    }
    header.width = encoding.Width();
    header.height = encoding.Height();
    header.pixelBits = encoding.BitsPerPixel();
    // With kTopDown left clear, the file declares its rows to run from the bottom up, which is why
    // the last line asks for them in reverse.
    header.descriptor = HasAlpha(header.pixelBits) ? 8 : 0;

    output.WriteValue(header);
    // Three bytes from rgbBlue on are blue, green and red, which matches the 24-bit entries
    // declared above; the reserved byte is left out.
    for (const RGBQUAD& color : map)
        output.Write({&color.rgbBlue, 3});
    return encoding.WriteRows([&](int i) { return output.Write(encoding.Row(header.height - 1 - i)); });
}

} // namespace kit
