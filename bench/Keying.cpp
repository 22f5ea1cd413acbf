/*
 * Judges keying by its errors and then by its speed. Drawn portraits and photographed scenes are
 * keyed, and the opacities found are compared with the expected ones; these cases print figures
 * and time nothing. The last case times the building of a mask against the decoding of a JPEG
 * file.
 */
#include "support/Keying.h"
#include "support/Scenes.h"

#include "bench/framework/Bench.h"
#include "kit/codecs/Load.h"

namespace bench {
namespace {

using test::Region;

// Draws a portrait before the given screen, keys it with settings sampled from that same picture,
// and lets the portrait, which knows its own opacities, measure the error. Errors are fractions,
// so 0.02 is printed as 2 percent.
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

/// The figures of the scenes that `take` picks, in percent.
void Photographs(bool (*take)(const test::Scene&))
{
    const std::string folder = DataFile("keying-scenes");
    for (const char* screen : {"green", "blue"}) {
        // Made anew for each screen colour, so the scenes of one colour add up in one error and
        // green and blue stay apart.
        test::SceneError error;
        for (const test::Scene& scene : test::ScenesIn({folder.begin(), folder.end()})) {
            if (scene.screen == screen && take(scene))
                error.Key(scene);
        }
        const auto figure = [&](double value, Goal goal, const char* what) {
            // The value is turned into percent here, so the goals below are in percent as well.
            Figure(value * 100, "%", goal, std::string(screen) + ", " + what);
        };
        figure(error.Overall(), AtMost(1), "overall");
        figure(error.Soft(), AtMost(7), "soft pixels");
        figure(error.Of(Region::kStrand), AtMost(12), "strands");
        // Bounded on both sides: the strands may lean by up to 6 percent either way.
        figure(error.SignedOf(Region::kStrand), {-6, 6}, "strands, signed");
        figure(error.Of(Region::kVeil), AtMost(4), "veil");
        // The empty goal sets no bound here; the figure is there to be read.
        figure(error.SignedOf(Region::kVeil), {}, "veil, signed");
        figure(error.Of(Region::kEdge), AtMost(7.5), "body edge");
        figure(error.SignedOf(Region::kEdge), {}, "body edge, signed");
        figure(error.Of(Region::kBackdrop), AtMost(0.2), "backdrop");
        figure(error.Of(Region::kSolid), AtMost(0.2), "solid subject");
        figure(error.Of(Region::kScreenHue), AtMost(15), "subject of the screen's hue");
    }
}

// The lambdas given to Photographs must capture nothing, as it takes a plain function pointer.
const Case cameras("keying: photographs, 4:2:0", [] {
    Photographs([](const test::Scene& scene) { return scene.tuned && scene.subsampling == "420"; });
});
const Case full("keying: photographs, 4:4:4", [] {
    Photographs([](const test::Scene& scene) { return scene.tuned && scene.subsampling == "444"; });
});
// Held to the same goals as the tuned scenes, since the goals stand in Photographs. It shows
// whether the tuning carries over to scenes that had no part in it.
const Case untuned("keying: photographs kept out of tuning, 4:2:0", [] {
    Photographs([](const test::Scene& scene) { return !scene.tuned && scene.subsampling == "420"; });
});

const Case mask("keying: mask against JPEG decode", [] {
    const std::string file = DataFile("keying-photo.jpg");
    const auto bitmap = test::BitmapOf(std::wstring(file.begin(), file.end()));
    // Sampled once, ahead of the timing, so that only the building of the mask is measured.
    const _bstr_t settings = test::SampledSettings(bitmap);

    const auto build = [&] {
        test::ComPtr<IQelBitmap> built;
        test::Must(bitmap->GetMask(&built));
    };
    // Runs untimed before each build. Setting the key again makes GetMask build a mask, where it
    // could otherwise hand out the one from the run before.
    const auto dropMask = [&] {
        test::Must(test::As<IQelBitmapPrimatte>(bitmap)->SetPrimatteMask(settings));
    };
    // The bitmap is local to the work, so its allocation and release count towards the decoding
    // time.
    const auto decode = [&] {
        kit::Bitmap decoded;
        Must(kit::LoadFile(file, decoded));
    };
    Against(Time(build, dropMask), Time(decode), AtMost(2));
});

} // namespace
} // namespace bench
