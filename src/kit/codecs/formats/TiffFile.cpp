#include "kit/codecs/formats/TiffFile.h"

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
TiffFile Open(Stream& stream, const char* mode, TIFFReadWriteProc read, TIFFReadWriteProc write)
{
    // libtiff would print its complaints. It is linked into this module alone, so nobody else misses them.
    [[maybe_unused]] static const bool silenced =
        (TIFFSetErrorHandler(nullptr), TIFFSetWarningHandler(nullptr), true);
    const auto close = [](thandle_t) { return 0; };
    const auto size = [](thandle_t handle) -> toff_t { return As<Stream>(handle).Size(); };
    return TiffFile(
        TIFFClientOpen("", mode, &stream, read, write, Seek<Stream>, close, size, nullptr, nullptr));
}

} // namespace

TiffFile OpenTiff(Input& input)
{
    const auto read = [](thandle_t handle, void* bytes, tmsize_t count) -> tmsize_t {
        return As<Input>(handle).ReadSome({static_cast<BYTE*>(bytes), static_cast<std::size_t>(count)});
    };
    return Open(input, "rm", read, Refuse);
}

TiffFile OpenTiff(Output& output)
{
    const auto write = [](thandle_t handle, void* bytes, tmsize_t count) -> tmsize_t {
        return As<Output>(handle).Write({static_cast<BYTE*>(bytes), static_cast<std::size_t>(count)}) ? count
                                                                                                      : 0;
    };
    return Open(output, "w", Refuse, write);
}

} // namespace kit
