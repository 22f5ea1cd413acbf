// Every stream that an archive holds, cut at every length and with each of its bytes flipped in turn, read
// back as a host reads its album.

#include "support/Archives.h"
#include "support/HostStorage.h"
#include "support/LeafRecord.h"
#include "support/Streams.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace test {
namespace {

constexpr int kSide = 16;
constexpr long kItems = 4;

using Path = std::vector<std::wstring>;

/// A compound file in memory whose bytes can be copied.
class MemoryFile
{
public:
    MemoryFile() { Must(CreateILockBytesOnHGlobal(nullptr, TRUE, &m_memory)); }
    explicit MemoryFile(const Bytes& image)
    {
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, image.size());
        std::memcpy(GlobalLock(block), image.data(), image.size());
        GlobalUnlock(block);
        Must(CreateILockBytesOnHGlobal(block, TRUE, &m_memory));
    }

    ComPtr<IStorage> Create() const
    {
        ComPtr<IStorage> storage;
        Must(StgCreateDocfileOnILockBytes(m_memory.Get(), STGM_CREATE | kWritable, 0, &storage));
        return storage;
    }
    ComPtr<IStorage> Open() const
    {
        ComPtr<IStorage> storage;
        Must(StgOpenStorageOnILockBytes(m_memory.Get(), nullptr, kWritable, nullptr, 0, &storage));
        return storage;
    }
    Bytes Image() const
    {
        STATSTG status = {};
        Must(m_memory->Stat(&status, STATFLAG_NONAME));
        Bytes bytes(status.cbSize.LowPart);
        Must(m_memory->ReadAt({}, bytes.data(), bytes.size(), nullptr));
        return bytes;
    }

private:
    ComPtr<ILockBytes> m_memory;
};

template <class Properties>
Image Filter(REFCLSID classId)
{
    const auto filter = Create<Properties>(classId);
    // Away from the defaults, so that the records carry their longer form.
    Must(filter->PutGamma(0.5f));
    return As<IQelImage>(filter);
}

/// A barcode that is not centred keeps the longer of its two records.
Image Aligned(const Image& barcode)
{
    Must(As<IQelBarcodeImage>(barcode)->PutAlignment(QelBarcodeNear));
    return barcode;
}

Image Masked(const Image& image)
{
    Canvas mask(4, 4, kBlack);
    mask.Fill({0, 0, 2, 4}, kWhite);
    Must(As<IQelImageMask>(image)->PutMask(BitmapOf(mask).Get()));
    return image;
}

/// A page of every class that keeps a record, in a composite of its own.
Image EveryLeaf()
{
    const Image page = Composite(kSide, kSide);
    const Image leaves[] = {
        Text(CLSID_QelTextImage),
        Text(CLSID_QelTextPathImage),
        Barcode<IQelBarcodeImage>(CLSID_QelBarcodeImage),
        Aligned(Barcode<IQelBarcodeImage>(CLSID_QelBarcodeImage)),
        Barcode<IQelBarcode2DImage>(CLSID_QelBarcode2DImage),
        Ornament(),
        Filter<IQelBlackAndWhiteFilter>(CLSID_QelBlackAndWhiteFilter),
        Filter<IQelSepiaFilter>(CLSID_QelSepiaFilter),
        Filter<IQelE6XPFilter>(CLSID_QelE6XPFilter),
    };
    for (int i = 0; const Image& leaf : leaves) {
        const RECT cell = {i % 3 * 5, i / 3 * 5, i % 3 * 5 + 5, i / 3 * 5 + 5};
        Place(page, leaf, PixelFrame(cell));
        ++i;
    }
    Must(As<IQelCompositeImage>(page)->AddLookup(_variant_t(1L), nullptr, SolidImage(kGreen).Get()));
    return page;
}

Image Labeled()
{
    const Image labeled = Create<IQelImage>(CLSID_QelImageContainerLabeled);
    const auto properties = As<IQelImageContainerLabeled>(labeled);
    Must(properties->PutIdentifier(_variant_t(3L)));
    Must(properties->PutLabel(_bstr_t(L"L")));
    Must(properties->PutValue(5));
    Must(As<IQelImagePlaceholder>(labeled)->PutPlaceholder(SolidImage(kBlue).Get()));
    return labeled;
}

