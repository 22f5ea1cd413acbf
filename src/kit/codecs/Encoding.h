#pragma once

#include "kit/Status.h"
#include "kit/codecs/Save.h"

namespace kit {

/// One writing of a file, as its encoder sees it: the picture at the depth that the file is to have.
class Encoding
{
public:
    Encoding(const Bitmap& bitmap, const SaveOptions& options)
        : m_bitmap(bitmap), m_options(options), m_progress(bitmap.Height())
    {
    }

    /// Fixes the depth of the rows, which may be `kGreyDepth`.
    Result Start(int depth);

    const SaveOptions& Options() const { return m_options; }
    int Width() const { return m_bitmap.Width(); }
    int Height() const { return m_bitmap.Height(); }
    Resolution GetResolution() const { return m_bitmap.GetResolution(); }
    int BitsPerPixel() const { return m_depth == kGreyDepth ? 8 : m_depth; }
    bool IsGrey() const;
    /// None above 8 bits.
    Colors Palette() const;

    /// The row `y` counted from the top, without padding. It lasts until the next call.
    std::span<const BYTE> Row(int y);

    /// Reports that as much work as `rows` rows lies behind.
    Result Advance(int rows);

    /// Calls `write` with 0 to `Height` - 1 and reports the progress; it answers false when writing failed.
    template <class Write>
    Result WriteRows(Write&& write)
    {
        for (int i = 0; i < Height(); ++i) {
            if (const Result result = Advance(i); Failed(result))
                return result;
            if (!write(i))
                return Result::WriteFailed;
        }
        return Result::Success;
    }

private:
    const Bitmap& Source() const { return m_reduced.IsAllocated() ? m_reduced : m_bitmap; }

    const Bitmap& m_bitmap;
    const SaveOptions& m_options;
    Progress m_progress;
    int m_depth = 0;
    Bitmap m_reduced;        ///< The whole picture, when it needs a palette made for it.
    std::vector<BYTE> m_row; ///< One row, when it needs any other conversion.
    int m_shownRows = 0;
};

} // namespace kit
