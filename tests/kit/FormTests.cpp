// Every vector form of the kit's kernels against the plain form.

#include "kit/FormTest.h"
#include "kit/pixels/GreyRow.h"

namespace test {
namespace {

using GreyRowForms = FormTest<kit::GreyRowForm>;

TEST_P(GreyRowForms, GiveThePlainBytes)
{
    ForEachRow([&](int width, std::size_t offset) {
        GuardedBytes source(3 * width, offset);
        source.Noise(width);
        GuardedBytes plain(width, offset), tried(width, offset);
        Plain()(source.Data(), plain.Data(), width);
        Tried()(source.Data(), tried.Data(), width);
        ExpectSameBytes(tried, plain);
    });
}

INSTANTIATE_TEST_SUITE_P(Kit, GreyRowForms, VectorForms(kit::kGreyRowForms), FormName());

} // namespace
} // namespace test
