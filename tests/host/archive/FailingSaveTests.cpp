// A save into a file whose storage fails at any call, from then on, as a disk that fills up or goes away
// does. Another process then reads the file: it must find what was stored before, or, where the save answered
// S_OK, what the save stored, whether or not the file was opened transacted.

#include "support/Archives.h"
#include "support/Canvas.h"
#include "support/HostStorage.h"
#include "support/Streams.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace test {
namespace {

constexpr wchar_t kSweep[] = L"QEL_TEST_SWEEP";
constexpr int kSide = 8;
constexpr COLORREF kYellow = RGB(255, 255, 0);

/// What matters of a stored thing to its reader, as text, with the failures of reading it.
class Description
{
public:
    /// Notes the result, and answers whether it succeeded.
    bool Step(HRESULT result)
    {
        if (FAILED(result))
            m_text << " failed " << std::hex << result << std::dec;
        return SUCCEEDED(result);
    }
    void Pixels(const Image& image)
    {
        const Canvas canvas(kSide, kSide);
        if (Step(Draw(image, canvas))) {
            for (const COLORREF pixel : canvas.Pixels())
                m_text << ' ' << pixel;
        }
    }
    void Tags(const Image& image)
    {
        ComPtr<IEnumString> names;
        if (!Step(image->EnumTags(&names)))
            return;
        for (LPOLESTR name; names->Next(1, &name, nullptr) == S_OK; CoTaskMemFree(name)) {
            _variant_t value;
            if (Step(image->GetTag(_bstr_t(name), &value)))
                Text(name), Text(static_cast<const wchar_t*>(_bstr_t(value)));
        }
    }
    std::ostream& Text(std::wstring_view text)
    {
        return m_text << ' ' << std::string(text.begin(), text.end());
    }
    std::string Take() const { return m_text.str(); }

private:
    std::ostringstream m_text;
};

/// Runs the steps of a save while they succeed, and answers the first failure.
class Steps
{
public:
    bool operator()(HRESULT result)
    {
        m_result = FAILED(m_result) ? m_result : result;
        return SUCCEEDED(m_result);
    }
    HRESULT Result() const { return m_result; }

private:
    HRESULT m_result = S_OK;
};

/// A host's context for an image that it saves into a storage of its own, where the image has nothing to
/// put into a cache.
HostObject<IUnknown> g_context;

Image Loaded(REFCLSID classId, const ComPtr<IStorage>& storage, Steps& steps)
{
    const Image image = Create<IQelImage>(classId);
    steps(As<IQelPersistStorage>(image)->Load(storage.Get(), &g_context, TRUE));
    return image;
}

HRESULT SaveInto(const Image& image, const ComPtr<IStorage>& storage)
{
    return As<IQelPersistStorage>(image)->Save(storage.Get(), &g_context);
}

struct Saving
{
    const char* name;
    /// What the file holds before.
    void (*make)(const ComPtr<IStorage>& file);
    /// Changes it through `storage`, a host's storage over the file.
    HRESULT (*save)(const ComPtr<IStorage>& storage);
    void (*describe)(const ComPtr<IStorage>& file, Description& description);
};

// An album of several kinds of image, from which a page is fetched, edited and stored again.

constexpr const wchar_t* kAlbumKeys[] = {L"page", L"edited", L"barcode", L"labeled", L"masked"};

/// Every run of a save makes the same calls, in the same order, only if what it adds has the same identity.
Image Masked(COLORREF color, unsigned long identity)
{
    const Image image = SolidImage(color);
    const GUID fixed = {identity};
    Must(image->PutObjectID(&fixed));
    Must(As<IQelImageMask>(image)->PutMask(SolidBitmap(RGB(128, 128, 128)).Get()));
    return image;
}

void MakeAlbum(const ComPtr<IStorage>& file)
{
    const Archive archive = ArchiveIn(file);
    const Image page = Composite(kSide, kSide);
    Place(page, SolidImage(kRed), PixelFrame({0, 0, 4, 8}));
    Place(page, ContainerOf(Masked(kBlue, 0xB1B1B1B1)), PixelFrame({4, 0, 8, 8}));
    Must(page->SetTag(_bstr_t(L"caption"), _variant_t(L"first")));
    Must(archive->AddImage(Named(L"page"), page.Get(), SolidBitmap(kRed).Get()));
    Must(archive->AddImage(Named(L"barcode"), Create<IQelImage>(CLSID_QelBarcodeImage).Get(), nullptr));
    const Image labeled = Create<IQelImage>(CLSID_QelImageContainerLabeled);
    Must(As<IQelImageContainer>(labeled)->PutChild(SolidImage(kGreen).Get()));
    Must(archive->AddImage(Named(L"labeled"), labeled.Get(), SolidBitmap(kGreen).Get()));
    Must(archive->SetTag(_bstr_t(L"album"), _variant_t(L"first")));
}

HRESULT SaveAlbum(const ComPtr<IStorage>& storage)
{
    Steps steps;
    const Archive archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
    Image page;
    Image child;
    ComPtr<IQelBitmapImage> left;
    steps(archive->AttachStorage(storage.Get())) && steps(archive->GetImage(Named(L"page"), &page)) &&
        steps(As<IQelCompositeImage>(page)->GetItemChild(_variant_t(0L), &child)) && steps(child.As(&left)) &&
        steps(left->PutBitmap(SolidBitmap(kYellow).Get())) &&
        steps(page->SetTag(_bstr_t(L"caption"), _variant_t(L"second"))) &&
        steps(archive->RemoveImage(Named(L"page"))) &&
        steps(archive->AddImage(Named(L"edited"), page.Get(), SolidBitmap(kYellow).Get())) &&
        steps(archive->RemoveImage(Named(L"barcode"))) &&
        steps(archive->AddImage(Named(L"masked"), Masked(kBlack, 0x5A5A5A5A).Get(), nullptr)) &&
        steps(archive->SetTag(_bstr_t(L"album"), _variant_t(L"second"))) &&
        steps(archive->AttachStorage(MemoryStorage().Get()));
    return steps.Result();
}

void DescribeAlbum(const ComPtr<IStorage>& file, Description& description)
{
    const Archive archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
    if (!description.Step(archive->AttachStorage(file.Get())))
        return;
    for (const wchar_t* key : kAlbumKeys) {
        description.Text(key);
        Image image;
        if (archive->ContainsImage(Named(key)) != S_OK ||
            !description.Step(archive->GetImage(Named(key), &image)))
            continue;
        description.Step(image ? S_OK : E_POINTER) &&
            (description.Pixels(image), description.Tags(image), true);
        ComPtr<IQelBitmap> preview;
        if (archive->GetPreview(Named(key), &preview) == S_OK)
            description.Pixels(ImageOf(preview));
    }
    _variant_t album;
    if (description.Step(archive->GetTag(_bstr_t(L"album"), &album)))
        description.Text(static_cast<const wchar_t*>(_bstr_t(album)));
}

// A composite of the host's own, without children, stored straight into the file.

void MakeComposite(const ComPtr<IStorage>& file)
{
    const Image page = Composite(kSide, kSide);
    const CQelFrame frame = PixelFrame({0, 0, 4, 4});
    const CQelClip clip;
    for (const wchar_t* name : {L"left", L"right", L"lower"})
        Must(As<IQelCompositeImage>(page)->AddItem(Named(name), _bstr_t(name), &frame, &clip, nullptr));
    Must(page->SetTag(_bstr_t(L"caption"), _variant_t(L"first")));
    Must(SaveInto(page, file));
}

HRESULT SaveComposite(const ComPtr<IStorage>& storage)
{
    Steps steps;
    const Image page = Loaded(CLSID_QelCompositeImage, storage, steps);
    const auto items = As<IQelCompositeImage>(page);
    steps(items->RemoveItem(Named(L"right"))) &&
        steps(items->AddLookup(Named(L"key"), _bstr_t(L"lookup"), nullptr)) &&
        steps(page->SetTag(_bstr_t(L"caption"), _variant_t(L"second"))) && steps(SaveInto(page, storage));
    return steps.Result();
}

void DescribeComposite(const ComPtr<IStorage>& file, Description& description)
{
    Steps steps;
    const Image page = Loaded(CLSID_QelCompositeImage, file, steps);
    if (!description.Step(steps.Result()))
        return;
    description.Tags(page);
    const auto items = As<IQelCompositeImage>(page);
    long count = 0;
    long lookups = 0;
    description.Step(items->GetItemCount(&count));
    description.Step(items->GetLookupCount(&lookups));
    description.Text(L"items") << count << " lookups " << lookups;
    for (long index = 0; index < count; ++index) {
        _bstr_t name;
        if (description.Step(items->GetItemName(_variant_t(index), name.GetAddress())))
            description.Text(static_cast<const wchar_t*>(name));
    }
}

// A bitmap image of the host's own, whose picture is replaced.

void MakeBitmapImage(const ComPtr<IStorage>& file)
{
    const Image image = SolidImage(kRed);
    Must(image->SetTag(_bstr_t(L"caption"), _variant_t(L"first")));
    Must(SaveInto(image, file));
}

HRESULT SaveBitmapImage(const ComPtr<IStorage>& storage)
{
    Steps steps;
    const Image image = Loaded(CLSID_QelBitmapImage, storage, steps);
    steps(As<IQelBitmapImage>(image)->PutBitmap(SolidBitmap(kBlue, 16, 16).Get())) &&
        steps(image->SetTag(_bstr_t(L"caption"), _variant_t(L"second"))) && steps(SaveInto(image, storage));
    return steps.Result();
}

void DescribeBitmapImage(const ComPtr<IStorage>& file, Description& description)
{
    Steps steps;
    const Image image = Loaded(CLSID_QelBitmapImage, file, steps);
    if (description.Step(steps.Result()))
        description.Pixels(image), description.Tags(image);
}

const Saving kSavings[] = {
    {"Album", MakeAlbum, SaveAlbum, DescribeAlbum},
    {"Composite", MakeComposite, SaveComposite, DescribeComposite},
    {"BitmapImage", MakeBitmapImage, SaveBitmapImage, DescribeBitmapImage},
};

struct Mode
{
    const char* name;
    DWORD flags;
};

constexpr Mode kModes[] = {{"Direct", 0}, {"Transacted", STGM_TRANSACTED}};

constexpr const char* kBefore = "before.stg";
constexpr const char* kAfter = "after.stg";
constexpr const char* kExpected = "expected.txt";

/// A file of the folder where a sweep keeps its files.
std::wstring In(const std::wstring& folder, const std::string& name)
{
    return folder + L"\\" + std::wstring(name.begin(), name.end());
}

std::string Describe(const Saving& saving, const std::wstring& path, DWORD mode)
{
    Description description;
    saving.describe(OpenCompoundFile(path, mode), description);
    return description.Take();
}

/// In the other process: every file of the folder is read as the one that it is expected to equal, first from
/// a storage that is read only, then from one that can be written, which finishes what a save left half done.
void CheckEveryFile(const Saving& saving, const std::wstring& folder)
{
    std::map<std::string, std::string> references;
    for (const char* reference : {kBefore, kAfter})
        references[reference] = Describe(saving, In(folder, reference), kReadOnly);
    EXPECT_NE(references[kBefore], references[kAfter]);

    std::ifstream expected(std::filesystem::path(In(folder, kExpected)));
    int files = 0;
    for (std::string file, reference, call; expected >> file >> reference >> call; ++files) {
        for (const DWORD mode : {kReadOnly, kWritable}) {
            ASSERT_EQ(Describe(saving, In(folder, file), mode), references[reference])
                << "after a save that failed from call " << call << " on, the file opened "
                << (mode == kReadOnly ? "read only" : "writable");
        }
    }
    EXPECT_GT(files, 0);
}

/// Saves into a file through a disk that fails from call `failingCall` on (never for 0). Answers the disk,
/// with the calls that were made.
Disk SaveThrough(const Saving& saving, const Mode& mode, const std::wstring& path, int failingCall,
                 HRESULT& result)
{
    Disk disk{.failingCall = failingCall, .sweeps = true};
    const auto file = OpenCompoundFile(path, kWritable | mode.flags);
    const ComPtr<IStorage> storage = HostStorage(file, disk);
    result = saving.save(storage);
    if (SUCCEEDED(result) && mode.flags & STGM_TRANSACTED)
        result = storage->Commit(STGC_DEFAULT);
    return disk;
}

void CopyInFolder(const std::wstring& folder, const std::string& from, const std::string& to)
{
    Must(CopyFileW(In(folder, from).c_str(), In(folder, to).c_str(), FALSE) ? S_OK : E_FAIL);
}

class FailingSaves : public HostTest, public testing::WithParamInterface<std::tuple<Saving, Mode>>
{
};

TEST_P(FailingSaves, LeaveTheEarlierContentOrTheNewWhole)
{
    const auto& [saving, mode] = GetParam();
    if (wchar_t value[MAX_PATH]; GetEnvironmentVariableW(kSweep, value, MAX_PATH))
        return CheckEveryFile(saving, value);

    const TempFolder temp;
    const std::wstring folder = temp.WidePath(".");
    saving.make(CreateCompoundFile(In(folder, kBefore)));
    CopyInFolder(folder, kBefore, kAfter);
    HRESULT result = E_FAIL;
    const Disk clean = SaveThrough(saving, mode, In(folder, kAfter), 0, result);
    ASSERT_OK(result);

    std::ofstream expected(std::filesystem::path(In(folder, kExpected)));
    std::set<Call> failed;
    for (int call = 1; call <= clean.calls; ++call) {
        const std::string file = std::to_string(call) + ".stg";
        CopyInFolder(folder, kBefore, file);
        const Disk disk = SaveThrough(saving, mode, In(folder, file), call, result);
        failed.insert(disk.trace.at(call - 1));
        expected << file << ' ' << (SUCCEEDED(result) ? kAfter : kBefore) << ' ' << call << '\n';
    }
    expected.close();
    // Every kind of call that the save makes has failed once at least.
    EXPECT_EQ(failed, std::set<Call>(clean.trace.begin(), clean.trace.end()));
    EXPECT_TRUE(SucceedsInAnotherProcess(kSweep, folder));
}

INSTANTIATE_TEST_SUITE_P(, FailingSaves,
                         testing::Combine(testing::ValuesIn(kSavings), testing::ValuesIn(kModes)),
                         [](const auto& instance) {
                             return std::string(std::get<0>(instance.param).name) +
                                    std::get<1>(instance.param).name;
                         });

} // namespace
} // namespace test
