// Every vector form of the bitmap's kernels against the plain form.

#include "bitmap/handle/pixels/Blend.h"
#include "bitmap/handle/pixels/LookUp.h"
#include "bitmap/handle/pixels/UnsharpMask.h"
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
    // Three different tables, so that a form that takes one channel's table for another gives
    // other bytes.
    const CQelToneTable red = ScatteredTable(1), green = ScatteredTable(2), blue = ScatteredTable(3);
    ForEachRow([&](int width, std::size_t offset) {
        // The look-up works in place, so both rows must start from the same noise.
        GuardedBytes plain(3 * width, offset), tried(3 * width, offset);
        plain.Noise(width);
        tried.Noise(width);
        Plain()(plain.Bytes(), red, green, blue);
        Tried()(tried.Bytes(), red, green, blue);
        ExpectSameBytes(tried, plain);
    });
}

INSTANTIATE_TEST_SUITE_P(Bitmap, LookUpRowForms, VectorForms(qel::kLookUpRowForms), FormName());

/// Blends 24-bit rows through a mask of `kMaskBytesPerPixel` bytes for each pixel.
template <int kMaskBytesPerPixel>
class BlendForms : public FormTest<qel::BlendRowForm>
{
protected:
    // Serves both mask layouts. For a width of 5 the image has 15 bytes, and the mask has 15 or 5.
    void ExpectThePlainBytes()
    {
        ForEachRow([&](int width, std::size_t offset) {
            GuardedBytes image(3 * width, offset), mask(kMaskBytesPerPixel * width, offset);
            image.Noise(width);
            mask.Noise(width + 1);
            // Both ends of the mask, and the shortcuts that they might take.
            mask.Data()[0] = 0;
            mask.Data()[mask.Bytes().size() - 1] = 255;
            // The result of a blend depends on what the row held before, so both rows start with
            // equal bytes.
            GuardedBytes plain(3 * width, offset), tried(3 * width, offset);
            plain.Noise(width + 2);
            tried.Noise(width + 2);
            Plain()(plain.Bytes(), image.Data(), mask.Data());
            Tried()(tried.Bytes(), image.Data(), mask.Data());
            ExpectSameBytes(tried, plain);
        });
    }
};

using BlendRowForms = BlendForms<3>;
using BlendRowByPixelForms = BlendForms<1>;

TEST_P(BlendRowForms, GiveThePlainBytes)
{
    ExpectThePlainBytes();
}

TEST_P(BlendRowByPixelForms, GiveThePlainBytes)
{
    ExpectThePlainBytes();
}

INSTANTIATE_TEST_SUITE_P(Bitmap, BlendRowForms, VectorForms(qel::kBlendRowForms), FormName());
// Both fixtures take the same function type, so the compiler would not notice if a suite were
// given the other layout's list.
INSTANTIATE_TEST_SUITE_P(Bitmap, BlendRowByPixelForms, VectorForms(qel::kBlendRowByPixelForms), FormName());

using ConvolveForms = FormTest<qel::ConvolveForm>;

TEST_P(ConvolveForms, GiveThePlainBytes)
{
    // A sharpening 3 by 3 kernel's weights, whose sums overshoot both ends of a byte.
    constexpr float kWeights[] = {-0.1f, -0.2f, -0.1f, -0.2f, 2.2f, -0.2f, -0.1f, -0.2f, -0.1f};
    // Each input row has 32 levels beyond `count`, so a form may load a whole vector past the last
    // one. The outputs have no such room.
    constexpr std::size_t kSpare = 32;
    ForEachRow([&](int width, std::size_t offset) {
        // The kernel counts bytes, not pixels: a width of 5 gives 15.
        const std::size_t count = 3 * width;
        std::vector<std::vector<float>> rows;
        rows.reserve(std::size(kWeights));
        std::vector<qel::SharpenTap> taps;
        for (const float weight : kWeights) {
            GuardedBytes levels(count + kSpare, offset);
            // The seed moves on with each row, from `width` to `width + 8`, so that mistaking one
            // row for another changes the sums.
            levels.Noise(width + static_cast<unsigned>(rows.size()));
            rows.emplace_back(levels.Bytes().begin(), levels.Bytes().end());
            // A tap only points at its row, which `rows` must keep alive until both forms have
            // run.
            taps.push_back({rows.back().data(), weight});
        }
        GuardedBytes plain(count, offset), tried(count, offset);
        Plain()(taps, plain.Data(), count);
        Tried()(taps, tried.Data(), count);
        ExpectSameBytes(tried, plain);
    });
}

INSTANTIATE_TEST_SUITE_P(Bitmap, ConvolveForms, VectorForms(qel::kConvolveForms), FormName());

} // namespace
} // namespace test