/// An album with an image of every class, one preview and one tag.
Bytes Album()
{
    const MemoryFile file;
    const ComPtr<IStorage> storage = file.Create();
    {
        // The host's table of colour spaces lets a bitmap store the identifier of its own.
        Disk disk;
        const Archive archive = ArchiveIn(
            HostStorage(storage, disk, Create<IQelColorSpaceTable>(CLSID_QelColorSpaceTable).Get()));
        const auto photograph = SolidBitmap(kRed, 4, 3);
        // A colour mask, a colour space and an edit left waiting, so that the bitmap stores all its settings
        // and its tasks.
        Must(photograph->SetColorMask(kRed));
        Must(photograph->SetSuspendTasks(VARIANT_TRUE));
        Must(photograph->FlipHorizontal());
        const Image holder = Masked(ImageOf(photograph));
        Must(As<IQelColorSpaceHolder>(holder)->PutColorSpace(Create<IUnknown>(CLSID_QelColorSpace).Get()));
        // The keyer's settings are the longest mask parameters.
        const auto preview = SolidBitmap(kBlue, 2, 2);
        Must(As<IQelBitmapPrimatte>(preview)->SetPrimatteMask(_bstr_t(L"key")));
        Must(archive->AddImage(_variant_t(0L), holder.Get(), preview.Get()));
        Must(archive->AddImage(_variant_t(1L), EveryLeaf().Get(), nullptr));
        Must(archive->AddImage(_variant_t(2L), Masked(ContainerOf(SolidImage(kGreen))).Get(), nullptr));
        Must(archive->AddImage(_variant_t(3L), Labeled().Get(), nullptr));
        Must(archive->SetTag(_bstr_t(L"t"), _variant_t(L"v")));
    }
    Must(storage->Commit(STGC_DEFAULT));
    return file.Image();
}

void CollectStreams(IStorage* storage, Path& path, std::vector<Path>& streams)
{
    ComPtr<IEnumSTATSTG> elements;
    Must(storage->EnumElements(0, nullptr, 0, &elements));
    for (STATSTG element; elements->Next(1, &element, nullptr) == S_OK; CoTaskMemFree(element.pwcsName)) {
        path.push_back(element.pwcsName);
        if (element.type == STGTY_STREAM) {
            streams.push_back(path);
        } else {
            ComPtr<IStorage> inner;
            Must(storage->OpenStorage(element.pwcsName, nullptr, kWritable, nullptr, 0, &inner));
            CollectStreams(inner.Get(), path, streams);
        }
        path.pop_back();
    }
}

/// A stream deep in a storage, with the storages that lead to it, which must live as long as it does.
struct Opened
{
    std::vector<ComPtr<IStorage>> storages;
    ComPtr<IStream> stream;
};

Opened OpenPath(const ComPtr<IStorage>& root, const Path& path)
{
    Opened opened{{root}, nullptr};
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        ComPtr<IStorage> inner;
        Must(opened.storages.back()->OpenStorage(path[i].c_str(), nullptr, kWritable, nullptr, 0, &inner));
        opened.storages.push_back(inner);
    }
    Must(opened.storages.back()->OpenStream(path.back().c_str(), nullptr, kWritable, 0, &opened.stream));
    return opened;
}

/// What a host meets when it reads every item of the album and draws it.
struct Reading
{
    /// The first call that failed, and the description that it left.
    HRESULT failure = S_OK;
    std::wstring description;
    /// An item that answered S_OK and no image.
    bool nothing = false;
    long items = 0;
    bool tagged = false;
};

Reading ReadAlbum(const ComPtr<IStorage>& storage)
{
    Reading reading;
    const auto note = [&](HRESULT result) {
        if (FAILED(result) && SUCCEEDED(reading.failure)) {
            reading.failure = result;
            reading.description = TakeErrorInfo().description;
        }
        return SUCCEEDED(result);
    };
    const Archive archive = ArchiveIn(storage);
    _variant_t tag;
    note(archive->GetTag(_bstr_t(L"t"), tag.GetAddress()));
    reading.tagged = tag.vt != VT_EMPTY;
    for (long item = 0; item < kItems; ++item) {
        if (archive->ContainsImage(_variant_t(item)) != S_OK)
            continue;
        ++reading.items;
        Image image;
        if (note(archive->GetImageEx(_variant_t(item), 0, 0, &image))) {
            reading.nothing |= !image;
            const Canvas canvas(kSide, kSide);
            if (image)
                note(Draw(image, canvas));
        }
        ComPtr<IQelBitmap> preview;
        if (item == 0 && note(archive->GetPreview(_variant_t(item), &preview))) {
            const Canvas canvas(kSide, kSide);
            const RECT all = canvas.Rect();
            note(preview->Draw(canvas, &all, &all, SRCCOPY));
        }
    }
    return reading;
}

