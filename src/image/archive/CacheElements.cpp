#include "image/archive/CacheElements.h"

#include "bitmap/color/ColorSpaceTableCarrier.h"
#include "foundation/ArchiveStream.h"
#include "foundation/Replacement.h"
#include "framework/ComError.h"
#include "framework/Persistence.h"
#include "image/base/Work.h"

#include <qel/Classes.h>

namespace qel {

namespace {

constexpr ULONG kCopyBlock = 64 * 1024;
constexpr DWORD kReading = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kWriting = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

void CopyStream(IStream& from, IStream& to)
{
    std::vector<std::byte> block(kCopyBlock);
    for (ULONG read = 0;;) {
        CheckFramework(from.Read(block.data(), kCopyBlock, &read));
        if (read == 0)
            return;
        ULONG written = 0;
        CheckFramework(to.Write(block.data(), read, &written));
        if (written != read)
            throw FrameworkOleException(STG_E_MEDIUMFULL);
    }
}

/// What IStorage::CopyTo does. Some storages do not survive a destination that fails it.
void CopyElements(IStorage& from, IStorage& to)
{
    for (const std::wstring& name : ElementNames(from)) {
        if (ComPtr<IStream> source;
            Opened(from.OpenStream(name.c_str(), nullptr, kReading, 0, source.Put()))) {
            ComPtr<IStream> copy;
            CheckFramework(to.CreateStream(name.c_str(), kWriting, 0, 0, copy.Put()));
            CopyStream(*source.Get(), *copy.Get());
            continue;
        }
        ComPtr<IStorage> source;
        CheckFramework(from.OpenStorage(name.c_str(), nullptr, kReading, nullptr, 0, source.Put()));
        ComPtr<IStorage> copy;
        CheckFramework(to.CreateStorage(name.c_str(), kWriting, 0, 0, copy.Put()));
        STATSTG status = {};
        CheckFramework(source->Stat(&status, STATFLAG_NONAME));
        CheckFramework(copy->SetClass(status.clsid));
        CopyElements(*source.Get(), *copy.Get());
    }
}

/// The new sub-storage of an object that is about to be saved, in its carrier.
ComPtr<IStorage> PrepareStorage(const CacheElements& elements, IStorage& storage, REFCLSID classId)
{
    CheckFramework(storage.SetClass(classId));
    return WithColorSpaceTable(elements.colorSpaces.Get(), &storage);
}

/// Writes the class identifier and what `save` adds to it into a new stream.
void WriteStream(const CacheElements& elements, IStream& stream, REFCLSID classId,
                 BorrowedWork<IStream*> save)
{
    CQelArchiveStream archive(&stream);
    archive << classId;
    save(WithColorSpaceTable(elements.colorSpaces.Get(), &stream).Get());
}

ULARGE_INTEGER PositionOf(IStream& stream)
{
    ULARGE_INTEGER position = {};
    CheckFramework(stream.Seek({}, STREAM_SEEK_CUR, &position));
    return position;
}

/// Creates the object that an element holds, and has one of the two functions load it.
template <class FromStorage, class FromStream>
ComPtr<IUnknown> ReadElement(const CacheElements& elements, const std::wstring& name, FromStorage fromStorage,
                             FromStream fromStream)
{
    IQelColorSpaceTable* const table = elements.colorSpaces.Get();
    if (const ComPtr<IStorage> storage = elements.folder.FindStorage(name)) {
        const ComPtr<IUnknown> object = CreateRegisteredObject(elements.folder.StatusOf(*storage).clsid);
        fromStorage(*object, WithColorSpaceTable(table, storage.Get()).Get());
        return object;
    }
    const ComPtr<IStream> stream = elements.folder.FindStream(name);
    if (!stream)
        throw FrameworkOleException(STG_E_FILENOTFOUND);
    const ComPtr<IUnknown> object = CreateRegisteredObject(CQelArchiveStream(stream.Get()).ReadGuid());
    fromStream(*object, WithColorSpaceTable(table, stream.Get()).Get());
    return object;
}

} // namespace

void CacheElements::WriteImage(const std::wstring& name, IQelImage& image, IUnknown& context,
                               Folder::Placement placement) const
{
    if (const auto persistent = Query<IQelPersistStorage>(&image)) {
        const auto write = [&](IStorage& fresh) {
            // What the image does not write again stays, such as a photograph's final image that was not
            // loaded. An element that is written straight has nothing to keep.
            if (placement == Folder::Placement::Fresh) {
                if (const ComPtr<IStorage> stored = folder.FindStorage(name))
                    CopyElements(*stored.Get(), fresh);
            }
            PassOnFailure(persistent->Save(PrepareStorage(*this, fresh, ClassOf(persistent)).Get(), &context),
                          persistent);
        };
        return folder.RewriteStorage(name, write, placement);
    }

    const auto persistent = Require<IQelPersistArchive>(image);
    const auto write = [&](IStream& fresh) {
        WriteStream(*this, fresh, ClassOf(persistent), [&](IStream* carrier) {
            PassOnFailure(persistent->Save(carrier, TRUE, &context), persistent);
        });
        // A container whose save a sink has cancelled answers S_OK all the same.
        const ULARGE_INTEGER end = PositionOf(fresh);
        if (end.QuadPart == sizeof(CLSID))
            throw FrameworkOleException(E_FAIL);
        // The element ends where the record does, whatever stream a storage hands out.
        CheckFramework(fresh.SetSize(end));
    };
    folder.RewriteStream(name, write, placement);
}

ComPtr<IQelImage> CacheElements::ReadImage(const std::wstring& name, IUnknown& context, bool loadNow) const
{
    const ComPtr<IUnknown> object = ReadElement(
        *this, name,
        [&](IUnknown& image, IStorage* storage) {
            const auto persistent = Require<IQelPersistStorage>(image);
            PassOnFailure(persistent->Load(storage, &context, loadNow), persistent);
        },
        [&](IUnknown& image, IStream* stream) {
            const auto persistent = Require<IQelPersistArchive>(image);
            PassOnFailure(persistent->Load(stream, &context, loadNow), persistent);
        });
    return Require<IQelImage>(*object, IID_IQelImageOlder);
}

void CacheElements::WriteObject(const std::wstring& name, IUnknown& object) const
{
    if (const auto inStorage = Query<IPersistStorage>(&object)) {
        folder.RewriteStorage(name, [&](IStorage& fresh) {
            PassOnFailure(inStorage->Save(PrepareStorage(*this, fresh, ClassOf(inStorage)).Get(), TRUE),
                          inStorage);
        });
    } else {
        const auto inStream = Require<IPersistStream>(object);
        folder.RewriteStream(name, [&](IStream& fresh) {
            WriteStream(*this, fresh, ClassOf(inStream),
                        [&](IStream* carrier) { PassOnFailure(inStream->Save(carrier, TRUE), inStream); });
            CheckFramework(fresh.SetSize(PositionOf(fresh)));
        });
    }
    // Nothing lists it, so it need not wait for the index.
    folder.PutFreshCopyInPlace(name);
}

ComPtr<IUnknown> CacheElements::ReadObject(const std::wstring& name) const
{
    return ReadElement(
        *this, name,
        [](IUnknown& object, IStorage* storage) {
            const auto persistent = Require<IPersistStorage>(object);
            PassOnFailure(persistent->Load(storage), persistent);
        },
        [](IUnknown& object, IStream* stream) {
            const auto persistent = Require<IPersistStream>(object);
            PassOnFailure(persistent->Load(stream), persistent);
        });
}

bool IsDirty(IQelImage& image)
{
    if (const auto persistent = Query<IQelPersistStorage>(&image))
        return persistent->IsDirty() == S_OK;
    return Require<IQelPersistArchive>(image)->IsDirty() == S_OK;
}

} // namespace qel
