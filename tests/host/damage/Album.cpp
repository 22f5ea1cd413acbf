#include "Album.h"

#include "support/HostStorage.h"
#include "support/Streams.h"

#include <cstring>
#include <functional>
#include <optional>

namespace test {

MemoryFile::MemoryFile()
{
    Must(CreateILockBytesOnHGlobal(nullptr, TRUE, &m_memory));
}

MemoryFile::MemoryFile(const Bytes& image)
{
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, image.size());
    std::memcpy(GlobalLock(block), image.data(), image.size());
    GlobalUnlock(block);
    Must(CreateILockBytesOnHGlobal(block, TRUE, &m_memory));
}

ComPtr<IStorage> MemoryFile::Create() const
{
    ComPtr<IStorage> storage;
    Must(StgCreateDocfileOnILockBytes(m_memory.Get(), STGM_CREATE | kWritable, 0, &storage));
    return storage;
}

ComPtr<IStorage> MemoryFile::Open() const
{
    ComPtr<IStorage> storage;
    Must(StgOpenStorageOnILockBytes(m_memory.Get(), nullptr, kWritable, nullptr, 0, &storage));
    return storage;
}

Bytes MemoryFile::Image() const
{
    STATSTG status = {};
    Must(m_memory->Stat(&status, STATFLAG_NONAME));
    Bytes bytes(status.cbSize.LowPart);
    Must(m_memory->ReadAt({}, bytes.data(), bytes.size(), nullptr));
    return bytes;
}

Record Placement()
{
    const std::uint16_t zero = 0;
    return Record()
        .Put(Hex("0001"), QelUnit::Fraction, zero, 1.0, zero, 1.0, zero, 0.0)
        .Put(Hex("0001"), QelUnit::Fraction, zero, 0.5, zero, 0.5);
}

Image Masked(const Image& image)
{
    Canvas mask(4, 4, kBlack);
    mask.Fill({0, 0, 2, 4}, kWhite);
    Must(As<IQelImageMask>(image)->PutMask(BitmapOf(mask).Get()));
    return image;
}

