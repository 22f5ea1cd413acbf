// Every vector form of the drawing's kernels against the plain form.

#include "image/render/EffectPasses.h"
#include "kit/FormTest.h"

namespace test {
namespace {

using SubtractForms = FormTest<qel::SubtractForm>;

TEST_P(SubtractForms, GiveThePlainBytes)
{
    // The subtraction works in place on its first argument, so `plain` and `tried` must start
    // alike: both are filled from the seed `width + 1`, while the subtrahend has a seed of its
    // own, `width`, and is shared.
    ForEachRow([&](int width, std::size_t offset) {
        GuardedBytes subtrahend(3 * width, offset);
        subtrahend.Noise(width);
        GuardedBytes plain(3 * width, offset), tried(3 * width, offset);
        plain.Noise(width + 1);
        tried.Noise(width + 1);
        Plain()(plain.Bytes(), subtrahend.Data());
        Tried()(tried.Bytes(), subtrahend.Data());
        ExpectSameBytes(tried, plain);
    });
}

INSTANTIATE_TEST_SUITE_P(Image, SubtractForms, VectorForms(qel::kSubtractForms), FormName());

} // namespace
} // namespace test
