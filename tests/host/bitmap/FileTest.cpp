// Image files, their information, and the events of loading and saving them.

#include "Bitmaps.h"

#include "support/Registry.h"

#include <algorithm>

namespace test {
namespace {

class Files : public HostTest
{
protected:
    _bstr_t Write(const std::string& name, const Bytes& bytes) const
    {
        WriteFileBytes(folder.Path(name), bytes);
        return PathIn(folder, name);
    }

    Bitmap Deferred(const _bstr_t& path) const
    {
        const Bitmap bitmap = NewBitmap();
        Must(bitmap->SetDraftEnabled(0));
        Must(bitmap->LoadFile(path, 0));
        return bitmap;
    }

    const TempFolder folder;
};

using Information = Files;

Bytes Ascii(std::string_view text)
{
    return {text.begin(), text.end()};
}
using Events = Files;

template <class Value>
Value Get(const ComPtr<IQelBitmapInformation>& information,
          HRESULT (STDMETHODCALLTYPE IQelBitmapInformation::*getter)(Value*))
{
    Value value = -7;
    Must((information.Get()->*getter)(&value));
    return value;
}

/// A JPEG file of 32 by 16 pixels that begins with a little-endian Exif block of these directories.
Bytes JpegWithExif(const Bytes& directories)
{
    const Bytes plain = FileOf(Painted(32, 16), QelFormatJpeg);
    const std::size_t length = 16 + directories.size();
    return Record().Put(Hex("FFD8 FFE1"), BYTE(length >> 8), BYTE(length),
                        Hex("457869660000 49492A00 08000000"), directories,
                        Bytes(plain.begin() + 2, plain.end()));
}

Bytes Entry(WORD tag, WORD type, DWORD count, DWORD value)
{
    return Record().Put(tag, type, count, value);
}

const Bytes kSideways =
    Record().Put(WORD{3}, Entry(274, 3, 1, 6), Entry(34665, 4, 1, 50), Entry(271, 2, 3, 'Q' | 'e' << 8), 0,
                 WORD{1}, Entry(34855, 3, 1, 400), 0);

struct Sink : HostObject<_IQelBitmapEvents>
{
    STDMETHODIMP_(VARIANT_BOOL) OnNotify(long) override { return ADD_FAILURE(), 1; }

    STDMETHODIMP_(VARIANT_BOOL)
    OnInformation(IQelBitmapInformation* info, long row, long height, long buffer, long rowAgain, long lines,
                  long, long rowPosition, long hostValue) override
    {
        information = info;
        EXPECT_EQ(rowPosition, row == 0 ? QelBandFirst : row + lines == height ? QelBandLast : QelBandMiddle);
        return OnProgress(row, height, buffer, rowAgain, lines, hostValue);
    }

    STDMETHODIMP_(VARIANT_BOOL)
    OnProgress(long row, long height, long buffer, long rowAgain, long count, long hostValue) override
    {
        EXPECT_EQ(height, 100);
        EXPECT_NE(buffer, 0);
        EXPECT_EQ(rowAgain, row);
        EXPECT_EQ(hostValue, 7);
        rows.push_back(row);
        lines += count;
        return answer();
    }

