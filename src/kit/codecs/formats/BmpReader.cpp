/*
 * Decodes Windows bitmaps. `ReadHeader` brings every accepted header version into one
 * `BITMAPV4HEADER`, refuses layouts that the rest cannot handle, and fills in `info`. `ReadPixels`
 * relies on that and on the input standing just behind the header: it reads the palette, goes to
 * the pixels, starts the decoding and unpacks the rows as runs, as two halves of deep samples, as
 * masked fields or as a plain copy. `Row` hides from all of these whether the file goes from the
 * bottom up or from the top down.
 */
#include "kit/Dib.h"
#include "kit/Palette.h"
#include "kit/Rows.h"
#include "kit/codecs/formats/Bmp.h"
#include "kit/codecs/formats/Formats.h"
#include "kit/pixels/PixelAccess.h"

#include <algorithm>
#include <bit>

namespace kit {
namespace {

constexpr DWORD kAlphaBitFields = 6;
constexpr DWORD kMaskBytes = sizeof(DWORD);

/// Blue, green, red and alpha.
using Masks = std::array<DWORD, 4>;

constexpr Masks kPackedMasks{0x001F, 0x03E0, 0x7C00, 0};
constexpr Masks kByteMasks{kBmpBlueMask, kBmpGreenMask, kBmpRedMask, 0};
constexpr Masks kByteMasksWithAlpha{kBmpBlueMask, kBmpGreenMask, kBmpRedMask, kBmpAlphaMask};

/// The bits of a pixel that a mask selects, stretched to a byte.
BYTE Field(DWORD pixel, DWORD mask)
{
    // A channel that is absent reads as 0; going on would shift by 32 and divide by zero.
    if (mask == 0)
        return 0;
    // A mask wider than 16 bits loses its low bits, so that the product with 255 fits into a
    // `DWORD`. For the mask 0xF800 the shift is 11 and `largest` 31, and a field of 16 becomes
    // (4080 + 15) / 31 = 132.
    const int shift = std::max(std::countr_zero(mask), 32 - std::countl_zero(mask) - 16);
    const DWORD largest = mask >> shift;
    return static_cast<BYTE>((((pixel & mask) >> shift) * 255 + largest / 2) / largest);
}

class BmpReader
{
public:
    BmpReader(Input& input, Decoding& decoding, const BITMAPFILEHEADER& file)
        : m_input(input), m_decoding(decoding), m_file(file)
    {
    }

    Result ReadHeader();
    Result ReadPixels();

private:
    Result ReadInfoHeader();
    bool HasKnownLayout() const;
    bool ReadPalette(std::vector<RGBQUAD>& palette);

    int BitCount() const { return m_header.bV4BitCount; }
    DWORD Compression() const { return m_header.bV4V4Compression; }
    bool HasBitFields() const { return Compression() == BI_BITFIELDS || Compression() == kAlphaBitFields; }
    bool HasRuns() const { return Compression() == BI_RLE4 || Compression() == BI_RLE8; }
    bool IsDeep() const;
    Masks GetMasks() const;
    bool NeedsUnmasking() const;
    int Depth() const;

    /// The row that the file holds as its `i`th.
    BYTE* Row(int i) { return m_decoding.Row(m_header.bV4Height < 0 ? i : m_decoding.info.height - 1 - i); }
    template <class Place>
    Result ReadRows(Place&& place);
    Result ReadDeepRows();
    Result ReadMaskedRows();
    Result ReadRuns();

