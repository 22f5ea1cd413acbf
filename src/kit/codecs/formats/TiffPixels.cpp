/*
 * Turns the stored pixels of a TIFF page into bitmap rows. The constructor reads the tags and
 * sorts the page into one of four kinds: palette indices, indices with alpha, 8- or 16-bit
 * samples, or the rest, which libtiff converts. `Depth` gives the bitmap depth for that kind,
 * `Start` hands over the palette and `Read` picks the strip, tile or converting loop. The strip
 * and tile loops pass runs of one plane to `Place`, which must agree with `Depth` on the kind,
 * since both fix the size of a bitmap pixel.
 */
#include "kit/codecs/formats/TiffPixels.h"

#include "kit/Result.h"

#include "kit/Palette.h"
#include "kit/Rows.h"
#include "kit/codecs/formats/Formats.h"
#include "kit/pixels/PixelAccess.h"

#include <algorithm>
#include <limits>

namespace kit {
namespace {

// Only the planes of the colours and of the alpha are read, but a row holds all samples of its pixels.
constexpr int kMaxSamples = 32;
// A tile may be larger than its picture, but not beyond reason.
constexpr std::uint64_t kMaxTileExcess = 16 << 20;

/// Memory that costs nothing until it is written, since its size comes from a header.
using Block = PixelMemory;

} // namespace

// Members are initialised in the order of their declaration, so `m_samples` is known when the
// default of `m_photometric` depends on it.
TiffPixels::TiffPixels(TIFF* tiff)
    : m_tiff(tiff),
      m_bits(TiffTag<WORD>(tiff, TIFFTAG_BITSPERSAMPLE, 1)),
      m_samples(TiffTag<WORD>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1)),
      m_photometric(TiffTag<WORD>(tiff, TIFFTAG_PHOTOMETRIC,
                                  m_samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE)),
      m_separate(TiffTag<WORD>(tiff, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE)
{
    if (m_photometric == PHOTOMETRIC_YCBCR && !m_separate &&
        TiffTag<WORD>(tiff, TIFFTAG_COMPRESSION) == COMPRESSION_JPEG) {
        // libtiff now converts the colours itself. `m_photometric` has to follow, or `IsSampled`
        // would refuse the page.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        m_photometric = PHOTOMETRIC_RGB;
    }

    WORD extraCount = 0;
    const WORD* extras = nullptr;
    const bool declared = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extras) && extraCount > 0;
    if (IsSampled() && m_samples > ColorSamples()) {
        // A fourth sample of a file that does not say what it is has always been taken for alpha.
        m_hasAlpha = m_samples == 4 || (declared && extras[0] != EXTRASAMPLE_UNSPECIFIED);
        m_premultiplied = declared && extras[0] == EXTRASAMPLE_ASSOCALPHA;
    } else if (declared && extras[0] != EXTRASAMPLE_UNSPECIFIED) {
        // What is left of grey: values below 8 bits.
        const bool greyOrMapped = m_photometric <= PHOTOMETRIC_PALETTE && m_photometric != PHOTOMETRIC_RGB;
        // One index of 1, 2, 4 or 8 bits with its alpha behind it in the same run. Grey of 8 bits
        // with alpha does not get here, since `IsSampled` accepts it above; 8-bit palette values
        // do.
        m_indexedWithAlpha = greyOrMapped && m_samples == 2 && !m_separate && m_bits >= 1 && 8 % m_bits == 0;
        m_hasAlpha = m_indexedWithAlpha;
        m_premultiplied = m_indexedWithAlpha && extras[0] == EXTRASAMPLE_ASSOCALPHA;
        if (m_indexedWithAlpha)
            m_colors = Palette();
    }
}

/// Whether the stored values are the bitmap's palette indices.
bool TiffPixels::IsIndexed() const
{
    const bool greyOrMapped = m_photometric <= PHOTOMETRIC_PALETTE && m_photometric != PHOTOMETRIC_RGB;
    // The remainder lets 1, 2, 4 and 8 bits pass; 8 % 16 is 8, so 16-bit grey is left to
    // `IsSampled`.
    return greyOrMapped && m_samples == 1 && m_bits >= 1 && 8 % m_bits == 0;
}

/// Whether the stored values are samples of the bitmap's pixels.
bool TiffPixels::IsSampled() const
{
    // Samples beyond the colours are accepted, as `PlaceSamples` steps over those it does not use.
    return m_photometric <= PHOTOMETRIC_RGB && (m_bits == 8 || m_bits == 16) && m_samples >= ColorSamples() &&
           m_samples <= kMaxSamples && !IsIndexed();
}