namespace {

constexpr GUID kEarlierContainer = {0, 0, 0, {0xE}};
constexpr GUID kFirstContainer = {0, 0, 0, {0xF}};
constexpr GUID kFourthContainer = {0, 0, 0, {0x4}};
constexpr GUID kFirstComposite = {0, 0, 0, {0xC}};

/// Rewrites the one stream of a cache for which `earlier` answers, as an earlier version wrote it.
void Rewrite(const ComPtr<IStorage>& cache,
             const std::function<std::optional<Bytes>(const Path&, const Bytes&)>& earlier)
{
    for (const Path& path : StreamsIn(cache.Get())) {
        const Opened element = OpenPath(cache, path);
        const std::optional<Bytes> rewritten = earlier(path, StreamBytes(element.stream.Get()));
        if (!rewritten)
            continue;
        Must(element.stream->SetSize({}));
        Rewind(element.stream.Get());
        Must(element.stream->Write(rewritten->data(), rewritten->size(), nullptr));
        return;
    }
    Must(E_FAIL);
}

bool HasIdentityAt(const Bytes& record, std::size_t at, const GUID& identity)
{
    return record.size() >= at + sizeof(GUID) &&
           std::memcmp(record.data() + at, &identity, sizeof(GUID)) == 0;
}

/// The attributes of the empty composite as the first version wrote them, which kept no identity.
std::optional<Bytes> FirstComposite(const Path& path, const Bytes& attributes)
{
    if (path.back() != L"Composite@Attributes" ||
        !HasIdentityAt(attributes, sizeof(std::uint16_t), kFirstComposite))
        return std::nullopt;
    const std::int32_t reserved = 0, items = 0, lookups = 0;
    return Record().Put(std::uint16_t{0x0100}, reserved, reserved, kNoTags, Placement(), items, lookups);
}

/// A container's record, behind the class identifier of its element.
struct ContainerRecord
{
    Bytes classId;
    GUID identity;
    /// What follows the schema word and the identity, the flags first.
    Bytes rest;
};

/// Rewrites the record of the container with `identity` as `earlier` makes it of today's.
void RewriteContainer(const ComPtr<IStorage>& cache, const GUID& identity,
                      const std::function<Bytes(const ContainerRecord&)>& earlier)
{
    Rewrite(cache, [&](const Path&, const Bytes& record) -> std::optional<Bytes> {
        const std::size_t start = sizeof(CLSID) + sizeof(std::uint16_t);
        if (!HasIdentityAt(record, start, identity))
            return std::nullopt;
        return earlier({Bytes(record.begin(), record.begin() + sizeof(CLSID)), identity,
                        Bytes(record.begin() + start + sizeof(GUID), record.end())});
    });
}

/// The mask that `Masked` gives, in a bitmap's single stream, as versions before the fifth kept it behind the
/// record. They had no key for it, which is the last field today.
Bytes InlineMask()
{
    const auto mask = MemoryStream();
    Canvas picture(4, 4, kBlack);
    picture.Fill({0, 0, 2, 4}, kWhite);
    Must(BitmapOf(picture)->SaveToStream(mask.Get(), 0));
    return StreamBytes(mask.Get());
}

Bytes WithoutMaskKey(const Bytes& rest)
{
    return {rest.begin(), rest.end() - sizeof(GUID)};
}

/// The third version always kept the mask inline.
Bytes ThirdVersion(const ContainerRecord& record)
{
    return Record().Put(record.classId, std::uint16_t{0x0300}, record.identity, WithoutMaskKey(record.rest),
                        InlineMask());
}

/// The fourth kept it inline where the flags said so.
Bytes FourthVersion(const ContainerRecord& record)
{
    constexpr std::uint8_t kInlineMask = 0x2;
    Bytes rest = WithoutMaskKey(record.rest);
    rest[0] |= kInlineMask;
    return Record().Put(record.classId, std::uint16_t{0x0400}, record.identity, rest, InlineMask());
}

/// The first version kept no identity; the rest is as the second's.
Bytes FirstVersion(const ContainerRecord& record)
{
    return Record().Put(record.classId, std::uint16_t{0x0100}, record.rest);
}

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

} // namespace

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
        const Image earlier = Masked(ContainerOf(SolidImage(kBlue)));
        Must(earlier->PutObjectID(&kEarlierContainer));
        Must(archive->AddImage(_variant_t(4L), earlier.Get(), nullptr));
        // A container without a mask keeps the record of the second version, one with a placeholder is
        // rewritten as the fourth version with its mask inline, and the filters at their defaults keep their
        // shorter first records.
        Must(archive->AddImage(_variant_t(5L), ContainerOf(Create<IQelImage>(CLSID_QelSepiaFilter)).Get(),
                               nullptr));
        const Image placeholder = Create<IQelImage>(CLSID_QelImageContainer);
        Must(As<IQelImagePlaceholder>(placeholder)
                 ->PutPlaceholder(Create<IQelImage>(CLSID_QelBlackAndWhiteFilter).Get()));
        Must(placeholder->PutObjectID(&kFourthContainer));
        Must(archive->AddImage(_variant_t(6L), Masked(placeholder).Get(), nullptr));
        const Image first = Create<IQelImage>(CLSID_QelImageContainer);
        Must(first->PutObjectID(&kFirstContainer));
        Must(archive->AddImage(_variant_t(7L), first.Get(), nullptr));
        const Image composite = Create<IQelImage>(CLSID_QelCompositeImage);
        Must(composite->PutObjectID(&kFirstComposite));
        Must(archive->AddImage(_variant_t(8L), composite.Get(), nullptr));
        Must(archive->SetTag(_bstr_t(L"t"), _variant_t(L"v")));
    }
    ComPtr<IStorage> cache;
    Must(storage->OpenStorage(L"Archive@Cache", nullptr, kWritable, nullptr, 0, &cache));
    RewriteContainer(cache, kEarlierContainer, ThirdVersion);
    RewriteContainer(cache, kFourthContainer, FourthVersion);
    RewriteContainer(cache, kFirstContainer, FirstVersion);
    Rewrite(cache, FirstComposite);
    Must(storage->Commit(STGC_DEFAULT));
    return file.Image();
}

namespace {

void CollectStreams(IStorage* storage, DWORD mode, Path& path, std::vector<Path>& streams)
{
    ComPtr<IEnumSTATSTG> elements;
    Must(storage->EnumElements(0, nullptr, 0, &elements));
    for (STATSTG element; elements->Next(1, &element, nullptr) == S_OK; CoTaskMemFree(element.pwcsName)) {
        path.push_back(element.pwcsName);
        if (element.type == STGTY_STREAM) {
            streams.push_back(path);
        } else {
            ComPtr<IStorage> inner;
            Must(storage->OpenStorage(element.pwcsName, nullptr, mode, nullptr, 0, &inner));
            CollectStreams(inner.Get(), mode, path, streams);
        }
        path.pop_back();
    }
}

} // namespace

std::vector<Path> StreamsIn(IStorage* storage, DWORD mode)
{
    Path path;
    std::vector<Path> streams;
    CollectStreams(storage, mode, path, streams);
    return streams;
}

std::string NameOf(const Path& path)
{
    std::string name;
    for (const std::wstring& part : path)
        name += (name.empty() ? "" : "/") + std::string(part.begin(), part.end());
    return name;
}

Opened OpenPath(const ComPtr<IStorage>& root, const Path& path, DWORD mode)
{
    Opened opened{{root}, nullptr};
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        ComPtr<IStorage> inner;
        Must(opened.storages.back()->OpenStorage(path[i].c_str(), nullptr, mode, nullptr, 0, &inner));
        opened.storages.push_back(inner);
    }
    Must(opened.storages.back()->OpenStream(path.back().c_str(), nullptr, mode, 0, &opened.stream));
    return opened;
}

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

} // namespace test