    Input& m_input;
    Decoding& m_decoding;
    const BITMAPFILEHEADER m_file;
    BITMAPV4HEADER m_header{};
};

/// Brings the header of any version, and the masks that may follow it, into one form.
Result BmpReader::ReadInfoHeader()
{
    const std::uint64_t start = m_input.Position();
    DWORD size = 0;
    if (!m_input.ReadValue(size))
        return Result::ReadFailed;
    // Every header version begins with its size, so reading starts over once the size has told
    // which one it is.
    m_input.Seek(start);

    if (size == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        if (!m_input.ReadValue(core))
            return Result::ReadFailed;
        // The members not listed become 0, which stands for `BI_RGB`, no palette count and no
        // masks.
        m_header = {size, core.bcWidth, core.bcHeight, core.bcPlanes, core.bcBitCount};
        return Result::Success;
    }
    if (size < sizeof(BITMAPINFOHEADER) || size > sizeof(BITMAPV5HEADER))
        return Result::BadFormat;

    const std::span bytes(reinterpret_cast<BYTE*>(&m_header), sizeof m_header);
    if (!m_input.Read(bytes.first(sizeof(BITMAPINFOHEADER))))
        return Result::ReadFailed;
    // Behind a 40-byte header the masks follow separately, which makes 52 or 56 bytes. Longer
    // headers have them at the same place inside, so one read fills the mask members either way.
    if (HasBitFields()) {
        const DWORD masks = Compression() == BI_BITFIELDS ? 3 : 4;
        size = std::max<DWORD>(size, sizeof(BITMAPINFOHEADER) + masks * kMaskBytes);
    }
    if (!m_input.Read(
            bytes.first(std::min<std::size_t>(size, bytes.size())).subspan(sizeof(BITMAPINFOHEADER))))
        return Result::ReadFailed;
    // Of a version 5 header's 124 bytes only the first 108 are kept; this passes over the rest.
    m_input.Seek(start + size);
    return Result::Success;
}

bool BmpReader::HasKnownLayout() const
{
    if (HasBitFields())
        return BitCount() == 16 || BitCount() == 32;
    if (HasRuns())
        return BitCount() == (Compression() == BI_RLE4 ? 4 : 8);
    // 48 and 64 are refused here because a deep file states 24 or 32 and is known by its two
    // marks.
    return Compression() == BI_RGB && IsValidDepth(BitCount()) && BitCount() <= 32;
}

bool BmpReader::IsDeep() const
{
    return m_file.bfReserved1 == kDeepBmpMark1 && m_file.bfReserved2 == kDeepBmpMark2 && BitCount() >= 24 &&
           !NeedsUnmasking();
}

Masks BmpReader::GetMasks() const
{
    return {m_header.bV4BlueMask, m_header.bV4GreenMask, m_header.bV4RedMask, m_header.bV4AlphaMask};
}

bool BmpReader::NeedsUnmasking() const
{
    if (!HasBitFields())
        return false;
    const Masks masks = GetMasks();
    // Masks equal to the bitmap's own layout let `ReadPixels` copy the rows as they are.
    return BitCount() == 16 ? masks != kPackedMasks : masks != kByteMasks && masks != kByteMasksWithAlpha;
}

int BmpReader::Depth() const
{
    // Unmasked pixels are written as whole bytes, so a 16-bit file with 5-6-5 masks loads at 24
    // bits.
    if (NeedsUnmasking())
        return m_header.bV4AlphaMask != 0 ? 32 : 24;
    return IsDeep() ? 2 * BitCount() : BitCount();
}

Result BmpReader::ReadHeader()
{
    if (const Result result = ReadInfoHeader(); Failed(result))
        return result;
    if (!HasKnownLayout())
        return Result::BadFormat;
    // The positive counterpart of `LONG_MIN` does not fit into a `LONG`, so `std::abs` below could
    // not give it.
    if (m_header.bV4Height == LONG_MIN)
        return Result::Malformed;

    FileInfo& info = m_decoding.info;
    info.format = Format::Bmp;
    info.width = m_header.bV4Width;
    info.height = std::abs(m_header.bV4Height);
    info.bitsPerPixel = Depth();
    info.compression = HasRuns() ? "Run Length" : "None";
    info.SetResolution(ToDotsPerInch(m_header.bV4XPelsPerMeter), ToDotsPerInch(m_header.bV4YPelsPerMeter));
    if (HasBitFields() && m_header.bV4AlphaMask != 0)
        info.flags |= FileInfo::kHasAlpha;
    return Result::Success;
}

bool BmpReader::ReadPalette(std::vector<RGBQUAD>& palette)
{
    const std::size_t entryBytes = m_header.bV4Size == sizeof(BITMAPCOREHEADER) ? 3 : 4;
    std::size_t count = PaletteSize(BitCount());
    if (m_header.bV4ClrUsed != 0)
        count = std::min<std::size_t>(count, m_header.bV4ClrUsed);
    // Keeps the palette from running into the pixels: with the input at 54 and the pixels at 118,
    // at most 64 / 4 = 16 entries are read, even if the header claims 256.
    if (m_file.bfOffBits > m_input.Position())
        count = std::min<std::size_t>(count, (m_file.bfOffBits - m_input.Position()) / entryBytes);
    palette.resize(count);
    return std::ranges::all_of(palette, [&](RGBQUAD& color) {
        // `RGBQUAD` begins with blue, green and red, in the order of the file. When entries have 3
        // bytes, the fourth member keeps the 0 that `resize` gave it.
        return m_input.Read({&color.rgbBlue, entryBytes});
    });
}

Result BmpReader::ReadPixels()
{
    std::vector<RGBQUAD> palette;
    if (!ReadPalette(palette))
        return Result::ReadFailed;
    // Some writers leave the offset 0.
    m_input.Seek(std::max<std::uint64_t>(m_file.bfOffBits, m_input.Position()));
    // The default contents, zeros, matter to `ReadRuns`, which leaves the pixels it passes over
    // unwritten.
    if (const Result result = m_decoding.Start(palette); Failed(result))
        return result;

    if (HasRuns())
        return ReadRuns();
    if (IsDeep())
        return ReadDeepRows();
    if (NeedsUnmasking())
        return ReadMaskedRows();
    const Result result =
        ReadRows([](std::span<const BYTE> stored, BYTE* row) { std::ranges::copy(stored, row); });
    // Without an alpha mask the fourth byte of a 32-bit pixel is reserved and often 0, which would
    // look fully transparent if taken as alpha.
    if (!Failed(result) && !m_decoding.info.HasAlpha())
        MakeUnusedAlphaOpaque(m_decoding.Picture());
    return result;
}

template <class Place>
Result BmpReader::ReadRows(Place&& place)
{
    const FileInfo& info = m_decoding.info;
    std::vector<BYTE> stored(RowBytes(info.width, BitCount()));
    for (int i = 0; i < info.height; ++i) {
        if (!m_input.Read(stored))
            return Result::ReadFailed;
        // Three pixels of 24 bits take 9 bytes, and 3 more are skipped to reach the next multiple
        // of 4.
        m_input.Skip(PaddedRowBytes(info.width, BitCount()) - stored.size());
        place(stored, Row(i));
        // `Reach` would not do here: a bottom-up file delivers its last row first, and a deep one
        // needs a second pass before any row is final.
        if (const Result result = m_decoding.Advance(i); Failed(result))
            return result;
    }
    return Result::Success;
}

Result BmpReader::ReadDeepRows()
{
    // The high bytes of all rows come first, then the low bytes. Samples are little-endian in
    // memory, so stored byte 5 of a row goes to offset 11 in the first pass and to 10 in the
    // second.
    const auto readHalf = [&](std::size_t byteOfSample) {
        return ReadRows([=](std::span<const BYTE> stored, BYTE* row) {
            for (std::size_t at = 0; at < stored.size(); ++at)
                row[2 * at + byteOfSample] = stored[at];
        });
    };
    const Result result = readHalf(1);
    return Failed(result) ? result : readHalf(0);
}

Result BmpReader::ReadMaskedRows()
{
    const Masks masks = GetMasks();
    // The masks stand in the order of the bytes in memory, so taking the first 3 drops alpha when
    // the file has none.
    const auto used = std::span(masks).first(Depth() / 8);
    const std::size_t pixelBytes = BitCount() / 8;
    return ReadRows([&](std::span<const BYTE> stored, BYTE* row) {
        for (std::size_t at = 0; at < stored.size(); at += pixelBytes) {
            const DWORD pixel = pixelBytes == 2 ? Load<WORD>(&stored[at]) : Load<DWORD>(&stored[at]);
            for (const DWORD mask : used)
                *row++ = Field(pixel, mask);
        }
    });
}

/// Pixels that the runs pass over keep index 0, and those beyond the end of a row are dropped.
Result BmpReader::ReadRuns()
{
    enum Escape
    {
        kEndOfRow,
        kEndOfPicture,
        kMove
    };
    const int width = m_decoding.info.width;
    const int bits = BitCount();
    int x = 0, i = 0;
    std::array<BYTE, 256> indices;
    const auto put = [&](int count) {
        BYTE* const row = Row(i);
        for (int k = 0; k < count && x < width; ++k)
            SetIndex(row, bits, x++, GetIndex(indices.data(), bits, k));
    };

    // `i` only grows and is tested again after each change, so `put` sees no row beyond the
    // picture, even after a move past its end.
    while (i < m_decoding.info.height) {
        std::array<BYTE, 2> pair;
        if (!m_input.Read(pair))
            return Result::ReadFailed;
        const auto [count, value] = pair;
        if (count != 0) {
            // At 4 bits the value holds two indices that alternate: 0x12 with a count of 3 gives
            // 1, 2, 1.
            std::fill_n(indices.begin(), count, value);
            put(count);
        } else if (value == kEndOfRow) {
            x = 0;
            if (const Result result = m_decoding.Advance(++i); Failed(result))
                return result;
        } else if (value == kEndOfPicture) {
            // Ending early is no error; the rows not reached stay 0.
            return Result::Success;
        } else if (value == kMove) {
            if (!m_input.Read(pair))
                return Result::ReadFailed;
            x = std::min(x + pair[0], width);
            i += pair[1];
        } else {
            // Literal indices are padded to an even number of bytes: 5 pixels of 4 bits take 3
            // bytes, and 4 are read. The longest run, 255 pixels of 8 bits, reads 256 and just
            // fills `indices`.
            if (!m_input.Read(std::span(indices).first((RowBytes(value, bits) + 1) / 2 * 2)))
                return Result::ReadFailed;
            put(value);
        }
    }
    m_input.Skip(2); // the end of the picture
    return Result::Success;
}

} // namespace

Result ReadBmp(Input& input, Decoding& decoding)
{
    BITMAPFILEHEADER file;
    return input.ReadValue(file) ? ReadDib(input, decoding, file) : Result::ReadFailed;
}

Result ReadDib(Input& input, Decoding& decoding, const BITMAPFILEHEADER& file)
{
    // The input must stand at the info header. Of `file`, only the pixel offset and the two
    // reserved words are used.
    BmpReader reader(input, decoding, file);
    const Result result = reader.ReadHeader();
    return Failed(result) || !decoding.WantsPixels() ? result : reader.ReadPixels();
}

} // namespace kit
