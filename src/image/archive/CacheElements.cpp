#include "image/archive/CacheElements.h"

#include "ArchiveStream.h"
#include "bitmap/color/ColorSpaceTableCarrier.h"
#include "framework/ComError.h"
#include "framework/Persistence.h"
#include "image/base/Work.h"

#include <qel/Classes.h>

namespace qel {

namespace {

/// The sub-storage of an object that is about to be saved, in its carrier.
ComPtr<IStorage> PrepareStorage(const CacheElements& elements, const std::wstring& name, REFCLSID classId)
{
    const ComPtr<IStorage> storage = elements.folder.EnsureStorage(name);
    CheckFramework(storage->SetClass(classId));
    return WithColorSpaceTable(elements.colorSpaces.Get(), storage.Get());
}

/// Writes the class identifier and what `save` adds to it, and answers the stream, positioned behind that.
ComPtr<IStream> WriteStream(const CacheElements& elements, const std::wstring& name, REFCLSID classId,
                            BorrowedWork<IStream*> save)
{
    const ComPtr<IStream> stream = elements.folder.EnsureStream(name);
    CQelArchiveStream archive(stream.Get());
    archive << classId;
    save(WithColorSpaceTable(elements.colorSpaces.Get(), stream.Get()).Get());
    return stream;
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

void CacheElements::WriteImage(const std::wstring& name, IQelImage& image, IUnknown& context) const
{
    if (const auto persistent = Query<IQelPersistStorage>(&image))
        return PassOnFailure(
            persistent->Save(PrepareStorage(*this, name, ClassOf(persistent)).Get(), &context), persistent);

    const auto persistent = Require<IQelPersistArchive>(image);
    const ComPtr<IStream> stream = WriteStream(*this, name, ClassOf(persistent), [&](IStream* carrier) {
        PassOnFailure(persistent->Save(carrier, TRUE, &context), persistent);
    });
    const ULARGE_INTEGER end = PositionOf(*stream);
    // A container whose save a sink has cancelled answers S_OK all the same.
    if (end.QuadPart == sizeof(CLSID))
        throw FrameworkOleException(E_FAIL);
    CheckFramework(stream->SetSize(end));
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
    if (const auto persistent = Query<IPersistStorage>(&object))
        return PassOnFailure(persistent->Save(PrepareStorage(*this, name, ClassOf(persistent)).Get(), TRUE),
                             persistent);

    const auto persistent = Require<IPersistStream>(object);
    const ComPtr<IStream> stream = WriteStream(*this, name, ClassOf(persistent), [&](IStream* carrier) {
        PassOnFailure(persistent->Save(carrier, TRUE), persistent);
    });
    CheckFramework(stream->SetSize(PositionOf(*stream)));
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
