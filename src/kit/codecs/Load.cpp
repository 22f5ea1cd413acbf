/*
 * Picks the decoder for a file by its first bytes and runs it, for the header alone or for the
 * pixels too. Each public call sets up an `Input`, from a path or from memory, and a `Decoding`
 * that the chosen reader fills in. After that, `Describe` completes the header, whereas `Decode`
 * ends with `Finish`, which hands over the bitmap. Header information and sizes reach the caller's
 * variables only after success.
 */
#include "kit/codecs/Load.h"

#include "kit/codecs/formats/Formats.h"

#include <algorithm>

namespace kit {
namespace {

using namespace std::string_view_literals;

using Reader = Result (*)(Input&, Decoding&);

/// For the formats that hold drawing orders in place of pixels.
template <Format kFormat>
Result NameOnly(Input&, Decoding& decoding)
{
    decoding.info.format = kFormat;
    // The format is set before this fails, so asking for the header still names the kind of file.
    return decoding.WantsPixels() ? Result::BadFormat : Result::Success;
}

struct Signature
{
    std::string_view bytes;
    Reader read;
    std::size_t offset = 0;
};

// The `sv` literals carry their length, so the zero bytes inside a signature are compared too
// instead of ending it.
constexpr Signature kSignatures[] = {
    {"\xFF\xD8"sv, ReadJpeg},
    {"\x89PNG\r\n\x1A\n"sv, ReadPng},
    {"BM"sv, ReadBmp},
    {"GIF87a"sv, ReadGif},
    {"GIF89a"sv, ReadGif},
    {"II*\0"sv, ReadTiff},
    {"MM\0*"sv, ReadTiff},
    {"II+\0"sv, ReadTiff}, // with 64-bit offsets
    {"MM\0+"sv, ReadTiff},
    {"\xD7\xCD\xC6\x9A"sv, NameOnly<Format::Metafile>}, // placeable
    {"\1\0\x09\0"sv, NameOnly<Format::Metafile>},
    {"\2\0\x09\0"sv, NameOnly<Format::Metafile>},
    {" EMF\0\0\1\0"sv, NameOnly<Format::Metafile>, 40},
    {"%!PS"sv, NameOnly<Format::Eps>},
    {"\xC5\xD0\xD3\xC6"sv, NameOnly<Format::Eps>}, // with a preview
};
// The furthest that the table reaches: 8 bytes at offset 40.
constexpr std::size_t kSignatureBytes = 48;

Reader Recognise(Input& input)
{
    std::array<BYTE, kSignatureBytes> room;
    const auto start = input.PeekStart(room);
    for (const Signature& signature : kSignatures) {
        // `substr` throws for an offset beyond the end, so the offset is checked first; a short
        // file then just fails to match.
        if (signature.offset < start.size() &&
            AsText(start).substr(signature.offset).starts_with(signature.bytes))
            return signature.read;
    }
    // TGA has no signature at its start, so its looser test waits until everything more certain
    // has failed.
    return LooksLikeTga(start) ? ReadTga : nullptr;
}

Result Read(Input& input, Decoding& decoding)
{
    // The field has 32 bits, so a file of 4 GiB or more is given as 4294967295 bytes.
    decoding.info.fileSize = std::min<std::uint64_t>(input.Size(), UINT32_MAX);
    const Reader read = Recognise(input);
    if (!read)
        return input.RanOut() ? Result::ReadFailed : Result::BadFormat;
    return read(input, decoding);
}

Result Describe(Input& input, Decoding& decoding)
{
    const Result result = Read(input, decoding);
    const Format format = decoding.info.format;
    // `NameOnly` leaves width, height and depth at 0 for these two, so `CompleteInfo` would have
    // nothing to work from.
    return Failed(result) || format == Format::Metafile || format == Format::Eps ? result
                                                                                 : decoding.CompleteInfo();
}

Result GetInfo(Input& input, FileInfo& info)
{
    Decoding decoding;
    const Result result = Describe(input, decoding);
    if (!Failed(result))
        info = decoding.info;
    return result;
}

Result Decode(Input& input, Reader read, Bitmap& bitmap, const LoadOptions& options)
{
    if (options.bitsPerPixel != 0 && !IsValidDepth(options.bitsPerPixel))
        return Result::BadParameter;
    // `Decoding` keeps a pointer to `options`, which therefore must outlive it.
    Decoding decoding(options);
    const Result result = read(input, decoding);
    return Failed(result) ? result : decoding.Finish(bitmap);
}

template <class Work>
Result WithFile(const std::string& path, Work&& work)
{
    return CatchNoMemory([&] {
        Input input;
        const Result result = input.Open(path);
        return Failed(result) ? result : work(input);
    });
}

} // namespace

Result GetFileInfo(const std::string& path, FileInfo& info)
{
    return WithFile(path, [&](Input& input) { return GetInfo(input, info); });
}

Result GetMemoryInfo(std::span<const BYTE> file, FileInfo& info)
{
    Input input(file);
    return CatchNoMemory([&] { return GetInfo(input, info); });
}

Result GetStoredSizes(const std::string& path, std::vector<SIZE>& sizes)
{
    return WithFile(path, [&](Input& input) {
        Decoding decoding;
        if (const Result result = Describe(input, decoding); Failed(result))
            return result;
        if (decoding.storedSizes.empty())
            decoding.storedSizes.push_back({decoding.info.width, decoding.info.height});
        sizes = std::move(decoding.storedSizes);
        return Result::Success;
    });
}

Result LoadFile(const std::string& path, Bitmap& bitmap, const LoadOptions& options)
{
    return WithFile(path, [&](Input& input) { return Decode(input, Read, bitmap, options); });
}

Result LoadMemory(std::span<const BYTE> file, Bitmap& bitmap, const LoadOptions& options)
{
    return CatchNoMemory([&] {
        LoadOptions unstoppable = options;
        if (options.onRows) {
            // The wrapper passes each band on but answers true. It is set only if there is a
            // callback, so that an empty `onRows` remains empty.
            unstoppable.onRows = [&](const FileInfo& info, const RowBand& band) {
                options.onRows(info, band);
                return true;
            };
        }
        Input input(file);
        return Decode(input, Read, bitmap, unstoppable);
    });
}

Result LoadStamp(const std::string& path, Bitmap& bitmap)
{
    return WithFile(path, [&](Input& input) {
        // `Read` is bypassed here, so the signature has to be tested separately before `Decode`
        // gets the stamp reader.
        return Recognise(input) == ReadJpeg ? Decode(input, ReadJpegStamp, bitmap, {}) : Result::BadFormat;
    });
}

} // namespace kit
