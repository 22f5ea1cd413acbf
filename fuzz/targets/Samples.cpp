/*
 * Builds the small bitmaps, images, effects and metafiles from which seeds are saved. SampleBitmap
 * is the root of most of them: it loads one fixed picture into a new object, which the edit
 * functions then mask, recolour or reshape. SampleImages picks the builder for a class and sets
 * the properties that its record stores. Calls on the module go through its public interfaces, and
 * nearly all results are checked with Must. Objects are new on each call, so a caller may alter
 * what it gets; only the encoded picture is kept between calls.
 */
#include "targets/Samples.h"

#include "support/Streams.h"
#include "targets/Elements.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

namespace fuzz {

using namespace test;

namespace {

using Bitmap = ComPtr<IQelBitmap>;

constexpr CQelChromaKeyParameters kChromaKey = {0.33f, 0.1f, 0.05f, 0.2f, 0.1f};

// Builds four tables of 256 bytes in one two-dimensional array. The first dimension varies fastest
// in memory, so each table is a run of 256 neighbouring bytes.
void ApplyTables(const Bitmap& bitmap)
{
    SAFEARRAYBOUND bounds[] = {{256, 0}, {4, 0}};
    _variant_t tables;
    tables.vt = VT_ARRAY | VT_UI1;
    // The variant owns the array from here and destroys it when it leaves scope.
    tables.parray = SafeArrayCreate(VT_UI1, 2, bounds);
    // The counter is a BYTE and wraps after 255, so each table maps a value to itself: byte 300 of
    // the array gets 300 - 256 = 44, which is entry 44 of the second table.
    std::iota(static_cast<BYTE*>(tables.parray->pvData), static_cast<BYTE*>(tables.parray->pvData) + 256 * 4,
              0);
    Must(As<IQelBitmapLUT>(bitmap)->ApplyLUT(&tables));
}

void Recolor(const Bitmap& bitmap)
{
    const CQelBalanceParameters balance = {1.1f, 0.9f, 1, 1.2f, 0.1f};
    Must(bitmap->Balance(&balance));
    Must(bitmap->BrightnessContrast(0.1f, 0.2f));
    Must(bitmap->Saturation(0.3f));
}

void Reshape(const Bitmap& bitmap)
{
    Must(bitmap->Rotate(0.25f));
    Must(bitmap->Rotate(0.1f));
    Must(bitmap->FlipVertical());
    Must(bitmap->FlipHorizontal());
    Must(bitmap->UnsharpMask(3, 50));
    Must(bitmap->Invert());
    Must(bitmap->GreyScale());
}

/// A lower bitmap has no room for the bands.
void Mark(const Bitmap& bitmap)
{
    // The sample is only four pixels high, so the resize has to come before the mark.
    Must(bitmap->Resize(1, 20, 0));
    Must(As<IQelBitmapMark>(bitmap)->Mark(0));
}

void Key(const Bitmap& bitmap)
{
    Must(As<IQelBitmapPrimatte>(bitmap)->SetPrimatteMask(TextOf(BytesOf(kKeyerSettings))));
    Must(As<IQelBitmapPrimatteSamples>(bitmap)->SetPrimatteSamples(_bstr_t(L"0 100 100 500 500"),
                                                                   _bstr_t(L"1 500 400 900 900"), 0.1f));
    // Colour changes on top of the keyer put both kinds of edit into one saved bitmap.
    Recolor(bitmap);
}

// The plain image comes first because callers take front() as the simplest sample. Each image has
// bitmaps of its own, so an edit to one does not show in another.
std::vector<Image> BitmapImages()
{
    const Image plain = ImageOf(SampleBitmap());
    const Image panned = ImageOf(SampleBitmap());
    const auto display = As<IQelBitmapDisplay>(panned);
    Must(display->PutPanX(0.1));
    Must(display->PutZoom(1.5));
    Must(display->PutAspectWidth(3));
    Must(display->PutAspectHeight(4));
    Must(display->PutAspectLock(VARIANT_TRUE));
    Must(panned->PutLayoutMode(QelModeCover));

    const Image layered = ImageOf(SampleBitmap());
    Must(layered->PutLayoutMode(QelModeFit));
    Must(As<IQelImageMask>(layered)->PutMask(SampleBitmap().Get()));
    Must(As<IQelImageAuxBitmap>(layered)->PutAuxBitmap(SampleBitmap().Get()));

    const Bitmap keyed = SampleBitmap();
    Key(keyed);
    return {plain, panned, layered, ImageOf(keyed)};
}

// Makes one image with a fixed size and one that sizes itself, each with its own mapping unit, so
// that both values of the flag and both units are stored.
std::vector<Image> Texts(REFCLSID classId)
{
    std::vector<Image> images;
    for (const bool autoSize : {false, true}) {
        // The reference is good only until the next emplace_back, so it must not be kept beyond
        // this pass.
        const Image& image = images.emplace_back(Create<IQelImage>(classId));
        const QELTEXTMAPPING mapping = {autoSize ? QelUnit::Inches : QelUnit::Fraction, 0, 0.4};
        // The length counts the carriage return, which splits the text into two paragraphs: "To a"
        // and "b".
        Must(As<IQelTextContent>(image)->InsertText(L"To a\rb", 6));
        Must(As<IQelTextLayout>(image)->SetMapping(&mapping));
        As<IQelTextLayout>(image)->SetAutoSize(autoSize);
    }
    return images;
}

// One image for each symbology, from Code 39 to Codabar. The loop relies on the enumerators being
// consecutive.
std::vector<Image> Barcodes()
{
    std::vector<Image> images;
    for (long symbology = QelBarcodeCode39; symbology <= QelBarcodeCodabar; ++symbology) {
        const auto barcode =
            As<IQelBarcodeImage>(images.emplace_back(Create<IQelImage>(CLSID_QelBarcodeImage)));
        // Interleaved 2 of 5 takes digits only, and the odd count in "123" also exercises the
        // added leading 0. The A and B of the other text serve Codabar as its start and stop
        // characters, and are plain data to the rest.
        Must(barcode->PutText(_bstr_t(symbology == QelBarcodeInterleaved2of5 ? L"123" : L"A12B")));
        Must(barcode->PutSymbology(symbology));
        // The remainder gives alignments 0, 1, 2, 0, 1 for the five symbologies, so each alignment
        // occurs.
        Must(barcode->PutAlignment(symbology % 3));
    }
    return images;
}

// Images of the fetched metafiles come first, then two of metafiles drawn here. The latter do not
// depend on set-up, so the result is never empty and callers may use front().
std::vector<Image> Vectors()
{
    std::vector<Image> images;
    for (const std::string& path : OutsideMetafiles()) {
        const auto vector = Create<IQelVector>(CLSID_QelVector);
        Must(vector->LoadFile(_bstr_t(std::filesystem::path(path).wstring().c_str())));
        Must(As<IQelVectorImage>(images.emplace_back(Create<IQelImage>(CLSID_QelVectorImage)))
                 ->PutVector(vector.Get()));
    }

    const Bytes enhanced = SampleEnhancedMetafile();
    const Bytes windows = SampleWindowsMetafile();
    // Each entry fills one handle and leaves the other null, so that AttachHandles is called once
    // for each kind of metafile. SetMetaFileBitsEx expects the bare bits, without a placeable
    // header.
    const CQelMetafileHandles drawings[] = {{nullptr, SetEnhMetaFileBits(enhanced.size(), enhanced.data())},
                                            {SetMetaFileBitsEx(windows.size(), windows.data()), nullptr}};
    for (const auto& handles : drawings) {
        const auto vector = Create<IQelVector>(CLSID_QelVector);
        Must(vector->AttachHandles(handles.metafile, handles.enhancedMetafile));
        Must(As<IQelVectorImage>(images.emplace_back(Create<IQelImage>(CLSID_QelVectorImage)))
                 ->PutVector(vector.Get()));
    }
    return images;
}

/// Simple records only: it is their framing that the module reads, and the system that plays them.
HDC DrawShapes(HDC dc)
{
    // The dc is a recording one, so each of these calls adds to the metafile instead of painting.
    // It is returned so that the caller can close it in the same expression.
    SetBkMode(dc, TRANSPARENT);
    PatBlt(dc, 1, 1, 20, 10, BLACKNESS);
    SetPixel(dc, 25, 15, kRed);
    return dc;
}

} // namespace

// The terminator of a literal is not part of the view, so it is not copied.
Bytes BytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Widens each byte to the character of the same number, with no code page: byte 0x82 becomes
// U+0082. The result is built from a terminated string, so it ends at the first zero byte.
_bstr_t TextOf(std::span<const BYTE> bytes)
{
    return std::wstring(bytes.begin(), bytes.end()).c_str();
}

Seeds Whole(const std::vector<Bytes>& bodies)
{
    Seeds seeds;
    for (const Bytes& body : bodies)
        seeds.push_back({{}, body});
    return seeds;
}

Bitmap SampleBitmap()
{
    // Encoded once, then loaded anew for each caller. The second fill is exactly halfway between
    // the other two colours, (40 + 200) / 2 = 120, (180 + 150) / 2 = 165 and (70 + 120) / 2 = 95,
    // like the soft edge of a subject before its screen.
    static const Bytes file = [] {
        Canvas picture(5, 4, RGB(40, 180, 70));
        picture.Fill({1, 1, 3, 4}, RGB(200, 150, 120));
        picture.Fill({3, 2, 4, 4}, RGB(120, 165, 95));
        return picture.ToBmp();
    }();
    const Bitmap bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    Must(bitmap->LoadFileFromStream(StreamOver(file).Get(), 0));
    // A checksum would turn most edits of a stored picture away.
    Must(bitmap->SetSaveOptions(VARIANT_FALSE, 0));
    return bitmap;
}

// Eight edits, each done at once and left waiting, make 16 bitmaps; two more with other save
// options make 18.
std::vector<Bitmap> SampleBitmaps()
{
    const std::function<void(const Bitmap&)> edits[] = {
        Recolor,
        Reshape,
        Mark,
        Key,
        ApplyTables,
        [](const Bitmap& bitmap) { Must(bitmap->SetChromaKeyMask(&kChromaKey)); },
        [](const Bitmap& bitmap) { Must(bitmap->SetColorMask(RGB(40, 180, 70))); },
        [](const Bitmap& bitmap) { Must(bitmap->SetBitmapMask(SampleBitmap().Get())); },
    };
    std::vector<Bitmap> bitmaps;
    for (const auto& edit : edits) {
        for (const bool waiting : {false, true}) {
            const Bitmap& bitmap = bitmaps.emplace_back(SampleBitmap());
            Must(bitmap->SetDraftParameters(waiting ? 32 : 1024, 24));
            // Tasks have to be suspended before the edit, or it would not be among the waiting
            // tasks when the bitmap is saved.
            Must(bitmap->SetSuspendTasks(waiting));
            edit(bitmap);
        }
    }
    for (const long quality : {0, 20}) {
        const Bitmap& bitmap = bitmaps.emplace_back(SampleBitmap());
        Must(bitmap->SetDraftEnabled(VARIANT_FALSE));
        // Replaces the save options that SampleBitmap has set.
        Must(bitmap->SetSaveOptions(VARIANT_TRUE, quality));
    }
    return bitmaps;
}

std::vector<ComPtr<IQelEffect>> SampleEffects()
{
    std::vector<ComPtr<IQelEffect>> effects;
    for (const CLSID& classId :
         {CLSID_QelDropShadowEffect, CLSID_QelOuterGlowEffect, CLSID_QelInnerGlowEffect,
          CLSID_QelOutlineEffect, CLSID_QelBevelEmbossEffect})
        effects.push_back(Create<IQelEffect>(classId));
    return effects;
}

// Works on the object it is given and returns that same object, not a copy. Whoever also needs the
// undecorated image must save it first or create another.
Image Decorated(const Image& image)
{
    const CQelSize size = {QelUnit::Inches, 1, 0.75, 0.05};
    Must(image->PutSize(&size));
    Must(image->SetTag(_bstr_t(L"a"), _variant_t(7L)));
    Must(image->SetTag(_bstr_t(L"b"), _variant_t(L"c")));
    Must(image->SetTag(_bstr_t(L"d"), _variant_t(0.5)));
    // Classes without an effect list fail the query and simply go without an effect.
    if (ComPtr<IQelEffectList> effects; SUCCEEDED(image.As(&effects)))
        Must(effects->Append(SampleEffects().front().Get()));
    return image;
}

// Returns at least one image for each class it handles, which callers rely on when they take
// front(). Classes with no builder of their own get a single image, with a property set where a
// branch below names the class.
std::vector<Image> SampleImages(REFCLSID classId)
{
    if (classId == CLSID_QelBitmapImage)
        return BitmapImages();
    if (classId == CLSID_QelTextImage || classId == CLSID_QelTextPathImage)
        return Texts(classId);
    if (classId == CLSID_QelBarcodeImage)
        return Barcodes();
    if (classId == CLSID_QelVectorImage)
        return Vectors();

    const Image image = Create<IQelImage>(classId);
    if (classId == CLSID_QelBarcode2DImage)
        Must(As<IQelBarcode2DImage>(image)->PutText(_bstr_t(L"A12")));
    if (classId == CLSID_QelBlackAndWhiteFilter)
        Must(As<IQelBlackAndWhiteFilter>(image)->PutGamma(1.2f));
    if (classId == CLSID_QelSepiaFilter)
        Must(As<IQelSepiaFilter>(image)->PutGamma(1.2f));
    return {image};
}

Bytes SampleEnhancedMetafile()
{
    const HENHMETAFILE drawing =
        CloseEnhMetaFile(DrawShapes(CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr)));
    // The first call, without a buffer, only returns the size; the second fills the bytes.
    Bytes bits(GetEnhMetaFileBits(drawing, 0, nullptr));
    GetEnhMetaFileBits(drawing, bits.size(), bits.data());
    // The bits are a copy, so the handle can go.
    DeleteEnhMetaFile(drawing);
    return bits;
}

