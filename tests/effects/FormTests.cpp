// Every vector form of the filters' kernels against the plain form.

#include "effects/filters/FilterE6XP.h"
#include "kit/FormTest.h"

#include <cmath>

namespace test {
namespace {

using ResaturateForms = FormTest<qel::ResaturateForm>;

TEST_P(ResaturateForms, GiveThePlainBytes)
{
    qel::SaturationTable table;
    // The ends stay fixed, 0 at 0 and 255 at 1, while the power of 0.7 lifts the values between.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = std::pow(static_cast<float>(i) / 255, 0.7f);
    ForEachRow([&](int width, std::size_t offset) {
        GuardedBytes plain(3 * width, offset), tried(3 * width, offset);
        // Both buffers must start with equal bytes, or a difference below would say nothing about
        // the two forms.
        plain.Noise(width);
        tried.Noise(width);
        Plain()(plain.Bytes(), table);
        Tried()(tried.Bytes(), table);
        ExpectSameBytes(tried, plain);
    });
}

INSTANTIATE_TEST_SUITE_P(Effects, ResaturateForms, VectorForms(qel::kResaturateForms), FormName());

} // namespace
} // namespace test
