/*
 * Times the kit's own functions against Pillow: decoding, encoding, operations that derive a new
 * bitmap, and painting. Decoding also reports the memory it takes beyond the finished bitmap. Each
 * result goes through Must, which throws on failure and so ends the case before it can print a
 * time for work that was not done.
 */
#include "bench/framework/Bench.h"
#include "kit/Operations.h"
#include "kit/Paint.h"
#include "kit/codecs/Load.h"
#include "kit/codecs/Save.h"
#include "support/Canvas.h"

namespace bench {
namespace {

// Serves as the target size of the two resizing cases and as the source rectangle of the painting
// case.
constexpr RECT kSmall{0, 0, 1500, 1000};

void Decode(const char* name, Goal goal)
{
    // Filled in by the timed work, since the size is known only after decoding; each run writes
    // the same value. It cannot still be zero at the division below, as a failed load throws
    // first.
    double pixelBytes = 0;
    const Timing timing = Time([&] {
        kit::Bitmap bitmap;
        Must(kit::LoadFile(DataFile(name), bitmap));
        pixelBytes = bitmap.Pixels().size();
    });
    AgainstPillow(timing, goal);
    // With 72 million bytes of pixels and a peak of 75.6 million, this gives (1.05 - 1) * 100 = 5
    // percent.
    Figure((timing.peakBytes / pixelBytes - 1) * 100, "%", AtMost(10), "memory beyond the bitmap");
}

const Case jpegDecode("kit: JPEG decode", [] { Decode("photo.jpg", AtMost(1.0)); });
const Case pngDecode("kit: PNG decode", [] { Decode("photo.png", AtMost(1.1)); });

const Case jpegEncode("kit: JPEG encode", [] {
    const kit::Bitmap photo = Photo();
    // The file lies in the data folder and stays there after the last run. Before the first run
    // there may be none to delete, so the answer of DeleteFileA is not looked at.
    const std::string path = DataFile("encoded.jpg");
    const auto encode = [&] {
        Must(kit::SaveFile(path, photo, {.format = kit::Format::Jpeg, .qualityFactor = 20}));
    };
    // Replacing a file would wait for the disk.
    AgainstPillow(Time(encode, [&] { DeleteFileA(path.c_str()); }), AtMost(1.0));
});

/// Times an operation that makes a new bitmap from the photograph.
template <class Operation, class... Arguments>
void Derive(Goal goal, Operation operation, Arguments... arguments)
{
    const kit::Bitmap photo = Photo();
    // The result is a new, empty bitmap in each run, so every run pays for allocating its pixels.
    // The photograph is loaded once, outside the timed work, and only read.
    const auto work = [&] {
        kit::Bitmap result;
        Must(operation(photo, result, arguments...));
    };
    AgainstPillow(Time(work), goal);
}

const Case resample("kit: resample to 1500 x 1000", [] {
    Derive(AtMost(0.3), kit::Resize, kSmall.right, kSmall.bottom, kit::SizeMode::Resample);
});
const Case bicubic("kit: bicubic to 1500 x 1000", [] {
    Derive(AtMost(0.3), kit::Resize, kSmall.right, kSmall.bottom, kit::SizeMode::Bicubic);
});
// The angle is in hundredths of a degree: 1700 is 17 degrees.
const Case rotation("kit: rotation by 17 degrees", [] {
    Derive(AtMost(0.35), kit::Rotate, kit::Rotation{.angle = 1700, .resample = true, .fill = test::kWhite});
});
const Case quarterTurn("kit: quarter turn", [] {
    Derive(AtMost(0.7), kit::Rotate, kit::Rotation{.angle = kit::kQuarterTurn, .grow = true});
});
const Case grey("kit: grey", [] { Derive(AtMost(0.6), kit::ConvertDepth, kit::kGreyDepth); });
// A depth of 8 bits allows 2^8 = 256 colours. No bound is set for this case.
const Case quantize("kit: 256 colours", [] { Derive({}, kit::ConvertDepth, 8); });

const Case paint("kit: painting at twice the size", [] {
    const kit::Bitmap photo = Photo();
    const test::Canvas canvas(2 * kSmall.right, 2 * kSmall.bottom);
    // The mode is not an argument of Paint, so it has to be set before the timed calls. The source
    // is 1500 x 1000 and the canvas 3000 x 2000, twice as large each way.
    kit::SetDisplayMode(kit::DisplayMode::Resample);
    AgainstPillow(Time([&] { Must(kit::Paint(canvas, photo, kSmall, canvas.Rect())); }), {});
});

} // namespace
} // namespace bench
