/*
 * Feeds a fuzz input to the module's image, text, effect and archive readers, then draws, saves or
 * otherwise uses what they loaded. Each entry point turns the bytes into a stream, file, text or
 * storage and reports whether something was loaded or accepted; some use the object after a failed
 * load too. Choices come from a Random made from the input, so adding, removing or reordering its
 * calls changes what an existing input exercises. Drawing goes to one small page shared by all
 * runs, whose device state is compared before and after.
 */
#include "targets/Readers.h"

#include "driver/Random.h"
#include "driver/Watchdog.h"
#include "support/Images.h"
#include "support/Streams.h"
#include "targets/Elements.h"
#include "targets/Samples.h"
#include "targets/Seeds.h"

#include <array>
#include <cstring>

namespace fuzz {

using namespace test;

namespace {

constexpr double kDotsPerInch = 16;
constexpr double kPageWidth = 1.5;
constexpr double kPageHeight = 1;

const Canvas& Page()
{
    // Made on first use and kept, 1.5 * 16 = 24 by 1 * 16 = 16 pixels. Since runs share it, a
    // state that one leaves changed would carry over into the next.
    static const Canvas page(kPageWidth * kDotsPerInch, kPageHeight * kDotsPerInch);
    return page;
}

/// What a drawing may change on the device only while it draws: the mode and transforms that map it, the
/// miter limit, and the count of states saved.
std::array<double, 18> StateOf(HDC dc)
{
    XFORM world = {};
    POINT windowOrigin = {}, viewportOrigin = {};
    SIZE windowExtent = {}, viewportExtent = {};
    FLOAT miterLimit = 0;
    GetWorldTransform(dc, &world);
    GetWindowOrgEx(dc, &windowOrigin);
    GetViewportOrgEx(dc, &viewportOrigin);
    GetWindowExtEx(dc, &windowExtent);
    GetViewportExtEx(dc, &viewportExtent);
    GetMiterLimit(dc, &miterLimit);
    // SaveDC returns the level it saved, so one less is the count before the call: with nothing
    // saved it returns 1 and the result is 0. RestoreDC then takes the extra level off again.
    const int saved = SaveDC(dc) - 1;
    RestoreDC(dc, -1);
    return {double(GetGraphicsMode(dc)),
            double(GetMapMode(dc)),
            world.eM11,
            world.eM12,
            world.eM21,
            world.eM22,
            world.eDx,
            world.eDy,
            double(windowOrigin.x),
            double(windowOrigin.y),
            double(viewportOrigin.x),
            double(viewportOrigin.y),
            double(windowExtent.cx),
            double(windowExtent.cy),
            double(viewportExtent.cx),
            double(viewportExtent.cy),
            miterLimit,
            double(saved)};
}

/// A host draws on its device again after us, so whatever draws on the page must leave it as it found it.
class PageKept
{
public:
    ~PageKept()
    {
        if (StateOf(Page()) != m_before)
            Fail("the page's device was left changed");
    }

private:
    // Read at construction, so a PageKept must be declared before the first drawing call. The
    // destructor compares at the end of the scope, on an early return too.
    const std::array<double, 18> m_before = StateOf(Page());
};

_bstr_t AsFile(const Bytes& input)
{
    static const TempFolder folder;
    // Some file systems write a file out at once when it replaces another's content.
    DeleteFileA(folder.Path("input").c_str());
    WriteFileBytes(folder.Path("input"), input);
    return folder.WidePath("input").c_str();
}

// Takes the class from the input's first 16 bytes, so the input must hold at least that many.
// Callers treat what follows as the object's own data.
template <class Interface>
ComPtr<Interface> CreateNamedBy(const Bytes& input)
{
    CLSID classId;
    std::memcpy(&classId, input.data(), sizeof(classId));
    return Create<Interface>(classId);
}

void Use(const ComPtr<IQelBitmap>& bitmap, Random& random)
{
    RECT all = {};
    bitmap->GetWidth(&all.right);
    bitmap->GetHeight(&all.bottom);
    const PageKept kept;
    const RECT page = Page().Rect();
    const long options = SRCCOPY | (random.OneIn(4) ? QelDrawStoredMask : 0);
    if (random.OneIn(2))
        bitmap->Draw(Page(), &page, &all, options);
    else
        bitmap->Print(Page(), &page, &all, options);
    if (random.OneIn(8))
        bitmap->RotateNow(0.1f, VARIANT_TRUE, kWhite);
    if (random.OneIn(8))
        bitmap->SaveToStream(StreamOver(Bytes()).Get(), 0);
}

void Draw(const Image& image, Random& random)
{
    constexpr DWORD kFlags[] = {0, 0, QelDrawPrint, QelDrawPrint, QelDrawMarks, QelDrawMirrored};
    // Repeats make a value likelier: with each entry picked equally often, 4 of 6 drawings are
    // unrotated.
    constexpr double kRotations[] = {0, 0, 0, 0, 0.25, 0.1};
    const CQelDeviceMapping mapping = QelPageMapping(kPageWidth, kPageHeight, kDotsPerInch);
    CQelFrame frame = mapping.parentFrame;
    frame.rotation = random.Among(kRotations);
    const CQelClip clip;
    const PageKept kept;
    image->Draw(Page(), &mapping, &frame, &clip, random.Among(kFlags));
}

void Use(const Image& image, Random& random)
{
    Draw(image, random);
    // Three in four runs stop after the drawing; the layout, clone, save and outline calls are
    // made in the rest.
    if (!random.OneIn(4))
        return;

    const CQelDeviceMapping mapping = QelPageMapping(kPageWidth, kPageHeight, kDotsPerInch);
    const CQelFrame frame = mapping.parentFrame;
    const CQelClip clip;

    const auto collection = Create<IUnknown>(CLSID_QelImageCollection);
    image->Layout(collection.Get(), nullptr, &mapping, &frame, &clip,
                  QelLayoutFlat | QelLayoutLookups | QelLayoutPlaceholders);
    Image clone;
    image->Clone(&clone);
    // An image class need not offer this interface or the next, so a failed query only skips the
    // call.
    if (ComPtr<IQelPersistArchive> record; SUCCEEDED(image.As(&record)))
        record->Save(StreamOver(Bytes()).Get(), TRUE, nullptr);
    if (ComPtr<IQelImagePdfPath> outlines; SUCCEEDED(image.As(&outlines)))
        outlines->GetPdfPath(&mapping.target, kDotsPerInch, 0, _bstr_t().GetAddress());
}

void ReadTags(const ComPtr<IQelBitmapInformationTags>& tags)
{
    ComPtr<IQelBitmapTagEnum> numbers;
    Must(tags->_NewEnum(&numbers));
    ULONG fetched;
    // Ends on the first answer other than S_OK, a failure included. A tag that cannot be read does
    // not stop the loop, and the temporary variant clears each value.
    for (WORD number; numbers->Next(1, &number, &fetched) == S_OK;)
        tags->GetTag(number, _variant_t().GetAddress());
}

ComPtr<IQelBitmap> EmptyBitmap(Random& random)
{
    const auto bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    bitmap->SetDraftEnabled(random.OneIn(4) ? VARIANT_FALSE : VARIANT_TRUE);
    return bitmap;
}

} // namespace

bool RunImageFile(const Bytes& input)
{
    constexpr long kDepths[] = {0, 0, 0, 0, 0, 0, 1, 8, 24, 32};
    Random random(input);
    const auto bitmap = EmptyBitmap(random);
    if (FAILED(bitmap->LoadFileFromStream(StreamOver(input).Get(), random.Among(kDepths))))
        return false;
    Use(bitmap, random);
    return true;
}

bool RunNamedImageFile(const Bytes& input)
{
    Random random(input);
    const _bstr_t path = AsFile(input);
    const auto information = Create<IQelBitmapInformation>(CLSID_QelBitmapInformation);
    if (FAILED(information->ReadFile(path)))
        return false;
    ReadTags(As<IQelBitmapInformationTags>(information));

    const auto bitmap = EmptyBitmap(random);
    SIZE size;
    // If the file has the resolution at this index, 0 to 2, its size selects the load; size is not
    // read otherwise. The outcome does not affect the return value, which says only that the
    // file's information could be read.
    const HRESULT loaded = SUCCEEDED(information->GetResolution(random.Below(3), &size))
                               ? bitmap->LoadFileResolution(path, &size, 0)
                           : random.OneIn(2) ? bitmap->LoadFileStamp(path)
                                             : bitmap->LoadFile(path, 0);
    if (SUCCEEDED(loaded))
        Use(bitmap, random);
    return true;
}

bool RunBitmapRecord(const Bytes& input)
{
    Random random(input);
    const auto bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    const bool loaded = SUCCEEDED(bitmap->LoadFromStream(StreamOver(input).Get(), 0));
    // What a failed load leaves must be safe to use as well.
    if (loaded || random.OneIn(4))
        Use(bitmap, random);
    return loaded;
}

bool RunKeyerSettings(const Bytes& input)
{
    Random random(input);
    const _bstr_t settings = TextOf(input);
    const auto bitmap = SampleBitmap();
    const auto keyer = Create<IQelPrimatte>(CLSID_QelPrimatte);
    // Compared with S_OK instead of tested with SUCCEEDED, so S_FALSE counts as a refusal.
    const bool accepted = keyer->SetSettings(settings) == S_OK;
    if (accepted) {
        keyer->SetColor12(_variant_t(static_cast<long>(random.Below(kWhite))), random.OneIn(2));
        keyer->SampleBitmap(bitmap.Get(), QelScreenAny, 0);
        keyer->GetSettings(_bstr_t().GetAddress());
    }
    // The bitmap gets the same text even when the keyer refused it, so its own handling of bad
    // settings is exercised before it is drawn.
    As<IQelBitmapPrimatte>(bitmap)->SetPrimatteMask(settings);
    Use(bitmap, random);
    return accepted;
}

bool RunVectorFile(const Bytes& input)
{
    const auto vector = Create<IQelVector>(CLSID_QelVector);
    short loaded = 0;
    // The order matters: HasPicture is asked only after the load succeeded, and loaded is read
    // only after HasPicture did. A file that loads without a picture counts as not loaded.
    if (FAILED(vector->LoadFile(AsFile(input))) || FAILED(vector->HasPicture(&loaded)) || !loaded)
        return false;
    const PageKept kept;
    const RECT page = Page().Rect();
    vector->Draw(Page(), &page);
    return true;
}

bool RunImageRecord(const Bytes& input)
{
    Random random(input);
    const Image image = CreateNamedBy<IQelImage>(input);
    // The record is what follows the class: of 100 bytes, 16 name the class and 84 are loaded.
    const auto stream = StreamOver(Bytes(input.begin() + sizeof(CLSID), input.end()));
    const bool loaded =
        SUCCEEDED(As<IQelPersistArchive>(image)->Load(stream.Get(), nullptr, random.OneIn(2)));
    if (loaded || random.OneIn(4))
        Use(image, random);
    return loaded;
}

bool RunRtfFile(const Bytes& input)
{
    // Made by the first input, which may fill caches anyway.
    static const Bytes fields = TextImageFields();
    // TextImageFields supplies the start of the record and the input the rest, so the class is
    // fixed here and no input byte is spent on naming it.
    Bytes record = fields;
    record.insert(record.end(), input.begin(), input.end());
    const auto image = Create<IQelImage>(CLSID_QelTextImage);
    if (FAILED(As<IQelPersistArchive>(image)->Load(StreamOver(record).Get(), nullptr, FALSE)))
        return false;
    // Drawn as a host draws a text that it was given, and saved. The outlines of a long text are as long as
    // it.
    Random random(input);
    Draw(image, random);
    As<IQelPersistArchive>(image)->Save(StreamOver(Bytes()).Get(), TRUE, nullptr);
    return true;
}

bool RunTextOnPath(const Bytes& input)
{
    // Ordinary values stand beside zero, negative and extreme ones. The setters' results are
    // ignored, so the run goes on if one refuses its value.
    constexpr double kSpacings[] = {0.3, 0, -0.5, -1e6, 4, 1e9};
    constexpr double kShrinkSteps[] = {1, 0.5, 0, 0.999999, 2};
    constexpr QELTEXTMAPPING kMappings[] = {{QelUnit::Fraction, 0, 0.25}, {QelUnit::Device, 0, 1e-3},
                                            {QelUnit::Device, 0, 1},      {QelUnit::Device, 0, 3e4},
                                            {QelUnit::Device, 0, 1e9},    {QelUnit::Inches, 0, 1e-6}};
    // In inches on the page: all of it, a speck, a hair across and a hair down.
    constexpr CQelFrame kFrames[] = {{QelUnit::Inches, 0.75, 0.5, 1.5, 1},
                                     {QelUnit::Inches, 0.75, 0.5, 1e-3, 1e-3},
                                     {QelUnit::Inches, 0.75, 0.5, 1.5, 1e-2},
                                     {QelUnit::Inches, 0.75, 0.5, 1e-2, 1}};
    constexpr double kRotations[] = {0, 0.25, 0.1, -0.375};

    Random random(input);
    const Image image = CreateNamedBy<IQelImage>(input);
    const auto stream = StreamOver(Bytes(input.begin() + sizeof(CLSID), input.end()));
    if (FAILED(As<IQelPersistArchive>(image)->Load(stream.Get(), nullptr, FALSE)))
        return false;
    const auto path = As<IQelTextPathImage>(image);
    path->SetSpacing(random.Among(kSpacings));
    path->SetAlignment(static_cast<QelTextAlignment>(random.Below(4)));
    path->SetShrinkStep(random.Among(kShrinkSteps));
    path->SetMapping(&random.Among(kMappings));

    const CQelDeviceMapping mapping = QelPageMapping(kPageWidth, kPageHeight, kDotsPerInch);
    // At 16 dots per inch the speck is 0.001 * 16 = 0.016 pixels wide and a hair 0.01 * 16 = 0.16
    // pixels thick, so these frames cover far less than a pixel.
    CQelFrame frame = random.Among(kFrames);
    frame.rotation = random.Among(kRotations);
    const CQelClip clip;
    const PageKept kept;
    double scale;
    As<IQelTextLayout>(image)->GetLayoutScale(Page(), &mapping, &frame, nullptr, &scale);
    image->Draw(Page(), &mapping, &frame, &clip, random.OneIn(2) ? DWORD{QelDrawPrint} : 0);
    Use(image, random);
    return true;
}

bool RunEffectText(const Bytes& input)
{
    Random random(input);
    const auto effect = CreateNamedBy<IQelEffect>(input);
    // The text is what follows the 16 bytes of the class. A refusal returns before the sample
    // image is built.
    if (FAILED(effect->SetParameters(TextOf(std::span(input).subspan(sizeof(CLSID))))))
        return false;
    const Image image = ImageOf(SampleBitmap());
    Must(As<IQelEffectList>(image)->Append(effect.Get()));
    Use(image, random);
    return true;
}

namespace {

/// Uses every item of an archive, as a host that shows an album does; true when an image loaded.
bool UseItems(const ComPtr<IQelImageArchive>& archive, Random& random, long& items)
{
    bool loaded = false;
    // The counter is the caller's variable, so on return it holds how many items were walked: with
    // 0, 1 and 2 present it ends at 3. The walk stops at the first index the archive lacks, and
    // kMostArchiveItems bounds it.
    for (items = 0; items < kMostArchiveItems && archive->ContainsImage(_variant_t(items)) == S_OK; ++items) {
        Image image;
        if (SUCCEEDED(archive->GetImageEx(_variant_t(items), random.OneIn(2) ? QelArchiveDraftsOnly : 0, 0,
                                          &image)) &&
            image) {
            Use(image, random);
            loaded = true;
        }
        // Previews are asked for from item 1 on, and one that loads does not count towards the
        // result.
        if (ComPtr<IQelBitmap> preview;
            items > 0 && SUCCEEDED(archive->GetPreview(_variant_t(items), &preview)))
            Use(preview, random);
    }
    return loaded;
}

/// The classes whose records a stream of another program's is handed to.
constexpr CLSID kRecordClasses[] = {
    CLSID_QelBitmapImage,  CLSID_QelTextImage,      CLSID_QelTextPathImage,
    CLSID_QelBarcodeImage, CLSID_QelBarcode2DImage, CLSID_QelBlackAndWhiteFilter,
    CLSID_QelSepiaFilter,  CLSID_QelE6XPFilter,     CLSID_QelVectorImage,
};

// Opens a copy of the input, so two calls on the same input give documents that do not affect each
// other. A failed open is not reported but leaves the returned pointer null.
ComPtr<IStorage> CompoundFileOver(const Bytes& input, DWORD mode)
{
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, input.size());
    Must(block ? S_OK : E_OUTOFMEMORY);
    std::memcpy(GlobalLock(block), input.data(), input.size());
    GlobalUnlock(block);
    ComPtr<ILockBytes> bytes;
    // TRUE hands the block over: it is freed with the last reference to the lock bytes, so not
    // here.
    Must(CreateILockBytesOnHGlobal(block, TRUE, &bytes));
    ComPtr<IStorage> storage;
    StgOpenStorageOnILockBytes(bytes.Get(), nullptr, mode, nullptr, 0, &storage);
    return storage;
}

/// Hands a storage of another program's, and every storage and stream within it, to the readers.
void ReadForeign(const ComPtr<IStorage>& storage, Random& random)
{
    const auto archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
    Must(archive->AttachStorage(storage.Get()));
    long items = 0;
    UseItems(archive, random, items);
    archive->GetTag(_bstr_t(L"t"), _variant_t().GetAddress());

    ComPtr<IEnumSTATSTG> elements;
    Must(storage->EnumElements(0, nullptr, 0, &elements));
    // The name is freed in the loop's step so that each continue below frees it too.
    for (STATSTG element; elements->Next(1, &element, nullptr) == S_OK; CoTaskMemFree(element.pwcsName)) {
        constexpr DWORD kReading = STGM_READ | STGM_SHARE_EXCLUSIVE;
        if (element.type == STGTY_STORAGE) {
            if (ComPtr<IStorage> inner;
                SUCCEEDED(storage->OpenStorage(element.pwcsName, nullptr, kReading, nullptr, 0, &inner)))
                ReadForeign(inner, random);
            continue;
        }
        ComPtr<IStream> stream;
        if (FAILED(storage->OpenStream(element.pwcsName, nullptr, kReading, 0, &stream)))
            continue;
        const Bytes content = StreamBytes(stream.Get());
        RunBitmapRecord(content);
        for (const CLSID& classId : kRecordClasses) {
            // Builds the form that RunImageRecord expects, class first: 100 bytes of content
            // become a record of 116, made once for each of the nine classes.
            Bytes record(sizeof(classId));
            std::memcpy(record.data(), &classId, sizeof(classId));
            record.insert(record.end(), content.begin(), content.end());
            RunImageRecord(record);
        }
    }
}

} // namespace

