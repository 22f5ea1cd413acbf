#pragma once

// What each format gives to loading and saving. A reader starts at position 0 of a file that its format has
// recognised by its first bytes, and leaves the position after the image.

#include "kit/codecs/Decoding.h"
#include "kit/codecs/Encoding.h"
#include "kit/codecs/io/Input.h"
#include "kit/codecs/io/Output.h"

#include <string_view>

namespace kit {

inline std::string_view AsText(std::span<const BYTE> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// The palette of a grey image of 1 to 8 bits, from black to white.
std::vector<RGBQUAD> GreyRamp(int bitsPerSample);

Result ReadBmp(Input& input, Decoding& decoding);
/// What follows the head of a BMP file, from where the input stands.
Result ReadDib(Input& input, Decoding& decoding, const BITMAPFILEHEADER& file);
Result WriteBmp(Output& output, Encoding& encoding);

Result ReadGif(Input& input, Decoding& decoding);
Result WriteGif(Output& output, Encoding& encoding);

Result ReadJpeg(Input& input, Decoding& decoding);
Result ReadJpegStamp(Input& input, Decoding& decoding);
Result WriteJpeg(Output& output, Encoding& encoding);

Result ReadPng(Input& input, Decoding& decoding);
Result WritePng(Output& output, Encoding& encoding);

/// The format has no signature, so this judges whether the header makes sense.
bool LooksLikeTga(std::span<const BYTE> start);
Result ReadTga(Input& input, Decoding& decoding);
Result WriteTga(Output& output, Encoding& encoding);

Result ReadTiff(Input& input, Decoding& decoding);
Result WriteTiff(Output& output, Encoding& encoding);

} // namespace kit
