/*
 * Stores small images through an archive and checks them in two ways: by drawing what a new
 * archive loads, and by comparing the names and bytes in the storage itself. Pages are 8 by 8
 * pixels with one image in each half, so two sampled colours tell what was loaded. The fixture
 * keeps one storage per test, and its archives are mostly temporaries. An archive writes its item
 * list, tags and index when it is released or attached elsewhere, so the tests end its scope
 * before they look at those streams.
 */
#include "support/Archives.h"
#include "support/HostStorage.h"
#include "support/Streams.h"

#include <algorithm>

namespace test {
namespace {

using Names = std::vector<std::wstring>;

constexpr RECT kLeft = {0, 0, 4, 8};
constexpr RECT kRight = {4, 0, 8, 8};

/// Its element is named after the digit, followed by zeros.
GUID Identity(BYTE digit)
{
    // The digit lies in the ninth byte, and all the others are zero.
    return {0, 0, 0, {digit}};
}

// Holds for the digits 1 to 9, where the digit and 24 zeros make 25 characters.
std::wstring ElementOf(int digit)
{
    return L"Image#" + std::to_wstring(digit) + std::wstring(24, L'0');
}

// Changes the image it is given and returns the same one, so that calls can be nested.
Image Numbered(BYTE digit, const Image& image)
{
    const GUID identity = Identity(digit);
    Must(image->PutObjectID(&identity));
    return image;
}

// Either side may be null, which leaves that half of the page white.
Image PageOf(const Image& left, const Image& right)
{
    const Image page = Composite(8, 8);
    Place(page, left, PixelFrame(kLeft));
    Place(page, right, PixelFrame(kRight));
    return page;
}

// Samples one pixel well inside each half: x = 1 lies in kLeft and x = 6 in kRight.
std::pair<COLORREF, COLORREF> HalvesOf(const Image& page)
{
    const Canvas canvas(8, 8);
    Must(page ? Draw(page, canvas) : E_POINTER);
    return {canvas.At(1, 4), canvas.At(6, 4)};
}

// The nested storage is opened exclusively, so the result should not outlive the statement that
// needs it.
ComPtr<IStorage> Inside(const ComPtr<IStorage>& storage, const std::wstring& name)
{
    ComPtr<IStorage> inner;
    Must(storage->OpenStorage(name.c_str(), nullptr, kWritable, nullptr, 0, &inner));
    return inner;
}

// The names are sorted, because a storage promises no order of its elements.
Names NamesIn(const ComPtr<IStorage>& storage, std::wstring_view prefix = L"Image#")
{
    ComPtr<IEnumSTATSTG> elements;
    Must(storage->EnumElements(0, nullptr, 0, &elements));
    Names names;
    for (STATSTG element; elements->Next(1, &element, nullptr) == S_OK; CoTaskMemFree(element.pwcsName)) {
        if (std::wstring_view(element.pwcsName).starts_with(prefix))
            names.push_back(element.pwcsName);
    }
    std::ranges::sort(names);
    return names;
}

class Archives : public HostTest
{
protected:
    /// A new archive for one step, which writes back as it is released.
    Archive Open() const { return ArchiveIn(storage); }
    // The archive is released at the end of the statement and writes back then. Must sees the
    // result of AddImage only, not of that last writing.
    void Add(const wchar_t* name, const Image& image, IQelBitmap* preview = nullptr) const
    {
        Must(Open()->AddImage(Named(name), image.Get(), preview));
    }

    ComPtr<IStorage> Cache() const { return Inside(storage, L"Archive@Cache"); }
    Bytes Index() const { return ReadElement(Cache().Get(), L"Cache@Index"); }
    // The next archive to open reads these bytes in place of the index that was written.
    void ReplaceIndex(const Bytes& index) const { WriteElement(Cache().Get(), L"Cache@Index", index); }

