/*
 * Checks that a colour space table survives being saved to a compound file and loaded again, and
 * that a stream or storage can carry a table along with its own data. The round trip registers a
 * test object as a COM class, so loading the table ends up at an object that the test owns and can
 * compare by address. Other tests read and write the raw index element to pin down its bytes and
 * the exception for each kind of damage. The carrier tests check interface queries, object
 * identity and shared stream positions.
 */
#include "bitmap/color/ColorSpaceTable.h"
#include "bitmap/color/ColorSpaceTableCarrier.h"
#include "framework/ComError.h"
#include "framework/Strings.h"
#include "support/Streams.h"

namespace qel {
namespace {

using test::Hex;
using test::Record;

// Saved objects report this class and the round trip registers its factory under it, so both sides
// must use the same value. One test below also uses it as an identifier that has no element.
constexpr CLSID kStoredSpace = QelGuid("5B7E02D4-3C1F-4E8A-B6A9-71D0C45E9F23");

/// Lets a compound file take the table's element names, by cutting them to the length that it allows.
class LongNameStorage : public test::HostObject<IStorage>
{
public:
    // Compound files refuse element names over 31 characters, and even the 32 bare hex digits of a
    // GUID exceed that. Shorter names such as "@Index" pass unchanged. Names that differ only
    // after the 31st character would fall on the same element.
    static std::wstring Short(std::wstring_view name) { return std::wstring(name.substr(0, 31)); }

