// Photographs before green and blue screens, keyed as a host keys them. These scenes are smaller than those
// whose figures docs/keying.md gives, and the limits lie a little above what they measure.

#include "support/Scenes.h"
#include "support/Host.h"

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
    testing::Values(Limits{"green", "420", 0.025, 0.08, 0.135, 0.03, 0.035, 0.10, 0.0025, 0.52},
                    Limits{"green", "444", 0.023, 0.07, 0.12, 0.09, 0.035, 0.08, 0.0025, 0.52},
                    Limits{"blue", "420", 0.025, 0.077, 0.132, 0.03, 0.031, 0.10, 0.0025, 0.52},
                    Limits{"blue", "444", 0.023, 0.067, 0.119, 0.095, 0.029, 0.082, 0.0025, 0.52}),
    NameOf);

} // namespace
} // namespace test
