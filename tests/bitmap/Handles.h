#pragma once

// Makes and reads the images of the handle's tests.

#include "bitmap/handle/BitmapHandle.h"
#include "kit/Rows.h"
#include "support/Canvas.h"

#include <gtest/gtest.h>

namespace test {

using Handle = qel::CQelBitmapHandle;
using Colors = std::vector<COLORREF>;

inline Handle Picture(int width, const Colors& colors)
{
    Handle handle;
    handle.Create(width, colors.size() / width, 24);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        BYTE* pixel = &handle.GetBitmap().Row(i / width)[i % width * 3];
        pixel[0] = GetBValue(colors[i]);
        pixel[1] = GetGValue(colors[i]);
        pixel[2] = GetRValue(colors[i]);
    }
    return handle;
}

inline Handle Flat(int width, int height, COLORREF color)
{
    return Picture(width, Colors(width * height, color));
}

/// The same for the same seed.
inline Handle Noise(int width, int height, int bitsPerPixel = 24, std::uint32_t seed = 1)
{
    Handle handle;
    handle.Create(width, height, bitsPerPixel);
    for (BYTE& byte : handle.GetBitmap().Pixels()) {
        seed = seed * 1664525 + 1013904223;
        byte = seed >> 24;
    }
    return handle;
}

/// Every pixel of a copy, so that the handle keeps its depth and its pending source.
inline Colors PixelsOf(Handle handle)
{
    return handle.GetPixels(0, 0, INT_MAX, INT_MAX).values;
}

inline std::pair<int, int> SizeOf(const Handle& handle)
{
    return {handle.GetSize().cx, handle.GetSize().cy};
}

/// The kit's code that the work raises; 1 when it raises nothing.
template <class Work>
int KitError(Work&& work)
{
    try {
        work();
    } catch (const qel::CQelKitException& failure) {
        return failure.Error();
    }
    return 1;
}

} // namespace test