    std::function<bool()> answer = [] { return true; };
    ComPtr<IQelBitmapInformation> information;
    std::vector<long> rows;
    long lines = 0;
};

TEST_F(Files, AreDecodedOnlyWhenTheirPixelsAreNeeded)
{
    const Bytes jpeg = JpegWithExif(kSideways);
    const Bitmap bitmap = Deferred(Write("in.jpg", jpeg));
    EXPECT_EQ(SizeOf(bitmap), "32x16");
    ComPtr<IQelBitmapInformation> information;
    ASSERT_OK(bitmap->GetInformation(&information));
    _variant_t orientation;
    EXPECT_OK(As<IQelBitmapInformationTags>(information)->GetTag(274, &orientation));

    ASSERT_OK(bitmap->SaveFile(PathIn(folder, "copy.jpg"), 0, 0, 0));
    EXPECT_EQ(ReadFileBytes(folder.Path("copy.jpg")), jpeg);
    EXPECT_TRUE(Is(bitmap, &IQelBitmap::IsDeferred));
    EXPECT_LE(Distance(PixelsOf(bitmap)[8 * 32 + 16], Pattern(16, 8)), 4);
    // Reading leaves an unedited picture its file; an edit decodes it for good.
    EXPECT_TRUE(Is(bitmap, &IQelBitmap::IsDeferred));
    ASSERT_OK(bitmap->Invert());
    EXPECT_FALSE(Is(bitmap, &IQelBitmap::IsDeferred));
    EXPECT_EQ(bitmap->GetInformation(&information), E_FAIL);

    EXPECT_EQ(KitError(bitmap->LoadFile(PathIn(folder, "missing.jpg"), 0)), QelKitResult::FileNotFound);
    EXPECT_EQ(KitError(bitmap->LoadFile(Write("text.jpg", Bytes(99, 'x')), 0)), QelKitResult::BadFormat);
    EXPECT_EQ(KitError(bitmap->LoadFileStamp(PathIn(folder, "in.jpg"))), QelKitResult::BadFormat);
    const SIZE half = {16, 8};
    EXPECT_EQ(KitError(bitmap->LoadFileResolution(PathIn(folder, "in.jpg"), &half, 0)),
              QelKitResult::BadFormat);
}

TEST_F(Files, AMaskIsSavedAsAlphaAndComesBackAsABitmapMask)
{
    const Bitmap bitmap = Painted(6, 4);
    ASSERT_OK(bitmap->SetColorMask(Pattern(2, 1)));
    ASSERT_OK(As<IQelBitmapResolution>(bitmap)->SetResolution(300, 150));
    ASSERT_OK(bitmap->SaveFile(PathIn(folder, "masked.png"), QelFormatPng, 24, 0));
    const auto information = Create<IQelBitmapInformation>(CLSID_QelBitmapInformation);
    ASSERT_OK(information->ReadFile(PathIn(folder, "masked.png")));
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetBitsPerPixel), 32);
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetXResolution), 300);
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetYResolution), 150);
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetCompression), QelCompressionZip);

    const Bitmap loaded = NewBitmap();
    ASSERT_OK(loaded->LoadFile(PathIn(folder, "masked.png"), 0));
    EXPECT_EQ(MaskTypeOf(loaded), QelMaskBitmap);
    EXPECT_EQ(Drawn(loaded, kRed), Printed(bitmap, kRed));

    // The mask must not outlive its file.
    ASSERT_OK(loaded->LoadFileFromStream(MemoryStream(FileOf(Painted(3, 3), QelFormatBmp)).Get(), 0));
    EXPECT_EQ(MaskTypeOf(loaded), QelMaskNone);
    EXPECT_EQ(Drawn(loaded), Picture(3, 3));
}

TEST_F(Files, LoadsAThumbnailOrOneOfTheStoredSizes)
{
    const Bitmap bitmap = NewBitmap();
    const Bytes jpeg = FileOf(Painted(32, 16), QelFormatJpeg);
    const Bytes stamped = Record().Put(Hex("FFD8 FFE0 0013"), "JFIF", Hex("0102 00 0001 0001 01 01 FF0000"),
                                       Bytes(jpeg.begin() + 2, jpeg.end()));
    ASSERT_OK(bitmap->LoadFileStamp(Write("stamped.jpg", stamped)));
    EXPECT_EQ(Drawn(bitmap), Colors{kRed});

    // Two grey pages, of 2 by 2 black pixels and of a single white one.
    const auto page = [](DWORD reduced, DWORD side, DWORD pixels, DWORD next) {
        return Record().Put(WORD{7}, Entry(254, 4, 1, reduced), Entry(256, 4, 1, side),
                            Entry(257, 4, 1, side), Entry(258, 3, 1, 8), Entry(262, 3, 1, 1),
                            Entry(273, 4, 1, pixels), Entry(279, 4, 1, side * side), next);
    };
    const _bstr_t path = Write("pyramid.tif", Record().Put(Hex("49492A00 0E000000 00000000 FF00"),
                                                           page(0, 2, 8, 104), page(1, 1, 12, 0)));
    const auto information = Create<IQelBitmapInformation>(CLSID_QelBitmapInformation);
    ASSERT_OK(information->ReadFile(path));
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetResolutionCount), 2);
    SIZE smallest = {};
    ASSERT_OK(information->GetResolution(1, &smallest));
    ASSERT_OK(bitmap->LoadFileResolution(path, &smallest, 0));
    EXPECT_EQ(Drawn(bitmap, kRed), Colors{kWhite});
}