    STDMETHODIMP CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** out) override
    {
        return file->CreateStream(Short(name).c_str(), mode, 0, 0, out);
    }
    STDMETHODIMP OpenStream(LPCOLESTR name, void*, DWORD mode, DWORD, IStream** out) override
    {
        // The reserved arguments are not forwarded; the file gets the null and zero that COM asks
        // for.
        return file->OpenStream(Short(name).c_str(), nullptr, mode, 0, out);
    }
    STDMETHODIMP CreateStorage(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStorage** out) override
    {
        return file->CreateStorage(Short(name).c_str(), mode, 0, 0, out);
    }
    STDMETHODIMP OpenStorage(LPCOLESTR name, IStorage*, DWORD mode, SNB, DWORD, IStorage** out) override
    {
        return file->OpenStorage(Short(name).c_str(), nullptr, mode, nullptr, 0, out);
    }
    // From here on each call is refused, so a table saved here has just the four calls above to
    // work with.
    STDMETHODIMP CopyTo(DWORD, const IID*, SNB, IStorage*) override { return E_NOTIMPL; }
    STDMETHODIMP MoveElementTo(LPCOLESTR, IStorage*, LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP EnumElements(DWORD, void*, DWORD, IEnumSTATSTG**) override { return E_NOTIMPL; }
    STDMETHODIMP DestroyElement(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP RenameElement(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP SetElementTimes(LPCOLESTR, const FILETIME*, const FILETIME*, const FILETIME*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP SetClass(REFCLSID) override { return E_NOTIMPL; }
    STDMETHODIMP SetStateBits(DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }

    // Public because tests read and damage elements directly. Going around the wrapper means that
    // long names must be passed through Short first.
    const test::ComPtr<IStorage> file = test::MemoryStorage();
};

/// A host's colour space that saves itself as one byte. It is its own class factory.
template <class Persistence>
struct StoredSpace : IQelColorSpace, Persistence, IClassFactory
{
    // No reference is taken on success, which is sound only because the counts below are
    // constants. The casts are needed since IUnknown is a base by three paths, and IUnknown must
    // give the same pointer as IQelColorSpace for identity comparisons to hold.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) final
    {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IQelColorSpace)
            *out = static_cast<IQelColorSpace*>(this);
        else if (iid == __uuidof(Persistence))
            *out = static_cast<Persistence*>(this);
        else if (iid == IID_IClassFactory)
            *out = static_cast<IClassFactory*>(this);
        return *out ? S_OK : E_NOINTERFACE;
    }
    // A constant count means that no Release destroys the object. Its lifetime is that of the
    // local variable in the test, which must outlast the table and the class registration.
    STDMETHODIMP_(ULONG) AddRef() final { return 1; }
    STDMETHODIMP_(ULONG) Release() final { return 1; }
    // Creation hands out this very object instead of a new one, so a test can compare what the
    // table loaded with its own variable.
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) final { return QueryInterface(iid, out); }
    STDMETHODIMP LockServer(BOOL) final { return S_OK; }
    STDMETHODIMP GetKind(long*) final { return E_NOTIMPL; }
    STDMETHODIMP GetCalibration(CQelCalibration*) final { return E_NOTIMPL; }
    STDMETHODIMP GetProfile(VARIANT*) final { return E_NOTIMPL; }
    STDMETHODIMP Clear() final { return E_NOTIMPL; }
    STDMETHODIMP SetCalibration(const CQelCalibration*) final { return E_NOTIMPL; }
    STDMETHODIMP SetProfile(const VARIANT*) final { return E_NOTIMPL; }
    STDMETHODIMP GetClassID(CLSID* classId) final { return *classId = kStoredSpace, S_OK; }
    // In COM, S_OK here means changed, so the object reports unsaved data at each call.
    STDMETHODIMP IsDirty() final { return S_OK; }

    // The same pointer that QueryInterface gives for IUnknown, so it can be compared with what a
    // lookup returns.
    IUnknown* Identity() { return static_cast<IQelColorSpace*>(this); }

    BYTE content = 0;
};

struct StreamSpace final : StoredSpace<IPersistStream>
{
    STDMETHODIMP Load(IStream* stream) override { return stream->Read(&content, 1, nullptr); }
    STDMETHODIMP Save(IStream* stream, BOOL) override { return stream->Write(&content, 1, nullptr); }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
};

struct StorageSpace final : StoredSpace<IPersistStorage>
{
    // Takes the first byte without checking the size, so the element must exist and not be empty.
    STDMETHODIMP Load(IStorage* from) override { return content = test::ReadElement(from, L"Byte")[0], S_OK; }
    STDMETHODIMP Save(IStorage* to, BOOL) override
    {
        return test::WriteElement(to, L"Byte", {content}), S_OK;
    }
    STDMETHODIMP InitNew(IStorage*) override { return E_NOTIMPL; }
    STDMETHODIMP SaveCompleted(IStorage*) override { return E_NOTIMPL; }
    STDMETHODIMP HandsOffStorage() override { return E_NOTIMPL; }
};

// Saves a table with one object, loads it back into the same table and returns the identifier,
// from which the caller can find the object's element. The byte 0x5A starts in `saved` and must
// arrive in `loaded`, which starts with 0.
template <class Space>
GUID ExpectRoundTrip(LongNameStorage& storage)
{
    Space saved;
    Space loaded;
    saved.content = 0x5A;
    DWORD cookie = 0;
    // Must come before the table is loaded, as loading creates the object by its class. COM asks
    // the identity pointer for IClassFactory, which the object answers itself.
    test::Must(CoRegisterClassObject(kStoredSpace, loaded.Identity(), CLSCTX_INPROC_SERVER,
                                     REGCLS_MULTIPLEUSE, &cookie));
    // Declared after the two objects and so run before they are destroyed. Without it COM would
    // keep a pointer to a dead local, and the next round trip registers the same class again.
    const ScopeExit revoke([&] { CoRevokeClassObject(cookie); });

    const auto table = MakeObject<CQelColorSpaceTable>();
    const GUID identifier = table->Add(saved.Identity());
    table->Save(&storage);
    // Saving alone does not clear the changed mark; the load that follows does.
    EXPECT_TRUE(table->IsDirty());
    table->Load(&storage);
    EXPECT_FALSE(table->IsDirty());
    // Finding `loaded` rather than `saved` proves that the object was created anew from the
    // storage and not just left in the table.
    EXPECT_EQ(table->Lookup(identifier), loaded.Identity());
    EXPECT_EQ(loaded.content, 0x5A);
    return identifier;
}

TEST(TableStorage, ObjectsComeBackFromStreamsAndFromStorages)
{
    LongNameStorage storage;
    // Both round trips share one storage, so the second save meets the index that the first one
    // left.
    ExpectRoundTrip<StorageSpace>(storage);
    const std::wstring name = storage.Short(ToWide(FormatGuidText(ExpectRoundTrip<StreamSpace>(storage))));
    // The element of a stream object is its 16 byte class followed by what the object wrote, here
    // 17 bytes in all.
    EXPECT_EQ(test::ReadElement(storage.file.Get(), name.c_str()),
              test::Bytes(Record().Put(kStoredSpace, Hex("5A"))));
}

TEST(TableStorage, TheIndexListsIdentifiersInByteOrderAndIsCut)
{
    test::HostObject<IUnknown> objects[2];
    const auto storage = test::MemoryStorage();
    const auto table = MakeObject<CQelColorSpaceTable>();
    GUID low = table->Add(&objects[0]);
    GUID high = table->Add(&objects[1]);
    // Identifiers come in no known order. The index is sorted by raw memory, which differs from
    // the order of the printed text because the first GUID fields are stored low byte first.
    if (std::memcmp(&low, &high, sizeof(GUID)) > 0)
        std::swap(low, high);

    table->Save(storage.Get());
    // After the bytes 00 01 come a four byte count, low byte first, and 16 bytes for each
    // identifier: 6 + 32 = 38 bytes.
    EXPECT_EQ(test::ReadElement(storage.Get(), L"@Index"),
              test::Bytes(Record().Put(Hex("00 01 02 00 00 00"), low, high)));
    // The second index has 22 bytes. If the old stream were overwritten without being cut, the
    // last 16 of the former 38 would remain and the comparison would fail.
    table->Remove(low);
    table->Save(storage.Get());
    EXPECT_EQ(test::ReadElement(storage.Get(), L"@Index"),
              test::Bytes(Record().Put(Hex("00 01 01 00 00 00"), high)));
}

TEST(TableStorage, LoadingEmptiesTheTableWhateverTheIndexHolds)
{
    test::HostObject<IUnknown> object;
    LongNameStorage storage;
    const auto table = MakeObject<CQelColorSpaceTable>();
    table->Add(&object);
    // The storage has no index yet. Loading is then not an error but leaves an empty table, which
    // shows in the object's count dropping to zero.
    table->Load(&storage);
    EXPECT_EQ(object.references, 0u);

    const auto load = [&](const test::Bytes& index) {
        test::WriteElement(storage.file.Get(), L"@Index", index);
        table->Load(&storage);
    };
    // Three kinds of damage with three exception types: a different second byte, a count of
    // 0xFFFFFFFF with one byte behind it, and a sound index whose single identifier has no element
    // in the storage.
    EXPECT_THROW(load(Hex("00 02 00 00 00 00")), FrameworkArchiveException);
    EXPECT_THROW(load(Hex("00 01 FF FF FF FF 00")), CQelArchiveException);
    EXPECT_THROW(load(Record().Put(Hex("00 01 01 00 00 00"), kStoredSpace)), FrameworkOleException);
}

TEST(TableCarrier, AnswersWhatItHoldsUnderOneIdentity)
{
    test::HostObject<IUnknown> object;
    const auto table = MakeObject<CQelColorSpaceTable>()->As<IQelColorSpaceTable>();
    const auto stream = test::MemoryStream(Hex("01 02"));
    const auto overStream = WithColorSpaceTable(table.Get(), stream.Get());
    const auto overStorage = WithColorSpaceTable(table.Get(), test::MemoryStorage().Get());
    EXPECT_FALSE(Query<IStorage>(overStream.Get()));
    EXPECT_FALSE(Query<IStream>(overStorage.Get()));
    // Without a table the result still works as a stream but does not answer for the table
    // interface.
    EXPECT_FALSE(Query<IQelColorSpaceTable>(WithColorSpaceTable(nullptr, stream.Get()).Get()));

    const auto carried = Query<IQelColorSpaceTable>(overStream.Get());
    EXPECT_TRUE(SameObject(carried.Get(), overStream.Get()));
    GUID identifier;
    ASSERT_OK(carried->Add(&object, &identifier));
    // An object added through the stream's carrier is found through the storage's, since both were
    // given the same table.
    EXPECT_OK(Query<IQelColorSpaceTable>(overStorage.Get())->Contains(&identifier));

    BYTE byte = 0;
    ASSERT_OK(overStream->Read(&byte, 1, nullptr));
    // The carrier and the stream share one position: the first read takes 01 through the carrier,
    // so the next one on the stream itself gives 02.
    ASSERT_OK(stream->Read(&byte, 1, nullptr));
    EXPECT_EQ(byte, 2);
    ComPtr<IStream> clone;
    ASSERT_OK(overStream->Clone(clone.Put()));
    // A clone is a plain stream and does not bring the table with it.
    EXPECT_FALSE(Query<IQelColorSpaceTable>(clone.Get()));
    test::WriteElement(overStorage.Get(), L"Element", Hex("07"));
    EXPECT_EQ(test::ReadElement(overStorage.Get(), L"Element"), Hex("07"));
}

} // namespace
} // namespace qel
