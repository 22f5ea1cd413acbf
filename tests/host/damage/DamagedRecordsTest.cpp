// Every stream that an archive holds, cut at every length and with each of its bytes flipped in turn, read
// back as a host reads its album.

#include "Album.h"
#include "support/LeafRecord.h"
#include "support/Streams.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace test {
namespace {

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
    return {};
}

class DamagedRecords : public HostTest, public testing::WithParamInterface<int>
{
protected:
    static void SetUpTestSuite()
    {
        album = new Bytes(Album());
        streams = new std::vector<Path>(StreamsIn(MemoryFile(*album).Open().Get()));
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
    for (std::size_t at = 0; at < content.size(); ++at) {
        SCOPED_TRACE("flipped at " + std::to_string(at));
        Bytes flipped = content;
        flipped[at] ^= 0xFF;
        EXPECT_FALSE(read(flipped).nothing);
    }
}

/// The streams are many, so the work is shared among processes.
constexpr int kShares = 8;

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

/// The head of a leaf record with no tags, its image covering its whole frame. Records of the first version
/// of the content images keep no object identifier.
Record LeafHead(std::uint16_t schema, const Bytes& identity, std::int32_t word)
{
    return Record().Put(schema, identity, word, kNoTags, Placement());
}

constexpr COLORREF Grey(int level)
{
    return RGB(level, level, level);
}

/// What a first version's record draws over a canvas of its background.
struct Earlier
{
    const char* name;
    CLSID classId;
    Bytes record;
    COLORREF background;
    /// A colour that the drawing shows, and whether it covers the canvas.
    COLORREF drawn;
    bool everywhere;
};

std::vector<Earlier> FirstVersions()
{
    const Bytes identity(sizeof(GUID), 0x5A);
    const std::uint16_t first = 0x0100;
    // The text "1" in its 8-bit form, which a one-byte length leads.
    const Bytes one = Hex("01 31");
    const COLORREF bars = RGB(200, 0, 0);
    const Bytes vector = Tail(SavedRecord(Ornament()));
    return {
        // Without the gamma and the contrast, which keep their defaults.
        {"black and white", CLSID_QelBlackAndWhiteFilter, LeafHead(first, identity, 0), kRed, Grey(76), true},
        {"sepia", CLSID_QelSepiaFilter,
         Record().Put(LeafHead(first, identity, 0), std::int16_t{210}, 0.43f, 0.08f, 0.0f, 1.0f, 0.9f),
         Grey(128), RGB(84, 100, 118), true},
        // A linear record of the first version keeps no alignment.
        {"barcode", CLSID_QelBarcodeImage,
         Record().Put(LeafHead(first, {}, 0), first, one, std::int32_t{QelBarcodeCode39}, std::int16_t{9},
                      bars),
         kWhite, bars, false},
        {"2D barcode", CLSID_QelBarcode2DImage,
         Record().Put(LeafHead(first, {}, 0), first, one, std::int32_t{QelBarcodeQRCode}, bars), kWhite, bars,
         false},
        // The word after the identity is the layout mode; the drawing follows the head as it does today.
        {"vector", CLSID_QelVectorImage, Record().Put(LeafHead(first, {}, 1), vector), kWhite, Grey(128),
         false},
    };
}

TEST_F(DamagedRecordsAlone, FirstVersionsOfLeafRecordsFailOrDraw)
{
    constexpr int kPage = 200;
    for (const Earlier& earlier : FirstVersions()) {
        SCOPED_TRACE(earlier.name);
        const Image image = Create<IQelImage>(earlier.classId);
        ASSERT_OK(LoadRecord(image, earlier.record));
        // On a page, as barcodes are drawn in inches.
        const Canvas canvas(kPage, kPage / 4, earlier.background);
        const CQelDeviceMapping mapping = QelPageMapping(1, 0.25, kPage);
        const CQelFrame frame{QelUnit::Inches, 0.5, 0.125, 1, 0.25, 0};
        const CQelClip clip;
        ASSERT_OK(image->Draw(canvas, &mapping, &frame, &clip, 0));
        const std::vector<COLORREF> pixels = canvas.Pixels();
        EXPECT_EQ(std::ranges::count(pixels, earlier.drawn) == std::ssize(pixels), earlier.everywhere);
        EXPECT_GT(std::ranges::count(pixels, earlier.drawn), 0);

        Damage(earlier.record, {},
               [&](const Bytes& damaged) { return ReadImageAlone(earlier.classId, damaged); });
    }
}

/// The settings of a bitmap image in its storage, as each version before the sixth wrote them, with the
/// display at its defaults: no pan, no zoom, no aspect, and no auxiliary bitmap.
std::vector<Bytes> EarlierBitmapSettings()
{
    const Bytes identity(sizeof(GUID), 0x5A);
    const std::int32_t reserved = 0;
    const Record rest = Record().Put(reserved, std::int32_t{QelModeFill}, kNoTags, Placement());
    const Record panAndZoom = Record().Put(0.0, 0.0, 1.0);
    const Record aspect = Record().Put(-1, -1);
    return {
        Record().Put(std::uint16_t{0x0100}, rest),
        Record().Put(std::uint16_t{0x0200}, identity, rest),
        Record().Put(std::uint16_t{0x0300}, identity, rest, panAndZoom),
        Record().Put(std::uint16_t{0x0400}, identity, rest, panAndZoom, aspect),
        Record().Put(std::uint16_t{0x0500}, identity, rest, panAndZoom, aspect, GUID{}),
    };
}

TEST_F(DamagedRecordsAlone, EarlierSettingsOfABitmapImageFailOrDraw)
{
    constexpr wchar_t kSettings[] = L"Bitmap@Settings";
    // Records before the sixth version ask their context for no cache, so any object will do as one.
    const ComPtr<IStream> context = MemoryStream();
    const MemoryFile stored;
    Must(
        As<IQelPersistStorage>(ImageOf(SolidBitmap(kRed, 4, 3)))->Save(stored.Create().Get(), context.Get()));
    const Bytes file = stored.Image();
    const auto read = [&](const Bytes& settings) {
        const MemoryFile damaged(file);
        const ComPtr<IStorage> storage = damaged.Open();
        WriteElement(storage.Get(), kSettings, settings);
        Reading reading;
        const Image image = Create<IQelImage>(CLSID_QelBitmapImage);
        reading.failure = As<IQelPersistStorage>(image)->Load(storage.Get(), context.Get(), TRUE);
        reading.description = TakeErrorInfo().description;
        const Canvas canvas(kSide, kSide);
        if (SUCCEEDED(reading.failure))
            reading.failure = Draw(image, canvas);
        reading.drawn = canvas.Pixels();
        return reading;
    };
    for (const Bytes& settings : EarlierBitmapSettings()) {
        SCOPED_TRACE("version " + std::to_string(settings[1]));
        const Reading whole = read(settings);
        ASSERT_OK(whole.failure);
        EXPECT_EQ(std::ranges::count(whole.drawn, kRed), kSide * kSide);
        Damage(settings, {.described = true}, read);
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
    const auto read = [](const Bytes& damaged) {
        return ReadAlone<IPersistStream>(
            CLSID_QelVector, damaged, [](IPersistStream& object, IStream* from) { return object.Load(from); },
            [](IPersistStream& object) {
                const Canvas canvas(kSide, kSide);
                const RECT all = canvas.Rect();
                return As<IQelVector>(ComPtr<IPersistStream>(&object))->Draw(canvas, &all);
            });
    };
    Damage(record, {.described = true}, read);

    // A header that no longer tells what it heads refuses the metafile: its record type and length, its
    // signature and its length in bytes. (A wrong count of records loses nothing: the records end at their
    // own end record.)
    const std::size_t metafile = Find(record, " EMF") - offsetof(ENHMETAHEADER, dSignature);
    for (const std::size_t field : {offsetof(ENHMETAHEADER, iType), offsetof(ENHMETAHEADER, nSize),
                                    offsetof(ENHMETAHEADER, dSignature), offsetof(ENHMETAHEADER, nBytes)}) {
        for (std::size_t at = metafile + field; at < metafile + field + sizeof(DWORD); ++at) {
            SCOPED_TRACE("flipped at " + std::to_string(at));
            Bytes flipped = record;
            flipped[at] ^= 0xFF;
            EXPECT_EQ(read(flipped).failure, E_FAIL);
        }
    }
}

} // namespace
} // namespace test