    // Not const, since a test may put a wrapped storage in its place.
    ComPtr<IStorage> storage = MemoryStorage();
};

TEST_F(Archives, TheStreamsAndTheElementsNames)
{
    const Image child = SolidImage(kRed);
    const GUID childId = QelGuid("03020100-0504-0706-0809-0A0B0C0D0E0F");
    Must(child->PutObjectID(&childId));
    {
        const Archive archive = Open();
        ASSERT_OK(
            archive->AddImage(Named(L"ab"), Numbered(1, ContainerOf(child)).Get(), SolidBitmap(kBlue).Get()));
        // Puts the child before "ab", under the number 5, so the child comes first in the item
        // list.
        ASSERT_OK(archive->InsertImage(Named(L"ab"), _variant_t(5L), child.Get(), nullptr));
        ASSERT_OK(archive->SetTag(_bstr_t(L"k"), _variant_t(7L)));
    }
    const Bytes reserved(12);
    // After the count, each item has its kind of key: 1 is a number, here 5, and 2 is a name with
    // its length, here 2 and "ab". The image's identity follows.
    EXPECT_EQ(ReadElement(storage.Get(), L"Archive@Items"),
              Bytes(Record().Put(Hex("0001"), reserved, 2, reserved, Hex("0001"), 1, 5, childId, reserved,
                                 Hex("0001"), 2, Hex("02 61 62"), Identity(1))));
    // The name has its length, 1, and two bytes a letter. Then come the value's type, 3 for a
    // long, and the value 7.
    EXPECT_EQ(ReadElement(storage.Get(), L"Archive@Tags"),
              Bytes(Record().Put(Hex("0001"), reserved, 1, Hex("0001 FF FEFF 01 6B00 0300"), 7)));
    // First the two images, then a dependency record for each. The container's lists 2 identities,
    // itself and the child; the child's lists only itself.
    EXPECT_EQ(Index(), Bytes(Record()
                                 .Put(Hex("0002"), 0, 2, Identity(1), 0, childId, 0)
                                 .Put(2, Identity(1), 2, Identity(1), childId, childId, 1, childId)));

    EXPECT_EQ(NamesIn(Cache()), (Names{ElementOf(1), L"Image#8SR31TQSGXQZ728H6DOLVDE60"}));
    // Only the container was added with a preview, so the child has no element here.
    EXPECT_EQ(NamesIn(Inside(storage, L"Archive@Previews")), Names{ElementOf(1)});
    const Bytes container = ReadElement(Cache().Get(), ElementOf(1).c_str());
    // 16 bytes of class identifier and 2 of version make the 18.
    EXPECT_EQ(Bytes(container.begin(), container.begin() + 18),
              Bytes(Record().Put(CLSID_QelImageContainer, Hex("0002"))));
}

// Only the first word is set, and the rest of the identity is zero.
Image Identified(unsigned long data1, COLORREF color)
{
    const Image image = SolidImage(color);
    const GUID identity = {data1};
    Must(image->PutObjectID(&identity));
    return image;
}

// The identities that begin with 0000FFF0 and 00010000 differ but give the same element name.
// Storing the second would overwrite the first, so it has to be refused.
TEST_F(Archives, OfTwoIdentitiesThatGiveOneElementNameOnlyTheFirstIsStored)
{
    Add(L"a", Identified(0x0000FFF0, kRed), SolidBitmap(kRed).Get());
    {
        const Archive archive = Open();
        EXPECT_EQ(
            archive->AddImage(Named(L"b"), Identified(0x00010000, kBlue).Get(), SolidBitmap(kBlue).Get()),
            QelErrorElementNameTaken);
        EXPECT_NE(TakeErrorInfo().description.find(L"element name"), std::wstring::npos);
        // The clash lies one level down, on a page that is otherwise fine, and still fails the
        // whole page.
        const Image page = PageOf(SolidImage(kGreen), Identified(0x00010000, kBlue));
        EXPECT_EQ(archive->AddImage(Named(L"c"), page.Get(), nullptr), QelErrorElementNameTaken);
        EXPECT_EQ(archive->ContainsImage(Named(L"b")), S_FALSE);
    }
    // Nothing of the refused page has stayed, neither the page nor its green half.
    EXPECT_EQ(NamesIn(Cache()), Names{L"Image#0000000KJ4WHWVFIHTHRRA000"});
    const Archive archive = Open();
    EXPECT_EQ(HalvesOf(ImageIn(archive, Named(L"a"))).first, kRed);
    ComPtr<IQelBitmap> preview;
    ASSERT_OK(archive->GetPreview(Named(L"a"), &preview));
    EXPECT_EQ(HalvesOf(ImageOf(preview)).first, kRed);
}

// Here both identities are new to one archive, so the name must be taken as soon as the first
// image is added, not when the index is written.
TEST_F(Archives, OfTwoNewIdentitiesThatGiveOneElementNameTheFirstKeepsItAndMayBeWrittenAgain)
{
    {
        const Archive archive = Open();
        ASSERT_OK(archive->AddImage(Named(L"a"), Identified(0x0000FFF0, kRed).Get(), nullptr));
        EXPECT_EQ(archive->AddImage(Named(L"b"), Identified(0x00010000, kBlue).Get(), nullptr),
                  QelErrorElementNameTaken);
        // Another object of the first identity is written over its own element.
        ASSERT_OK(archive->AddImage(Named(L"c"), Identified(0x0000FFF0, kGreen).Get(), nullptr));
    }
    EXPECT_EQ(NamesIn(Cache()), Names{L"Image#0000000KJ4WHWVFIHTHRRA000"});
    const Archive archive = Open();
    EXPECT_EQ(archive->ContainsImage(Named(L"b")), S_FALSE);
    // The items "a" and "c" name one identity, so the later green object is what "a" now shows.
    EXPECT_EQ(HalvesOf(ImageIn(archive, Named(L"a"))).first, kGreen);
}

TEST_F(Archives, TheIndexListsItsImagesAndRecordsByTheirBytesInMemoryWhateverTheOrderOfStoring)
{
    // In memory the first word's lowest byte comes first: the last is the first in the index.
    constexpr unsigned long kStored[] = {0x00000002, 0x00000100, 0x00000001, 0x01000000};
    {
        const Archive archive = Open();
        for (const unsigned long data1 : kStored)
            ASSERT_OK(archive->AddImage(Named(std::to_wstring(data1).c_str()), Identified(data1, kRed).Get(),
                                        nullptr));
    }
    const auto key = [](unsigned long data1) { return GUID{data1}; };
    Record images, records;
    // In memory the words are 00 00 00 01, then 00 01 00 00, 01 00 00 00 and 02 00 00 00, which is
    // ascending order byte by byte.
    for (const unsigned long data1 : {0x01000000ul, 0x00000100ul, 0x00000001ul, 0x00000002ul}) {
        images.Put(key(data1), 0);
        records.Put(key(data1), 1, key(data1));
    }
    EXPECT_EQ(Index(), Bytes(Record().Put(Hex("0002"), 0, 4, images, 4, records)));
}

TEST_F(Archives, KeysPreviewsAndTagsComeBack)
{
    // Stands for an object used as a key, which has a meaning only while this archive lives.
    HostObject<IUnknown> token;
    const _variant_t objectKey(static_cast<IUnknown*>(&token));
    {
        const Archive archive = Open();
        ASSERT_OK(archive->AddImage(Named(L"a"), SolidImage(kRed).Get(), SolidBitmap(kBlue, 3, 2).Get()));
        ASSERT_OK(archive->AddImage(objectKey, SolidImage(kGreen).Get(), nullptr));
        // A number is a position and cannot name a new item.
        EXPECT_EQ(archive->AddImage(_variant_t(1L), SolidImage(kRed).Get(), nullptr), E_INVALIDARG);
        EXPECT_EQ(archive->ContainsImage(objectKey), S_OK);
        ASSERT_OK(archive->SetTag(_bstr_t(L"kept"), Named(L"yes")));
        ASSERT_OK(archive->SetTag(_bstr_t(L"gone"), _variant_t(1L)));
        ASSERT_OK(archive->RemoveTag(_bstr_t(L"gone")));
    }
    const Archive archive = Open();
    // Names are compared with regard to case.
    EXPECT_EQ(archive->ContainsImage(Named(L"A")), S_FALSE);
    // The object key was not kept, so after reopening its item answers to the empty key.
    EXPECT_EQ(HalvesOf(ImageIn(archive, _variant_t())).first, kGreen);
    // The name and the position 0 lead to one and the same object, not to two copies.
    EXPECT_EQ(ImageIn(archive, Named(L"a")), ImageIn(archive, _variant_t(0L)));

    ComPtr<IQelBitmap> preview;
    ASSERT_OK(archive->GetPreview(Named(L"a"), &preview));
    EXPECT_EQ(HalvesOf(ImageOf(preview)).first, kBlue);
    // The second item exists but was stored without a preview.
    EXPECT_EQ(archive->GetPreview(_variant_t(1L), &preview), E_INVALIDARG);
    EXPECT_EQ(TakeErrorInfo().source, L"Larkspire.ImageArchive");

    _variant_t kept, gone;
    ASSERT_OK(archive->GetTag(_bstr_t(L"kept"), &kept));
    ASSERT_OK(archive->GetTag(_bstr_t(L"gone"), &gone));
    EXPECT_STREQ(kept.bstrVal, L"yes");
    // A tag that is not there is no error; it gives an empty value.
    EXPECT_EQ(gone.vt, VT_EMPTY);
}

TEST_F(Archives, AReadOnlyFileIsReadAndItsPicturesOutliveIt)
{
    const TempFolder folder;
    const std::wstring path = folder.WidePath("album.stg");
    // An archive without a storage refuses the call.
    EXPECT_EQ(Create<IQelImageArchive>(CLSID_QelImageArchive)->RemoveAllTags(), E_UNEXPECTED);
    CreateCompoundFile(path);
    // The file has no archive in it yet and cannot be given one, so even a question about an item
    // is refused.
    EXPECT_EQ(ArchiveIn(OpenCompoundFile(path, kReadOnly))->ContainsImage(_variant_t()), E_ACCESSDENIED);

    const auto photo = SolidBitmap(kRed);
    Must(photo->SetDraftEnabled(VARIANT_FALSE));
    ASSERT_OK(
        ArchiveIn(OpenCompoundFile(path, kWritable))->AddImage(Named(L"a"), ImageOf(photo).Get(), nullptr));
    // Declared outside the block, so that it is drawn after the archive and its file have been
    // released.
    Image deferred;
    {
        const Archive archive = ArchiveIn(OpenCompoundFile(path, kReadOnly));
        EXPECT_EQ(archive->RemoveImage(Named(L"a")), E_ACCESSDENIED);
        deferred = ImageIn(archive, Named(L"a"));
    }
    EXPECT_EQ(HalvesOf(deferred).first, kRed);
}

TEST_F(Archives, ASharedMaskIsStoredOnce)
{
    // Makes a new mask at each call. The three bitmaps are different objects with the same
    // content, and one stored element must serve them all.
    const auto masked = [](COLORREF color) {
        const Image image = SolidImage(color);
        Must(As<IQelImageMask>(image)->PutMask(SolidBitmap(RGB(128, 128, 128)).Get()));
        return image;
    };
    const Image page = PageOf(masked(kRed), masked(kBlue));
    Add(L"a", page);
    Add(L"b", masked(kGreen));
    EXPECT_EQ(NamesIn(Cache(), L"#").size(), 1u);
    EXPECT_EQ(HalvesOf(ImageIn(Open(), Named(L"a"))), HalvesOf(page));
}

TEST_F(Archives, AColourSpaceTravelsThroughTheStoragesTable)
{
    Disk disk;
    // Takes the place of the fixture's storage, so Add and Open below work through the table.
    storage = HostStorage(storage, disk, Create<IQelColorSpaceTable>(CLSID_QelColorSpaceTable).Get());
    const auto colorSpace = Create<IUnknown>(CLSID_QelColorSpace);
    const Image image = SolidImage(kRed);
    Must(As<IQelColorSpaceHolder>(image)->PutColorSpace(colorSpace.Get()));
    Add(L"a", image);

    ComPtr<IUnknown> loaded;
    ASSERT_OK(As<IQelColorSpaceHolder>(ImageIn(Open(), Named(L"a")))->GetColorSpace(&loaded));
    // Compares the pointers, so the table must return the same object.
    EXPECT_EQ(loaded, colorSpace);
}

TEST_F(Archives, RemovingAnItemDeletesOnlyWhatNothingElseUses)
{
    // The page 2 uses 1, 3 and 4, the last as a lookup only, and the holder 5 uses 6. Every kind
    // of reference is thus in play when elements are collected.
    const Image shared = Numbered(1, SolidImage(kRed));
    const Image page = Numbered(2, PageOf(shared, Numbered(3, SolidImage(kBlue))));
    Must(As<IQelCompositeImage>(page)->AddLookup(_variant_t(), nullptr,
                                                 Numbered(4, SolidImage(kGreen)).Get()));
    // It has a turned size in fractions, so it cannot be laid out by itself.
    const Image holder = Numbered(5, ContainerOf(nullptr));
    const CQelSize turned{.rotation = 0.1};
    Must(holder->PutSize(&turned));
    Must(As<IQelImagePlaceholder>(holder)->PutPlaceholder(Numbered(6, SolidImage(kGreen)).Get()));
    Add(L"page", page, SolidBitmap(kBlue).Get());
    Add(L"again", page);
    Add(L"shared", shared);
    Add(L"holder", holder);

    ASSERT_OK(Open()->RemoveImage(Named(L"shared")));
    ASSERT_OK(Open()->RemoveImage(Named(L"page")));
    // All six remain: "shared" is still used by the page, and the page by "again".
    EXPECT_EQ(NamesIn(Cache()).size(), 6u);
    EXPECT_EQ(HalvesOf(ImageIn(Open(), Named(L"again"))), std::pair(kRed, kBlue));
    ComPtr<IQelBitmap> preview;
    // The preview came with "page", but belongs to the image that "again" names as well.
    EXPECT_OK(Open()->GetPreview(Named(L"again"), &preview));

    ASSERT_OK(Open()->RemoveImage(Named(L"again")));
    // With its last item the page goes, together with 1, 3 and 4 and the preview. The holder and
    // its placeholder stay.
    EXPECT_EQ(NamesIn(Cache()), (Names{ElementOf(5), ElementOf(6)}));
    EXPECT_EQ(NamesIn(Inside(storage, L"Archive@Previews")), Names{});
}

TEST_F(Archives, CollectionDoesNotTrustTheDependencyRecords)
{
    Add(L"page", Numbered(1, PageOf(Numbered(2, ContainerOf(Numbered(3, SolidImage(kRed)))), nullptr)));
    Add(L"other", Numbered(4, ContainerOf(Numbered(5, SolidImage(kBlue)))));
    Record images;
    for (BYTE digit = 1; digit <= 5; ++digit)
        images.Put(Identity(digit), 0);
    // Lists the five images but no dependency records. The first byte is not the 00 that the
    // archive writes, and is accepted all the same.
    ReplaceIndex(Record().Put(Hex("FF02"), 0, 5, images, 0));

    ASSERT_OK(Open()->RemoveImage(Named(L"other")));
    // Nothing in the index says that 1 needs 2 and 2 needs 3. A collector that relied on it would
    // delete both along with 4 and 5.
    EXPECT_EQ(NamesIn(Cache()), (Names{ElementOf(1), ElementOf(2), ElementOf(3)}));
}

TEST_F(Archives, AnIndexOfTheFirstVersionStaysOneAndCollectsNothing)
{
    Add(L"a", Numbered(1, ContainerOf(Numbered(2, SolidImage(kRed)))));
    // This version ends after the images and has no place for dependencies.
    ReplaceIndex(Record().Put(Hex("0101"), 0, 2, Identity(1), 0, Identity(2), 0));

    ASSERT_OK(Open()->RemoveImage(Named(L"a")));
    // The item's own element goes, but its child stays, since the index cannot tell whether
    // something else uses it.
    EXPECT_EQ(NamesIn(Cache()), Names{ElementOf(2)});
    // The index is written in its old version again, though with 00 as its first byte.
    EXPECT_EQ(Index(), Bytes(Record().Put(Hex("0001"), 0, 1, Identity(2), 0)));
}

TEST_F(Archives, StoringAgainWritesAChangeDeepInACleanTree)
{
    const Image leaf = SolidImage(kRed);
    const Image page = Numbered(1, PageOf(ContainerOf(leaf), nullptr));
    Add(L"a", page);
    Add(L"blue", SolidImage(kBlue));
    // Neither the page nor the container has changed itself, so storing must look at the whole
    // tree to find the changed leaf.
    Must(As<IQelBitmapImage>(leaf)->PutBitmap(SolidBitmap(kGreen).Get()));
    Add(L"b", page);
    // The page was stored as "b", but "a" names the same image and shows the green leaf too.
    EXPECT_EQ(HalvesOf(ImageIn(Open(), Named(L"a"))), std::pair(kGreen, kWhite));

    // No image comes or goes here; only the page's dependencies change.
    const Bytes before = Index();
    {
        const Archive archive = Open();
        // Gives the empty right half the blue image, which the archive already knows.
        Must(As<IQelCompositeImage>(page)->SetItemChild(_variant_t(1L),
                                                        ImageIn(archive, Named(L"blue")).Get()));
        ASSERT_OK(archive->AddImage(Named(L"c"), page.Get(), nullptr));
    }
    // The page's record has gained the blue image's identity, 16 bytes.
    EXPECT_EQ(Index().size(), before.size() + sizeof(GUID));
}

TEST_F(Archives, AFetchedImageStaysTheAnswerUntilAnotherObjectIsWrittenOverIt)
{
    const Archive archive = Open();
    const Image leaf = SolidImage(kRed);
    const Image page = PageOf(leaf, nullptr);
    ASSERT_OK(archive->AddImage(Named(L"a"), page.Get(), nullptr));
    const Image fetched = ImageIn(archive, Named(L"a"));
    // Storing the object that was fetched must not replace it: the next fetch gives the same
    // pointer.
    ASSERT_OK(archive->AddImage(Named(L"b"), fetched.Get(), nullptr));
    EXPECT_EQ(ImageIn(archive, Named(L"b")), fetched);
    ASSERT_OK(archive->RemoveImage(Named(L"b")));

    // Changes the original page, not the fetched one, which is still red.
    Must(As<IQelBitmapImage>(leaf)->PutBitmap(SolidBitmap(kGreen).Get()));
    ASSERT_OK(archive->RemoveImage(Named(L"a")));
    ASSERT_OK(archive->AddImage(Named(L"a"), page.Get(), nullptr));
    // The original has the same identity but is another object. Were the fetched one still the
    // answer, this would be red.
    EXPECT_EQ(HalvesOf(ImageIn(archive, Named(L"a"))).first, kGreen);
}

TEST_F(Archives, ACancelledSaveListsNothingAndKeepsTheEarlierRecord)
{
    const Image labeled = Numbered(1, Create<IQelImage>(CLSID_QelImageContainerLabeled));
    Listener sink(labeled);
    sink.answer = VARIANT_FALSE;
    // The image that refuses is on the page, not the page itself, and still nothing of the page
    // may be listed.
    EXPECT_EQ(Open()->AddImage(Named(L"a"), PageOf(labeled, nullptr).Get(), nullptr), E_FAIL);
    EXPECT_EQ(NamesIn(Cache()), Names{});
    EXPECT_EQ(Open()->ContainsImage(Named(L"a")), S_FALSE);

    sink.answer = VARIANT_TRUE;
    Add(L"a", labeled);
    const Bytes record = ReadElement(Cache().Get(), ElementOf(1).c_str());
    // A changed value makes the image due for writing, so the cancelled save really starts on its
    // record.
    Must(As<IQelImageContainerLabeled>(labeled)->PutValue(3));
    sink.answer = VARIANT_FALSE;
    EXPECT_EQ(Open()->AddImage(Named(L"b"), labeled.Get(), nullptr), E_FAIL);
    EXPECT_EQ(ReadElement(Cache().Get(), ElementOf(1).c_str()), record);
}

TEST_F(Archives, TheFreshCopiesThatFailedSavesLeaveGoWithTheNextWriteBack)
{
    const Image labeled = Numbered(1, Create<IQelImage>(CLSID_QelImageContainerLabeled));
    Listener sink(labeled);
    Add(L"a", labeled);
    // As an earlier failure might leave them, in a storage that the next attachment writes to and in one that
    // it does not.
    const std::wstring left = L"~mage#9" + std::wstring(24, L'0');
    WriteElement(Cache().Get(), left.c_str(), Hex("00"));
    WriteElement(Inside(storage, L"Archive@Previews").Get(), left.c_str(), Hex("00"));
    {
        const Archive archive = Open();
        ASSERT_OK(archive->AddImage(Named(L"b"), Numbered(2, SolidImage(kBlue)).Get(), nullptr));
        // Its fresh copy is begun after the storage was last looked at.
        Must(As<IQelImageContainerLabeled>(labeled)->PutValue(3));
        sink.answer = VARIANT_FALSE;
        EXPECT_EQ(archive->AddImage(Named(L"c"), labeled.Get(), nullptr), E_FAIL);
    }
    // Both the copy put there beforehand and the one of the save that has just failed are gone.
    EXPECT_EQ(NamesIn(Cache(), L"~"), Names{});
    EXPECT_EQ(NamesIn(Inside(storage, L"Archive@Previews"), L"~"), Names{});
    // The cancelled save has cost neither the earlier record of 1 nor the image added before it.
    EXPECT_EQ(NamesIn(Cache()), (Names{ElementOf(1), ElementOf(2)}));
}

TEST_F(Archives, ImagesThatReferToEachOtherAreNeitherStoredNorLoaded)
{
    const Image inner = Numbered(2, ContainerOf(Numbered(3, SolidImage(kRed))));
    const Image outer = Numbered(1, ContainerOf(inner));
    Add(L"a", outer);

    // Closes a ring: 1 holds 2, and 2 holds 1. Storing must end with an error and not follow it
    // forever.
    Must(As<IQelImageContainer>(inner)->PutChild(outer.Get()));
    EXPECT_EQ(Open()->AddImage(Named(L"b"), outer.Get(), nullptr), QelErrorNestedTooDeeply);
    // Opens the ring again, so that the two objects do not go on referring to each other.
    Must(As<IQelImageContainer>(inner)->PutChild(nullptr));

    // The record ends with the child's key.
    Bytes record = ReadElement(Cache().Get(), ElementOf(2).c_str());
    // The key takes the last 16 bytes, and its digit is the ninth of them, so it lies 8 from the
    // end. Turning 3 into 1 makes the image 2 hold its own parent.
    record[record.size() - 8] = 1;
    WriteElement(Cache().Get(), ElementOf(2).c_str(), record);
    const Archive archive = Open();
    Image image;
    // The second attempt shows that the first has left no half-loaded image to be handed out.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(archive->GetImage(Named(L"a"), &image), QelErrorNestedTooDeeply);
}

TEST_F(Archives, ADamagedStreamFailsAndIsLeftAsItIs)
{
    Add(L"a", Numbered(1, SolidImage(kRed)));
    // In turn: an unknown version, an image count with too little data behind it, one identity
    // listed twice, and dependency counts with too little data.
    const std::pair<Bytes, HRESULT> indexes[] = {
        {Hex("0003 00000000 00000000"), E_UNEXPECTED},
        {Record().Put(Hex("0002"), 0, INT_MAX, Identity(1), 0), E_FAIL},
        {Record().Put(Hex("0002"), 0, 2, Identity(1), 0, Identity(1), 0, 0), E_INVALIDARG},
        {Record().Put(Hex("0002"), 0, 0, INT_MAX, Identity(1), INT_MAX), E_FAIL},
    };
    for (const auto& [index, result] : indexes) {
        ReplaceIndex(index);
        EXPECT_EQ(Open()->AddImage(Named(L"b"), SolidImage(kBlue).Get(), nullptr), result);
        // The archive is released after the failed call, and must not write a new index over the
        // one it could not read.
        EXPECT_EQ(Index(), index);
    }

    const Bytes items = Record().Put(Hex("0001"), Bytes(12), INT_MAX, Bytes(12));
    WriteElement(storage.Get(), L"Archive@Items", items);
    // The call concerns only the tags, but the item list is read as well, and its INT_MAX items
    // are not there.
    EXPECT_EQ(Open()->RemoveAllTags(), E_FAIL);
    EXPECT_EQ(ReadElement(storage.Get(), L"Archive@Items"), items);
}

TEST_F(Archives, EveryFailingWriteIsReportedAndLeavesAnUncommittedFileWhole)
{
    const TempFolder folder;
    const std::wstring path = folder.WidePath("album.stg");
    ASSERT_OK(ArchiveIn(CreateCompoundFile(path))
                  ->AddImage(Named(L"old"), PageOf(SolidImage(kRed), SolidImage(kBlue)).Get(), nullptr));

    // Does every kind of change, then attaches the next storage so that the result of writing back
    // is returned too. The first failure ends the steps and is the answer.
    const auto save = [](const Archive& archive, const ComPtr<IStorage>& next) {
        const Image masked = SolidImage(kGreen);
        Must(As<IQelImageMask>(masked)->PutMask(SolidBitmap(kBlack).Get()));
        const Image page = PageOf(ContainerOf(masked), Create<IQelImage>(CLSID_QelBarcodeImage));
        HRESULT result = archive->AddImage(Named(L"new"), page.Get(), SolidBitmap(kBlue).Get());
        result = FAILED(result) ? result : archive->RemoveImage(Named(L"old"));
        result = FAILED(result) ? result : archive->SetTag(_bstr_t(L"k"), _variant_t(1L));
        return FAILED(result) ? result : archive->AttachStorage(next.Get());
    };
    // Lets the storage call n fail, one later in each round, until a save needs fewer than n
    // calls.
    for (int n = 1;; ++n) {
        Disk disk{n};
        {
            // In transacted mode, changes that are not committed are dropped when the file is
            // released, which happens at the end of this block.
            const auto file = OpenCompoundFile(path, kWritable | STGM_TRANSACTED);
            // The archive is a temporary and is gone after this line, so whatever its release
            // writes comes before the commit.
            const HRESULT result = save(ArchiveIn(HostStorage(file, disk)), storage);
            ASSERT_EQ(FAILED(result), disk.HasFailed()) << "call " << n;
            if (SUCCEEDED(result)) {
                ASSERT_OK(file->Commit(STGC_DEFAULT));
            }
        }
        // Reads the file anew from its path. The position 0 is the old page after a failure, and
        // the new one after success, because the old item has been removed.
        const Image first = ImageIn(ArchiveIn(OpenCompoundFile(path, kReadOnly)), _variant_t(0L));
        ASSERT_EQ(HalvesOf(first), disk.HasFailed() ? std::pair(kRed, kBlue) : std::pair(kGreen, kWhite))
            << "call " << n;
        if (!disk.HasFailed())
            break;
    }
}

TEST_F(Archives, AFailedWriteBackCanBeTriedAgain)
{
    for (const int failing : {1, 2}) {
        const auto target = MemoryStorage();
        Disk disk;
        const Archive archive = ArchiveIn(HostStorage(target, disk));
        ASSERT_OK(archive->AddImage(Named(L"a"), SolidImage(kRed).Get(), nullptr));
        // Counts from the calls made so far: after 10 calls, 1 makes the 11th fail and 2 the 12th.
        disk.failingCall = disk.calls + failing;
        EXPECT_EQ(archive->AttachStorage(storage.Get()), STG_E_MEDIUMFULL);
        // Only that one call fails, so the second attempt must write all that the first left
        // undone.
        EXPECT_OK(archive->AttachStorage(storage.Get()));
        EXPECT_EQ(HalvesOf(ImageIn(ArchiveIn(target), Named(L"a"))).first, kRed);
    }
}

TEST_F(Archives, NothingIsDeletedWhileTheStoredIndexListsIt)
{
    Add(L"a", Numbered(1, SolidImage(kRed)));
    Disk disk;
    Archive archive = ArchiveIn(HostStorage(storage, disk));
    // So far the item is gone only in memory; its element may go once an index without it has been
    // stored.
    ASSERT_OK(archive->RemoveImage(Named(L"a")));
    // The item list is written first, and the index second.
    disk.failingCall = disk.calls + 2;
    EXPECT_EQ(archive->AttachStorage(MemoryStorage().Get()), STG_E_MEDIUMFULL);
    // The release tries the index once more.
    disk.failingCall = disk.calls + 1;
    archive.Reset();
    // Neither attempt has stored the new index, so the old one still lists the image. Deleting the
    // element would leave an entry that leads nowhere.
    EXPECT_EQ(NamesIn(Cache()), Names{ElementOf(1)});
}

TEST_F(Archives, ItDescribesItsOwnFailuresButNotThoseOfTheCachesStorage)
{
    Must(Open()->AddImage(Named(L"a"), Numbered(1, SolidImage(kRed)).Get(), SolidBitmap(kRed).Get()));
    // One byte is too short for a preview, while the item and its image stay whole.
    WriteElement(Inside(storage, L"Archive@Previews").Get(), ElementOf(1).c_str(), Hex("00"));
    Disk disk;
    const Archive archive = ArchiveIn(HostStorage(storage, disk));

    ComPtr<IQelBitmap> preview;
    EXPECT_EQ(archive->GetPreview(Named(L"z"), &preview), E_INVALIDARG);
    EXPECT_EQ(TakeErrorInfo().source, L"Larkspire.ImageArchive");
    // A preview that does not load is the bitmap's failure, and the bitmap tells why.
    EXPECT_EQ(archive->GetPreview(Named(L"a"), &preview), E_FAIL);
    EXPECT_EQ(TakeErrorInfo().source, L"Larkspire.Bitmap");

    disk.failingCall = disk.calls + 1;
    EXPECT_EQ(archive->AddImage(Named(L"b"), SolidImage(kBlue).Get(), nullptr), STG_E_MEDIUMFULL);
    // The storage's error code is passed on without a description, and none from an earlier
    // failure may be left behind.
    EXPECT_FALSE(TakeErrorInfo().present);
}

} // namespace
} // namespace test