TEST_F(Files, LoadsAResource)
{
    Bytes png = FileOf(Painted(6, 4), QelFormatPng);
    char own[MAX_PATH];
    GetModuleFileNameA(GetModuleHandleA("qelImage.dll"), own, MAX_PATH);
    const std::string path = folder.Path("pictures.dll");
    ASSERT_TRUE(CopyFileA(own, path.c_str(), FALSE));
    const HANDLE update = BeginUpdateResourceA(path.c_str(), TRUE);
    ASSERT_TRUE(UpdateResourceA(update, "PICTURE", "LOGO", 0, png.data(), png.size()));
    ASSERT_TRUE(EndUpdateResourceA(update, FALSE));

    const HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    const Bitmap bitmap = NewBitmap();
    EXPECT_EQ(KitError(bitmap->LoadResource(module, _bstr_t(L"LOGO"), _bstr_t(L"PICTURE"), 0)),
              QelKitResult::FileNotFound);
    EXPECT_OK(bitmap->LoadResource(module, _bstr_t(L"PICTURE"), _bstr_t(L"LOGO"), 0));
    FreeLibrary(module);
    EXPECT_EQ(PixelsOf(bitmap), Picture(6, 4));
}

/// PNG files put together by hand, as other programs write them: RGB rows stored without compression, behind
/// a zlib header whose second byte names a level.
class PngMaker
{
public:
    static Bytes Chunk(std::string_view name, const Bytes& data)
    {
        Bytes typed(name.begin(), name.end());
        typed.insert(typed.end(), data.begin(), data.end());
        return Record().Put(BigEndian(data.size()), typed, BigEndian(Crc(typed)));
    }

    /// `chunks` stand between the header and the pixels.
    static Bytes File(BYTE zlibLevel, const Bytes& chunks, const Bytes& row)
    {
        Bytes rows{0};
        rows.insert(rows.end(), row.begin(), row.end());
        const auto length = static_cast<WORD>(rows.size());
        const Bytes zlib =
            Record().Put(BYTE{0x78}, zlibLevel, BYTE{1}, length, WORD(~length), rows, BigEndian(Adler(rows)));
        const Bytes header = Record().Put(BigEndian(row.size() / 3), BigEndian(1), Hex("08 02 00 00 00"));
        return Record().Put(Hex("89 50 4E 47 0D 0A 1A 0A"), Chunk("IHDR", header), chunks,
                            Chunk("IDAT", zlib), Chunk("IEND", {}));
    }

private:
    static Bytes BigEndian(std::uint32_t value)
    {
        return {BYTE(value >> 24), BYTE(value >> 16), BYTE(value >> 8), BYTE(value)};
    }

    static std::uint32_t Crc(const Bytes& bytes)
    {
        std::uint32_t crc = ~0u;
        for (const BYTE byte : bytes) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0);
        }
        return ~crc;
    }

    static std::uint32_t Adler(const Bytes& bytes)
    {
        std::uint32_t a = 1, b = 0;
        for (const BYTE byte : bytes)
            a = (a + byte) % 65521, b = (b + a) % 65521;
        return b << 16 | a;
    }
};

