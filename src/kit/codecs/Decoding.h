#pragma once

#include "kit/Status.h"
#include "kit/codecs/Load.h"

namespace kit {

/// One reading of a file, as its decoder sees it. The decoder fills in `info` and is done unless
/// `WantsPixels`; then it calls `Start`, writes the rows and says how far it is.
class Decoding
{
public:
    /// Of the header alone.
    Decoding() = default;
    explicit Decoding(const LoadOptions& options) : m_options(&options) {}

    FileInfo info;
    /// Left empty by a file with one resolution.
    std::vector<SIZE> storedSizes;
    /// The alpha of the first palette entries; the others are opaque.
    std::vector<BYTE> paletteAlpha;

    bool WantsPixels() const { return m_options != nullptr; }
    SIZE WantedSize() const { return m_options ? m_options->storedSize : SIZE{}; }

    /// Works out what follows from the header; `NoMemory` for a picture that could never be loaded.
    Result CompleteInfo();

    /// Makes the bitmap that `info` describes, all zeros unless the decoder writes every row anyway.
    Result Start(Colors palette = {}, PixelMemory::Contents contents = PixelMemory::Contents::Zeros);
    Bitmap& Picture() { return m_picture; }
    BYTE* Row(int y) { return m_picture.Row(y).data(); }

    /// Reports that the first `rows` rows from the top are final.
    Result Reach(int rows);
    /// Reports as much work as `rows` rows, for a decoder that does not go from top to bottom.
    Result Advance(int rows);

    /// Shows the rows not shown yet, applies the depth and the orientation, and hands the picture over.
    Result Finish(Bitmap& bitmap);

private:
    bool ShowBand(int rowCount);
    Result ApplyDepth();
    Result ApplyPaletteAlpha();

    const LoadOptions* m_options = nullptr;
    Bitmap m_picture;
    Progress m_progress{1};
    std::vector<BYTE> m_band;
    int m_shownRows = 0;
};

} // namespace kit
