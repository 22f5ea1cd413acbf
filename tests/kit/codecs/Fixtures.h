#pragma once

#include "kit/codecs/Load.h"
#include "kit/codecs/Save.h"
#include "support/Streams.h"

#include <gtest/gtest.h>

namespace kit {

using test::Bytes;
using test::Hex;

inline constexpr Format kWrittenFormats[] = {Format::Bmp, Format::Png,  Format::Tiff, Format::Tga,
                                             Format::Gif, Format::Jpeg, Format::Exif};

/// Random pixels, and a random palette where the depth has one.
Bitmap Noise(int width, int height, int depth, RowOrder order = RowOrder::BottomUp);
/// A smooth 24-bit picture whose three channels differ.
Bitmap Gradient(int width, int height);

Bytes Saved(const Bitmap& bitmap, const SaveOptions& options);
Bitmap Loaded(const Bytes& file, const LoadOptions& options = {});
FileInfo InfoOf(const Bytes& file);

/// The rows from top to bottom, without padding, at the given depth or else as they are.
Bytes PixelsOf(const Bitmap& bitmap, std::optional<int> depth = {});
/// The greatest difference between two bytes in the same place; 256 when the lengths differ.
int LargestDifference(const Bytes& a, const Bytes& b);

/// A file that must give certain pixels, written as in `PixelsOf`.
struct Sample
{
    const char* name;
    Bytes file;
    int depth;
    const char* pixels;
    bool hasAlpha = false;
    /// The depth at which the file is loaded and its pixels are given, when not its own.
    int loadedDepth = 0;
};

void ExpectPixels(std::initializer_list<Sample> samples);

} // namespace kit
