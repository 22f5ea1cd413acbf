// Whatever happens to an archive, it either keeps a page or says that it did not.

#include "HostStorage.h"
#include "support/Images.h"
#include "support/Streams.h"

namespace test {
namespace {

using Archive = ComPtr<IQelImageArchive>;
using Storage = ComPtr<IStorage>;

constexpr DWORD kWritable = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr int kSide = 32;
// In memory its bytes run from 0 to 15, so a swapped byte order would show in the records below.
constexpr GUID kIdentity = {0x03020100, 0x0504, 0x0706, {8, 9, 10, 11, 12, 13, 14, 15}};
// The name of the element that holds the image with the identity kIdentity.
constexpr wchar_t kElement[] = L"Image#8SR31TQSGXQZ728H6DOLVDE60";
// A number is a position in the archive, so kFirst asks for the first item whatever its key; the
// other two are keys by name.
const _variant_t kFirst(0L), kA(L"a"), kB(L"b");

// Used as a temporary, the archive is released at the end of the statement and writes its changes
// back then. The next Open therefore sees only what reached the storage.
Archive Open(const Storage& storage)
{
    const auto archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
    Must(archive->AttachStorage(storage.Get()));
    return archive;
}

// Attaching another storage makes the archive write its changes to the one it leaves. Unlike a
// release, this returns the result of the writing.
HRESULT WriteBack(const Archive& archive)
{
    return archive->AttachStorage(MemoryStorage().Get());
}

// A call that succeeds but gives no image counts as a failure too, so callers need not check for
// null.
Image Fetch(const Archive& archive, const VARIANT& key)
{
    Image image;
    Must(archive->GetImage(key, &image));
    Must(image ? S_OK : E_POINTER);
    return image;
}

// Compound files want nested storages opened exclusively, so callers keep the result no longer
// than one look or one write.
Storage CacheOf(const Storage& storage)
{
    Storage cache;
    Must(storage->OpenStorage(L"Archive@Cache", nullptr, kWritable, nullptr, 0, &cache));
    return cache;
}

int CountInCache(const Storage& storage, std::wstring_view prefix)
{
    const Storage cache = CacheOf(storage);
    ComPtr<IEnumSTATSTG> elements;
    Must(cache->EnumElements(0, nullptr, 0, &elements));
    int count = 0;
    // The enumerator allocates each name and the caller owns it. Freeing it in the loop's last
    // clause covers the names that do not match as well.
    for (STATSTG element; elements->Next(1, &element, nullptr) == S_OK; CoTaskMemFree(element.pwcsName))
        count += std::wstring_view(element.pwcsName).starts_with(prefix);
    return count;
}

// Stored and loaded images are different objects, so the tests compare what they draw on canvases
// of one size.
std::vector<COLORREF> PixelsOf(const Image& image)
{
    const Canvas canvas(kSide, kSide);
    Must(Draw(image, canvas));
    return canvas.Pixels();
}

/// Seven images: a masked one with a shadow, a container with a child and a placeholder, a turned one and a
/// lookup.
Image Page()
{
    // The mask is black in its left half only, so a lost or misplaced mask changes the drawing.
    Canvas half(8, 8);
    half.Fill({0, 0, 4, 8}, kBlack);
    const Image masked = SolidImage(kRed), container = ContainerOf(SolidImage(kGreen)),
                turned = SolidImage(kBlue);
    Must(As<IQelImageMask>(masked)->PutMask(BitmapOf(half).Get()));
    Must(As<IQelEffectList>(masked)->Append(Create<IQelEffect>(CLSID_QelDropShadowEffect).Get()));
    Must(As<IQelImagePlaceholder>(container)->PutPlaceholder(SolidImage(kBlack).Get()));

    // The page itself counts: page, masked, container, its child, its placeholder, turned and the
    // lookup make seven. CollectionTakesOnlyWhatNothingUses relies on that number.
    const Image page = Composite(kSide, kSide);
    Place(page, masked, PixelFrame({0, 0, 16, 16}));
    Place(page, container, PixelFrame({16, 0, 32, 16}));
    Place(page, turned, PixelFrame({8, 18, 24, 30}, 0.25));
    Must(As<IQelCompositeImage>(page)->AddLookup(kA, nullptr, SolidImage(kBlue).Get()));
    return page;
}

// The lookup has no place on the page, so it is fetched and compared by itself. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void ExpectWhole(const Image& page)
{
    EXPECT_EQ(PixelsOf(page), PixelsOf(Page()));
    Image lookup;
    ASSERT_OK(As<IQelCompositeImage>(page)->GetLookupObject(kA, &lookup));
    ASSERT_TRUE(lookup);
    EXPECT_EQ(PixelsOf(lookup), PixelsOf(SolidImage(kBlue)));
}

/// Runs the current test again in a process of its own, and answers its exit code.
DWORD RunInAnotherProcess()
{
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    const auto& current = *testing::UnitTest::GetInstance()->current_test_info();
    // The path is quoted because it may contain spaces. The filter names exactly one test, such as
    // ArchiveSafety.AnotherProcessDrawsTheSamePage.
    std::string command =
        '"' + std::string(program) + "\" --gtest_filter=" + current.test_suite_name() + '.' + current.name();
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process;
    // The command line must be writable, hence data(). Passing no environment block hands on this
    // process's own, with the variable that the test has set, and inherited handles let the output
    // go to the same place.
    Must(CreateProcessA(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)
             ? S_OK
             : E_FAIL);
    WaitForSingleObject(process.hProcess, INFINITE);
    // Stays a failure if the exit code cannot be read.
    DWORD code = EXIT_FAILURE;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

class ArchiveSafety : public HostTest
{
protected:
    Storage storage = MemoryStorage();
};

// The body runs twice. The first process finds no variable, writes the file and starts the second;
// that one finds the path in the variable, checks the file and returns early.
TEST_F(ArchiveSafety, AnotherProcessDrawsTheSamePage)
{
    constexpr wchar_t kVariable[] = L"QEL_TEST_ALBUM";
    Storage file;
    if (wchar_t path[MAX_PATH]; GetEnvironmentVariableW(kVariable, path, MAX_PATH)) {
        ASSERT_OK(StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &file));
        const Archive archive = Open(file);
        ExpectWhole(Fetch(archive, kA));
        ComPtr<IQelBitmap> preview;
        ASSERT_OK(archive->GetPreview(kA, &preview));
        EXPECT_EQ(PixelsOf(ImageOf(preview)), PixelsOf(SolidImage(kGreen)));
        _variant_t year;
        EXPECT_OK(archive->GetTag(_bstr_t(L"year"), &year));
        EXPECT_EQ(year.lVal, 1999);
        // The file is open for reading only, so a change must be refused at once and not first
        // when it is written back.
        EXPECT_EQ(archive->RemoveImage(kA), E_ACCESSDENIED);
        return;
    }
    const TempFolder folder;
    const std::wstring path = folder.WidePath("album.stg");
    ASSERT_OK(StgCreateDocfile(path.c_str(), STGM_CREATE | kWritable, 0, &file));
    ASSERT_OK(Open(file)->AddImage(kA, Page().Get(), SolidBitmap(kGreen).Get()));
    ASSERT_OK(Open(file)->SetTag(_bstr_t(L"year"), _variant_t(1999L)));
    // The file is held exclusively, so it must be let go before the other process can open it.
    file.Reset();
    SetEnvironmentVariableW(kVariable, path.c_str());
    EXPECT_EQ(RunInAnotherProcess(), 0u);
    // Without this, a repeated run in this process would take the branch of the second one.
    SetEnvironmentVariableW(kVariable, nullptr);
}

TEST_F(ArchiveSafety, AColourSpaceTravelsThroughTheStoragesTable)
{
    Disk disk;
    const auto table = Create<IQelColorSpaceTable>(CLSID_QelColorSpaceTable);
    const auto colorSpace = Create<IUnknown>(CLSID_QelColorSpace);
    const Storage host = HostStorage(storage, disk, table.Get());
    const Image image = SolidImage(kRed);
    Must(As<IQelColorSpaceHolder>(image)->PutColorSpace(colorSpace.Get()));
    ASSERT_OK(Open(host)->AddImage(kA, image.Get(), nullptr));

    ComPtr<IUnknown> loaded;
    ASSERT_OK(As<IQelColorSpaceHolder>(Fetch(Open(host), kA))->GetColorSpace(&loaded));
    // The pointers are compared: the table must give back the very object, not an equal copy.
    EXPECT_EQ(loaded, colorSpace);
}

// The first item is added under an object, which cannot be written to a file. Its key is stored as
// kind 0 with nothing after it, while the name "b" is kind 2 with its length and its letter.
TEST_F(ArchiveSafety, RecordsAreTheseBytesAndAnObjectKeyIsNone)
{
    const Image image = ContainerOf(nullptr);
    Must(image->PutObjectID(&kIdentity));
    ASSERT_OK(Open(storage)->AddImage(_variant_t(static_cast<IUnknown*>(image.Get())), image.Get(), nullptr));
    ASSERT_OK(Open(storage)->AddImage(kB, image.Get(), nullptr));
    ASSERT_OK(Open(storage)->SetTag(_bstr_t(L"n"), _variant_t(7L)));

    const Bytes reserved(12);
    EXPECT_EQ(ReadElement(storage.Get(), L"Archive@Items"),
              Bytes(Record().Put(Hex("00 01"), reserved, 2, reserved, Hex("00 01"), 0, kIdentity, reserved,
                                 Hex("00 01"), 2, Hex("01 62"), kIdentity)));
    Bytes tags = ReadElement(storage.Get(), L"Archive@Tags");
    // Two bytes of version, 12 reserved, 4 of count and 8 for the tag's own header and name make
    // 26. The tag's value after them is not compared.
    tags.resize(26);
    EXPECT_EQ(tags, Bytes(Record().Put(Hex("00 01"), reserved, 1, Hex("00 01 FF FE FF 01 6E 00"))));
    // One image, then one dependency record. An image is listed among its own dependencies, so
    // even an empty container has a count of 1.
    EXPECT_EQ(ReadElement(CacheOf(storage).Get(), L"Cache@Index"),
              Bytes(Record().Put(Hex("00 02"), 0, 1, kIdentity, 0, 1, kIdentity, 1, kIdentity)));
    Bytes element = ReadElement(CacheOf(storage).Get(), kElement);
    // Only the class identifier at the front is compared.
    element.resize(sizeof(CLSID));
    EXPECT_EQ(element, Bytes(Record().Put(CLSID_QelImageContainer)));
}

// One page is stored under two keys, and both share its elements. Removing the first key must
// therefore delete nothing, and even the preview given with it is still found under the second.
TEST_F(ArchiveSafety, CollectionTakesOnlyWhatNothingUses)
{
    const Image page = Page();
    ASSERT_OK(Open(storage)->AddImage(kA, page.Get(), SolidBitmap(kRed).Get()));
    ASSERT_OK(Open(storage)->AddImage(kB, page.Get(), nullptr));
    ASSERT_OK(Open(storage)->RemoveImage(kA));
    ExpectWhole(Fetch(Open(storage), kB));
    ComPtr<IQelBitmap> preview;
    EXPECT_OK(Open(storage)->GetPreview(kB, &preview));
    EXPECT_EQ(CountInCache(storage, L"Image#"), 7);

    // The lookup becomes an item with a turned size, and outlives its page.
    Image lookup;
    Must(As<IQelCompositeImage>(page)->GetLookupObject(kA, &lookup));
    const CQelSize turned = {QelUnit::Inches, 1, 1, 0.25};
    Must(lookup->PutSize(&turned));
    ASSERT_OK(Open(storage)->AddImage(kA, lookup.Get(), nullptr));
    ASSERT_OK(Open(storage)->RemoveImage(kB));
    // The lookup is now an item of its own, so of the seven elements the page's other six go.
    EXPECT_EQ(CountInCache(storage, L"Image#"), 1);
    Fetch(Open(storage), kA);
}

// Storing the container under a third key adds no image to the index, yet its record gains the
// child. The index must be written again for that alone, or the child would look unused.
TEST_F(ArchiveSafety, AChangedDependencyAloneRewritesTheIndex)
{
    const Image child = SolidImage(kRed), container = ContainerOf(nullptr);
    ASSERT_OK(Open(storage)->AddImage(kA, container.Get(), nullptr));
    ASSERT_OK(Open(storage)->AddImage(kB, child.Get(), nullptr));
    const Bytes before = ReadElement(CacheOf(storage).Get(), L"Cache@Index");
    Must(As<IQelImageContainer>(container)->PutChild(child.Get()));
    ASSERT_OK(Open(storage)->AddImage(_variant_t(L"c"), container.Get(), nullptr));
    // The container's record has grown by one identity, which is 16 bytes.
    EXPECT_EQ(ReadElement(CacheOf(storage).Get(), L"Cache@Index").size(), before.size() + sizeof(GUID));

    ASSERT_OK(Open(storage)->RemoveImage(kB));
    // The item kB is gone, but the container still needs the child. The key kA shows the child
    // too, because it names the same image as "c".
    EXPECT_EQ(PixelsOf(Fetch(Open(storage), kA)), PixelsOf(container));
}

TEST_F(ArchiveSafety, ACancelledSaveLeavesTheEarlierRecordOrNone)
{
    const Image image = Create<IQelImage>(CLSID_QelImageContainerLabeled);
    // Reads through a new archive each time, so it tells what is in the storage and not what the
    // object in memory holds.
    const auto stored = [&] {
        long value = 0;
        Must(As<IQelImageContainerLabeled>(Fetch(Open(storage), kA))->GetValue(&value));
        return value;
    };
    Listener listener(image);
    listener.answer = VARIANT_FALSE;
    // The listener's answer cancels the save, and neither an item nor an element may remain.
    EXPECT_EQ(Open(storage)->AddImage(kA, image.Get(), nullptr), E_FAIL);
    EXPECT_EQ(Open(storage)->ContainsImage(kA), S_FALSE);
    EXPECT_EQ(CountInCache(storage, L"Image#"), 0);

    listener.answer = VARIANT_TRUE;
    ASSERT_OK(Open(storage)->AddImage(kA, image.Get(), nullptr));
    Must(As<IQelImageContainerLabeled>(image)->PutValue(5));
    listener.answer = VARIANT_FALSE;
    EXPECT_EQ(Open(storage)->AddImage(kB, image.Get(), nullptr), E_FAIL);
    // The value 5 was on its way when the save was cancelled, so the record still has the 0 of the
    // first save.
    EXPECT_EQ(stored(), 0);
    listener.answer = VARIANT_TRUE;
    ASSERT_OK(Open(storage)->AddImage(kB, image.Get(), nullptr));
    // Both keys name one image, so kA shows the new value. The cancelled save must not have made
    // the image pass for saved.
    EXPECT_EQ(stored(), 5);
}

TEST_F(ArchiveSafety, DamagedRecordsFail)
{
    // The child has the known identity, so kElement is its record, and the parent can only load
    // through it.
    const Image child = ContainerOf(nullptr), parent = ContainerOf(child);
    Must(child->PutObjectID(&kIdentity));
    ASSERT_OK(Open(storage)->AddImage(kA, parent.Get(), nullptr));
    // Puts damaged bytes in place of a stream, expects a new archive to fail, and restores the
    // stream so that each case starts from a whole archive.
    const auto expectFailure = [&](bool inCache, const wchar_t* name, const Bytes& bytes) {
        const auto folder = [&] { return inCache ? CacheOf(storage) : storage; };
        const Bytes whole = ReadElement(folder().Get(), name);
        WriteElement(folder().Get(), name, bytes);
        Image image;
        EXPECT_TRUE(FAILED(Open(storage)->GetImage(kFirst, &image))) << name << ", " << bytes.size();
        WriteElement(folder().Get(), name, whole);
    };
    for (const auto& [inCache, name] :
         {std::pair(false, L"Archive@Items"), {true, L"Cache@Index"}, {true, kElement}}) {
        const Bytes whole = ReadElement((inCache ? CacheOf(storage) : storage).Get(), name);
        // Cuts the stream to 1, 8, 15 and so on bytes. The empty stream and the whole one are not
        // tried.
        for (std::size_t length = 1; length < whole.size(); length += 7)
            expectFailure(inCache, name, Bytes(whole.begin(), whole.begin() + length));
    }
    // These streams promise INT_MAX entries and then end. The count must not be believed before
    // the data is there.
    expectFailure(false, L"Archive@Items", Record().Put(Hex("00 01"), Bytes(12), INT_MAX));
    expectFailure(false, L"Archive@Tags", Record().Put(Hex("00 01"), Bytes(12), INT_MAX, Hex("00 01")));
    expectFailure(true, L"Cache@Index", Record().Put(Hex("00 02"), 0, INT_MAX));
    // A version above the 2 that the archive writes.
    expectFailure(true, L"Cache@Index", Record().Put(Hex("00 03"), 0, 0, 0));

    // With its parent's record in the place of its own, the child holds itself.
    const Storage other = MemoryStorage();
    const Image holder = ContainerOf(child);
    // Gives an element name of the digit 1 and 24 zeros.
    constexpr GUID kOne = {0, 0, 0, {1}};
    Must(holder->PutObjectID(&kOne));
    ASSERT_OK(Open(other)->AddImage(kA, holder.Get(), nullptr));
    expectFailure(true, kElement, ReadElement(CacheOf(other).Get(), L"Image#1000000000000000000000000"));
    // With every stream restored, the same archive loads again, so the failures above came from
    // the damage alone.
    Fetch(Open(storage), kA);
}

// Each round lets one later storage call fail. If a save takes 40 calls, rounds 1 to 40 must
// report a failure, and round 41 succeeds and ends the loop.
TEST_F(ArchiveSafety, EveryFailedWriteIsReportedAndSparesTheCommittedArchive)
{
    const TempFolder folder;
    Storage file;
    ASSERT_OK(StgCreateDocfile(folder.WidePath("album.stg").c_str(),
                               STGM_CREATE | STGM_TRANSACTED | kWritable, 0, &file));
    ASSERT_OK(Open(file)->AddImage(kA, SolidImage(kRed).Get(), nullptr));
    ASSERT_OK(file->Commit(STGC_DEFAULT));

    for (int failing = 1;; ++failing) {
        SCOPED_TRACE(failing);
        // Declared outside the block, since the storage counts its calls here until the archive is
        // released.
        Disk disk{.failingCall = failing};
        {
            const Archive archive = Open(HostStorage(file, disk));
            // The last step writes back explicitly, because a failure during the release would go
            // unseen.
            const bool saved = SUCCEEDED(archive->AddImage(kB, Page().Get(), SolidBitmap(kBlue).Get())) &&
                               SUCCEEDED(archive->SetTag(_bstr_t(L"n"), kA)) &&
                               SUCCEEDED(archive->RemoveImage(kA)) && SUCCEEDED(WriteBack(archive));
            // Fewer calls than the failing one means that nothing failed. The save must say so,
            // and must not claim success otherwise.
            ASSERT_EQ(saved, disk.calls < failing);
            if (saved)
                break;
        }
        // The archive is released by now and can write nothing more, so this returns the file to
        // its committed state.
        ASSERT_OK(file->Revert());
        ASSERT_EQ(Open(file)->ContainsImage(kB), S_FALSE);
        ASSERT_EQ(PixelsOf(Fetch(Open(file), kA)), PixelsOf(SolidImage(kRed)));
    }
    ExpectWhole(Fetch(Open(file), kB));
}

TEST_F(ArchiveSafety, AMaskOfAHundredImagesIsStoredOnce)
{
    const auto mask = SolidBitmap(kBlack);
    const Image page = Composite(kSide, kSide);
    for (int i = 0; i < 100; ++i) {
        const Image container = ContainerOf(nullptr);
        Must(As<IQelImageMask>(container)->PutMask(mask.Get()));
        Place(page, container, PixelFrame({0, 0, 8, 8}));
    }
    ASSERT_OK(Open(storage)->AddImage(kA, page.Get(), nullptr));
    // The prefix leaves out the images, whose names begin with "Image#", and counts the shared
    // bitmap.
    EXPECT_EQ(CountInCache(storage, L"#"), 1);
}

} // namespace
} // namespace test