std::vector<std::string> OutsideMetafiles(bool damaged)
{
    // Beside the build's own folder: build/samples, from build/checked/bin.
    constexpr std::uintmax_t kLargest = 64 * 1024;
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    // Three steps up from the program: build/checked/bin/x.exe gives bin, then checked, then
    // build.
    const auto folder = std::filesystem::path(program).parent_path().parent_path().parent_path() / "samples" /
                        "metafiles" / (damaged ? "damaged" : "");
    std::vector<std::string> paths;
    std::error_code unreadable;
    // With an error code, a folder that does not exist gives an empty range instead of an
    // exception, hence an empty list. The walk does not descend, so the damaged files stay out of
    // the ordinary list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, unreadable)) {
        // The limit of 65536 bytes holds for the undamaged files only.
        if (entry.is_regular_file() && (damaged || entry.file_size() <= kLargest))
            paths.push_back(entry.path().string());
    }
    // A directory is listed in no specified order; sorting keeps the order of the seeds the same
    // from run to run.
    std::ranges::sort(paths);
    return paths;
}

Bytes SampleWindowsMetafile()
{
    const HMETAFILE drawing = CloseMetaFile(DrawShapes(CreateMetaFileA(nullptr)));
    // Asks for the size first and then for the bits, as with the enhanced kind. The result has no
    // placeable header.
    Bytes bits(GetMetaFileBitsEx(drawing, 0, nullptr));
    GetMetaFileBitsEx(drawing, bits.size(), bits.data());
    DeleteMetaFile(drawing);
    return bits;
}

} // namespace fuzz
