#pragma once

#include "kit/codecs/Decoding.h"
#include "kit/codecs/formats/TiffFile.h"

namespace kit {

/// How the current page of a TIFF file stores its pixels, and their decoding.
class TiffPixels
{
public:
    /// Also asks libtiff to deliver JPEG data as red, green and blue.
    explicit TiffPixels(TIFF* tiff);

    /// The depth of the bitmap they make; 0 when they cannot be read.
    int Depth() const;
    bool HasAlpha() const { return m_hasAlpha; }

    /// Makes the bitmap that they are read into.
    Result Start(Decoding& decoding) const;
    /// Reads them into the bitmap that `Start` made, from the same page of a file opened again. Every kind of
    /// damage is `Malformed`.
    Result Read(Decoding& decoding) const;

private:
    bool IsIndexed() const;
    bool IsSampled() const;
    int ColorSamples() const { return m_photometric == PHOTOMETRIC_RGB ? 3 : 1; }
    int Planes() const;
    std::vector<RGBQUAD> Palette() const;

    Result ReadStrips(Decoding& decoding) const;
    Result ReadTiles(Decoding& decoding) const;
    Result ReadConverted(Decoding& decoding) const;

    void Place(const BYTE* run, int plane, BYTE* row, int x, int count) const;
    void PlaceIndices(const BYTE* run, BYTE* row, int x, int count) const;
    void PlaceIndicesWithAlpha(const BYTE* run, BYTE* pixels, int count) const;
    template <class Sample>
    void PlaceSamples(const BYTE* run, int plane, BYTE* pixels, int count) const;
    template <class Sample>
    void Unmultiply(BYTE* pixels, int count) const;

    TIFF* m_tiff;
    WORD m_bits;
    WORD m_samples;
    WORD m_photometric;
    bool m_separate;
    bool m_hasAlpha = false;
    bool m_premultiplied = false;
    /// Palette or grey values of up to 8 bits, each followed by its alpha, which libtiff's conversion would
    /// drop: they become colours with alpha.
    bool m_indexedWithAlpha = false;
    std::vector<RGBQUAD> m_colors;
};

} // namespace kit