TEST_F(Files, OnlyTheLibrarysOwnFiveBitPngIsA16BitBitmap)
{
    const Bytes fiveBits = PngMaker::Chunk("sBIT", Hex("05 05 05"));
    const Bytes gamma = PngMaker::Chunk("gAMA", Hex("00 00 B1 8F"));
    const Bytes text = PngMaker::Chunk("tEXt", Record().Put(Ascii("Software"), BYTE{0}, Ascii("x")));
    const Bytes row = Hex("12 34 56 FF 01 80");
    // zlib's levels 0 to 3, from the fastest to the smallest.
    const struct
    {
        const char* name;
        Bytes file;
        long bitsPerPixel;
    } cases[] = {
        {"smallest, with gamma", PngMaker::File(0xDA, Record().Put(gamma, fiveBits), row), 24},
        {"default level", PngMaker::File(0x9C, fiveBits, row), 24},
        {"fast, with a text", PngMaker::File(0x5E, Record().Put(fiveBits, text), row), 24},
        {"stored", PngMaker::File(0x01, fiveBits, row), 24},
        {"as the library wrote it before it marked it", PngMaker::File(0x5E, fiveBits, row), 16},
        {"marked", PngMaker::File(0x9C, Record().Put(fiveBits, PngMaker::Chunk("qlPK", {})), row), 16},
    };
    const auto information = Create<IQelBitmapInformation>(CLSID_QelBitmapInformation);
    for (const auto& [name, file, bitsPerPixel] : cases) {
        const _bstr_t path = Write("in.png", file);
        ASSERT_OK(information->ReadFile(path)) << name;
        EXPECT_EQ(Get(information, &IQelBitmapInformation::GetBitsPerPixel), bitsPerPixel) << name;
        if (bitsPerPixel == 24) {
            const Bitmap bitmap = NewBitmap();
            ASSERT_OK(bitmap->LoadFile(path, 0)) << name;
            EXPECT_EQ(PixelsOf(bitmap), (Colors{RGB(0x12, 0x34, 0x56), RGB(0xFF, 0x01, 0x80)})) << name;
        }
    }

    const Bytes own = FileOf(Painted(3, 2), QelFormatPng, 16);
    ASSERT_OK(information->ReadFile(Write("own.png", own)));
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetBitsPerPixel), 16);
    EXPECT_NE(std::ranges::search(own, Ascii("qlPK")).begin(), own.end());
}

TEST_F(Files, AFailedSaveLeavesAnExistingFileAsItWas)
{
    const Bytes photo = FileOf(Painted(20, 100), QelFormatJpeg);
    const _bstr_t path = Write("photo.jpg", photo);
    const _bstr_t samePath = PathIn(folder, ".\\photo.jpg");
    const auto intact = [&] {
        return ReadFileBytes(folder.Path("photo.jpg")) == photo && folder.FileNames().size() == 1;
    };

    const Bitmap bitmap = Deferred(path);
    EXPECT_OK(bitmap->SaveFile(samePath, 0, 0, 0));
    EXPECT_TRUE(intact());
    EXPECT_EQ(KitError(bitmap->SaveFile(samePath, 12345, 0, 0)), QelKitResult::WriteFailed);
    EXPECT_TRUE(intact());

    Sink sink;
    sink.answer = [&] { return sink.rows.size() < 2; };
    const Connection connection(bitmap.Get(), IID__IQelBitmapEvents, &sink);
    ASSERT_OK(bitmap->SetProgressNotify(QelNotifyEveryBand, 7));
    EXPECT_EQ(KitError(bitmap->SaveFile(samePath, QelFormatBmp, 0, 0)), QelKitResult::WriteFailed);
    EXPECT_EQ(sink.rows.size(), 2u);
    EXPECT_TRUE(intact());

    const Bitmap orphan = Deferred(Write("gone.jpg", photo));
    ASSERT_TRUE(DeleteFileA(folder.Path("gone.jpg").c_str()));
    EXPECT_EQ(KitError(orphan->SaveFile(path, 0, 0, 0)), QelKitResult::ReadFailed);
    EXPECT_TRUE(intact());
}

