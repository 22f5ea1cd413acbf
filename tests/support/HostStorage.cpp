/*
 * Wraps a real storage and its streams so that a Disk can make chosen calls fail before they reach
 * the inner object. Element holds what both wrappers share: the reference count, the optional
 * table and Unless, which asks the disk and then either returns an error or forwards the call.
 * Storage wraps whatever it creates or opens with the same disk, so one count runs through the
 * whole tree. The disk is held by reference and must outlive all the wrappers.
 */
#include "support/HostStorage.h"

namespace test {

namespace {

// Used twice: to choose the calls that count when the disk does not sweep, and to choose the error
// for a failed one.
bool NeedsRoom(Call call)
{
    return call == Call::Write || call == Call::SetSize || call == Call::Create || call == Call::SetClass;
}

// The count starts at zero, so whoever creates an element must add the first reference, and it
// deletes itself when the last one goes.
template <class Interface>
class Element : public Interface
{
public:
    Element(Interface* inner, Disk& disk, IQelColorSpaceTable* table = nullptr)
        : m_inner(inner), m_disk(disk), m_table(table)
    {
    }
    // Release deletes through this base, so the destructor must be virtual for the derived wrapper
    // to be destroyed properly.
    virtual ~Element() = default;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        // The table answers for itself, so the reference is added to it and not to this element.
        if (m_table && iid == IID_IQelColorSpaceTable)
            return m_table->QueryInterface(iid, out);
        *out = iid == IID_IUnknown || iid == __uuidof(Interface) ? this : nullptr;
        return *out ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // Kept in a local, because the member is gone once the object is deleted.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    /// `call` unless the disk fails it.
    HRESULT Unless(Call kind, auto call)
    {
        // The disk is asked first, so a failed call leaves the inner object and the caller's out
        // parameters untouched. Calls that need room report a full medium, the others a read
        // fault.
        if (m_disk.Fails(kind))
            return NeedsRoom(kind) ? STG_E_MEDIUMFULL : STG_E_READFAULT;
        return call();
    }

    ComPtr<Interface> m_inner;
    Disk& m_disk;

private:
    // Belongs to this element alone: what Wrap and Clone make gets no table.
    ComPtr<IQelColorSpaceTable> m_table;
    ULONG m_references = 0;
};

class Stream final : public Element<IStream>
{
    using Element::Element;

    STDMETHODIMP Read(void* data, ULONG count, ULONG* read) override
    {
        return Unless(Call::Read, [&] { return m_inner->Read(data, count, read); });
    }
    STDMETHODIMP Write(const void* data, ULONG count, ULONG* written) override
    {
        return Unless(Call::Write, [&] { return m_inner->Write(data, count, written); });
    }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        return Unless(Call::Seek, [&] { return m_inner->Seek(move, origin, position); });
    }
    STDMETHODIMP SetSize(ULARGE_INTEGER size) override
    {
        return Unless(Call::SetSize, [&] { return m_inner->SetSize(size); });
    }
    STDMETHODIMP CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                        ULARGE_INTEGER* written) override
    {
        // Forwarded without asking the disk, so it neither counts nor appears in the trace; the
        // same holds for locking and Revert.
        return m_inner->CopyTo(to, count, read, written);
    }
    STDMETHODIMP LockRegion(ULARGE_INTEGER at, ULARGE_INTEGER count, DWORD type) override
    {
        return m_inner->LockRegion(at, count, type);
    }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER at, ULARGE_INTEGER count, DWORD type) override
    {
        return m_inner->UnlockRegion(at, count, type);
    }
    STDMETHODIMP Clone(IStream** out) override
    {
        // A clone counts as an Open, since it yields another stream.
        const HRESULT result = Unless(Call::Open, [&] { return m_inner->Clone(out); });
        if (SUCCEEDED(result)) {
            // The inner clone arrives with one reference for the caller. The wrapper takes its own
            // through m_inner, so that first one is released afterwards; the other order could
            // destroy the clone before it is wrapped.
            IStream* const inner = *out;
            (*out = new Stream(inner, m_disk))->AddRef();
            inner->Release();
        }
        return result;
    }
    STDMETHODIMP Commit(DWORD flags) override
    {
        return Unless(Call::Commit, [&] { return m_inner->Commit(flags); });
    }
    STDMETHODIMP Revert() override { return m_inner->Revert(); }
    STDMETHODIMP Stat(STATSTG* status, DWORD flags) override
    {
        return Unless(Call::Stat, [&] { return m_inner->Stat(status, flags); });
    }
};

class Storage final : public Element<IStorage>
{
    using Element::Element;