int TiffPixels::Planes() const
{
    // Interleaved samples come in a single run. Separate planes are counted with alpha last, which
    // tells `PlaceSamples` when a pixel is complete.
    return m_separate ? ColorSamples() + m_hasAlpha : 1;
}

int TiffPixels::Depth() const
{
    const WORD format = TiffTag<WORD>(m_tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    if ((format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID) ||
        !TIFFIsCODECConfigured(TiffTag<WORD>(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE)))
        return 0;
    // 2-bit values are widened to 4 bits by `PlaceIndices`.
    if (IsIndexed())
        return m_bits == 2 ? 4 : m_bits;
    if (m_indexedWithAlpha)
        return 32;
    // Grey becomes three equal channels, so 16-bit grey without alpha gives 16 * 3 = 48.
    if (IsSampled())
        return m_bits * (m_hasAlpha ? 4 : 3);
    char complaint[1024];
    return m_samples <= kMaxSamples && TIFFRGBAImageOK(m_tiff, complaint) ? 24 : 0;
}

std::vector<RGBQUAD> TiffPixels::Palette() const
{
    std::vector<RGBQUAD> palette = GreyRamp(m_bits);
    const WORD *red = nullptr, *green = nullptr, *blue = nullptr;
    if (m_photometric == PHOTOMETRIC_PALETTE && TIFFGetField(m_tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) {
        // libtiff keeps a colour map that it had no room to copy as null tables.
        if (!red || !green || !blue) {
            NoteLibraryLackOfMemory();
            return palette;
        }
        // Early writers stored 8-bit values in the 16-bit entries.
        int allBits = 0;
        for (std::size_t i = 0; i < palette.size(); ++i)
            allBits |= red[i] | green[i] | blue[i];
        // One entry above 255 shows that the map uses all 16 bits: 0xFF00 >> 8 gives 255. If the
        // largest entry is 200, shifting would turn every colour black.
        const int shift = allBits > 255 ? 8 : 0;
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = {BYTE(blue[i] >> shift), BYTE(green[i] >> shift), BYTE(red[i] >> shift), 0};
    }
    return palette;
}

void TiffPixels::PlaceIndices(const BYTE* run, BYTE* row, int x, int count) const
{
    const int depth = m_bits == 2 ? 4 : m_bits;
    // Inverting the values in place of the palette keeps a grey picture grey.
    const BYTE inversion = m_photometric == PHOTOMETRIC_MINISWHITE ? 0xFF : 0;
    int done = 0;
    // Whole bytes can be copied only if the depths agree and the run starts on a byte of the row.
    // Of 13 one-bit pixels, 8 go as one byte and the last 5 singly, so the bits after them in the
    // run are not copied.
    if (depth == m_bits && x * depth % 8 == 0) {
        const int wholeBytes = count * depth / 8;
        std::transform(run, run + wholeBytes, row + x * depth / 8,
                       [=](BYTE bits) { return bits ^ inversion; });
        done = wholeBytes * 8 / depth;
    }
    // The shift binds tighter than the exclusive or and cuts the mask to the width of a value:
    // 0xFF >> 6 is 3 for 2 bits.
    for (; done < count; ++done)
        SetIndex(row, depth, x + done, GetIndex(run, m_bits, done) ^ inversion >> (8 - m_bits));
}

void TiffPixels::PlaceIndicesWithAlpha(const BYTE* run, BYTE* pixels, int count) const
{
    const BYTE inversion = m_photometric == PHOTOMETRIC_MINISWHITE ? 0xFF >> (8 - m_bits) : 0;
    // 255 is a multiple of every largest value of 1, 2, 4 or 8 bits.
    const int scale = 255 / ((1 << m_bits) - 1);
    for (int i = 0; i < count; ++i, pixels += 4) {
        const RGBQUAD& color = m_colors[GetIndex(run, m_bits, 2 * i) ^ inversion];
        pixels[0] = color.rgbBlue;
        pixels[1] = color.rgbGreen;
        pixels[2] = color.rgbRed;
        // With 4 bits the scale is 255 / 15 = 17, so a stored alpha of 7 becomes 119. Alpha is not
        // inverted, even when the grey is.
        pixels[3] = static_cast<BYTE>(GetIndex(run, m_bits, 2 * i + 1) * scale);
    }
}

template <class Sample>
void TiffPixels::PlaceSamples(const BYTE* run, int plane, BYTE* pixels, int count) const
{
    const int channels = m_hasAlpha ? 4 : 3;
    const std::size_t runStep = (m_separate ? 1 : m_samples) * sizeof(Sample);
    const std::size_t pixelStep = channels * sizeof(Sample);
    for (int channel = 0; channel < channels; ++channel) {
        const bool isAlpha = channel == 3;
        // Bitmaps hold blue first, so channel 0 takes sample 2 and channel 2 takes sample 0. Grey
        // feeds sample 0 to all three. Alpha is the sample right after the colours.
        const int sample = isAlpha ? ColorSamples() : ColorSamples() == 3 ? 2 - channel : 0;
        if (m_separate && sample != plane)
            continue;
        const Sample inversion = m_photometric == PHOTOMETRIC_MINISWHITE && !isAlpha ? ~0 : 0;
        // A separate plane holds nothing but this sample, so the offset is 0. Interleaved runs
        // have `plane` 0, and the offset leads to the sample within its pixel.
        const BYTE* const from = run + (sample - plane) * sizeof(Sample);
        BYTE* const to = pixels + channel * sizeof(Sample);
        for (int i = 0; i < count; ++i)
            Store<Sample>(to + i * pixelStep, Load<Sample>(from + i * runStep) ^ inversion);
    }
    // The division needs colours and alpha together, and they are complete only with the last
    // plane.
    if (m_premultiplied && plane + 1 == Planes())
        Unmultiply<Sample>(pixels, count);
}

// Divides the colours by their alpha, rounding to the nearest: 64 at alpha 128 gives (64 * 255 +
// 64) / 128 = 128. A colour above its alpha is cut to the maximum, as 200 at alpha 100 would give
// 510. Pixels with alpha 0 stay as they are, which avoids dividing by zero. The largest 16-bit
// sum, 65535 * 65535 + 32767, still fits in 32 unsigned bits.
template <class Sample>
void TiffPixels::Unmultiply(BYTE* pixels, int count) const
{
    constexpr unsigned kFull = std::numeric_limits<Sample>::max();
    for (int i = 0; i < count; ++i, pixels += 4 * sizeof(Sample)) {
        auto pixel = Load<std::array<Sample, 4>>(pixels);
        const unsigned alpha = pixel[3];
        for (int channel = 0; channel < 3 && alpha != 0; ++channel)
            pixel[channel] = std::min((pixel[channel] * kFull + alpha / 2) / alpha, kFull);
        Store(pixels, pixel);
    }
}

/// Puts a run of stored values of one plane into a row of the bitmap, from pixel `x` on.
void TiffPixels::Place(const BYTE* run, int plane, BYTE* row, int x, int count) const
{
    const int channels = m_hasAlpha ? 4 : 3;
    if (IsIndexed())
        PlaceIndices(run, row, x, count);
    else if (m_indexedWithAlpha) {
        PlaceIndicesWithAlpha(run, row + x * 4, count);
        if (m_premultiplied)
            Unmultiply<BYTE>(row + x * 4, count);
    } else if (m_bits == 8)
        PlaceSamples<BYTE>(run, plane, row + x * channels, count);
    else
        PlaceSamples<WORD>(run, plane, row + x * channels * sizeof(WORD), count);
}

Result TiffPixels::ReadStrips(Decoding& decoding) const
{
    const tmsize_t runBytes = TIFFScanlineSize(m_tiff);
    if (runBytes <= 0)
        return Result::Malformed;
    const Block run(runBytes);
    if (!run.Data())
        return Result::NoMemory;

    // Planes form the outer loop because libtiff decodes the rows of a strip in sequence; changing
    // planes at every row would make it start strips again.
    for (int plane = 0; plane < Planes(); ++plane) {
        for (int y = 0; y < decoding.info.height; ++y) {
            if (TIFFReadScanline(m_tiff, run.Data(), y, plane) != 1)
                return Result::Malformed;
            Place(run.Data(), plane, decoding.Row(y), 0, decoding.info.width);
            // A row is finished only when its last plane is in, so earlier planes report no new
            // rows.
            const Result result = plane + 1 == Planes() ? decoding.Reach(y + 1) : decoding.Advance(0);
            if (Failed(result))
                return result;
        }
    }
    return Result::Success;
}

Result TiffPixels::ReadTiles(Decoding& decoding) const
{
    const FileInfo& info = decoding.info;
    // Clipping to the picture keeps the sides within an int. Rows in the tile buffer still lie
    // `runBytes` apart, the full width of the stored tile.
    const int tileWidth = std::min<DWORD>(TiffTag<DWORD>(m_tiff, TIFFTAG_TILEWIDTH), info.width);
    const int tileHeight = std::min<DWORD>(TiffTag<DWORD>(m_tiff, TIFFTAG_TILELENGTH), info.height);
    const tmsize_t runBytes = TIFFTileRowSize(m_tiff);
    const Block tile(TIFFTileSize(m_tiff));
    if (!tile.Data())
        return Result::NoMemory;

    for (int top = 0; top < info.height; top += tileHeight) {
        const int rows = std::min(tileHeight, info.height - top);
        for (int left = 0; left < info.width; left += tileWidth) {
            for (int plane = 0; plane < Planes(); ++plane) {
                if (TIFFReadTile(m_tiff, tile.Data(), left, top, 0, plane) < 0)
                    return Result::Malformed;
                // Tiles at the edges are stored at full size, but only the part inside the picture
                // is placed: with a width of 300 and tiles of 256, the second gives 44 pixels a
                // row.
                for (int i = 0; i < rows; ++i) {
                    Place(tile.Data() + i * runBytes, plane, decoding.Row(top + i), left,
                          std::min(tileWidth, info.width - left));
                }
            }
        }
        if (const Result result = decoding.Reach(top + rows); Failed(result))
            return result;
    }
    return Result::Success;
}

/// Inks, Lab and the other rare kinds go through libtiff's own conversion, a strip or a row of tiles at a
/// time.
Result TiffPixels::ReadConverted(Decoding& decoding) const
{
    TIFFRGBAImage image;
    char complaint[1024];
    if (!TIFFRGBAImageBegin(&image, m_tiff, true, complaint))
        return Result::BadFormat;
    const qel::ScopeExit end([&] { TIFFRGBAImageEnd(&image); });
    // Asking for the orientation that the page already has keeps libtiff from flipping the rows.
    image.req_orientation = image.orientation;

    const FileInfo& info = decoding.info;
    const ttag_t bandTag = TIFFIsTiled(m_tiff) ? TIFFTAG_TILELENGTH : TIFFTAG_ROWSPERSTRIP;
    // A missing tag, or a count above the height, makes one band of the whole picture. The lower
    // limit of 1 keeps the loop advancing.
    const int bandRows = std::clamp<DWORD>(TiffTag<DWORD>(m_tiff, bandTag, info.height), 1, info.height);
    Bitmap band;
    if (const Result result = band.Allocate(info.width, bandRows, 32, RowOrder::TopDown); Failed(result))
        return result;

    for (int top = 0; top < info.height; top += bandRows) {
        const int rows = std::min(bandRows, info.height - top);
        image.row_offset = top;
        if (!TIFFRGBAImageGet(&image, reinterpret_cast<std::uint32_t*>(band.Pixels().data()), info.width,
                              rows))
            return Result::Malformed;
        for (int i = 0; i < rows; ++i) {
            const BYTE* const from = band.Row(i).data();
            BYTE* const to = decoding.Row(top + i);
            // libtiff's pixel lies in memory as red, green, blue, alpha. Reversing the first three
            // bytes gives the bitmap's order and drops the alpha: 10 20 30 255 becomes 30 20 10.
            for (int x = 0; x < info.width; ++x)
                std::reverse_copy(from + 4 * x, from + 4 * x + 3, to + 3 * x);
        }
        if (const Result result = decoding.Reach(top + rows); Failed(result))
            return result;
    }
    return Result::Success;
}

Result TiffPixels::Start(Decoding& decoding) const
{
    return decoding.Start(Palette());
}

Result TiffPixels::Read(Decoding& decoding) const
{
    const bool tiled = TIFFIsTiled(m_tiff);
    // The tile size comes from the file, so it is checked before `ReadTiles` allocates a block of
    // that size.
    if (tiled &&
        (TIFFTileSize(m_tiff) <= 0 || TIFFTileSize64(m_tiff) > decoding.info.memorySize + kMaxTileExcess))
        return Result::Malformed;
    if (!IsIndexed() && !m_indexedWithAlpha && !IsSampled())
        return ReadConverted(decoding);
    return tiled ? ReadTiles(decoding) : ReadStrips(decoding);
}

} // namespace kit
