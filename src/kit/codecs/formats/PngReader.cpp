/*
 * Reads a PNG through libpng into the rows of a bitmap. ReadPng has the header read first, which
 * fills in size, depth and resolution, and goes on to the pixels only if the caller wants them. In
 * between, the reader decides whether the file holds a 16-bit bitmap stored as 24 bits, and that
 * shapes the depth, the row buffer and the conversion that follow. Errors in libpng spring one
 * shared trap, so the reading calls run inside it and a failure comes back as false.
 */
#include "kit/Dib.h"
#include "kit/Rows.h"
#include "kit/codecs/formats/Formats.h"
#include "kit/codecs/formats/PngErrors.h"

#include <algorithm>
#include <array>
#include <span>

namespace kit {
namespace {

class PngReader : qel::Immovable
{
public:
    explicit PngReader(Input& input) : m_input(input) {}
    ~PngReader() { png_destroy_read_struct(&m_codec, &m_header, nullptr); }

    Result ReadHeader(FileInfo& info);
    Result ReadPixels(Decoding& decoding);

private:
    static void ReadBytes(png_structp codec, png_bytep bytes, std::size_t count);

    int SampleBits() const { return png_get_bit_depth(m_codec, m_header); }
    int ColorType() const { return png_get_color_type(m_codec, m_header); }
    bool HasTransparency() const { return png_get_valid(m_codec, m_header, PNG_INFO_tRNS); }
    bool HasAlphaChannel() const { return ColorType() & PNG_COLOR_MASK_ALPHA; }
    bool IsIndexed() const;
    bool HoldsPackedPixels(std::uint64_t start);
    bool HasOlderPackedShape(std::uint64_t start);
    int Depth() const;
    std::vector<RGBQUAD> Palette() const;
    std::vector<BYTE> PaletteAlpha() const;
    int AskForBitmapRows(int depth);

