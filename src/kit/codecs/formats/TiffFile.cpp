#include "kit/codecs/formats/TiffFile.h"

#include "kit/Result.h"

#include <algorithm>
#include <string_view>

// libtiff tells a failed allocation as it tells a damaged file, and so do its codecs of zlib, which leave
// zlib its own allocator. The module is linked with these allocators wrapped (see codecs/CMakeLists.txt), so
// that each allocation that fails is counted as the kit counts those of the other codec libraries.
extern "C" {
// As libtiff declares them inside itself.
typedef struct _TIFFHashSet TIFFHashSet;
typedef unsigned long (*TIFFHashSetHashFunc)(const void* element);
typedef bool (*TIFFHashSetEqualFunc)(const void* a, const void* b);
typedef void (*TIFFHashSetFreeEltFunc)(void* element);

void* __real__TIFFmalloc(tmsize_t bytes);
void* __real__TIFFcalloc(tmsize_t count, tmsize_t bytes);
void* __real__TIFFrealloc(void* block, tmsize_t bytes);
void* __real_zcalloc(void* opaque, unsigned count, unsigned bytes);
TIFFHashSet* __real_TIFFHashSetNew(TIFFHashSetHashFunc hash, TIFFHashSetEqualFunc equal,
                                   TIFFHashSetFreeEltFunc free);
bool __real_TIFFHashSetInsert(TIFFHashSet* set, void* element);

// A request for nothing answers null without failing.
void* __wrap__TIFFmalloc(tmsize_t bytes)
{
    return bytes ? kit::NotedIfNull(__real__TIFFmalloc(bytes)) : __real__TIFFmalloc(bytes);
}
void* __wrap__TIFFcalloc(tmsize_t count, tmsize_t bytes)
{
    return count && bytes ? kit::NotedIfNull(__real__TIFFcalloc(count, bytes))
                          : __real__TIFFcalloc(count, bytes);
}
void* __wrap__TIFFrealloc(void* block, tmsize_t bytes)
{
    return bytes ? kit::NotedIfNull(__real__TIFFrealloc(block, bytes)) : __real__TIFFrealloc(block, bytes);
}
void* __wrap_zcalloc(void* opaque, unsigned count, unsigned bytes)
{
    return kit::NotedIfNull(__real_zcalloc(opaque, count, bytes));
}
// The set that keeps a file's directories from looping allocates with the C library, and fails for nothing
// else.
TIFFHashSet* __wrap_TIFFHashSetNew(TIFFHashSetHashFunc hash, TIFFHashSetEqualFunc equal,
                                   TIFFHashSetFreeEltFunc free)
{
    return static_cast<TIFFHashSet*>(kit::NotedIfNull(__real_TIFFHashSetNew(hash, equal, free)));
}
bool __wrap_TIFFHashSetInsert(TIFFHashSet* set, void* element)
{
    const bool inserted = __real_TIFFHashSetInsert(set, element);
    if (!inserted)
        kit::NoteLibraryLackOfMemory();
    return inserted;
}
}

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

/// One allocation, of the list that keeps a file's directories from looping, is made with the C library, and
/// only its message tells it.
int OnTiffError(TIFF*, void*, const char* module, const char* format, va_list)
{
    if (module && std::string_view(module) == "_TIFFCheckDirNumberAndOffset" &&
        std::string_view(format).starts_with("malloc("))
        NoteLibraryLackOfMemory();
    return 1;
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
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, nullptr);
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
