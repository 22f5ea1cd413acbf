#pragma once

#include "ArchiveMemory.h"
#include "framework/Com.h"

namespace qel {

/// A storage, whose elements it opens exclusively and with all the access that the storage itself has.
/// Failures raise `CQelOleException`.
class Folder
{
public:
    explicit Folder(IStorage& storage);

    IStorage* Get() const { return m_storage.Get(); }
    bool IsReadOnly() const { return m_readOnly; }

    /// Null when there is no such element.
    ComPtr<IStream> FindStream(const std::wstring& name) const;
    ComPtr<IStorage> FindStorage(const std::wstring& name) const;
    /// Create an element that is missing, which raises E_ACCESSDENIED in a read-only storage.
    ComPtr<IStream> EnsureStream(const std::wstring& name) const;
    ComPtr<IStorage> EnsureStorage(const std::wstring& name) const;

    /// An element that stays behind only wastes room, so a failure is passed over.
    void Discard(const std::wstring& name) const { m_storage->DestroyElement(name.c_str()); }

private:
    DWORD OpenMode() const { return STGM_SHARE_EXCLUSIVE | (m_readOnly ? STGM_READ : STGM_READWRITE); }
    DWORD CreateMode() const;

    ComPtr<IStorage> m_storage;
    bool m_readOnly;
};

/// What a stream or a storage tells of itself, without its name.
template <class Element>
STATSTG StatusOf(Element& element)
{
    STATSTG status = {};
    CheckOle(element.Stat(&status, STATFLAG_NONAME));
    return status;
}

/// Writes a record over the start of a stream, in one piece. What lies behind it stays.
void Overwrite(IStream& stream, const CQelArchiveMemory& record);

} // namespace qel
