/*
 * Times two operations on a page-sized mask and three filters that are drawn over a photograph.
 * Both kinds of work change their input in place, so the mask is refilled, or the photograph
 * painted again, before each run and outside the timed part. Blur and the filters are held against
 * Pillow, while Spread is held against itself with a smaller argument.
 */
#include "bench/framework/Bench.h"
#include "effects/layer/MaskBitmap.h"
#include "kit/Paint.h"
#include "support/Images.h"

#include <algorithm>

namespace {

constexpr RECT kPage = {0, 0, 2400, 3000};

/// Times work on a page-sized mask with a dark triangle in it.
bench::Timing TimeMask(void (qel::CQelMaskBitmap::*work)(int), int n)
{
    // Each call has a mask of its own, so two timings in one comparison cannot affect each other.
    qel::CQelMaskBitmap mask(kPage.right, kPage.bottom);
    const auto prepare = [&] {
        for (int y = 0; y < mask.Height(); ++y) {
            std::ranges::fill(mask.Row(y), 255);
            // Row y begins with y / 2 dark pixels: none in row 0 and 1499 in row 2999. That stays
            // below the width of 2400, which first() requires.
            std::ranges::fill(mask.Row(y).first(y / 2), 0);
        }
    };
    return bench::Time([&] { (mask.*work)(n); }, prepare);
}

void TimeFilter(REFCLSID classId, double goal)
{
    const kit::Bitmap photo = bench::Photo();
    const test::Canvas page(kPage.right, kPage.bottom);
    const auto filter = test::Create<IQelImage>(classId);
    // The filter gets no picture as an argument; it finds the photograph on the page. Without the
    // repainting, a later run would filter an already filtered page.
    bench::AgainstPillow(bench::Time([&] { test::Must(test::Draw(filter, page)); },
                                     [&] { bench::Must(kit::Paint(page, photo, kPage, kPage)); }),
                         bench::AtMost(goal));
}

const bench::Case blur("effects: Blur (31)", [] {
    bench::AgainstPillow(TimeMask(&qel::CQelMaskBitmap::Blur, 31), bench::AtMost(1.0));
});

// The goal has a lower bound too: the time should hardly depend on the argument, although 101 is
// some twenty times 5.
const bench::Case spread("effects: Spread (101) against Spread (5)", [] {
    bench::Against(TimeMask(&qel::CQelMaskBitmap::Spread, 101), TimeMask(&qel::CQelMaskBitmap::Spread, 5),
                   {0.8, 1.2});
});

const bench::Case blackAndWhite("effects: black and white",
                                [] { TimeFilter(CLSID_QelBlackAndWhiteFilter, 1.0); });
const bench::Case sepia("effects: sepia", [] { TimeFilter(CLSID_QelSepiaFilter, 1.0); });
const bench::Case e6xp("effects: E6XP", [] { TimeFilter(CLSID_QelE6XPFilter, 0.3); });

} // namespace
