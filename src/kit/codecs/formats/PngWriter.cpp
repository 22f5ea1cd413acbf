/*
 * Writes a bitmap as a PNG through libpng, without interlacing. The header chunks go out first,
 * then the rows one by one as the encoding supplies them, then the end of the file; each stage
 * runs inside the trap that libpng's errors spring. A 16-bit bitmap is stored as 24-bit colour,
 * with its significant bits and a private mark by which PngReader knows to pack it again.
 */
#include "kit/Dib.h"
#include "kit/Rows.h"
#include "kit/codecs/formats/Formats.h"
#include "kit/codecs/formats/PngErrors.h"
#include "kit/codecs/io/ReusedMemory.h"

namespace kit {
namespace {

// zlib's default level takes several times as long on a photograph, for a few percent of the size.
constexpr int kCompressionLevel = 3;
constexpr std::size_t kChunkBytes = 64 * 1024;

int ColorType(const Encoding& encoding)
{
    if (encoding.BitsPerPixel() <= 8)
        return encoding.IsGrey() ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
    return HasAlpha(encoding.BitsPerPixel()) ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
}

class PngWriter : qel::Immovable
{
public:
    ~PngWriter() { png_destroy_write_struct(&m_codec, &m_header); }

    Result Write(Output& output, Encoding& encoding);

private:
    static void WriteBytes(png_structp codec, png_bytep bytes, std::size_t count);

    void SetPalette(Colors palette);
    void WriteHeader(const Encoding& encoding);

    ErrorTrap m_trap;
    // The deflate state of a picture is as large as that of any other.
    png_structp m_codec = png_create_write_struct_2(
        PNG_LIBPNG_VER_STRING, &m_trap, OnPngError, OnPngWarning, nullptr,
        [](png_structp, png_alloc_size_t size) { return NotedIfNull(ReusedMemory::Take(size)); },
        [](png_structp, png_voidp block) { ReusedMemory::Give(block); });
    png_infop m_header = png_create_info_struct(m_codec);
};

void PngWriter::WriteBytes(png_structp codec, png_bytep bytes, std::size_t count)
{
    if (!static_cast<Output*>(png_get_io_ptr(codec))->Write({bytes, count}))
        png_error(codec, "");
}

void PngWriter::SetPalette(Colors palette)
{
    std::array<png_color, PNG_MAX_PALETTE_LENGTH> colors;
    for (std::size_t i = 0; i < palette.size(); ++i)
        colors[i] = {palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue};
    png_set_PLTE(m_codec, m_header, colors.data(), palette.size());
}

void PngWriter::WriteHeader(const Encoding& encoding)
{
    const int depth = encoding.BitsPerPixel();
    // Depths 1, 4 and 8 keep their bits per sample; 16, 24 and 32 are stored with 8, and 48 and 64
    // with 16.
    const int sampleBits = depth > 32 ? 16 : std::min(depth, 8);
    png_set_user_limits(m_codec, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_compression_level(m_codec, kCompressionLevel);
    png_set_compression_buffer_size(m_codec, kChunkBytes);
    png_set_IHDR(m_codec, m_header, encoding.Width(), encoding.Height(), sampleBits, ColorType(encoding),
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Comes after png_set_IHDR because libpng checks the number of colours against the sample bits
    // set there. It copies the colours, so SetPalette can build them in a local array.
    if (ColorType(encoding) == PNG_COLOR_TYPE_PALETTE)
        SetPalette(encoding.Palette());
    if (depth == 16) {
        const png_color_8 bits{kPackedSampleBits, kPackedSampleBits, kPackedSampleBits};
        png_set_sBIT(m_codec, m_header, &bits);
    }
    if (const auto [x, y] = encoding.GetResolution(); x > 0 && y > 0)
        png_set_pHYs(m_codec, m_header, ToDotsPerMetre(x), ToDotsPerMetre(y), PNG_RESOLUTION_METER);
    png_write_info(m_codec, m_header);
    // png_write_info has just written the chunks that precede the pixels, and no row has been
    // written yet. This is the place where PngReader, which looks for the mark before it reads
    // pixels, will find it.
    if (depth == 16)
        png_write_chunk(m_codec, kPackedMark, nullptr, 0);
    // These two concern the rows alone: blue comes first in the bitmap, and 16-bit samples have
    // their low byte first. The palette was already put in PNG's order by SetPalette.
    png_set_bgr(m_codec);
    png_set_swap(m_codec);
}

Result PngWriter::Write(Output& output, Encoding& encoding)
{
    if (!m_header)
        return Result::NoMemory;
    // The flush function does nothing but must be given: for a null one libpng falls back on its
    // own, which takes the output pointer for a C FILE.
    png_set_write_fn(m_codec, &output, WriteBytes, [](png_structp) {});
    if (!m_trap.Run([&] { WriteHeader(encoding); }))
        return Result::WriteFailed;

    std::vector<BYTE> unpacked(encoding.BitsPerPixel() == 16 ? RowBytes(encoding.Width(), 24) : 0);
    const Result result = encoding.WriteRows([&](int y) {
        // libpng copies the row before it reorders the bytes, so the encoding's own pixels stay as
        // they are.
        const BYTE* row = encoding.Row(y).data();
        if (!unpacked.empty()) {
            ConvertRow(row, 16, {}, unpacked.data(), 24, encoding.Width());
            row = unpacked.data();
        }
        return m_trap.Run([&] { png_write_row(m_codec, row); });
    });
    if (Failed(result))
        return result;
    return m_trap.Run([&] { png_write_end(m_codec, nullptr); }) ? Result::Success : Result::WriteFailed;
}

} // namespace

Result WritePng(Output& output, Encoding& encoding)
{
    return PngWriter().Write(output, encoding);
}

} // namespace kit
