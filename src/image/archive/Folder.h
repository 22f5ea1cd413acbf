#pragma once

#include "foundation/ArchiveMemory.h"
#include "framework/Com.h"
#include "image/base/Work.h"

#include <memory>
#include <optional>
#include <set>

namespace qel {

/// A storage, whose elements it opens exclusively and with all the access that the storage itself has.
///
/// An element that changes is written whole under its fresh name first (Replacement.h), and read from there
/// until the fresh copies are put in place; copies of a folder share what they know of that.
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
    bool IsReadOnly() const { return m_readOnly; }
    /// Raises E_ACCESSDENIED for a read-only storage.
    void RequireWritable() const { Check(m_readOnly ? E_ACCESSDENIED : S_OK); }

    /// Where an element's next content goes: under its fresh name, or, when no stored record can lead to the
    /// element yet, straight under its own, which spares a rename. (Some storages, Wine's among them, let the
    /// tree of their names grow lopsided as elements are renamed.)
    enum class Placement
    {
        Fresh,
        Direct,
    };

    /// Writes the next content of an element. A fresh copy is read from then on, unless its writing fails.
    void RewriteStream(const std::wstring& name, BorrowedWork<IStream&> write,
                       Placement placement = Placement::Fresh) const;
    void RewriteStorage(const std::wstring& name, BorrowedWork<IStorage&> write,
                        Placement placement = Placement::Fresh) const;
    void RewriteStream(const std::wstring& name, const CQelArchiveMemory& record) const;
    /// Whether there are fresh copies to put in place.
    bool HasFreshCopies() const { return !m_fresh->whole.empty(); }
    /// The copy is read no more, and stays until `DiscardUnfinished`.
    void ForgetFreshCopy(const std::wstring& name) const { m_fresh->whole.erase(name); }
    /// The same, and the copy goes, if there is one.
    void DiscardFreshCopy(const std::wstring& name) const;
    void PutFreshCopyInPlace(const std::wstring& name) const;
    /// Puts in place every copy that is read.
    void PutFreshCopiesInPlace() const;
    /// Takes away every fresh copy that is not read, before a replacement counts; the storage must hold
    /// nothing but the module's own elements.
    void DiscardUnfinished() const;

    /// Whether a replacement whose first element is `first` was cut short after it counted. Then every fresh
    /// copy that `ReadFreshCopies` finds is read.
    bool IsCutShort(const std::wstring& first) const;
    void ReadFreshCopies() const { m_fresh->all = true; }
    /// Puts in place those of `names` that have a fresh copy, and reads none any more.
    void FinishReplacement(const std::vector<std::wstring>& names) const;

    /// Null when the stream does not open, whatever the reason.
    ComPtr<IStream> TryStream(const std::wstring& name) const;
    /// Null when there is no such element.
    ComPtr<IStream> FindStream(const std::wstring& name) const;
    ComPtr<IStorage> FindStorage(const std::wstring& name) const;
    /// Create an element that is missing, which raises E_ACCESSDENIED in a read-only storage.
    ComPtr<IStream> EnsureStream(const std::wstring& name) const;
    ComPtr<IStorage> EnsureStorage(const std::wstring& name) const;

    void Destroy(const std::wstring& name) const { Check(m_storage->DestroyElement(name.c_str())); }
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
    struct FreshCopies
    {
        std::set<std::wstring> whole;
        bool all = false;
        /// Known from the first rewrite on: the names of every fresh copy that the storage may hold, those
        /// that earlier failures left and those written since, so that the storage's names need not be
        /// listed again when a save ends.
        std::optional<std::set<std::wstring>> possible;
    };

    /// Before something is written.
    void LearnFreshCopies() const;
    void Forget(const std::wstring& freshName) const;

    template <class Element>
    ComPtr<Element> Find(const std::wstring& name) const;
    template <class Element>
    void Rewrite(const std::wstring& name, BorrowedWork<Element&> write, Placement placement) const;
    /// Of the element itself, whatever copy is read.
    ComPtr<IStream> OpenStream(const std::wstring& name) const;
    ComPtr<IStorage> OpenStorage(const std::wstring& name) const;
    void Check(HRESULT result) const;
    void CheckUnlessMissing(HRESULT result) const;
    DWORD OpenMode() const { return STGM_SHARE_EXCLUSIVE | (m_readOnly ? STGM_READ : STGM_READWRITE); }
    DWORD CreateMode() const;

    ComPtr<IStorage> m_storage;
    Failures m_failures;
    bool m_readOnly;
    std::shared_ptr<FreshCopies> m_fresh = std::make_shared<FreshCopies>();
};

} // namespace qel
