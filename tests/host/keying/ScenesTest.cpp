// Photographs before green and blue screens, keyed as a host keys them. These scenes are smaller than those
// whose figures docs/keying.md gives, and the limits lie a little above what they measure.

#include "support/Scenes.h"

#include "support/Canvas.h"
#include "support/Keying.h"

#include <algorithm>

namespace test {
namespace {

struct Limits
{
    const char* screen;
    const char* subsampling;
    double overall;
    double soft;
    double strand;
    double strandBias; ///< of the signed error
    double veil;
    double edge;
    double plain; ///< backdrop and solid subject
    double screenHue;
};

class KeyedPhotographs : public HostTest, public testing::WithParamInterface<Limits>
{
};

TEST_P(KeyedPhotographs, KeepTheirSoftEdgesStrandsAndVeils)
{
    const Limits& limits = GetParam();
    SceneError error;
    int keyed = 0;
    for (const Scene& scene : ScenesIn(TestScenes())) {
        if (scene.screen == limits.screen && scene.subsampling == limits.subsampling) {
            error.Key(scene);
            ++keyed;
        }
    }
    ASSERT_GT(keyed, 0) << "CTest makes the scenes before the tests";
    EXPECT_LT(error.Overall(), limits.overall);
    EXPECT_LT(error.Soft(), limits.soft);
    EXPECT_LT(error.Of(Region::kStrand), limits.strand);
    EXPECT_LT(std::abs(error.SignedOf(Region::kStrand)), limits.strandBias);
    EXPECT_LT(error.Of(Region::kVeil), limits.veil);
    EXPECT_LT(error.Of(Region::kEdge), limits.edge);
    EXPECT_LT(error.Of(Region::kBackdrop), limits.plain);
    EXPECT_LT(error.Of(Region::kSolid), limits.plain);
    EXPECT_LT(error.Of(Region::kScreenHue), limits.screenHue);
}

std::string NameOf(const testing::TestParamInfo<Limits>& limits)
{
    return std::string(limits.param.screen) + limits.param.subsampling;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, KeyedPhotographs,
    testing::Values(Limits{"green", "420", 0.0135, 0.071, 0.123, 0.02, 0.034, 0.075, 0.0015, 0.06},
                    Limits{"green", "444", 0.012, 0.056, 0.093, 0.055, 0.034, 0.052, 0.0018, 0.10},
                    Limits{"blue", "420", 0.0145, 0.069, 0.122, 0.02, 0.03, 0.075, 0.0017, 0.095},
                    Limits{"blue", "444", 0.0128, 0.053, 0.094, 0.065, 0.028, 0.052, 0.0019, 0.145}),
    NameOf);

// The colour of a camera's photograph is rebuilt before keying. Repeated downwards over several of the bands
// in which the module keys a large picture, each copy must come out as the others do. The copies have an even
// number of rows, so that the pairs of rows that their colour was halved over lie alike in each.
TEST_F(HostTest, PhotographsAreKeyedAlikeInEveryBand)
{
    constexpr int kCopies = 100;
    const auto scenes = ScenesIn(TestScenes());
    const auto scene = std::ranges::find(scenes, "420", &Scene::subsampling);
    ASSERT_NE(scene, scenes.end());
    const auto photograph = BitmapOf(scene->photograph);
    RECT whole = {};
    Must(photograph->GetWidth(&whole.right));
    Must(photograph->GetHeight(&whole.bottom));
    whole.bottom &= ~1;
    const Canvas canvas(whole.right, whole.bottom);
    Must(photograph->Print(canvas, &whole, &whole, SRCCOPY));

    Portrait tall(1, 1, kGreenScreen);
    tall.width = whole.right;
    tall.height = whole.bottom * kCopies;
    tall.photograph.clear();
    const std::vector<COLORREF> pixels = canvas.Pixels();
    for (int copy = 0; copy < kCopies; ++copy)
        tall.photograph.insert(tall.photograph.end(), pixels.begin(), pixels.end());
    const auto large = BitmapOf(tall);
    ASSERT_OK(As<IQelBitmapPrimatte>(large)->SetPrimatteMask(SampledSettings(photograph)));

    const std::vector<std::uint8_t> opacities = Opacities(large);
    const auto inner = std::span(opacities).subspan(pixels.size(), (kCopies - 2) * pixels.size());
    EXPECT_TRUE(std::ranges::equal(inner.subspan(pixels.size()), inner.first(inner.size() - pixels.size())));
}

// A camera's photograph cut at an odd column and row has its colour halved over pairs of pixels that begin
// one before its first. Away from the cut, it keys as the whole does.
TEST_F(HostTest, APhotographCutAtAnOddPlaceKeysAsTheWhole)
{
    const auto scenes = ScenesIn(TestScenes());
    const auto scene = std::ranges::find(scenes, "420", &Scene::subsampling);
    ASSERT_NE(scene, scenes.end());
    const auto photograph = BitmapOf(scene->photograph);
    long width = 0;
    long height = 0;
    Must(photograph->GetWidth(&width));
    Must(photograph->GetHeight(&height));
    const _bstr_t settings = SampledSettings(photograph);
    ASSERT_OK(As<IQelBitmapPrimatte>(photograph)->SetPrimatteMask(settings));
    const std::vector<std::uint8_t> whole = Opacities(photograph);

    const auto cut = Create<IQelBitmap>(CLSID_QelBitmap);
    Must(cut->SetDraftEnabled(VARIANT_FALSE));
    const RECT part = {1, 1, width, height};
    ASSERT_OK(cut->CropFrom(photograph.Get(), &part));
    ASSERT_OK(As<IQelBitmapPrimatte>(cut)->SetPrimatteMask(settings));
    const std::vector<std::uint8_t> opacities = Opacities(cut);
    ASSERT_EQ(opacities.size(), static_cast<std::size_t>((width - 1) * (height - 1)));

    // Nothing farther away than the reach counts, which the settings leave at 16.
    constexpr int kReach = 16;
    int differ = 0;
    for (int y = kReach; y < height - 1; ++y) {
        for (int x = kReach; x < width - 1; ++x)
            differ += opacities[y * (width - 1) + x] != whole[(y + 1) * width + x + 1];
    }
    EXPECT_EQ(differ, 0);
}

} // namespace
} // namespace test