std::string NameOf(const Path& path)
{
    std::string name;
    for (const std::wstring& part : path)
        name += (name.empty() ? "" : "/") + std::string(part.begin(), part.end());
    return name;
}

/// What the stored form of a stream allows.
struct Rule
{
    /// The lengths that a stream may be cut to and still read, as holding nothing, and how that shows.
    std::vector<std::size_t> optional;
    std::function<bool(const Reading&)> holdsNothing;
    /// Whether the archive reads the stream itself, and so describes the failure.
    bool described = false;
    /// Where the text of a text record begins: a cut inside it leaves a group open, which the RTF reader
    /// reports in its own way.
    std::size_t rtf = SIZE_MAX;
    /// Where a metafile begins, which has checks of its own.
    std::size_t metafile = SIZE_MAX;
    /// A bitmap's record, which a host may also read on its own, and which then describes its failures.
    std::function<HRESULT(const Bytes&)> alone;
};

/// The bitmap as its own persistence reads it, from a cache's element: behind the class identifier.
HRESULT ReadBitmapObject(const Bytes& content)
{
    const Bytes record(content.begin() + std::min(content.size(), sizeof(CLSID)), content.end());
    return Create<IPersistStream>(CLSID_QelBitmap)->Load(MemoryStream(record).Get());
}

HRESULT ReadPreview(const Bytes& content)
{
    return Create<IQelBitmap>(CLSID_QelBitmap)->LoadFromStream(MemoryStream(content).Get(), 0);
}

std::size_t Find(const Bytes& content, std::string_view text)
{
    const auto found = std::ranges::search(content, text);
    return found.empty() ? SIZE_MAX : found.begin() - content.begin();
}

std::wstring GuidText(const GUID& guid)
{
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, std::size(text));
    return text;
}

CLSID ClassOf(const Bytes& content)
{
    CLSID classId = {};
    std::memcpy(&classId, content.data(), std::min(content.size(), sizeof(classId)));
    return classId;
}

Rule RuleFor(const Path& path, const Bytes& content)
{
    const std::wstring& name = path.back();
    if (name == L"Archive@Items")
        return {.optional = {0},
                .holdsNothing = [](const Reading& r) { return r.items == 0; },
                .described = true};
    if (name == L"Archive@Tags")
        return {
            .optional = {0}, .holdsNothing = [](const Reading& r) { return !r.tagged; }, .described = true};
    if (name == L"Cache@Index")
        return {.described = true};
    if (path.front() == L"Archive@Previews")
        return {.alone = ReadPreview};
    const CLSID classId = ClassOf(content);
    if (classId == CLSID_QelBitmap)
        return {.alone = ReadBitmapObject};
    if (classId == CLSID_QelTextImage || classId == CLSID_QelTextPathImage)
        return {.rtf = Find(content, "{\\rtf")};
    // An enhanced metafile's signature lies 40 bytes into it.
    if (classId == CLSID_QelVectorImage)
        return {.metafile = Find(content, " EMF") - 40};
    return {};
}

class DamagedRecords : public HostTest, public testing::WithParamInterface<int>
{
protected:
    static void SetUpTestSuite()
    {
        album = new Bytes(Album());
        const MemoryFile file(*album);
        Path path;
        streams = new std::vector<Path>();
        CollectStreams(file.Open().Get(), path, *streams);
    }
    static void TearDownTestSuite()
    {
        delete album;
        delete streams;
    }

    /// The album with one stream replaced.
    static Reading ReadWith(const Path& path, const Bytes& content)
    {
        const MemoryFile file(*album);
        const ComPtr<IStorage> storage = file.Open();
        {
            const Opened opened = OpenPath(storage, path);
            Must(opened.stream->SetSize({}));
            if (!content.empty())
                Must(opened.stream->Write(content.data(), content.size(), nullptr));
        }
        return ReadAlbum(storage);
    }

