// Every vector form of the kit's kernels against the plain form.

#include "kit/FormTest.h"
#include "kit/Pictures.h"
#include "kit/pixels/GreyRow.h"
#include "kit/sampling/FilterRows.h"
#include "kit/sampling/Warp.h"

#include <cmath>

namespace test {
namespace {

using GreyRowForms = FormTest<kit::GreyRowForm>;

TEST_P(GreyRowForms, GiveThePlainBytes)
{
    ForEachRow([&](int width, std::size_t offset) {
        // Three source bytes make one grey byte, hence the two sizes.
        GuardedBytes source(3 * width, offset);
        source.Noise(width);
        // Equal counts and offsets give both buffers the same starting pattern, so a byte that one
        // form fails to write shows up as a difference.
        GuardedBytes plain(width, offset), tried(width, offset);
        Plain()(source.Data(), plain.Data(), width);
        Tried()(source.Data(), tried.Data(), width);
        ExpectSameBytes(tried, plain);
    });
}

// The tests are named by instruction set alone, and GoogleTest demands unique names, so a table
// may not hold two vector forms for the same set.
INSTANTIATE_TEST_SUITE_P(Kit, GreyRowForms, VectorForms(kit::kGreyRowForms), FormName());

/// Maps `sources` pixels onto `targets`, shrinking or enlarging by the ratio.
kit::Taps TapsFor(int sources, int targets, kit::SizeMode mode)
{
    kit::AxisMap map;
    // Source pixels per target pixel: 33 onto 11 gives 3, and 5 onto 11 gives about 0.45, which
    // integer division would turn into 0.
    map.step = static_cast<double>(sources) / targets;
    map.source = {0, sources};
    map.target = {0, targets};
    return kit::Taps(map, mode);
}

constexpr kit::SizeMode kModes[] = {kit::SizeMode::Resample, kit::SizeMode::Bicubic};

using FilterDownForms = FormTest<kit::FilterDownForm>;

TEST_P(FilterDownForms, GiveThePlainBytes)
{
    // Rows 5 apart give 2 to 4 weights a target row, and 3 times fewer rows give 8 or so.
    for (const kit::SizeMode mode : kModes) {
        for (const int rows : {5, 33}) {
            const kit::Taps taps = TapsFor(rows, 11, mode);
            ForEachRow([&](int width, std::size_t offset) {
                // The pitch exceeds the width, so a form that steps from row to row by the width
                // reads other bytes and fails.
                const std::ptrdiff_t pitch = width + 5;
                GuardedBytes source(rows * pitch, offset);
                source.Noise(width * rows);
                for (int i = 0; i < taps.Targets(); ++i) {
                    const kit::Run sources = taps.Sources(i);
                    const std::span weights(taps.Weights(i), sources.Length());
                    // The kernel gets the first row that its weights apply to. With a width of 10
                    // the pitch is 15, so a run that begins at row 2 starts at byte 30.
                    const BYTE* top = source.Data() + sources.begin * pitch;
                    // Fresh buffers for each target row, or bytes left by the row before could
                    // hide a gap.
                    GuardedBytes plain(width, offset), tried(width, offset);
                    Plain()(top, pitch, weights, plain.Data(), width);
                    Tried()(top, pitch, weights, tried.Data(), width);
                    ExpectSameBytes(tried, plain);
                }
            });
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kit, FilterDownForms, VectorForms(kit::kFilterDownForms), FormName());

using FilterAcrossForms = FormTest<kit::FilterAcrossForm>;

TEST_P(FilterAcrossForms, GiveThePlainBytes)
{
    for (const int bitsPerPixel : {8, 24, 32, 48, 64}) {
        SCOPED_TRACE(bitsPerPixel);
        const int bytes = bitsPerPixel / 8;
        for (const kit::SizeMode mode : kModes) {
            ForEachRow([&](int width, std::size_t offset) {
                // Enlarging and shrinking.
                for (const int sources : {width / 3 + 1, 3 * width}) {
                    const kit::Taps taps = TapsFor(sources, width, mode);
                    // Leaves noise beyond the pixels that the taps reach, as room for a form that
                    // loads a whole group of taps at once. Both forms see the same bytes there.
                    const int readable = taps.Reach().Length() + taps.Longest() + kit::kTapGroup;
                    GuardedBytes source(readable * bytes, offset);
                    source.Noise(width + sources);
                    GuardedBytes plain(width * bytes, offset), tried(width * bytes, offset);
                    Plain()(source.Data(), bitsPerPixel, taps, plain.Data());
                    Tried()(source.Data(), bitsPerPixel, taps, tried.Data());
                    ExpectSameBytes(tried, plain);
                }
            });
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kit, FilterAcrossForms, VectorForms(kit::kFilterAcrossForms), FormName());

using WarpRowForms = FormTest<kit::WarpRowForm>;

TEST_P(WarpRowForms, GiveThePlainBytes)
{
    // Lines at several angles, from a start near the upper left corner, run into the edges and beyond them.
    const double kTurns[] = {0.02, 0.13, 0.3, 0.61, 0.9};
    for (const int bitsPerPixel : {8, 24, 32, 48, 64}) {
        SCOPED_TRACE(bitsPerPixel);
        const kit::Bitmap source = Noise(29, 23, bitsPerPixel);
        const int bytes = bitsPerPixel / 8;
        for (const bool surrounded : {false, true}) {
            kit::WarpStyle style{.interpolate = true};
            // Eight different bytes fill even a 64-bit pixel, so a channel taken from the wrong
            // place shows.
            if (surrounded)
                style.surround = kit::PixelValue{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
            for (const double turns : kTurns) {
                const double angle = 2 * 3.141592653589793 * turns;
                // Each target pixel moves 0.43 of a source pixel along the line. At 0.02 of a turn
                // the line passes the right edge of the 29 columns after some 60 pixels. At 0.3 it
                // heads left and leaves after about 25, so the wider rows cover both inside and
                // outside.
                const kit::Line line{kit::ToFixed(3.3, 2.7),
                                     kit::ToFixed(0.43 * std::cos(angle), 0.43 * std::sin(angle))};
                ForEachRow([&](int width, std::size_t offset) {
                    GuardedBytes plain(width * bytes, offset), tried(width * bytes, offset);
                    Plain()(source, line, style, plain.Data(), {0, width});
                    Tried()(source, line, style, tried.Data(), {0, width});
                    ExpectSameBytes(tried, plain);
                });
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kit, WarpRowForms, VectorForms(kit::kWarpRowForms), FormName());

} // namespace
} // namespace test
