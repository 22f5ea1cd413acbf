// The engine's sources are compiled into this program too, so that the two forms of its vectorised loops can
// be held to each other on a processor that runs both.

#include "keyer/Forms.h"
#include "keyer/Backdrop.h"
#include "keyer/Chroma.h"
#include "keyer/Matte.h"
#include "keyer/Tiles.h"
#include "support/Portrait.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace keyer {
namespace {

/// A portrait whose colour is halved both ways, as a camera's JPEG keeps it, and then repeated to full size.
std::vector<Pixel> HalvedColor(const test::Portrait& portrait)
{
    const int width = portrait.width;
    std::vector<Color> colors;
    for (const COLORREF color : portrait.photograph)
        colors.push_back({GetRValue(color), GetGValue(color), GetBValue(color)});
    const auto luma = [](Color color) {
        return (299 * color.red + 587 * color.green + 114 * color.blue) / 1000;
    };
    std::vector<Pixel> pixels(colors.size());
    for (int y = 0; y + 1 < portrait.height; y += 2) {
        for (int x = 0; x + 1 < width; x += 2) {
            const int block[] = {y * width + x, y * width + x + 1, (y + 1) * width + x,
                                 (y + 1) * width + x + 1};
            Color difference;
            for (const int i : block)
                difference =
                    difference + colors[i] - Color{luma(colors[i]), luma(colors[i]), luma(colors[i])};
            difference = difference.Scaled(1, 4);
            for (const int i : block) {
                const int level = luma(colors[i]);
                const auto channel = [&](int value) { return std::clamp(level + value, 0, 255); };
                pixels[i] = qel::ToColor16(channel(difference.red), channel(difference.green),
                                           channel(difference.blue));
            }
        }
    }
    return pixels;
}

template <class Run>
auto InEachForm(Run run)
{
    const bool chosen = g_forms.avx2;
    g_forms.avx2 = false;
    const auto plain = run();
    g_forms.avx2 = true;
    const auto wide = run();
    g_forms.avx2 = chosen;
    return std::pair(plain, wide);
}

bool Same(const Pixel& a, const Pixel& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

class Forms : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!kit::CanRun(kit::Isa::Avx2))
            GTEST_SKIP() << "this processor runs only one form";
    }
};

// Every pixel is marked soft, so every tile is rebuilt, those at the sides too, and with columns and rows
// that begin their pairs and that end them.
TEST_F(Forms, RebuildColorAlike)
{
    const test::Portrait portrait(333, 229, test::kBlueScreen);
    const std::vector<Pixel> pixels = HalvedColor(portrait);
    const Image image = {pixels.data(), portrait.width, portrait.height};
    const std::vector<std::uint8_t> soft(pixels.size(), kOpaque / 2);
    const auto [plain, wide] = InEachForm([&] {
        ColorRebuilder rebuilder;
        std::vector<Pixel> out = pixels;
        rebuilder.Rebuild(out.data(), image.width, image.height, soft, 1, 0);
        return out;
    });
    EXPECT_FALSE(std::ranges::equal(plain, pixels, Same)) << "nothing was rebuilt";
    const auto differs = std::ranges::mismatch(plain, wide, Same);
    EXPECT_EQ(differs.in1, plain.end()) << "first at pixel " << differs.in1 - plain.begin();
}

// Keying by colour, marking thin shades, probing the runs of edge pixels and the rebuild, with the subject's
// colours.
TEST_F(Forms, KeyAlike)
{
    for (const COLORREF screen : {test::kGreenScreen, test::kBlueScreen}) {
        const test::Portrait portrait(420, 300, screen);
        const std::vector<Pixel> pixels = HalvedColor(portrait);
        const Image image = {pixels.data(), portrait.width, portrait.height};
        Settings settings;
        ASSERT_TRUE(FindBackdrop(image, QelScreenAny, 40, settings));
        ASSERT_TRUE(ColorPatternOf(image).IsSubsampled());
        const auto [plain, wide] = InEachForm([&] {
            Matte matte;
            matte.Prepare(settings, image);
            std::vector<std::uint8_t> alpha(pixels.size());
            std::vector<Color> subject(pixels.size());
            for (int y = 0; y < image.height; ++y)
                matte.SolveRow(y, &alpha[y * image.width], &subject[y * image.width]);
            return std::pair(alpha, subject);
        });
        EXPECT_GT(std::ranges::count_if(plain.first, [](int a) { return a != 0 && a != kOpaque; }), 1000);
        EXPECT_EQ(plain.first, wide.first) << screen;
        EXPECT_EQ(plain.second, wide.second) << screen;
    }
}

// From rows of bytes, in tiles; an odd width leaves pixels beyond the last whole step of the wide form.
TEST_F(Forms, KeyFromBytesAlike)
{
    const test::Portrait portrait(1037, 701, test::kGreenScreen);
    std::vector<std::uint8_t> bytes;
    for (const COLORREF color : portrait.photograph)
        bytes.insert(bytes.end(), {GetBValue(color), GetGValue(color), GetRValue(color)});
    const std::vector<Pixel> pixels = HalvedColor(portrait);
    Settings settings;
    ASSERT_TRUE(FindBackdrop({pixels.data(), portrait.width, portrait.height}, QelScreenAny, 40, settings));
    const auto [plain, wide] = InEachForm([&] {
        std::vector<std::uint8_t> mask(bytes.size() / 3);
        EXPECT_TRUE(KeyInTiles(settings, {bytes.data(), 3 * portrait.width, portrait.width, portrait.height},
                               {mask.data(), portrait.width}));
        return mask;
    });
    EXPECT_GT(std::ranges::count_if(plain, [](int a) { return a != 0 && a != kOpaque; }), 1000);
    EXPECT_EQ(plain, wide);
}

} // namespace
} // namespace keyer
