/*
 * Turns the sample objects into fuzzing seeds that are single records or plain texts. Most
 * functions create objects through the sample helpers, save them into a byte stream, and pair the
 * bytes with a head that names the class to read them. Text seeds are assembled differently: a
 * saved record is cut where its RTF begins, and hand-written RTF takes the place of the rest. The
 * objects are made anew on each call, so no state is shared between the seed sets.
 */
#include "support/Streams.h"
#include "targets/Elements.h"
#include "targets/Samples.h"
#include "targets/Seeds.h"

#include <algorithm>

namespace fuzz {

using namespace test;

namespace {

Bytes RecordOf(const Image& image)
{
    return Written(
        [&](IStream* stream) { return As<IQelPersistArchive>(image)->Save(stream, TRUE, nullptr); });
}

} // namespace

// Each sample is written by the bitmap's own stream format, with no class identifier before it, so
// the head stays empty.
Seeds BitmapRecordSeeds()
{
    Seeds seeds;
    for (const auto& bitmap : SampleBitmaps())
        seeds.push_back({{}, Written([&](IStream* stream) { return bitmap->SaveToStream(stream, 0); })});
    return seeds;
}

Seeds ImageRecordSeeds(REFCLSID classId)
{
    const Bytes head = Record().Put(classId);
    const std::vector<Image> images = SampleImages(classId);
    Seeds seeds;
    for (const Image& image : images)
        seeds.push_back({head, RecordOf(image)});
    // Decorated changes the image it is given, so this must follow the loop, which has by then
    // saved the same image plain.
    seeds.push_back({head, RecordOf(Decorated(images.front()))});
    return seeds;
}

Seeds VectorFileSeeds()
{
    // The sample holds only bare metafile bits, so the header is put before them here.
    const Bytes placeable = Hex("D7CDC69A 0000 0000 0000 2000 1800 6000 00000000 4957");
    std::vector<Bytes> files = {SampleEnhancedMetafile(), Record().Put(placeable, SampleWindowsMetafile())};
    for (const std::string& path : OutsideMetafiles())
        files.push_back(ReadFileBytes(path));
    return Whole(files);
}

namespace {

Seeds RtfSeedsFor(std::initializer_list<CLSID> classes)
{
    constexpr std::string_view kTexts[] = {
        R"({\rtf1\ansi\ansicpg1252\deff0\uc0{\fonttbl{\f0\fswiss\fprq2\cpg1252 Arial;}}{\colortbl;\red0\green9\blue0;})"
        R"(\qelvalign1\qelwrap2\qc\f0\fs100\b0\i1\ul1\strike1\cf1\qelbreak1 a b-c\par d})",
        R"({\rtf1\qelwrap3{\upr{\*\qellabelstart a}{\*\ud{\*\qellabelstart \u945 }}}x\uc1\u8364?{\*\qellabelstart b}y)"
        R"({\upr{\*\qellabelend a}{\*\ud{\*\qellabelend \u945 }}}\u-10179?\u-8704?\tab\qr z})",
        R"({\rtf1\ansicpg932\deff1{\fonttbl\f1\froman\fcharset128 \'82\'6c;\f2\fcharset2 Symbol;}{\info{\title t}})"
        R"({\*\none\bin2 }{}\pard\ql\li3\fs50\'82\'a0{\f2\b\fs20\{\\}\plain\ulnone\cf3\paperw9 \ldblquote})",
        R"({\rtf1\ansi{\fonttbl{\f0\froman Times New Roman;}}\f0\fs24 An ordinary\qelbreak2 paragraph.\par})",
    };
    Seeds seeds;
    for (const CLSID& classId : classes) {
        for (const Image& image : SampleImages(classId)) {
            Bytes fields = RecordOf(image);
            // Cuts the record where its RTF begins. If there is none, the search yields the end
            // and nothing is erased.
            fields.erase(std::ranges::search(fields, BytesOf("{\\rtf")).begin(), fields.end());
            // The fields go into the head and only the RTF is the body. Two sample images for each
            // class and four texts make eight seeds a class.
            for (const std::string_view text : kTexts)
                seeds.push_back({Record().Put(classId, fields), BytesOf(text)});
        }
    }
    return seeds;
}

} // namespace

Seeds RtfSeeds()
{
    return RtfSeedsFor({CLSID_QelTextImage, CLSID_QelTextPathImage});
}

// Cut in the same way as in RtfSeedsFor, so that an RTF text can be appended directly.
Bytes TextImageFields()
{
    Bytes fields = RecordOf(SampleImages(CLSID_QelTextImage).front());
    fields.erase(std::ranges::search(fields, BytesOf("{\\rtf")).begin(), fields.end());
    return fields;
}

Seeds RtfFileSeeds()
{
    Seeds seeds;
    for (const Seed& seed : RtfSeedsFor({CLSID_QelTextImage}))
        seeds.push_back({{}, seed.body});
    return seeds;
}

Seeds TextOnPathSeeds()
{
    return RtfSeedsFor({CLSID_QelTextPathImage});
}

Seeds EffectTextSeeds()
{
    Seeds seeds;
    for (const auto& effect : SampleEffects()) {
        CLSID classId;
        _bstr_t text;
        Must(effect->GetEffectType(&classId));
        Must(effect->GetParameters(text.GetAddress()));
        // Narrows each UTF-16 unit to its low byte, which keeps ASCII text unchanged.
        seeds.push_back({Record().Put(classId), Bytes(text.GetBSTR(), text.GetBSTR() + text.length())});
    }
    return seeds;
}

// The last text gives protect twice, so that a repeated name is among the seeds.
Seeds KeyerSettingsSeeds()
{
    return Whole({
        BytesOf(kKeyerSettings),
        BytesOf("backdrop=40,180,70;clear=900;solid=200;haze=100;noise=20;spread=50;spillWidth=300;strands=1;"
                "density=100"),
        BytesOf("backdrop=30,75,195;mode=1;inBlack=10;inWhite=900;outBlack=5;outWhite=990;protect=40,170,60"),
        BytesOf(
            "backdrop=40,180,70;left=100;top=100;right=900;bottom=900;reach=9;protect=9,200,9;protect=1,2,3"),
    });
}

} // namespace fuzz
