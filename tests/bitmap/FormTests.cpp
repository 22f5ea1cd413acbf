// Every vector form of the bitmap's kernels against the plain form.

#include "bitmap/handle/pixels/LookUp.h"
#include "kit/FormTest.h"

namespace test {
namespace {

using qel::CQelToneTable;

/// A table that scatters the levels, so that every entry tells.
CQelToneTable ScatteredTable(unsigned seed)
{
    GuardedBytes levels(CQelToneTable::kLevels, 1);
    levels.Noise(seed);
    return CQelToneTable(levels.Bytes().first<CQelToneTable::kLevels>());
}

using LookUpRowForms = FormTest<qel::LookUpRowForm>;

TEST_P(LookUpRowForms, GiveThePlainBytes)
{
    const CQelToneTable red = ScatteredTable(1), green = ScatteredTable(2), blue = ScatteredTable(3);
    ForEachRow([&](int width, std::size_t offset) {
        GuardedBytes plain(3 * width, offset), tried(3 * width, offset);
        plain.Noise(width);
        tried.Noise(width);
        Plain()(plain.Bytes(), red, green, blue);
        Tried()(tried.Bytes(), red, green, blue);
        ExpectSameBytes(tried, plain);
    });
}

INSTANTIATE_TEST_SUITE_P(Bitmap, LookUpRowForms, VectorForms(qel::kLookUpRowForms), FormName());

} // namespace
} // namespace test
