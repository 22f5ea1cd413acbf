/*
 * Lets one COM object pass for a stream or a storage and also lead to a colour space table. The
 * carrier owns one part for each interface that it was given, and FindInterface picks among them.
 * Each part sends identity and reference counting to the carrier and everything else to the object
 * it holds, whose results come back unaltered. The carrier keeps no data of its own, so work done
 * through it shows at once in the held object.
 */
#include "bitmap/color/ColorSpaceTableCarrier.h"

namespace qel {
namespace detail {

/// An interface that has the carrier's identity and does its work through the held object.
template <class Interface>
class Forwarder : public Interface
{
public:
    Forwarder(IUnknown& carrier, Interface* held) : m_carrier(carrier), m_held(held) {}

    // Asking any part leads back to the carrier, so a saved object that was handed an IStream can
    // get from it to the table. Interfaces that the held object alone has cannot be reached this
    // way.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) final { return m_carrier.QueryInterface(iid, out); }
    // Parts have no count of their own: a reference to one of them keeps the carrier, and with it
    // the other parts, alive.
    STDMETHODIMP_(ULONG) AddRef() final { return m_carrier.AddRef(); }
    STDMETHODIMP_(ULONG) Release() final { return m_carrier.Release(); }

protected:
    // Not counted, because the carrier owns its parts; a counted reference back would form a
    // cycle, and neither would ever be freed.
    IUnknown& m_carrier;
    // Counted, so the held object lives at least as long as the part.
    const ComPtr<Interface> m_held;
};

} // namespace detail

using detail::Forwarder;

class CQelColorSpaceTableCarrier::TablePart final : public Forwarder<IQelColorSpaceTable>
{
public:
    using Forwarder::Forwarder;

private:
    // The overrides are private since callers come in through the interface pointer, where they
    // are public.
    STDMETHODIMP Lookup(const GUID* id, IUnknown** object) override { return m_held->Lookup(id, object); }
    STDMETHODIMP Add(IUnknown* object, GUID* id) override { return m_held->Add(object, id); }
    STDMETHODIMP Remove(const GUID* id) override { return m_held->Remove(id); }
    STDMETHODIMP Contains(const GUID* id) override { return m_held->Contains(id); }
    STDMETHODIMP Clear() override { return m_held->Clear(); }
};

// Has no position of its own. Reading four bytes through the carrier also moves the held stream on
// by four, so code that uses both must reckon with one shared position.
class CQelColorSpaceTableCarrier::StreamPart final : public Forwarder<IStream>
{
public:
    using Forwarder::Forwarder;

private:
    STDMETHODIMP Read(void* to, ULONG count, ULONG* read) override { return m_held->Read(to, count, read); }
    STDMETHODIMP Write(const void* from, ULONG count, ULONG* written) override
    {
        return m_held->Write(from, count, written);
    }
    STDMETHODIMP Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* position) override
    {
        return m_held->Seek(offset, origin, position);
    }
    STDMETHODIMP SetSize(ULARGE_INTEGER size) override { return m_held->SetSize(size); }
    STDMETHODIMP CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                        ULARGE_INTEGER* written) override
    {
        return m_held->CopyTo(to, count, read, written);
    }
    STDMETHODIMP Commit(DWORD flags) override { return m_held->Commit(flags); }
    STDMETHODIMP Revert() override { return m_held->Revert(); }
    STDMETHODIMP LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override
    {
        return m_held->LockRegion(offset, count, type);
    }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override
    {
        return m_held->UnlockRegion(offset, count, type);
    }
    STDMETHODIMP Stat(STATSTG* status, DWORD flags) override { return m_held->Stat(status, flags); }
    // The clone comes from the held stream and does not lead to the table; a caller that needs
    // both must wrap it with WithColorSpaceTable.
    STDMETHODIMP Clone(IStream** clone) override { return m_held->Clone(clone); }
};

