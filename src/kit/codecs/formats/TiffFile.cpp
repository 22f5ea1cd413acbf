#include "kit/codecs/formats/TiffFile.h"

#include <algorithm>

namespace kit {
namespace {

template <class Stream>
Stream& As(thandle_t handle)
{
    return *static_cast<Stream*>(handle);
}

template <class Stream>
toff_t Seek(thandle_t handle, toff_t offset, int origin)
{
    Stream& stream = As<Stream>(handle);
    if (origin != SEEK_SET)
        offset += origin == SEEK_CUR ? stream.Position() : stream.Size();
    stream.Seek(offset);
    return stream.Position();
}

tmsize_t Refuse(thandle_t, void*, tmsize_t)
{
    return 0;
}

template <class Stream>
TiffFile Open(Stream& stream, const char* mode, TIFFReadWriteProc read, TIFFReadWriteProc write,
              tmsize_t largestBlock)
{
    // libtiff would print its complaints. It is linked into this module alone, so nobody else misses them.
    [[maybe_unused]] static const bool silenced =
        (TIFFSetErrorHandler(nullptr), TIFFSetWarningHandler(nullptr), true);
    const auto close = [](thandle_t) { return 0; };
    const auto size = [](thandle_t handle) -> toff_t { return As<Stream>(handle).Size(); };
    const qel::Owned<TIFFOpenOptions*, TIFFOpenOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return {};
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, largestBlock);
    return TiffFile(TIFFClientOpenExt("", mode, &stream, read, write, Seek<Stream>, close, size, nullptr,
                                      nullptr, options));
}

} // namespace

TiffFile OpenTiff(Input& input, SIZE pixels)
{
    // A list of 16-bit offsets is widened fourfold, and a strip may be the whole picture in five 16-bit
    // samples.
    constexpr double kForTables = 16 << 20, kPerFileByte = 4, kPerPixel = 10;
    const double largestBlock = kForTables + kPerFileByte * input.Size() + kPerPixel * pixels.cx * pixels.cy;
    const auto read = [](thandle_t handle, void* bytes, tmsize_t count) -> tmsize_t {
        return As<Input>(handle).ReadSome({static_cast<BYTE*>(bytes), static_cast<std::size_t>(count)});
    };
    return Open(input, "rm", read, Refuse, std::min<double>(largestBlock, INT32_MAX));
}

TiffFile OpenTiff(Output& output)
{
    const auto write = [](thandle_t handle, void* bytes, tmsize_t count) -> tmsize_t {
        return As<Output>(handle).Write({static_cast<BYTE*>(bytes), static_cast<std::size_t>(count)}) ? count
                                                                                                      : 0;
    };
    return Open(output, "w", Refuse, write, INT32_MAX);
}

} // namespace kit
