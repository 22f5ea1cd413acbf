#include "Drawings.h"
#include "support/LeafRecord.h"

#include <algorithm>
#include <cstring>

namespace test {
namespace {

using Vector = ComPtr<IQelVector>;

/// IQelVector's, written out as a host that was built on it has it.
constexpr GUID kVectorInterface = QelGuid("A572BAD7-E936-11D0-B5D8-A0332E90214F");

bool HasPicture(const Vector& vector)
{
    short has = -1;
    Must(vector->HasPicture(&has));
    return has == 1;
}

std::pair<long, long> SizeOf(const Vector& vector)
{
    std::pair<long, long> size;
    Must(vector->GetWidth(&size.first));
    Must(vector->GetHeight(&size.second));
    return size;
}

Bytes RecordOf(const Vector& vector)
{
    const auto stream = MemoryStream();
    Must(vector->Save(stream.Get()));
    return StreamBytes(stream.Get());
}

Image Showing(const Vector& vector, long layoutMode)
{
    const auto image = Create<IQelImage>(CLSID_QelVectorImage);
    Must(As<IQelVectorImage>(image)->PutVector(vector.Get()));
    Must(image->PutLayoutMode(layoutMode));
    return image;
}

/// A metafile's frame is kept in hundredths of a millimetre, so its edges may be a pixel off.
testing::AssertionResult IsNear(const RECT& actual, const RECT& expected)
{
    const LONG errors[] = {actual.left - expected.left, actual.top - expected.top,
                           actual.right - expected.right, actual.bottom - expected.bottom};
    if (std::ranges::all_of(errors, [](LONG error) { return std::abs(error) <= 1; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(actual);
}

class Vectors : public HostTest
{
protected:
    HRESULT Load(const Vector& into, const Bytes& file)
    {
        WriteFileBytes(folder.Path("drawing"), file);
        return into->LoadFile(path);
    }

    TempFolder folder;
    _bstr_t path = folder.WidePath("drawing").c_str();
    Vector vector = Create<IQelVector>(CLSID_QelVector);
};

TEST_F(Vectors, EveryKindOfDrawingTurnsWithItsFrame)
{
    const std::function<HRESULT()> sources[] = {
        [&] { return Load(vector, EnhancedBits()); },
        [&] { return Load(vector, PlaceableFile()); },
        [&] { return vector->AttachHandles(OldFlag(), nullptr); },
        [&] { return vector->AttachHandles(nullptr, EnhancedFlag()); },
    };
    const struct
    {
        double rotation;
        RECT ink;
        POINT red;
    } turns[] = {
        {0, {20, 40, 100, 80}, {30, 50}},     {0.25, {40, 20, 80, 100}, {50, 90}},
        {0.5, {20, 40, 100, 80}, {90, 70}},   {0.75, {40, 20, 80, 100}, {70, 30}},
        {-0.25, {40, 20, 80, 100}, {70, 30}}, {0.125, {18, 18, 102, 102}, {32, 74}},
    };
    for (const auto& source : sources) {
        ASSERT_OK(source());
        const Image image = Showing(vector, QelModeFill);
        for (const auto& [rotation, ink, red] : turns) {
            SCOPED_TRACE(testing::Message() << "source " << &source - sources << ", rotation " << rotation);
            const Canvas canvas(120, 120);
            ASSERT_OK(Draw(image, canvas, canvas.Rect(), PixelFrame({20, 40, 100, 80}, rotation)));
            EXPECT_TRUE(IsNear(canvas.InkBounds(), ink));
            EXPECT_EQ(canvas.At(red.x, red.y), kRed);
            EXPECT_EQ(canvas.At(120 - red.x, 120 - red.y), kBlue);
        }
    }
}

TEST_F(Vectors, TheLayoutModeSizesADrawingThatHasASize)
{
    ASSERT_OK(Load(vector, PlaceableFile()));
    EXPECT_EQ(SizeOf(vector), std::pair(200L, 100L));
    const auto inkIn = [&](long mode) {
        const Canvas canvas(120, 120);
        Must(Draw(Showing(vector, mode), canvas, canvas.Rect(), PixelFrame({40, 40, 80, 80})));
        return canvas.InkBounds();
    };
    EXPECT_TRUE(IsNear(inkIn(QelModeFit), {40, 50, 80, 70}));
    EXPECT_TRUE(IsNear(inkIn(QelModeCover), {20, 40, 100, 80}));

    ASSERT_OK(vector->AttachHandles(nullptr, EnhancedFlag()));
    EXPECT_EQ(SizeOf(vector), std::pair(0L, 0L));
    EXPECT_TRUE(IsNear(inkIn(QelModeFit), {40, 40, 80, 80}));
}

TEST_F(Vectors, ADrawingStaysInsideTheHostsClipRegion)
{
    ASSERT_OK(Load(vector, EnhancedBits()));
    const Canvas canvas(60, 60);
    IntersectClipRect(canvas, 10, 10, 30, 30);
    ASSERT_OK(Draw(Showing(vector, QelModeFill), canvas));
    EXPECT_EQ(canvas.InkBounds(), (RECT{10, 10, 30, 30}));
    RECT box;
    GetClipBox(canvas, &box);
    EXPECT_EQ(box, (RECT{10, 10, 30, 30}));
}

TEST_F(Vectors, AFileWhoseLengthsLieIsRefused)
{
    const auto patched = [](Bytes bytes, std::size_t offset, DWORD value) {
        std::memcpy(&bytes[offset], &value, sizeof(value));
        return bytes;
    };
    const Bytes enhanced = EnhancedBits();
    const Bytes files[] = {
        {},
        OldBits(),
        Bytes(enhanced.begin(), enhanced.end() - 4),
        patched(enhanced, enhanced.size() - 16, 0x7FFFFFF0), // the last record's length
        patched(enhanced, enhanced.size() - 16, 0),
        patched(PlaceableFile(), 22 + 6, 0x80000000), // the metafile's length
        patched(PlaceableFile(), 22 + 18, 0x100000),  // the first record's
    };
    for (const Bytes& file : files) {
        ASSERT_OK(Load(vector, PlaceableFile()));
        EXPECT_EQ(Load(vector, file), E_FAIL) << &file - files;
        EXPECT_FALSE(HasPicture(vector));
    }
    const RECT rect = {0, 0, 1, 1};
    EXPECT_EQ(vector->Draw(Canvas(1, 1), &rect), E_FAIL);
}

TEST_F(Vectors, AFailedSaveLeavesTheFile)
{
    ASSERT_OK(Load(vector, EnhancedBits()));
    WriteFileBytes(folder.Path("drawing"), Hex("01 02"));
    const HANDLE reader =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(vector->SaveFile(path), E_FAIL);
    CloseHandle(reader);
    EXPECT_EQ(ReadFileBytes(folder.Path("drawing")), Hex("01 02"));

    EXPECT_OK(vector->SaveFile(path));
    EXPECT_EQ(ReadFileBytes(folder.Path("drawing")), EnhancedBits());
    EXPECT_EQ(folder.FileNames().size(), 1u);
}

TEST_F(Vectors, AHandleThatHasBeenDeletedIsNotSavedAsAnEmptyDrawing)
{
    const HENHMETAFILE flag = EnhancedFlag();
    ASSERT_OK(vector->AttachHandles(nullptr, flag));
    DeleteEnhMetaFile(flag);
    EXPECT_TRUE(FAILED(vector->Save(MemoryStream().Get())));
    EXPECT_EQ(vector->SaveFile(path), E_FAIL);
    EXPECT_TRUE(folder.FileNames().empty());
}

TEST_F(Vectors, Records)
{
    const Bytes head = Hex("0001 0001 00000000 00000000 00000000 00000000 0001");
    EXPECT_EQ(RecordOf(vector), Bytes(Record().Put(head, 0)));
    ULARGE_INTEGER size;
    ASSERT_OK(As<IPersistStream>(vector)->GetSizeMax(&size));
    EXPECT_EQ(size.QuadPart, 26u);

    ASSERT_OK(vector->AttachHandles(OldFlag(), EnhancedFlag()));
    const Bytes old = Record().Put(head, 1, DWORD(OldBits().size()), OldBits());
    EXPECT_EQ(RecordOf(vector), old);

    const Bytes enhanced = Record().Put(Hex("0001 0001"), RECT{1, 2, 31, 42}, Hex("0001"), 2,
                                        DWORD(EnhancedBits().size()), EnhancedBits());
    const auto load = [&](const Bytes& record) { return vector->Load(MemoryStream(record).Get()); };
    ASSERT_OK(load(enhanced));
    EXPECT_EQ(SizeOf(vector), std::pair(30L, 40L));
    EXPECT_EQ(RecordOf(vector), enhanced);
    ASSERT_OK(load(old));
    EXPECT_EQ(RecordOf(vector)[head.size()], 2);
    ASSERT_OK(load(Record().Put(head, 3)));
    EXPECT_FALSE(HasPicture(vector));

    for (const char* newer : {"0002", "0001 0002"}) {
        ASSERT_OK(load(enhanced));
        EXPECT_EQ(load(Hex(newer)), E_UNEXPECTED);
        EXPECT_FALSE(HasPicture(vector)) << newer;
    }
    EXPECT_EQ(load(Record().Put(head, 2, 0xFFFFFFF0u, 0)), E_FAIL);
    const ErrorInfo error = TakeErrorInfo();
    EXPECT_TRUE(error.description.starts_with(L"EndOfFile"));
    EXPECT_EQ(error.guid, kVectorInterface);
}

TEST_F(Vectors, AnswersTheIdentifiersThatHostsAreBuiltOn)
{
    for (const GUID& identifier : {kVectorInterface, QelGuid("A1282818-B97C-4269-B302-5AECE45BD588")}) {
        ComPtr<IUnknown> part;
        ASSERT_OK(vector->QueryInterface(identifier, &part));
        EXPECT_EQ(part.Get(), static_cast<IUnknown*>(vector.Get()));
    }
}

TEST_F(Vectors, CopiesPartWhenOneChanges)
{
    ASSERT_OK(Load(vector, PlaceableFile()));
    const Bytes record = RecordOf(vector);
    const Vector copy = Create<IQelVector>(CLSID_QelVector);
    ASSERT_OK(copy->CopyFrom(vector.Get()));
    ASSERT_OK(copy->CopyFrom(copy.Get()));
    EXPECT_EQ(RecordOf(copy), record);

    CQelMetafileHandles handles;
    ASSERT_OK(copy->DetachHandles(&handles));
    EXPECT_TRUE(DeleteEnhMetaFile(handles.enhancedMetafile));
    EXPECT_FALSE(HasPicture(copy));

    Image clone;
    ASSERT_OK(Showing(vector, QelModeFit)->Clone(&clone));
    Vector ofClone;
    ASSERT_OK(As<IQelVectorImage>(clone)->GetVector(&ofClone));
    EXPECT_EQ(RecordOf(ofClone), record);
    ASSERT_OK(Load(ofClone, EnhancedBits()));
    EXPECT_EQ(RecordOf(vector), record);
}

TEST_F(Vectors, AnImageStoresItsLayoutModeAndItsDrawing)
{
    ASSERT_OK(Load(vector, EnhancedBits()));
    const Image image = Showing(vector, QelModeFit);
    const Bytes record = SavedRecord(image);
    EXPECT_EQ(record[1], 2);
    EXPECT_EQ(record[18], QelModeFit);
    EXPECT_EQ(Tail(record), RecordOf(vector));
    EXPECT_FALSE(IsDirty(image));
    ASSERT_OK(As<IQelVectorImage>(image)->PutVector(vector.Get()));
    EXPECT_TRUE(IsDirty(image));

    const Image loaded = Create<IQelImage>(CLSID_QelVectorImage);
    ASSERT_OK(LoadRecord(loaded, record));
    EXPECT_EQ(SavedRecord(loaded), record);

    // The first version has no identity.
    const Image older = Create<IQelImage>(CLSID_QelVectorImage);
    ASSERT_OK(LoadRecord(older, Record().Put(Hex("0001"), Bytes(record.begin() + 18, record.end()))));
    EXPECT_EQ(Tail(SavedRecord(older)), Tail(record));
    EXPECT_NE(Head(SavedRecord(older)), Head(record));
}

} // namespace
} // namespace test