bool RunArchive(const Bytes& input)
{
    Random random(input);
    // Declared before the archive so that it is destroyed after it: the storage only points at
    // these elements, and the archive's last release may still write to them.
    Elements elements = ElementsOf(input);
    const auto archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
    Must(archive->AttachStorage(StorageOver(elements).Get()));

    long items = 0;
    const bool loaded = UseItems(archive, random, items);
    // A change makes the last release write everything back, and sweep the cache.
    if (random.OneIn(4))
        archive->RemoveImage(_variant_t(static_cast<long>(random.Below(items))));
    if (random.OneIn(8))
        archive->AddImage(_variant_t(L"added"), ContainerOf(nullptr).Get(), nullptr);
    return loaded;
}

bool RunCompoundFile(const Bytes& input)
{
    Random random(input);
    const ComPtr<IStorage> handed = CompoundFileOver(input, STGM_READ | STGM_SHARE_EXCLUSIVE);
    if (!handed)
        return false;
    ReadForeign(handed, random);

    // The host's document as the storage of an album, which is then read back.
    const ComPtr<IStorage> document = CompoundFileOver(input, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    {
        // The inner scope matters: the archive is released at its end, so that the added image is
        // written to the document before the second archive attaches to it.
        const auto archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
        Must(archive->AttachStorage(document.Get()));
        Must(archive->AddImage(_variant_t(L"added"), ImageOf(SampleBitmap()).Get(), SampleBitmap().Get()));
    }
    const auto archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
    Must(archive->AttachStorage(document.Get()));
    long items = 0;
    return UseItems(archive, random, items);
}

} // namespace fuzz
