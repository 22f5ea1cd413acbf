#pragma once

#include "support/Images.h"

namespace test {

inline constexpr int kPageSide = 120;

/// A page with an image of every class and an effect of every class, around a photograph from a JPEG file.
Image FullPage(const Bytes& jpeg);
Bytes SmallJpeg();

HRESULT PrintPage(const Image& page, HDC dc);
std::vector<COLORREF> PixelsOf(const Image& page);

} // namespace test