TEST_F(Files, SavingOverTheSourceAppliesTheAdjustmentsOnce)
{
    const _bstr_t path = Write("photo.bmp", FileOf(Painted(6, 4), QelFormatBmp));
    const Bitmap bitmap = Deferred(path);
    ASSERT_OK(As<IQelBitmapPrimatte>(bitmap)->SetPrimatteMask(nullptr));
    ASSERT_OK(bitmap->SetMaskEnabled(0));
    ASSERT_OK(bitmap->BrightnessContrast(0.3f, 0));
    ASSERT_OK(bitmap->SaveFile(path, QelFormatBmp, 0, 0));
    EXPECT_NE(PixelsOf(Deferred(path)), Picture(6, 4));
    EXPECT_EQ(PixelsOf(bitmap), Picture(6, 4));
}

TEST_F(Information, AnswersTheTagsOfAFileAndKeepsThemThroughAFailure)
{
    const auto information = Create<IQelBitmapInformation>(CLSID_QelBitmapInformation);
    const auto tags = As<IQelBitmapInformationTags>(information);
    _variant_t value;
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetCompression), QelCompressionUnknown);
    EXPECT_EQ(tags->GetTag(274, &value), S_FALSE);

    ASSERT_OK(information->ReadFile(Write("in.jpg", JpegWithExif(kSideways))));
    EXPECT_EQ(information->ReadFile(PathIn(folder, "missing.jpg")), E_FAIL);
    EXPECT_EQ(TakeErrorInfo().source, L"Larkspire.BitmapInformation");
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetFormat), 98);
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetWidth), 32);
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetHeight), 16);
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetFlags), 0x2100);
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetResolutionCount), 0);
    SIZE size;
    EXPECT_EQ(information->GetResolution(-1, &size), E_INVALIDARG);
    EXPECT_EQ(information->GetWidth(nullptr), E_POINTER);

    EXPECT_OK(tags->GetTag(static_cast<short>(34855), &value));
    EXPECT_EQ(value, _variant_t(short{400}));
    EXPECT_OK(tags->GetTag(271, &value));
    EXPECT_STREQ(value.bstrVal, L"Qe");

    ComPtr<IQelBitmapTagEnum> enumerator;
    ASSERT_OK(tags->_NewEnum(&enumerator));
    std::vector<WORD> numbers(5, 1);
    ULONG fetched = 0;
    EXPECT_EQ(enumerator->Next(5, numbers.data(), &fetched), S_FALSE);
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(numbers, (std::vector<WORD>{271, 274, 34855, 0, 0}));
}

TEST_F(Information, TheRegistryTurnsASidewaysPhotographUpright)
{
    const _bstr_t path = Write("in.jpg", JpegWithExif(kSideways));
    const Bitmap bitmap = NewBitmap();
    const auto information = Create<IQelBitmapInformation>(CLSID_QelBitmapInformation);
    const ImageFlag flag("AdjustPerspective", 1);
    ASSERT_OK(information->ReadFile(path));
    EXPECT_EQ(Get(information, &IQelBitmapInformation::GetWidth), 16);
    ASSERT_OK(bitmap->LoadFile(path, 0));
    EXPECT_EQ(SizeOf(bitmap), "16x32");
    EXPECT_LE(Distance(PixelsOf(bitmap)[24 * 16 + 3], Pattern(24, 12)), 4);
}

