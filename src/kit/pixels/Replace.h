#pragma once

// The two ways in which an operation gives a bitmap new pixels without ever leaving it half done.

#include "kit/Bitmap.h"
#include "kit/Status.h"

namespace kit {

/// Lets `build` make a new bitmap, which becomes the target only when all went well.
template <class Build>
Result BuildInto(const Bitmap& source, Bitmap& target, Build&& build)
{
    if (!source.IsAllocated())
        return Result::NoBitmap;
    Bitmap made;
    const Result result = CatchNoMemory([&] { return build(made); });
    if (!Failed(result))
        target = std::move(made);
    return result;
}

/// Runs work that cannot fail on the bitmap itself. It can be cancelled only before it starts.
template <class Work>
Result ChangeInPlace(const Bitmap& bitmap, Work&& work)
{
    return bitmap.IsAllocated() ? RunSteps(1, [&](int) { work(); }) : Result::NoBitmap;
}

} // namespace kit
