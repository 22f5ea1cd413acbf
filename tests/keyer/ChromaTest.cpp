// The colour rebuild is compiled into this program, so that both of its forms can be held to each other.

#include "keyer/Chroma.h"
#include "kit/Cpu.h"
#include "support/Portrait.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace keyer {
namespace {

// Every pixel of a portrait that does not fill whole tiles is marked soft, so every tile is rebuilt, its
// sides included.
TEST(ColorRebuild, BothFormsGiveTheSameBytes)
{
    if (!kit::HasAvx2())
        GTEST_SKIP() << "this processor has only one form";
    const test::Portrait portrait(333, 229, test::kBlueScreen);
    std::vector<Pixel> pixels;
    for (const COLORREF color : portrait.photograph)
        pixels.push_back(qel::ToColor16(GetRValue(color), GetGValue(color), GetBValue(color)));
    const Image image = {pixels.data(), portrait.width, portrait.height};
    const std::vector<std::uint8_t> soft(pixels.size(), kOpaque / 2);

    const auto rebuilt = [&](bool wide) {
        ColorRebuilder rebuilder;
        rebuilder.UseWideForm(wide);
        const Pixel* const out = rebuilder.Rebuild(image, soft);
        return std::vector<Pixel>(out, out + pixels.size());
    };
    const auto same = [](const Pixel& a, const Pixel& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
    };
    const std::vector<Pixel> plain = rebuilt(false);
    const std::vector<Pixel> wide = rebuilt(true);
    EXPECT_FALSE(std::ranges::equal(plain, pixels, same)) << "nothing was rebuilt";
    const auto differs = std::ranges::mismatch(plain, wide, same);
    EXPECT_EQ(differs.in1, plain.end()) << "first at pixel " << differs.in1 - plain.begin();
}

} // namespace
} // namespace keyer
