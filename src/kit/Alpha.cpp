/*
 * Copies the alpha of a bitmap out into a grey bitmap, and writes the levels of another bitmap in
 * as alpha. Both ways go row by row through one byte per pixel, whatever the depths are. A bitmap
 * without room for alpha is first converted to a depth that has it.
 */
#include "kit/Operations.h"

#include "kit/pixels/PixelAccess.h"
#include "kit/pixels/Replace.h"

#include <vector>

namespace kit {
namespace {

constexpr BYTE kOpaque = 255;

// Alpha ends a pixel. A 16-bit sample narrows to its nearest level, as the colours do when the depth changes,
// and is made from a byte by writing that byte twice.

void ReadAlphaRow(const BYTE* row, int bitsPerPixel, BYTE* levels, int width)
{
    // At 32 bits alpha lies at byte 4 - 1 = 3, at 64 bits at byte 8 - 2 = 6. Other depths have
    // none and answer `kOpaque`.
    const int bytes = bitsPerPixel / 8;
    // The last of a pixel's four samples.
    const int alphaAt = bytes - bytes / 4;
    for (int x = 0; x < width; ++x) {
        const BYTE* alpha = row + x * bytes + alphaAt;
        levels[x] = bitsPerPixel == 64   ? NarrowSample(Load<WORD>(alpha))
                    : bitsPerPixel == 32 ? *alpha
                                         : kOpaque;
    }
}

void WriteAlphaRow(const BYTE* levels, BYTE* row, int bitsPerPixel, int width)
{
    const int bytes = bitsPerPixel / 8;
    const int sampleBytes = bytes / 4;
    for (int x = 0; x < width; ++x) {
        BYTE* end = row + (x + 1) * bytes;
        // At 32 bits both indices are -1 and hit the same byte. At 64 bits they are -1 and -2, so
        // level 0x80 becomes 0x8080.
        end[-1] = end[-sampleBytes] = levels[x];
    }
}

} // namespace

Result GetAlpha(const Bitmap& source, Bitmap& alpha)
{
    return BuildInto(source, alpha, [&](Bitmap& made) {
        if (const Result result = made.AllocateAtDepth(source, kGreyDepth); Failed(result))
            return result;
        return RunSteps(made.Height(), [&](int y) {
            ReadAlphaRow(source.Row(y).data(), source.BitsPerPixel(), made.Row(y).data(), made.Width());
        });
    });
}

Result SetAlpha(Bitmap& bitmap, const Bitmap& alpha)
{
    if (!bitmap.IsAllocated() || !alpha.IsAllocated())
        return Result::NoBitmap;
    if (alpha.Width() != bitmap.Width() || alpha.Height() != bitmap.Height())
        return Result::SizeMismatch;

    return CatchNoMemory([&] {
        // Allocated before the bitmap is converted or written, so that a failure here leaves it as
        // it was.
        std::vector<BYTE> levels(alpha.Width());
        const auto write = [&] {
            for (int y = 0; y < bitmap.Height(); ++y) {
                // `ReadRow` turns any depth of `alpha` into grey levels.
                ReadRow(alpha, y, levels.data(), kGreyDepth);
                WriteAlphaRow(levels.data(), bitmap.Row(y).data(), bitmap.BitsPerPixel(), bitmap.Width());
            }
        };
        if (HasAlpha(bitmap.BitsPerPixel()))
            return ChangeInPlace(bitmap, write);
        // 48 bits go to 64 and keep their 16-bit samples, all lower depths go to 32. `write` asks
        // for the depth only when it runs, so it sees the new one.
        const Result result = ConvertDepth(bitmap, bitmap, bitmap.BitsPerPixel() > 32 ? 64 : 32);
        if (!Failed(result))
            write();
        return result;
    });
}

} // namespace kit
