/*
 * Opens, creates and replaces the elements of a structured storage, by default so that the old
 * content stays until the new is complete. Rewrite writes under a fresh name and, on success,
 * enters the element in m_fresh->whole, which sends later finds to the copy until it is put in
 * place or forgotten. m_fresh->possible tracks the fresh names that may exist, so that
 * DiscardUnfinished can remove those not in use. After an interrupted replacement, IsCutShort,
 * ReadFreshCopies and FinishReplacement are used in that order.
 */
#include "image/archive/Folder.h"

#include "foundation/ArchiveStream.h"
#include "foundation/Replacement.h"

namespace qel {

namespace {

// STGM_READ is zero and cannot be tested as a bit, so the masked field is compared whole: mode
// 0x12 gives 2, read and write, while 0x10 gives 0, read only.
constexpr DWORD kAccessBits = STGM_READ | STGM_WRITE | STGM_READWRITE;

} // namespace

// StatusOf reports through m_failures, so that member must stay declared before m_readOnly.
Folder::Folder(IStorage& storage, Failures failures)
    : m_storage(&storage),
      m_failures(failures),
      m_readOnly((StatusOf(storage).grfMode & kAccessBits) == STGM_READ)
{
}

ComPtr<IStream> Folder::TryStream(const std::wstring& name) const
try {
    return FindStream(name);
} catch (const FrameworkException&) {
    return nullptr;
}

ComPtr<IStream> Folder::OpenStream(const std::wstring& name) const
{
    ComPtr<IStream> stream;
    CheckUnlessMissing(m_storage->OpenStream(name.c_str(), nullptr, OpenMode(), 0, stream.Put()));
    return stream;
}

ComPtr<IStorage> Folder::OpenStorage(const std::wstring& name) const
{
    ComPtr<IStorage> storage;
    CheckUnlessMissing(m_storage->OpenStorage(name.c_str(), nullptr, OpenMode(), nullptr, 0, storage.Put()));
    return storage;
}

template <class Element>
ComPtr<Element> Folder::Find(const std::wstring& name) const
{
    const auto open = [&](const std::wstring& which) {
        if constexpr (std::is_same_v<Element, IStream>)
            return OpenStream(which);
        else
            return OpenStorage(which);
    };
    // A name in whole must have its copy, so a missing one gives null and not the outdated
    // element. With only all set, an element without a copy is read under its own name.
    const bool fresh = m_fresh->whole.contains(name);
    if (fresh || m_fresh->all) {
        if (ComPtr<Element> copy = open(FreshName(name)); copy || fresh)
            return copy;
    }
    return open(name);
}

ComPtr<IStream> Folder::FindStream(const std::wstring& name) const
{
    return Find<IStream>(name);
}

ComPtr<IStorage> Folder::FindStorage(const std::wstring& name) const
{
    return Find<IStorage>(name);
}

template <class Element>
void Folder::Rewrite(const std::wstring& name, BorrowedWork<Element&> write, Placement placement) const
{
    // A fresh write replaces any earlier copy, so reads go back to the element itself until the
    // new copy is whole.
    m_fresh->whole.erase(name);
    LearnFreshCopies();
    ComPtr<Element> element;
    const std::wstring target = placement == Placement::Fresh ? FreshName(name) : name;
    // Entered before the copy is created, so that DiscardUnfinished still finds one left by a
    // failed write.
    if (placement == Placement::Fresh)
        m_fresh->possible->insert(target);
    if constexpr (std::is_same_v<Element, IStream>)
        Check(m_storage->CreateStream(target.c_str(), CreateMode(), 0, 0, element.Put()));
    else
        Check(m_storage->CreateStorage(target.c_str(), CreateMode(), 0, 0, element.Put()));
    try {
        write(*element.Get());
    } catch (...) {
        // One that nothing refers to is not left half written.
        element = nullptr;
        if (placement == Placement::Direct)
            Discard(name);
        throw;
    }
    if (placement == Placement::Fresh)
        m_fresh->whole.insert(name);
}

void Folder::RewriteStream(const std::wstring& name, BorrowedWork<IStream&> write, Placement placement) const
{
    Rewrite(name, write, placement);
}

void Folder::RewriteStream(const std::wstring& name, const CQelArchiveMemory& record) const
{
    RewriteStream(name, [&](IStream& stream) { CQelArchiveStream(&stream).WriteBlock(record.Data()); });
}

void Folder::RewriteStorage(const std::wstring& name, BorrowedWork<IStorage&> write,
                            Placement placement) const
{
    Rewrite(name, write, placement);
}

void Folder::PutFreshCopyInPlace(const std::wstring& name) const
{
    Check(PutInPlace(*m_storage.Get(), name));
    // Reached only when the copy is in place; after a failure it stays listed and is still read.
    m_fresh->whole.erase(name);
    Forget(FreshName(name));
}

void Folder::PutFreshCopiesInPlace() const
{
    // The name is copied because the call erases the set entry it comes from and uses the name
    // afterwards.
    while (!m_fresh->whole.empty())
        PutFreshCopyInPlace(std::wstring(*m_fresh->whole.begin()));
}

void Folder::DiscardFreshCopy(const std::wstring& name) const
{
    ForgetFreshCopy(name);
    const std::wstring fresh = FreshName(name);
    CheckUnlessMissing(m_storage->DestroyElement(fresh.c_str()));
    Forget(fresh);
}

void Folder::DiscardUnfinished() const
{
    LearnFreshCopies();
    std::set<std::wstring> read;
    // whole holds element names and possible holds fresh names, so the former are translated. With
    // A in whole and copies of A and B possible, only the copy of B is destroyed.
    for (const std::wstring& name : m_fresh->whole)
        read.insert(FreshName(name));
    std::set<std::wstring>& possible = *m_fresh->possible;
    for (auto name = possible.begin(); name != possible.end();) {
        if (read.contains(*name)) {
            ++name;
            continue;
        }
        // Some of them have been put in place since.
        CheckUnlessMissing(m_storage->DestroyElement(name->c_str()));
        name = possible.erase(name);
    }
}

void Folder::LearnFreshCopies() const
{
    if (m_fresh->possible)
        return;
    const std::vector<std::wstring> left = FreshElementNames(*m_storage.Get());
    m_fresh->possible.emplace(left.begin(), left.end());
}

void Folder::Forget(const std::wstring& freshName) const
{
    if (m_fresh->possible)
        m_fresh->possible->erase(freshName);
}

bool Folder::IsCutShort(const std::wstring& first) const
{
    // Both opens go past m_fresh to the storage. With both names present the old element still
    // counts; with only its own name nothing is left to finish.
    return !OpenStream(first) && OpenStream(FreshName(first));
}

void Folder::FinishReplacement(const std::vector<std::wstring>& names) const
{
    const std::set<std::wstring> present = ElementNames(*m_storage.Get());
    // The order of names matters: the element that IsCutShort tests belongs last, so that an
    // interruption here is recognized again at the next opening.
    for (const std::wstring& name : names) {
        if (present.contains(FreshName(name))) {
            Check(PutInPlace(*m_storage.Get(), name));
            Forget(FreshName(name));
        }
    }
    m_fresh->all = false;
}

ComPtr<IStream> Folder::EnsureStream(const std::wstring& name) const
{
    ComPtr<IStream> stream = FindStream(name);
    // CreateMode carries STGM_CREATE, which replaces an existing element, so creation is tried
    // only when nothing was found.
    if (!stream)
        Check(m_storage->CreateStream(name.c_str(), CreateMode(), 0, 0, stream.Put()));
    return stream;
}

ComPtr<IStorage> Folder::EnsureStorage(const std::wstring& name) const
{
    ComPtr<IStorage> storage = FindStorage(name);
    if (!storage)
        Check(m_storage->CreateStorage(name.c_str(), CreateMode(), 0, 0, storage.Put()));
    return storage;
}

void Folder::Check(HRESULT result) const
{
    if (m_failures == Failures::Described)
        DescribeFailure(result);
    else
        CheckFramework(result);
}

void Folder::CheckUnlessMissing(HRESULT result) const
{
    if (result != STG_E_FILENOTFOUND)
        Check(result);
}

DWORD Folder::CreateMode() const
{
    RequireWritable();
    return OpenMode() | STGM_CREATE;
}

} // namespace qel
