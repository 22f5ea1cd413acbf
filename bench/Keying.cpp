#include "support/Keying.h"

#include "bench/framework/Bench.h"
#include "kit/codecs/Load.h"

namespace bench {
namespace {

void Quality(COLORREF screen)
{
    const test::Portrait portrait(1500, 1000, screen);
    const auto bitmap = test::BitmapOf(portrait);
    test::Must(test::As<IQelBitmapPrimatte>(bitmap)->SetPrimatteMask(test::SampledSettings(bitmap)));
    const auto error = portrait.ErrorOf(test::Opacities(bitmap));
    Figure(error.overall * 100, "%", AtMost(2), "alpha error");
    Figure(error.soft * 100, "%", AtMost(10), "alpha error of soft pixels");
}

const Case green("keying: green screen", [] { Quality(test::kGreenScreen); });
const Case blue("keying: blue screen", [] { Quality(test::kBlueScreen); });

const Case mask("keying: mask against JPEG decode", [] {
    // The portrait is enlarged, because generating it at full size takes longer than all that is timed.
    const auto bitmap = test::BitmapOf(test::Portrait(1500, 1000, test::kGreenScreen));
    test::Must(bitmap->Resample(6000, 4000, 0));
    const std::string file = DataFile("portrait.jpg");
    const _bstr_t path = std::wstring(file.begin(), file.end()).c_str();
    test::Must(bitmap->SaveFile(path, QelFormatJpeg, 24, 10));
    test::Must(bitmap->LoadFile(path, 0));
    const _bstr_t settings = test::SampledSettings(bitmap);

    const auto build = [&] {
        test::ComPtr<IQelBitmap> built;
        test::Must(bitmap->GetMask(&built));
    };
    const auto dropMask = [&] {
        test::Must(test::As<IQelBitmapPrimatte>(bitmap)->SetPrimatteMask(settings));
    };
    const auto decode = [&] {
        kit::Bitmap decoded;
        Must(kit::LoadFile(file, decoded));
    };
    Against(Time(build, dropMask), Time(decode), AtMost(3));
});

} // namespace
} // namespace bench
