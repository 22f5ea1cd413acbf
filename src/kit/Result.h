#pragma once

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

/// Runs work that uses the standard containers and turns their failure to allocate into a result.
template <class Work>
Result CatchNoMemory(Work&& work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return Result::NoMemory;
    } catch (const std::length_error&) {
        return Result::NoMemory;
    }
}

} // namespace kit