// Elements created or opened here belong to the held storage, and an object saved into such an
// element finds no table through it unless the element is wrapped as well.
class CQelColorSpaceTableCarrier::StoragePart final : public Forwarder<IStorage>
{
public:
    using Forwarder::Forwarder;

private:
    // The reserved arguments are passed on as they came, which leaves it to the held storage to
    // accept or refuse them.
    STDMETHODIMP CreateStream(LPCOLESTR name, DWORD mode, DWORD spare1, DWORD spare2,
                              IStream** stream) override
    {
        return m_held->CreateStream(name, mode, spare1, spare2, stream);
    }
    STDMETHODIMP OpenStream(LPCOLESTR name, void* spare1, DWORD mode, DWORD spare2, IStream** stream) override
    {
        return m_held->OpenStream(name, spare1, mode, spare2, stream);
    }
    STDMETHODIMP CreateStorage(LPCOLESTR name, DWORD mode, DWORD spare1, DWORD spare2,
                               IStorage** storage) override
    {
        return m_held->CreateStorage(name, mode, spare1, spare2, storage);
    }
    STDMETHODIMP OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, SNB excluded, DWORD spare,
                             IStorage** storage) override
    {
        return m_held->OpenStorage(name, priority, mode, excluded, spare, storage);
    }
    STDMETHODIMP CopyTo(DWORD count, const IID* excludedInterfaces, SNB excludedNames, IStorage* to) override
    {
        return m_held->CopyTo(count, excludedInterfaces, excludedNames, to);
    }
    STDMETHODIMP MoveElementTo(LPCOLESTR name, IStorage* to, LPCOLESTR newName, DWORD flags) override
    {
        return m_held->MoveElementTo(name, to, newName, flags);
    }
    // Commits or reverts the held storage itself, including changes that were made to it without
    // the carrier.
    STDMETHODIMP Commit(DWORD flags) override { return m_held->Commit(flags); }
    STDMETHODIMP Revert() override { return m_held->Revert(); }
    STDMETHODIMP EnumElements(DWORD spare1, void* spare2, DWORD spare3, IEnumSTATSTG** elements) override
    {
        return m_held->EnumElements(spare1, spare2, spare3, elements);
    }
    STDMETHODIMP DestroyElement(LPCOLESTR name) override { return m_held->DestroyElement(name); }
    STDMETHODIMP RenameElement(LPCOLESTR name, LPCOLESTR newName) override
    {
        return m_held->RenameElement(name, newName);
    }
    STDMETHODIMP SetElementTimes(LPCOLESTR name, const FILETIME* created, const FILETIME* accessed,
                                 const FILETIME* changed) override
    {
        return m_held->SetElementTimes(name, created, accessed, changed);
    }
    STDMETHODIMP SetClass(REFCLSID classId) override { return m_held->SetClass(classId); }
    STDMETHODIMP SetStateBits(DWORD bits, DWORD mask) override { return m_held->SetStateBits(bits, mask); }
    STDMETHODIMP Stat(STATSTG* status, DWORD flags) override { return m_held->Stat(status, flags); }
};

// The parts receive the carrier while it is still being built, which works because Forwarder's
// constructor merely stores the reference. The storage part stays null, so this carrier does not
// answer IStorage.
CQelColorSpaceTableCarrier::CQelColorSpaceTableCarrier(IQelColorSpaceTable* table, IStream* stream)
    : m_table(table ? std::make_unique<TablePart>(*this, table) : nullptr),
      m_stream(stream ? std::make_unique<StreamPart>(*this, stream) : nullptr)
{
}

// The mirror case: the stream part stays null. The static type of the second argument decides
// between the two constructors.
CQelColorSpaceTableCarrier::CQelColorSpaceTableCarrier(IQelColorSpaceTable* table, IStorage* storage)
    : m_table(table ? std::make_unique<TablePart>(*this, table) : nullptr),
      m_storage(storage ? std::make_unique<StoragePart>(*this, storage) : nullptr)
{
}

// Defined here because unique_ptr needs the complete part classes to delete them, and the header
// only declares them.
CQelColorSpaceTableCarrier::~CQelColorSpaceTableCarrier() = default;

IUnknown* CQelColorSpaceTableCarrier::FindInterface(REFIID iid)
{
    if (iid == IID_IQelColorSpaceTable)
        return m_table.get();
    if (iid == IID_IStream)
        return m_stream.get();
    if (iid == IID_IStorage)
        return m_storage.get();
    // IUnknown also ends up here and not at a part, so that each part answers the same IUnknown
    // pointer, as COM's identity rule demands.
    return SimpleObject::FindInterface(iid);
}

} // namespace qel
