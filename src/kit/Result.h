#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace kit {

/// What every call of the kit answers. Hosts read the numbers in error texts, so they never change.
enum class Result : std::int32_t
{
    Success = 1,
    Failure = 0,
    NoMemory = -1,
    NoBitmap = -2,
    WriteFailed = -5,
    ReadFailed = -7,
    BadFormat = -9,
    FileNotFound = -10,
    SizeMismatch = -11,
    Malformed = -12,
    BadParameter = -13,
    ModuleMissing = -16,
    Cancelled = -100,
};

constexpr bool Failed(Result result)
{
    return result != Result::Success;
}

/// The codec libraries tell a failed allocation as they tell a damaged file, and may even go on without what
/// they could not hold. Their allocators and error handlers count it here instead.
inline std::atomic<unsigned> libraryLacksOfMemory;

inline void NoteLibraryLackOfMemory()
{
    ++libraryLacksOfMemory;
}

/// A library allocator's answer, counted when there was no room.
inline void* NotedIfNull(void* block)
{
    if (!block)
        NoteLibraryLackOfMemory();
    return block;
}

/// Runs work that uses the standard containers or the codec libraries, and turns their failure to allocate
/// into a result.
template <class Work>
Result CatchNoMemory(Work&& work)
{
    const unsigned lacks = libraryLacksOfMemory;
    try {
        const Result result = work();
        return libraryLacksOfMemory != lacks ? Result::NoMemory : result;
    } catch (const std::bad_alloc&) {
        return Result::NoMemory;
    } catch (const std::length_error&) {
        return Result::NoMemory;
    }
}

} // namespace kit