TEST_F(Information, ADamagedExifBlockCostsOnlyItsTags)
{
    const Bytes damaged[] = {
        Record().Put(WORD{2}, Entry(34665, 4, 1, 8), Entry(34853, 4, 1, 8), 8),
        Record().Put(WORD{0xFFFF}, Entry(274, 3, 1, 1), 0),
        Record().Put(WORD{1}, Entry(271, 2, 0xFFFFFFFF, 8), 0),
        Record().Put(WORD{1}, Entry(282, 5, 1, 0xFFFFFFFC), 0),
        Record().Put(WORD{1}, Entry(34665, 4, 1, 0x7FFFFFFF), 0xFFFFFFFF),
        Record().Put(WORD{3}, Entry(282, 5, 1, 50), Entry(283, 5, 1, 50), Entry(296, 3, 1, 3), 0, 1, 0),
    };
    const auto information = Create<IQelBitmapInformation>(CLSID_QelBitmapInformation);
    for (const Bytes& directories : damaged) {
        SCOPED_TRACE(&directories - damaged);
        EXPECT_OK(information->ReadFile(Write("in.jpg", JpegWithExif(directories))));
        EXPECT_EQ(Get(information, &IQelBitmapInformation::GetWidth), 32);
    }
}

TEST_F(Events, AreArmedForOneLoadAndThinnedToTheCount)
{
    const _bstr_t path = Write("in.png", FileOf(Painted(20, 100), QelFormatPng));
    const struct
    {
        long count;
        std::vector<long> rows;
    } cases[] = {{QelNotifyEveryBand, {0, 16, 32, 48, 64, 80, 96}},
                 {4, {0, 16, 32, 64, 80}},
                 {LONG_MAX, {0, 16, 32, 48, 64, 80, 96}},
                 {0, {}}};
    for (const auto& c : cases) {
        Sink sink;
        const Bitmap bitmap = NewBitmap();
        const Connection connection(bitmap.Get(), IID__IQelBitmapEvents, &sink);
        ASSERT_OK(bitmap->SetInformationNotify(c.count, 7));
        // An assignment leaves the notices with the object that asked for them.
        EXPECT_OK(CopyOf(bitmap)->LoadFile(path, 24));
        EXPECT_EQ(sink.lines, 0);
        for (int load = 0; load < 2; ++load)
            EXPECT_OK(bitmap->LoadFile(path, 24));
        EXPECT_EQ(sink.rows, c.rows);
        if (!c.rows.empty()) {
            EXPECT_EQ(Get(sink.information, &IQelBitmapInformation::GetFormat), QelFormatPng);
        }
    }
}

TEST_F(Events, TheFirstSinkThatRefusesStopsTheLoad)
{
    Sink first, second;
    first.answer = [] { return false; };
    const Bitmap bitmap = NewBitmap();
    const Connection a(bitmap.Get(), IID__IQelBitmapEvents, &first),
        b(bitmap.Get(), IID__IQelBitmapEvents, &second);
    ASSERT_OK(bitmap->SetInformationNotify(QelNotifyEveryBand, 7));
    EXPECT_EQ(KitError(bitmap->LoadFile(Write("in.png", FileOf(Painted(20, 100), QelFormatPng)), 0)),
              QelKitResult::Cancelled);
    EXPECT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(second.rows.size(), 0u);
}

TEST_F(Events, ASinkMayReplaceTheBitmapThatIsBeingSaved)
{
    const Bitmap bitmap = Painted(20, 100);
    const Bytes expected = FileOf(bitmap, QelFormatBmp);
    Sink sink;
    sink.answer = [&] { return bitmap->Create(1, 1, 24, nullptr) == S_OK; };
    const Connection connection(bitmap.Get(), IID__IQelBitmapEvents, &sink);
    ASSERT_OK(bitmap->SetProgressNotify(QelNotifyEveryBand, 7));
    EXPECT_EQ(FileOf(bitmap, QelFormatBmp), expected);
    EXPECT_EQ(sink.lines, 100);
    EXPECT_EQ(SizeOf(bitmap), "1x1");
}

} // namespace
} // namespace test