    Input& m_input;
    // The order of these members matters: the codec is given the trap's address, and the header is
    // made from the codec. Without a codec libpng makes no header, so ReadHeader's one test of
    // m_header covers both failures.
    ErrorTrap m_trap;
    png_structp m_codec = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &m_trap, OnPngError, OnPngWarning,
                                                   nullptr, PngAllocate, PngFree);
    png_infop m_header = png_create_info_struct(m_codec);
    bool m_packed = false;
};

void PngReader::ReadBytes(png_structp codec, png_bytep bytes, std::size_t count)
{
    if (!static_cast<Input*>(png_get_io_ptr(codec))->Read({bytes, count}))
        png_error(codec, "");
}

bool PngReader::IsIndexed() const
{
    // Grey of up to 8 bits counts as indexed, with a ramp of greys for its palette. 16-bit grey
    // and grey with alpha are widened to colour instead.
    return ColorType() == PNG_COLOR_TYPE_PALETTE || (ColorType() == PNG_COLOR_TYPE_GRAY && SampleBits() <= 8);
}

/// `start` is where the file begins in the input, and the input stands at the pixels.
bool PngReader::HoldsPackedPixels(std::uint64_t start)
{
    png_color_8p bits = nullptr;
    const bool fiveBits = ColorType() == PNG_COLOR_TYPE_RGB && SampleBits() == 8 &&
                          png_get_interlace_type(m_codec, m_header) == PNG_INTERLACE_NONE &&
                          png_get_sBIT(m_codec, m_header, &bits) && bits->red == kPackedSampleBits &&
                          bits->green == kPackedSampleBits && bits->blue == kPackedSampleBits;
    if (!fiveBits)
        return false;
    // ReadHeader has libpng keep the mark alone among the chunks it does not know. Only the chunks
    // ahead of the pixels have been read by now, so the mark has to stand before them.
    png_unknown_chunkp chunks = nullptr;
    const int count = png_get_unknown_chunks(m_codec, m_header, &chunks);
    const auto marked = [](const png_unknown_chunk& chunk) {
        return std::equal(kPackedMark, kPackedMark + 4, chunk.name);
    };
    return std::ranges::any_of(std::span(chunks, count), marked) || HasOlderPackedShape(start);
}

/// Files that the library wrote before it marked them: nothing but the header, the significant bits and the
/// resolution before the pixels, compressed at a fast level. Other programs add chunks or compress harder.
bool PngReader::HasOlderPackedShape(std::uint64_t start)
{
    constexpr std::uint64_t kSignature = 8, kChunkFrame = 12, kHeader = kChunkFrame + 13;
    constexpr std::uint64_t kSampleBits = kChunkFrame + 3, kResolution = kChunkFrame + 9;
    // libpng has read the length and the name of the first chunk of pixels.
    constexpr std::uint64_t kPixelsFrame = 8;
    // This comes to 8 + 25 + 15 + 8 = 56 bytes, or 77 with the 21 of a resolution chunk. One more
    // chunk, even an empty one, adds at least 12 and fails the test.
    constexpr std::uint64_t kBare = kSignature + kHeader + kSampleBits + kPixelsFrame;
    const bool hasResolution = png_get_valid(m_codec, m_header, PNG_INFO_pHYs);
    if (m_input.Position() - start != kBare + (hasResolution ? kResolution : 0))
        return false;

    // zlib's header: deflate, and the level of compression in the top two bits of its second byte.
    constexpr BYTE kDeflate = 8, kFastLevel = 1;
    std::array<BYTE, 2> zlib;
    const std::uint64_t pixels = m_input.Position();
    const bool read = m_input.Read(zlib);
    // libpng has yet to read these two bytes as pixel data, so the position is put back whether or
    // not the read worked. As an example, 0x78 0x5E passes: the low half of 0x78 is 8, and 0x5E >>
    // 6 is 1.
    m_input.Seek(pixels);
    return read && (zlib[0] & 0x0F) == kDeflate && zlib[1] >> 6 == kFastLevel;
}

int PngReader::Depth() const
{
    // Callers look for a palette's alpha at 8 bits only, and no bitmap has 2.
    if (IsIndexed())
        return HasTransparency() || SampleBits() == 2 ? 8 : SampleBits();
    // Alpha goes before the packed case. With it, 8-bit samples make 32 bits and 16-bit samples
    // 64, grey included; without it they make 24 and 48.
    if (HasAlphaChannel() || HasTransparency())
        return 4 * SampleBits();
    return m_packed ? 16 : 3 * SampleBits();
}

std::vector<RGBQUAD> PngReader::Palette() const
{
    if (ColorType() != PNG_COLOR_TYPE_PALETTE)
        return GreyRamp(SampleBits());
    png_colorp colors = nullptr;
    int count = 0;
    png_get_PLTE(m_codec, m_header, &colors, &count);
    std::vector<RGBQUAD> palette;
    for (const png_color& color : std::span(colors, count))
        palette.push_back({color.blue, color.green, color.red, 0});
    return palette;
}

std::vector<BYTE> PngReader::PaletteAlpha() const
{
    png_bytep alpha = nullptr;
    int count = 0;
    png_color_16p key = nullptr;
    if (!IsIndexed() || !png_get_tRNS(m_codec, m_header, &alpha, &count, &key))
        return {};
    if (ColorType() == PNG_COLOR_TYPE_PALETTE)
        return {alpha, alpha + count};
    // A grey file names one transparent level: key 3 gives 255, 255, 255, 0, and the levels above
    // the key are left out.
    std::vector<BYTE> levels(key->gray + 1, 255);
    levels.back() = 0;
    return levels;
}

Result PngReader::ReadHeader(FileInfo& info)
{
    if (!m_header)
        return Result::NoMemory;
    const std::uint64_t start = m_input.Position();
    const bool read = m_trap.Run([&] {
        png_set_read_fn(m_codec, &m_input, ReadBytes);
        png_set_user_limits(m_codec, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        // Texts and profiles are of no use here, and a small one can unpack to megabytes.
        static constexpr png_byte kUsedChunks[] = "pHYs\0sBIT";
        // A count of -1 takes in the ancillary chunks that libpng knows, except tRNS. The next two
        // calls make exceptions, so they must come later, or pHYs and sBIT would be dropped again.
        png_set_keep_unknown_chunks(m_codec, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_keep_unknown_chunks(m_codec, PNG_HANDLE_CHUNK_AS_DEFAULT, kUsedChunks, 2);
        png_set_keep_unknown_chunks(m_codec, PNG_HANDLE_CHUNK_ALWAYS, kPackedMark, 1);
        // The chunks' own checksums cover the same bytes.
        png_set_option(m_codec, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        png_read_info(m_codec, m_header);
    });
    if (!read)
        return m_input.Fault();
    // Needs the input still at the first pixel bytes, and has to come before Depth, which looks at
    // m_packed.
    m_packed = HoldsPackedPixels(start);

    info.format = Format::Png;
    info.width = png_get_image_width(m_codec, m_header);
    info.height = png_get_image_height(m_codec, m_header);
    info.bitsPerPixel = Depth();
    info.compression = "ZIPLIB";
    info.SetResolution(ToDotsPerInch(png_get_x_pixels_per_meter(m_codec, m_header)),
                       ToDotsPerInch(png_get_y_pixels_per_meter(m_codec, m_header)));
    if (HasAlphaChannel() || HasTransparency())
        info.flags |= FileInfo::kHasAlpha;
    return Result::Success;
}

/// Answers the number of passes.
int PngReader::AskForBitmapRows(int depth)
{
    if (depth == 8) {
        // Gives each sample of fewer than 8 bits its own byte without scaling it, so it remains an
        // index into the palette. Depths 1 and 4 keep the rows packed as PNG has them.
        png_set_packing(m_codec);
    } else if (depth > 8) {
        if (HasTransparency())
            png_set_tRNS_to_alpha(m_codec);
        if (!(ColorType() & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(m_codec);
        png_set_bgr(m_codec);
        png_set_swap(m_codec);
    }
    // Must precede png_read_update_info, which settles the row layout from the requests made so
    // far. The answer is 7 for an interlaced file and 1 otherwise.
    const int passes = png_set_interlace_handling(m_codec);
    png_read_update_info(m_codec, m_header);
    return passes;
}

Result PngReader::ReadPixels(Decoding& decoding)
{
    if (const Result result = decoding.Start(Palette()); Failed(result))
        return result;
    decoding.paletteAlpha = PaletteAlpha();
    const FileInfo& info = decoding.info;
    int passes = 0;
    if (!m_trap.Run([&] { passes = AskForBitmapRows(info.bitsPerPixel); }))
        return m_input.Fault();

    // Only a packed file has depth 16. One buffer can serve all its rows because HoldsPackedPixels
    // refuses interlaced files, whose later passes need the pixels that earlier ones left in the
    // same row.
    std::vector<BYTE> unpacked(info.bitsPerPixel == 16 ? RowBytes(info.width, 24) : 0);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < info.height; ++y) {
            BYTE* const row = unpacked.empty() ? decoding.Row(y) : unpacked.data();
            if (!m_trap.Run([&] { png_read_row(m_codec, row, nullptr); }))
                return m_input.Fault();
            if (!unpacked.empty())
                ConvertRow(row, 24, {}, decoding.Row(y), 16, info.width);
            // Rows are finished only in the last pass. Earlier passes report no progress beyond
            // row 0, but a failure answered there still ends the decoding.
            const Result result = pass + 1 == passes ? decoding.Reach(y + 1) : decoding.Advance(0);
            if (Failed(result))
                return result;
        }
    }
    return m_trap.Run([&] { png_read_end(m_codec, nullptr); }) ? Result::Success : m_input.Fault();
}

} // namespace

Result ReadPng(Input& input, Decoding& decoding)
{
    PngReader reader(input);
    const Result result = reader.ReadHeader(decoding.info);
    return Failed(result) || !decoding.WantsPixels() ? result : reader.ReadPixels(decoding);
}

} // namespace kit
