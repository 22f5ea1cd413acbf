// Compound files that other programs wrote (Word documents, Excel workbooks and charts, a PowerPoint file,
// Outlook messages, Visio and Zoner drawings, a Windows Installer package and a reader's own test file, as
// set-up fetches them) handed to every reader of storages and streams, as a host that is given such a file
// would; and then made the host's storage of an archive.

#include "Album.h"
#include "support/HostStorage.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <map>
#include <optional>

namespace test {
namespace {

constexpr DWORD kHostReading = STGM_READ | STGM_SHARE_DENY_WRITE;

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

std::wstring Folder()
{
    const std::string folder = QEL_SAMPLES "/storages/";
    return std::wstring(folder.begin(), folder.end());
}

std::vector<std::wstring> ForeignFiles()
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((Folder() + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::ranges::sort(names);
    return names;
}

std::uint32_t BigEndian(const Bytes& bytes, std::size_t at, int length)
{
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
    return value;
}

/// The size that a PNG, GIF or JPEG file gives in its header, read by the formats' own layouts; none for
/// bytes that begin as no such file.
std::optional<SIZE> StatedSize(const Bytes& bytes)
{
    const auto begins = [&](std::string_view signature) {
        return bytes.size() > signature.size() &&
               std::equal(signature.begin(), signature.end(), bytes.begin(),
                          [](char expected, std::uint8_t byte) { return std::uint8_t(expected) == byte; });
    };
    const auto little16 = [&](std::size_t at) { return long(BigEndian(bytes, at + 1, 1) << 8 | bytes[at]); };
    if (begins("\x89PNG\r\n\x1A\n") && bytes.size() >= 24)
        return SIZE{long(BigEndian(bytes, 16, 4)), long(BigEndian(bytes, 20, 4))};
    if ((begins("GIF87a") || begins("GIF89a")) && bytes.size() >= 10)
        return SIZE{little16(6), little16(8)};
    if (!begins("\xFF\xD8\xFF"))
        return std::nullopt;
    // Segments up to the first frame header, a marker from C0 to CF but C4, C8 and CC.
    for (std::size_t at = 2; at + 9 <= bytes.size() && bytes[at] == 0xFF;) {
        const std::uint8_t marker = bytes[at + 1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return SIZE{long(BigEndian(bytes, at + 7, 2)), long(BigEndian(bytes, at + 5, 2))};
        at += 2 + BigEndian(bytes, at + 2, 2);
    }
    return std::nullopt;
}

/// The root and every storage within it, each with the path that leads to it.
void EachStorage(const ComPtr<IStorage>& storage, const Path& path,
                 const std::function<void(const ComPtr<IStorage>&, const Path&)>& visit)
{
    visit(storage, path);
    ComPtr<IEnumSTATSTG> elements;
    Must(storage->EnumElements(0, nullptr, 0, &elements));
    for (STATSTG element; elements->Next(1, &element, nullptr) == S_OK;) {
        const std::wstring name = element.pwcsName;
        CoTaskMemFree(element.pwcsName);
        if (element.type != STGTY_STORAGE)
            continue;
        ComPtr<IStorage> inner;
        Must(storage->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                  &inner));
        Path deeper = path;
        deeper.push_back(name);
        EachStorage(inner, deeper, visit);
    }
}

/// Every stream's bytes, under its path.
std::map<Path, Bytes> Contents(const ComPtr<IStorage>& storage)
{
    std::map<Path, Bytes> contents;
    for (const Path& path : StreamsIn(storage.Get(), kReadOnly))
        contents[path] = StreamBytes(OpenPath(storage, path, kReadOnly).stream.Get());
    return contents;
}

/// A host's cache that has nothing to give; what other programs wrote refers to none of its images.
class EmptyCache final : public HostObject<IQelImageCache>
{
    STDMETHODIMP StoreImage(IQelImage*, GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP FetchImage(const GUID*, BOOL, IQelImage** image) override
    {
        *image = nullptr;
        return S_OK;
    }
};

/// A failure of the class's own leaves error information of its own.
void ExpectDescribed(HRESULT result, const wchar_t* source)
{
    const ErrorInfo info = TakeErrorInfo();
    EXPECT_TRUE(FAILED(result) && info.present);
    EXPECT_EQ(info.source, source);
    EXPECT_FALSE(info.description.empty());
}

/// The storage calls that change something.
bool Changes(Call call)
{
    return call == Call::Write || call == Call::SetSize || call == Call::Create || call == Call::Rename ||
           call == Call::Destroy || call == Call::Commit || call == Call::SetClass || call == Call::CopyTo;
}

class ForeignStorages : public HostTest
{
protected:
    void SetUp() override
    {
        files = ForeignFiles();
        if (files.empty())
            GTEST_SKIP() << "set-up fetched no compound files of other programs: see scripts/lib/samples.sh";
    }

    std::vector<std::wstring> files;
};

/// Every class; each is handed what it reads through whichever persistence it has.
constexpr CLSID kClasses[] = {
    CLSID_QelBitmap,
    CLSID_QelBitmapInformation,
    CLSID_QelColorSpace,
    CLSID_QelColorSpaceTable,
    CLSID_QelPrimatte,
    CLSID_QelImageArchive,
    CLSID_QelBitmapImage,
    CLSID_QelImageCollection,
    CLSID_QelCompositeImage,
    CLSID_QelImageContainer,
    CLSID_QelImageContainerLabeled,
    CLSID_QelImageParseItem,
    CLSID_QelBarcodeImage,
    CLSID_QelBarcode2DImage,
    CLSID_QelTextImage,
    CLSID_QelTextPathImage,
    CLSID_QelVectorImage,
    CLSID_QelVector,
    CLSID_QelBevelEmbossEffect,
    CLSID_QelDropShadowEffect,
    CLSID_QelInnerGlowEffect,
    CLSID_QelOuterGlowEffect,
    CLSID_QelOutlineEffect,
    CLSID_QelBlackAndWhiteFilter,
    CLSID_QelE6XPFilter,
    CLSID_QelSepiaFilter,
};

/// What each class that reads from a storage answers; none for the others.
std::vector<HRESULT> LoadStorage(REFCLSID classId, IStorage* storage, IUnknown* cache)
{
    const auto object = Create<IUnknown>(classId);
    std::vector<HRESULT> results;
    if (ComPtr<IPersistStorage> persistent; SUCCEEDED(object.As(&persistent)))
        results.push_back(persistent->Load(storage));
    if (ComPtr<IQelPersistStorage> persistent; SUCCEEDED(object.As(&persistent))) {
        for (const BOOL loadNow : {TRUE, FALSE})
            results.push_back(persistent->Load(storage, cache, loadNow));
    }
    return results;
}

/// The same of the classes that read from a stream.
std::vector<HRESULT> LoadStream(REFCLSID classId, IStream* stream, IUnknown* cache)
{
    const auto object = Create<IUnknown>(classId);
    const auto rewound = [&] {
        Must(stream->Seek({}, STREAM_SEEK_SET, nullptr));
        return stream;
    };
    std::vector<HRESULT> results;
    if (ComPtr<IQelPersistArchive> persistent; SUCCEEDED(object.As(&persistent)))
        results.push_back(persistent->Load(rewound(), cache, TRUE));
    if (ComPtr<IPersistStream> persistent; SUCCEEDED(object.As(&persistent)))
        results.push_back(persistent->Load(rewound()));
    if (ComPtr<IQelBitmap> bitmap; SUCCEEDED(object.As(&bitmap)))
        results.push_back(bitmap->LoadFromStream(rewound(), 0));
    return results;
}

TEST_F(ForeignStorages, EveryReaderRefusesWhatIsNotItsOwnAndWritesNothing)
{
    EmptyCache cache;
    std::size_t storageLoads = 0, streamLoads = 0, pictures = 0;
    for (const std::wstring& file : files) {
        SCOPED_TRACE(Narrow(file));
        const std::wstring path = Folder() + file;
        const Bytes before = ReadFileBytes(Narrow(path));
        Disk disk{.failingCall = 0, .sweeps = true};
        {
            ComPtr<IStorage> opened;
            ASSERT_OK(StgOpenStorage(path.c_str(), nullptr, kHostReading, nullptr, 0, &opened));
            EachStorage(HostStorage(opened, disk), {}, [&](const ComPtr<IStorage>& storage, const Path& at) {
                SCOPED_TRACE(at.empty() ? "/" : NameOf(at));
                // Their first stream is missing, and that failure of the storage's passes on as it is.
                for (const CLSID& classId : kClasses) {
                    for (const HRESULT result : LoadStorage(classId, storage.Get(), &cache)) {
                        EXPECT_EQ(result, STG_E_FILENOTFOUND);
                        ++storageLoads;
                    }
                    TakeErrorInfo();
                }
                // An archive can neither read nor change a storage that holds none, since it can make none in
                // it.
                const Archive archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
                ASSERT_OK(archive->AttachStorage(storage.Get()));
                _variant_t tag;
                Image image;
                ComPtr<IQelBitmap> preview;
                GUID identity = {};
                const std::function<HRESULT()> calls[] = {
                    [&] { return archive->GetTag(_bstr_t(L"t"), tag.GetAddress()); },
                    [&] { return archive->ContainsImage(_variant_t(0L)); },
                    [&] { return archive->GetImageEx(_variant_t(0L), 0, 0, &image); },
                    [&] { return archive->GetPreview(_variant_t(0L), &preview); },
                    [&] { return archive->GetImageID(_variant_t(0L), &identity); },
                    [&] { return archive->AddImage(_variant_t(0L), SolidImage(kRed).Get(), nullptr); },
                    [&] {
                        return archive->InsertImage(_variant_t(0L), _variant_t(1L), SolidImage(kRed).Get(),
                                                    nullptr);
                    },
                    [&] { return archive->RemoveImage(_variant_t(0L)); },
                    [&] { return archive->SetTag(_bstr_t(L"t"), _variant_t(1L)); },
                    [&] { return archive->RemoveTag(_bstr_t(L"t")); },
                    [&] { return archive->RemoveAllTags(); },
                };
                for (const auto& call : calls) {
                    const HRESULT answer = call();
                    EXPECT_EQ(answer, E_ACCESSDENIED);
                    ExpectDescribed(answer, L"Larkspire.ImageArchive");
                }
                EXPECT_FALSE(image || preview);
                EXPECT_OK(archive->AttachStorage(MemoryStorage().Get()));
            });
            // A stream of another program's is no record of ours.
            for (const Path& stream : StreamsIn(opened.Get(), kReadOnly)) {
                SCOPED_TRACE(NameOf(stream));
                const Opened element = OpenPath(HostStorage(opened, disk), stream, kReadOnly);
                for (const CLSID& classId : kClasses) {
                    for (const HRESULT result : LoadStream(classId, element.stream.Get(), &cache)) {
                        EXPECT_TRUE(FAILED(result)) << std::hex << result;
                        ++streamLoads;
                    }
                    TakeErrorInfo();
                }
            }
            // A host may also take a stream for a picture, as an attachment of a message is.
            for (const Path& stream : StreamsIn(opened.Get(), kReadOnly)) {
                SCOPED_TRACE(NameOf(stream));
                const Opened element = OpenPath(opened, stream, kReadOnly);
                const std::optional<SIZE> stated = StatedSize(StreamBytes(element.stream.Get()));
                Must(element.stream->Seek({}, STREAM_SEEK_SET, nullptr));
                const auto bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
                const HRESULT result = bitmap->LoadFileFromStream(element.stream.Get(), 0);
                const ErrorInfo info = TakeErrorInfo();
                if (!stated) {
                    EXPECT_EQ(result, E_FAIL);
                    EXPECT_NE(info.description.find(L"[error -"), std::wstring::npos);
                    continue;
                }
                ASSERT_OK(result);
                ++pictures;
                SIZE size = {};
                EXPECT_OK(bitmap->GetWidth(&size.cx));
                EXPECT_OK(bitmap->GetHeight(&size.cy));
                EXPECT_EQ(std::pair(size.cx, size.cy), std::pair(stated->cx, stated->cy));
                const Canvas canvas(size.cx / 8, size.cy / 8, kBlack);
                const RECT target = canvas.Rect(), all = {0, 0, size.cx, size.cy};
                EXPECT_OK(bitmap->Print(canvas, &target, &all, SRCCOPY));
                EXPECT_NE(canvas.InkBounds(kBlack), RECT{});
                const auto stored = MemoryStream();
                EXPECT_OK(bitmap->SaveToStream(stored.Get(), 0));
                Must(stored->Seek({}, STREAM_SEEK_SET, nullptr));
                EXPECT_OK(Create<IQelBitmap>(CLSID_QelBitmap)->LoadFromStream(stored.Get(), 0));
            }
            // Nothing holds on to the file.
            EXPECT_EQ(opened.Reset(), 0u);
        }
        EXPECT_TRUE(std::ranges::none_of(disk.trace, Changes));
        EXPECT_EQ(ReadFileBytes(Narrow(path)), before);
    }
    EXPECT_GT(storageLoads, files.size());
    EXPECT_GT(streamLoads, files.size());
    std::printf("pictures in streams: %zu\n", pictures);
}

/// Adds a page to the archive in a storage, with a preview and a tag, and writes it back.
void Keep(const ComPtr<IStorage>& storage)
{
    const Archive archive = ArchiveIn(storage);
    ASSERT_OK(archive->AddImage(_variant_t(L"added"), SolidImage(kBlue).Get(), SolidBitmap(kBlue).Get()));
    ASSERT_OK(archive->SetTag(_bstr_t(L"t"), _variant_t(1L)));
    ASSERT_OK(archive->AttachStorage(MemoryStorage().Get()));
}

COLORREF DrawnFrom(const ComPtr<IStorage>& storage, const VARIANT& key)
{
    const Canvas canvas(4, 4);
    EXPECT_OK(Draw(ImageIn(ArchiveIn(storage), key), canvas));
    return canvas.At(2, 2);
}

/// The streams of a storage but the archive's.
std::map<Path, Bytes> HostsOwn(const ComPtr<IStorage>& storage)
{
    std::map<Path, Bytes> kept = Contents(storage);
    std::erase_if(kept, [](const auto& element) { return element.first.front().starts_with(L"Archive@"); });
    return kept;
}

TEST_F(ForeignStorages, AnArchiveWrittenIntoThemKeepsEveryElementOfTheirs)
{
    const TempFolder folder;
    for (const std::wstring& file : files) {
        SCOPED_TRACE(Narrow(file));
        ComPtr<IStorage> foreign;
        ASSERT_OK(StgOpenStorage((Folder() + file).c_str(), nullptr, kHostReading, nullptr, 0, &foreign));
        const std::map<Path, Bytes> theirs = Contents(foreign);
        ASSERT_FALSE(theirs.empty());

        // The document as the host's storage of an archive, and an album of ours with the document inside.
        const MemoryFile document;
        Must(foreign->CopyTo(0, nullptr, nullptr, document.Create().Get()));
        const MemoryFile album(Album());
        Must(foreign->CopyTo(0, nullptr, nullptr, album.Open().Get()));
        for (const MemoryFile* host : {&document, &album}) {
            Keep(host->Open());
            EXPECT_EQ(HostsOwn(host->Open()), theirs);
            EXPECT_EQ(DrawnFrom(host->Open(), Named(L"added")), kBlue);
        }
        EXPECT_OK(ReadAlbum(album.Open()).failure);
        EXPECT_EQ(ReadAlbum(album.Open()).items, kItems);

        // And the file itself, opened as a transaction that the host commits.
        const std::wstring copy = folder.WidePath(Narrow(file));
        WriteFileBytes(Narrow(copy), ReadFileBytes(Narrow(Folder() + file)));
        {
            const ComPtr<IStorage> transacted = OpenCompoundFile(copy, STGM_TRANSACTED | kWritable);
            Keep(transacted);
            ASSERT_OK(transacted->Commit(STGC_DEFAULT));
        }
        EXPECT_EQ(HostsOwn(OpenCompoundFile(copy, kReadOnly)), theirs);
        EXPECT_EQ(DrawnFrom(OpenCompoundFile(copy, kReadOnly), Named(L"added")), kBlue);
    }
}

} // namespace
} // namespace test
