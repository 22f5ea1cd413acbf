#pragma once

// Small bitmaps to work on, and ways to look at them.

#include "kit/Operations.h"
#include "kit/Rows.h"
#include "support/Canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#define EXPECT_DONE(call) EXPECT_EQ((call), kit::Result::Success)
#define ASSERT_DONE(call) ASSERT_EQ((call), kit::Result::Success)

namespace test {

inline constexpr int kAllDepths[] = {1, 4, 8, kit::kGreyDepth, 16, 24, 32, 48, 64};

using Colors = std::vector<COLORREF>;

constexpr COLORREF Grey(int level)
{
    return RGB(level, level, level);
}

/// A bitmap with the standard palette, if any, whose pixels come as close as they can to what `color`
/// answers.
kit::Bitmap Picture(int width, int height, int bitsPerPixel,
                    const std::function<COLORREF(int x, int y)>& color,
                    kit::RowOrder order = kit::RowOrder::BottomUp);
/// The same from colours that are listed row by row from the top.
kit::Bitmap Picture(int width, int bitsPerPixel, const Colors& colors);
/// A bitmap of random bytes, the same each time.
kit::Bitmap Noise(int width, int height, int bitsPerPixel, kit::RowOrder order = kit::RowOrder::BottomUp);

/// Every pixel, row by row from the top.
Colors ColorsOf(const kit::Bitmap& bitmap);
COLORREF ColorAt(const kit::Bitmap& bitmap, int x, int y);

/// The largest difference in any channel between two lists of colours of the same length.
int Distance(const Colors& a, const Colors& b);

} // namespace test
