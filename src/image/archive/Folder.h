#pragma once

#include "ArchiveMemory.h"
#include "framework/Com.h"

namespace qel {

/// A storage, whose elements it opens exclusively and with all the access that the storage itself has.
class Folder
{
public:
    /// An archive describes the failures of its storage to the host; a cache answers the HRESULT alone.
    enum class Failures
    {
        Described,
        Bare,
    };

    Folder(IStorage& storage, Failures failures);

    IStorage* Get() const { return m_storage.Get(); }
    /// Raises E_ACCESSDENIED for a read-only storage.
    void RequireWritable() const { Check(m_readOnly ? E_ACCESSDENIED : S_OK); }

    /// Null when the stream does not open, whatever the reason.
    ComPtr<IStream> TryStream(const std::wstring& name) const;
    /// Null when there is no such element.
    ComPtr<IStream> FindStream(const std::wstring& name) const;
    ComPtr<IStorage> FindStorage(const std::wstring& name) const;
    /// Create an element that is missing, which raises E_ACCESSDENIED in a read-only storage.
    ComPtr<IStream> EnsureStream(const std::wstring& name) const;
    ComPtr<IStorage> EnsureStorage(const std::wstring& name) const;

    /// An element that stays behind only wastes room, so a failure is passed over.
    void Discard(const std::wstring& name) const { m_storage->DestroyElement(name.c_str()); }

    /// What a stream or a storage tells of itself, without its name.
    STATSTG StatusOf(auto& element) const
    {
        STATSTG status = {};
        Check(element.Stat(&status, STATFLAG_NONAME));
        return status;
    }

private:
    void Check(HRESULT result) const;
    void CheckUnlessMissing(HRESULT result) const;
    DWORD OpenMode() const { return STGM_SHARE_EXCLUSIVE | (m_readOnly ? STGM_READ : STGM_READWRITE); }
    DWORD CreateMode() const;

    ComPtr<IStorage> m_storage;
    Failures m_failures;
    bool m_readOnly;
};

/// Writes a record over the start of a stream, in one piece. What lies behind it stays.
void Overwrite(IStream& stream, const CQelArchiveMemory& record);

} // namespace qel
