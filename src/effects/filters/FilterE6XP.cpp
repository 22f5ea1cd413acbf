#include "effects/filters/FilterE6XP.h"

#include "bitmap/handle/pixels/LookUp.h"

#include <algorithm>

namespace qel {

namespace {

constexpr Schema kSchema{1};

// The film's own look, from which the properties deviate.
constexpr float kSaturationGamma = 0.8f;
constexpr float kContrast = 0.4f;
constexpr float kGammaFactor = 1.35f;

class E6XPPart final : public FilterPart<CQelE6XPFilter, IQelE6XPFilter>
{
    STDMETHODIMP PutSaturationGamma(float gamma) override { return Put(Object().saturationGamma, gamma); }
    STDMETHODIMP GetSaturationGamma(float* gamma) override
    {
        return GuardAnswer(gamma, Object().saturationGamma);
    }
};

/// In whole degrees. `spread` is the highest channel less the lowest, or 1 for a grey. In double precision,
/// since single precision puts some hues that come out whole, such as 80, a hair below them.
[[gnu::always_inline]] inline int HueOf(int red, int green, int blue, int highest, double spread)
{
    const bool isRed = red == highest;
    const bool isGreen = green == highest;
    const int lead = isRed ? (green - blue) * 60 : isGreen ? blue - red : red - green;
    const double share = lead / spread;
    const int degrees = static_cast<int>(isRed ? share : (share + (isGreen ? 2.0 : 4.0)) * 60);
    return degrees < 0 ? degrees + 360 : degrees;
}

/// Works on a block at a time and in stages, of which all but the look-up become vector code.
[[gnu::always_inline]] inline void ResaturateBlocks(std::span<BYTE> pixels, const SaturationTable& table)
{
    constexpr int kBlock = 256;
    int hues[kBlock];
    int levels[kBlock];
    float saturations[kBlock];
    float values[kBlock];
    int blues[kBlock];
    int greens[kBlock];
    int reds[kBlock];
    while (!pixels.empty()) {
        const int count = std::min<int>(kBlock, pixels.size() / sizeof(RGBTRIPLE));
        BYTE* const bytes = pixels.data();
        for (int i = 0; i < count; ++i) {
            const int blue = bytes[3 * i];
            const int green = bytes[3 * i + 1];
            const int red = bytes[3 * i + 2];
            const int highest = std::max(red, std::max(green, blue));
            const int spread = highest - std::min(red, std::min(green, blue));
            hues[i] = HueOf(red, green, blue, highest, std::max(spread, 1));
            // Numbers this small divide in single precision as they do in integers.
            levels[i] =
                static_cast<int>(static_cast<float>(spread * 255) / static_cast<float>(std::max(highest, 1)));
            values[i] = UnitOf(highest);
        }
        for (int i = 0; i < count; ++i)
            saturations[i] = table[levels[i]];
        // As whole numbers in arrays of their own: bytes, or stores three apart, keep the colours from
        // becoming vector code.
        for (int i = 0; i < count; ++i) {
            const auto [blue, green, red] = ColorFromHsv(hues[i], saturations[i], values[i]);
            blues[i] = blue;
            greens[i] = green;
            reds[i] = red;
        }
        for (int i = 0; i < count; ++i) {
            bytes[3 * i] = static_cast<BYTE>(blues[i]);
            bytes[3 * i + 1] = static_cast<BYTE>(greens[i]);
            bytes[3 * i + 2] = static_cast<BYTE>(reds[i]);
        }
        pixels = pixels.subspan(count * sizeof(RGBTRIPLE));
    }
}

// The compiler vectorises each form by itself. They give the same bytes since `avx2` brings no fused
// multiply-add, which would round differently.

void ResaturatePlain(std::span<BYTE> pixels, const SaturationTable& table)
{
    ResaturateBlocks(pixels, table);
}

[[gnu::target("avx2")]] void ResaturateAvx2(std::span<BYTE> pixels, const SaturationTable& table)
{
    ResaturateBlocks(pixels, table);
}

} // namespace

constexpr kit::Forms<ResaturateForm, 2> kResaturateForms = {
    {{kit::Isa::Avx2, ResaturateAvx2}, {kit::Isa::Plain, ResaturatePlain}}};

namespace {
ResaturateForm* const resaturate = kit::Choose(kResaturateForms);
} // namespace

CQelE6XPFilter::CQelE6XPFilter() : ImageClass(kSchema)
{
    tone.gamma = 0;
    Expose<E6XPPart>();
}

CQelE6XPFilter::CQelE6XPFilter(const CQelE6XPFilter& other)
    : ImageClass(other), saturationGamma(other.saturationGamma)
{
    Expose<E6XPPart>();
}

FilterImage::Recoloring CQelE6XPFilter::MakeRecoloring() const
{
    SaturationTable saturation;
    std::ranges::transform(ToneSettings{kSaturationGamma + saturationGamma}.MakeTable().Levels(),
                           saturation.begin(), UnitOf);
    const CQelToneTable output =
        ToneSettings{kGammaFactor * tone.gamma, kContrast + tone.contrast}.MakeTable();

    return [=](std::span<BYTE> pixels) {
        resaturate(pixels, saturation);
        LookUpRow(pixels, output, output, output);
    };
}

void CQelE6XPFilter::SaveFields(CQelArchive& archive, int)
{
    archive << saturationGamma << tone.contrast << tone.gamma;
}

void CQelE6XPFilter::LoadFields(CQelArchive& archive, int)
{
    archive >> saturationGamma >> tone.contrast >> tone.gamma;
}

} // namespace qel
