// The table in a storage: the stream "@Index" lists the identifiers, and each object that can save itself has
// an element named by its identifier.

#include "bitmap/color/ColorSpaceTable.h"

#include "foundation/ArchiveStream.h"
#include "framework/ComError.h"
#include "framework/Persistence.h"
#include "framework/Strings.h"

namespace qel {
namespace {

constexpr Schema kIndexSchema{1};
constexpr const wchar_t* kIndexName = L"@Index";
// Compound files demand exclusive sharing for the elements inside a storage. Neither mode asks for
// transactions, so what is written to an element needs no commit of that element.
constexpr DWORD kReading = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kWriting = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

std::wstring ElementName(REFGUID identifier)
{
    return ToWide(FormatGuidText(identifier));
}

ComPtr<IStream> StreamToWrite(IStorage* storage, const wchar_t* name)
{
    ComPtr<IStream> stream;
    // An existing stream is reused with its old content, which is why writers finish with
    // CutAtPosition.
    if (!Opened(storage->OpenStream(name, nullptr, kWriting, 0, stream.Put())))
        CheckFramework(storage->CreateStream(name, STGM_CREATE | kWriting, 0, 0, stream.Put()));
    return stream;
}

/// Drops the tail of a longer earlier content.
void CutAtPosition(IStream& stream)
{
    // If five identifiers were stored before and three are written now, the last two still follow
    // the position and go here. A stream that cannot tell its position is left at its length.
    ULARGE_INTEGER position;
    if (SUCCEEDED(stream.Seek({}, STREAM_SEEK_CUR, &position)))
        stream.SetSize(position);
}

template <class Persistence, class Element>
ComPtr<IQelColorSpace> LoadColorSpace(REFCLSID classId, Element* element)
{
    // The class comes from the storage, so the new object must prove that it is a colour space and
    // can load itself in the form that was found.
    auto colorSpace = Require<IQelColorSpace>(*CreateRegisteredObject(classId));
    const auto persistent = Require<Persistence>(*colorSpace);
    PassOnFailure(persistent->Load(element), persistent);
    return colorSpace;
}

} // namespace

void CQelColorSpaceTable::Save(IStorage* storage) const
{
    // Elements go first: when one of them fails, the index has not been touched yet.
    for (const auto& [identifier, object] : m_byIdentifier)
        SaveElement(storage, identifier, object);

    const auto index = StreamToWrite(storage, kIndexName);
    CQelArchiveStream archive(index.Get());
    archive << kIndexSchema << std::uint32_t{m_byIdentifier.size()};
    // The identifiers follow in the map's order, not in the order of adding, so a reloaded table
    // releases its objects in identifier order.
    for (const auto& [identifier, object] : m_byIdentifier)
        archive << identifier;
    CutAtPosition(*index);
}

void CQelColorSpaceTable::SaveElement(IStorage* storage, REFGUID identifier, IUnknown* object)
{
    const std::wstring name = ElementName(identifier);
    // An object that can do both is saved as a storage, the form that LoadElement also tries
    // first.
    if (const auto intoStorage = Query<IPersistStorage>(object)) {
        ComPtr<IStorage> element;
        if (!Opened(storage->OpenStorage(name.c_str(), nullptr, kWriting, nullptr, 0, element.Put()))) {
            CheckFramework(storage->CreateStorage(name.c_str(), STGM_CREATE | kWriting, 0, 0, element.Put()));
            // Set just for a new element, while one that exists keeps its class. LoadElement reads
            // it back to know what to create.
            CheckFramework(element->SetClass(ClassOf(intoStorage)));
        }
        PassOnFailure(intoStorage->Save(element.Get(), FALSE), intoStorage);
    } else if (const auto intoStream = Query<IPersistStream>(object)) {
        const auto element = StreamToWrite(storage, name.c_str());
        CQelArchiveStream archive(element.Get());
        // The class identifier leads the stream, and the object's own data follows from the
        // position that this leaves.
        archive << ClassOf(intoStream);
        PassOnFailure(intoStream->Save(element.Get(), TRUE), intoStream);
        CutAtPosition(*element);
    }
}

void CQelColorSpaceTable::Load(IStorage* storage)
{
    // The old content goes before anything is read. A storage without an index therefore gives an
    // empty table that is not dirty.
    ReleaseAll();
    m_dirty = false;

    const auto index = FindStream(*storage, kIndexName);
    if (!index)
        return;
    ReadFrameworkSchema(*index, kIndexSchema);
    // AddEntry takes its own reference before the temporary from LoadElement ends.
    for (std::uint32_t left = index->ReadDword(); left > 0; --left) {
        const GUID identifier = index->ReadGuid();
        // A damaged index may name an element twice.
        if (!Contains(identifier))
            AddEntry(identifier, LoadElement(storage, identifier).Get());
    }
}

ComPtr<IQelColorSpace> CQelColorSpaceTable::LoadElement(IStorage* storage, REFGUID identifier)
{
    const std::wstring name = ElementName(identifier);
    ComPtr<IStorage> element;
    if (Opened(storage->OpenStorage(name.c_str(), nullptr, kReading, nullptr, 0, element.Put()))) {
        STATSTG status;
        // Without the name there is no string to free afterwards.
        CheckFramework(element->Stat(&status, STATFLAG_NONAME));
        return LoadColorSpace<IPersistStorage>(status.clsid, element.Get());
    }
    ComPtr<IStream> stream;
    CheckFramework(storage->OpenStream(name.c_str(), nullptr, kReading, 0, stream.Put()));
    // Reading the identifier while the arguments are prepared moves the stream past it, so the
    // object's Load starts at its own data.
    return LoadColorSpace<IPersistStream>(CQelArchiveStream(stream.Get()).ReadGuid(), stream.Get());
}

} // namespace qel
