/*
 * Encodes a bitmap into a file on disk, a vector or the thread's redirection. `Save` checks the
 * request, settles on a depth that the format can hold, and gives `deliver` a function that runs
 * the encoder against whichever `Redirection` it is passed. `SaveFile` and `SaveMemory` provide
 * that target. A file on disk or a vector is replaced only after both the encoder and
 * `Output::Finish` have succeeded.
 */
#include "kit/codecs/Save.h"

#include "kit/SafeFile.h"
#include "kit/codecs/formats/Formats.h"

#include <algorithm>

namespace kit {
namespace {

/// An `Output` seeks from the beginning only, and never reads.
class WriteOnly : public Redirection
{
    // Nothing is left to open: `SaveFile` has opened its file by then, and `SaveMemory` begins
    // with an empty vector.
    bool Open() override { return true; }
    std::size_t Read(std::span<BYTE>) override { return 0; }
};

class FileTarget final : public WriteOnly
{
public:
    explicit FileTarget(SafeFile& file) : m_file(file) {}

private:
    std::size_t Write(std::span<const BYTE> bytes) override
    {
        // All or nothing: a failed write counts as 0 bytes, not as a part.
        return Failed(m_file.Write(bytes)) ? 0 : bytes.size();
    }

    std::int64_t Seek(std::int64_t offset, SeekOrigin) override
    {
        return SetFilePointerEx(m_file.Handle(), {.QuadPart = offset}, nullptr, FILE_BEGIN) ? offset : -1;
    }

    SafeFile& m_file;
};

class MemoryTarget final : public WriteOnly
{
public:
    std::vector<BYTE> file;

private:
    std::size_t Write(std::span<const BYTE> bytes) override
    {
        // Overwrites what lies ahead of the position and appends the rest. With 100 bytes held,
        // the position at 96 and 10 bytes to write, 4 are replaced, 6 are appended and the
        // position becomes 106. The position must not be beyond the end, or the unsigned
        // subtraction would wrap round.
        const std::size_t replaced = std::min(bytes.size(), file.size() - m_position);
        std::ranges::copy(bytes.first(replaced), file.begin() + m_position);
        file.insert(file.end(), bytes.begin() + replaced, bytes.end());
        m_position += bytes.size();
        return bytes.size();
    }

    std::int64_t Seek(std::int64_t offset, SeekOrigin) override { return m_position = offset; }

    std::size_t m_position = 0;
};

/// JPEG has no palettes: few bits mean grey, unless they are the bitmap's own and hold colours.
int JpegDepth(const Bitmap& bitmap, int asked)
{
    // `all_of` is true of an empty palette, so a bitmap without one is saved grey when 8 bits are
    // asked for, while a bitmap with a coloured palette gets 24 bits.
    const bool colourless = std::ranges::all_of(bitmap.Palette(), [](RGBQUAD color) {
        return color.rgbRed == color.rgbGreen && color.rgbGreen == color.rgbBlue;
    });
    return asked <= 8 && colourless ? kGreyDepth : 24;
}

int TgaDepth(const Bitmap&, int asked)
{
    // Deep pixels are halved, 48 bits to 24 and 64 to 32; anything below 8 is raised to 8.
    return asked > 32 ? asked / 2 : std::max(asked, 8);
}

struct Writer
{
    Format format;
    Result (*write)(Output&, Encoding&);
    /// The depth that the file gets for the one asked for.
    int (*depth)(const Bitmap&, int asked) = [](const Bitmap&, int asked) { return asked; };
    int maxSide = INT_MAX;
};

constexpr int kMaxJpegSide = 65500;

// An entry without a depth function writes the depth as asked, and one without `maxSide` sets no
// limit of its own.
constexpr Writer kWriters[] = {
    {Format::Bmp, WriteBmp},
    {Format::Png, WritePng},
    {Format::Jpeg, WriteJpeg, JpegDepth, kMaxJpegSide},
    {Format::Exif, WriteJpeg, JpegDepth, kMaxJpegSide},
    {Format::Tiff, WriteTiff, [](const Bitmap&, int asked) { return asked == 16 ? 24 : asked; }},
    {Format::Tga, WriteTga, TgaDepth, UINT16_MAX},
    {Format::Gif, WriteGif, [](const Bitmap&, int asked) { return std::min(asked, 8); }, UINT16_MAX},
};

/// Room that most such files fit into. Growing step by step would copy the file again and again, whereas room
/// that stays unused is never touched.
std::size_t LikelySize(const Bitmap& bitmap, Format format)
{
    constexpr std::size_t kHeaderBytes = 4096;
    constexpr std::size_t kStripTableBytesPerRow = 8;
    constexpr std::size_t kCompressionRatio = 8;
    const bool plain = format == Format::Bmp || format == Format::Tiff || format == Format::Tga;
    // A guess, not a limit. A 1000 by 1000 bitmap of 24 bits has 3,000,000 bytes of pixels, which
    // gives 3,012,096 for BMP and 387,096 for PNG.
    return kHeaderBytes + kStripTableBytesPerRow * bitmap.Height() +
           bitmap.Pixels().size() / (plain ? 1 : kCompressionRatio);
}

/// Checks the request, and only then lets `deliver` make a target and pass it to the encoder.
template <class Deliver>
Result Save(const Bitmap& bitmap, const SaveOptions& options, Deliver&& deliver)
{
    if (!bitmap.IsAllocated())
        return Result::NoBitmap;
    const Writer* const writer = std::ranges::find(kWriters, options.format, &Writer::format);
    if (writer == std::end(kWriters))
        return Result::BadFormat;
    const int asked = options.bitsPerPixel != 0 ? options.bitsPerPixel : bitmap.BitsPerPixel();
    if (!IsValidDepth(asked) || std::max(bitmap.Width(), bitmap.Height()) > writer->maxSide)
        return Result::BadParameter;

    return CatchNoMemory([&] {
        Encoding encoding(bitmap, options);
        // Done before `deliver` runs, so a failed conversion never gets as far as opening a file.
        if (const Result result = encoding.Start(writer->depth(bitmap, asked)); Failed(result))
            return result;
        return deliver([&](Redirection& target) {
            Output output(target);
            const Result result = writer->write(output, encoding);
            return Failed(result) ? result : output.Finish();
        });
    });
}

} // namespace

Result SaveFile(const std::string& path, const Bitmap& bitmap, const SaveOptions& options)
{
    return Save(bitmap, options, [&](const auto& encode) {
        // A redirection has no commit step: whatever reached it before a failure stays there.
        if (path.empty())
            return GetRedirection() ? encode(*GetRedirection()) : Result::WriteFailed;
        SafeFile file;
        FileTarget target(file);
        Result result = file.Open(path);
        if (!Failed(result))
            result = encode(target);
        return Failed(result) ? result : file.Commit();
    });
}

Result SaveMemory(std::vector<BYTE>& file, const Bitmap& bitmap, const SaveOptions& options)
{
    return Save(bitmap, options, [&](const auto& encode) {
        MemoryTarget target;
        target.file.reserve(LikelySize(bitmap, options.format));
        const Result result = encode(target);
        if (!Failed(result))
            file = std::move(target.file);
        return result;
    });
}

} // namespace kit