    static Bytes Content(const Path& path)
    {
        const MemoryFile file(*album);
        return StreamBytes(OpenPath(file.Open(), path).stream.Get());
    }

    static inline Bytes* album = nullptr;
    static inline std::vector<Path>* streams = nullptr;
};

/// Cuts a record at every length and flips each of its bytes in turn, and holds what `read` makes of each
/// against the rule.
void Damage(const Bytes& content, const Rule& rule, const std::function<Reading(const Bytes&)>& read)
{
    for (std::size_t length = 0; length < content.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length));
        const Reading reading = read(Bytes(content.begin(), content.begin() + length));
        EXPECT_FALSE(reading.nothing);
        if (std::ranges::count(rule.optional, length)) {
            EXPECT_OK(reading.failure);
            EXPECT_TRUE(rule.holdsNothing(reading));
        } else if (length > rule.rtf) {
            EXPECT_EQ(reading.failure, E_UNEXPECTED);
        } else {
            EXPECT_EQ(reading.failure, E_FAIL);
            if (rule.described) {
                EXPECT_EQ(reading.description, L"EndOfFile");
            }
            if (rule.alone) {
                EXPECT_EQ(rule.alone(Bytes(content.begin(), content.begin() + length)), E_FAIL);
                EXPECT_EQ(TakeErrorInfo().description, L"EndOfFile");
            }
        }
    }
    for (std::size_t at = 0; at < std::min(content.size(), rule.metafile); ++at) {
        SCOPED_TRACE("flipped at " + std::to_string(at));
        Bytes flipped = content;
        flipped[at] ^= 0xFF;
        EXPECT_FALSE(read(flipped).nothing);
    }
}

/// The streams are many, so the work is shared among processes.
constexpr int kShares = 6;