    // Replaces a newly opened inner object by its wrapper, with the same exchange of references as
    // in Clone. The call that opens it is an argument, so it has finished before this body runs.
    // On failure the out parameter is not read.
    template <class Interface>
    HRESULT Wrap(HRESULT result, Interface** opened)
    {
        using Wrapper = std::conditional_t<std::is_same_v<Interface, IStream>, Stream, Storage>;
        if (SUCCEEDED(result)) {
            Interface* const inner = *opened;
            *opened = new Wrapper(inner, m_disk);
            (*opened)->AddRef();
            inner->Release();
        }
        return result;
    }

    STDMETHODIMP CreateStream(LPCOLESTR name, DWORD mode, DWORD a, DWORD b, IStream** out) override
    {
        return Wrap(Unless(Call::Create, [&] { return m_inner->CreateStream(name, mode, a, b, out); }), out);
    }
    STDMETHODIMP OpenStream(LPCOLESTR name, void* a, DWORD mode, DWORD b, IStream** out) override
    {
        return Wrap(Unless(Call::Open, [&] { return m_inner->OpenStream(name, a, mode, b, out); }), out);
    }
    STDMETHODIMP CreateStorage(LPCOLESTR name, DWORD mode, DWORD a, DWORD b, IStorage** out) override
    {
        return Wrap(Unless(Call::Create, [&] { return m_inner->CreateStorage(name, mode, a, b, out); }), out);
    }
    STDMETHODIMP OpenStorage(LPCOLESTR name, IStorage* a, DWORD mode, SNB b, DWORD c, IStorage** out) override
    {
        return Wrap(Unless(Call::Open, [&] { return m_inner->OpenStorage(name, a, mode, b, c, out); }), out);
    }
    STDMETHODIMP CopyTo(DWORD count, const IID* iids, SNB names, IStorage* to) override
    {
        // Asks the disk once, before the copy starts, whatever amount is copied.
        return Unless(Call::CopyTo, [&] { return m_inner->CopyTo(count, iids, names, to); });
    }
    STDMETHODIMP MoveElementTo(LPCOLESTR name, IStorage* to, LPCOLESTR newName, DWORD flags) override
    {
        return m_inner->MoveElementTo(name, to, newName, flags);
    }
    STDMETHODIMP EnumElements(DWORD a, void* b, DWORD c, IEnumSTATSTG** out) override
    {
        // The enumerator is handed out unwrapped, so stepping through it does not ask the disk.
        return Unless(Call::Enumerate, [&] { return m_inner->EnumElements(a, b, c, out); });
    }
    STDMETHODIMP DestroyElement(LPCOLESTR name) override
    {
        return Unless(Call::Destroy, [&] { return m_inner->DestroyElement(name); });
    }
    STDMETHODIMP RenameElement(LPCOLESTR name, LPCOLESTR newName) override
    {
        return Unless(Call::Rename, [&] { return m_inner->RenameElement(name, newName); });
    }
    STDMETHODIMP SetElementTimes(LPCOLESTR name, const FILETIME* a, const FILETIME* b,
                                 const FILETIME* c) override
    {
        return m_inner->SetElementTimes(name, a, b, c);
    }
    STDMETHODIMP SetClass(REFCLSID classId) override
    {
        return Unless(Call::SetClass, [&] { return m_inner->SetClass(classId); });
    }
    STDMETHODIMP SetStateBits(DWORD bits, DWORD mask) override { return m_inner->SetStateBits(bits, mask); }
    STDMETHODIMP Commit(DWORD flags) override
    {
        return Unless(Call::Commit, [&] { return m_inner->Commit(flags); });
    }
    STDMETHODIMP Revert() override { return m_inner->Revert(); }
    STDMETHODIMP Stat(STATSTG* status, DWORD flags) override
    {
        return Unless(Call::Stat, [&] { return m_inner->Stat(status, flags); });
    }
};

} // namespace

// With failingCall 3 and no sweep, a Read is not counted; of Write, SetSize, Create and Write just
// the Create fails, since the count must equal 3. In a sweep each call counts and is traced, and
// the third and all later ones fail. With 0 neither mode fails anything.
bool Disk::Fails(Call call)
{
    if (!sweeps)
        return NeedsRoom(call) && IsFull();
    // Traced even if it fails, so entry n - 1 names the nth call.
    trace.push_back(call);
    ++calls;
    return failingCall > 0 && calls >= failingCall;
}

ComPtr<IStorage> HostStorage(const ComPtr<IStorage>& inner, Disk& disk, IQelColorSpaceTable* table)
{
    // This constructor of ComPtr adds a reference, which takes the new element from zero to one.
    return ComPtr<IStorage>(new Storage(inner.Get(), disk, table));
}

ComPtr<IStream> StreamWithTable(const ComPtr<IStream>& inner, const ComPtr<IQelColorSpaceTable>& table)
{
    // Static, because the stream keeps a reference to it after this function returns. Its
    // failingCall stays 0, so no call fails.
    static Disk neverFull;
    return ComPtr<IStream>(new Stream(inner.Get(), neverFull, table.Get()));
}

} // namespace test