TEST_P(DamagedRecords, CutOrFlippedStreamsFailOrReadAsTheirPartsAllow)
{
    if (GetParam() == 0) {
        const Reading whole = ReadAlbum(MemoryFile(*album).Open());
        ASSERT_OK(whole.failure);
        ASSERT_FALSE(whole.nothing);
        ASSERT_EQ(whole.items, kItems);
        ASSERT_TRUE(whole.tagged);
        // The record of every class is among them, and every stream of those that keep storages.
        std::set<std::wstring> kinds;
        for (const Path& path : *streams) {
            const Bytes content = Content(path);
            const std::wstring& name = path.back();
            kinds.insert(name.starts_with(L"Image#") || name.starts_with(L"#")
                             ? (path.front() == L"Archive@Previews" ? L"preview" : GuidText(ClassOf(content)))
                             : name);
        }
        const std::set<std::wstring> expected = {L"Archive@Items",
                                                 L"Archive@Tags",
                                                 L"Cache@Index",
                                                 L"preview",
                                                 L"Bitmap@Settings",
                                                 L"Bitmap@Attributes",
                                                 L"Bitmap@Final",
                                                 L"Bitmap@Draft",
                                                 L"Bitmap@FinalMask",
                                                 L"Bitmap@DraftMask",
                                                 L"Tasks",
                                                 L"Composite@Attributes",
                                                 L"Composite@Items",
                                                 L"Composite@Lookups",
                                                 GuidText(CLSID_QelBitmap),
                                                 GuidText(CLSID_QelImageContainer),
                                                 GuidText(CLSID_QelImageContainerLabeled),
                                                 GuidText(CLSID_QelTextImage),
                                                 GuidText(CLSID_QelTextPathImage),
                                                 GuidText(CLSID_QelBarcodeImage),
                                                 GuidText(CLSID_QelBarcode2DImage),
                                                 GuidText(CLSID_QelVectorImage),
                                                 GuidText(CLSID_QelBlackAndWhiteFilter),
                                                 GuidText(CLSID_QelSepiaFilter),
                                                 GuidText(CLSID_QelE6XPFilter)};
        EXPECT_EQ(kinds, expected);
    }
    for (std::size_t i = GetParam(); i < streams->size(); i += kShares) {
        const Path& path = (*streams)[i];
        SCOPED_TRACE(NameOf(path));
        const Bytes content = Content(path);
        Damage(content, RuleFor(path, content),
               [&](const Bytes& damaged) { return ReadWith(path, damaged); });
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, DamagedRecords, testing::Range(0, kShares));

/// Loads a record that a host keeps in a stream of its own, and draws what it gets.
template <class Persistence>
Reading ReadAlone(REFCLSID classId, const Bytes& record,
                  const std::function<HRESULT(Persistence&, IStream*)>& load,
                  const std::function<HRESULT(Persistence&)>& draw)
{
    Reading reading;
    const auto object = Create<Persistence>(classId);
    reading.failure = load(*object.Get(), MemoryStream(record).Get());
    reading.description = TakeErrorInfo().description;
    if (SUCCEEDED(reading.failure))
        reading.failure = draw(*object.Get());
    return reading;
}

Reading ReadImageAlone(REFCLSID classId, const Bytes& record)
{
    return ReadAlone<IQelPersistArchive>(
        classId, record,
        [](IQelPersistArchive& image, IStream* from) { return image.Load(from, nullptr, TRUE); },
        [](IQelPersistArchive& image) {
            const Canvas canvas(kSide, kSide);
            return Draw(As<IQelImage>(ComPtr<IQelPersistArchive>(&image)), canvas);
        });
}

/// A text image's record as an earlier version wrote it, made from today's by leaving out what that lacked.
Bytes EarlierText(const Bytes& record, int version)
{
    constexpr std::size_t kIdentity = 2, kSettings = kHeadLength, kUnits = kSettings + 4, kValue = kUnits + 6,
                          kShrinkStep = kValue + 8, kText = kShrinkStep + 8;
    const auto part = [&](std::size_t from, std::size_t to) {
        return Bytes(record.begin() + from, record.begin() + to);
    };
    const Bytes head = Record().Put(static_cast<std::uint16_t>(version << 8),
                                    part(version >= 2 ? kIdentity : kIdentity + sizeof(GUID), kSettings));
    const Bytes settings = version >= 4   ? part(kSettings, kShrinkStep)
                           : version == 3 ? Record().Put(part(kSettings, kSettings + 2),
                                                         part(kUnits, kUnits + 4), part(kValue, kShrinkStep))
                                          : Bytes();
    return Record().Put(head, settings, part(kText, record.size()));
}

using DamagedRecordsAlone = HostTest;

TEST_F(DamagedRecordsAlone, EarlierTextRecordsFailOrDraw)
{
    const Bytes record = SavedRecord(Text(CLSID_QelTextImage));
    for (const int version : {1, 2, 3, 4}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const Bytes earlier = EarlierText(record, version);
        ASSERT_OK(ReadImageAlone(CLSID_QelTextImage, earlier).failure);
        Damage(earlier, {.rtf = Find(earlier, "{\\rtf")},
               [](const Bytes& damaged) { return ReadImageAlone(CLSID_QelTextImage, damaged); });
    }
}

TEST_F(DamagedRecordsAlone, TheStreamFormsOfTheBitmapImageAndTheVectorFailOrDraw)
{
    const Image masked = Masked(ImageOf(SolidBitmap(kRed, 4, 3)));
    const auto stream = MemoryStream();
    Must(As<IQelPersistArchive>(masked)->Save(stream.Get(), TRUE, nullptr));
    Damage(StreamBytes(stream.Get()), {.described = true},
           [](const Bytes& record) { return ReadImageAlone(CLSID_QelBitmapImage, record); });

    ComPtr<IQelVector> vector;
    Must(As<IQelVectorImage>(Ornament())->GetVector(&vector));
    const auto drawing = MemoryStream();
    Must(As<IPersistStream>(vector)->Save(drawing.Get(), TRUE));
    const Bytes record = StreamBytes(drawing.Get());
    Damage(record, {.described = true, .metafile = Find(record, " EMF") - 40}, [](const Bytes& damaged) {
        return ReadAlone<IPersistStream>(
            CLSID_QelVector, damaged, [](IPersistStream& object, IStream* from) { return object.Load(from); },
            [](IPersistStream& object) {
                const Canvas canvas(kSide, kSide);
                const RECT all = canvas.Rect();
                return As<IQelVector>(ComPtr<IPersistStream>(&object))->Draw(canvas, &all);
            });
    });
}

} // namespace
} // namespace test
