#include "foundation/Replacement.h"

#include "foundation/ArchiveStream.h"
#include "framework/ComError.h"
#include "framework/Handles.h"
#include "framework/Persistence.h"

#include <algorithm>
#include <new>

namespace qel {

namespace {

/// No element name of the module begins with it.
constexpr wchar_t kFreshMark = L'~';

} // namespace

namespace {

template <class Names>
Names NamesOf(IStorage& storage, bool freshOnly)
{
    ComPtr<IEnumSTATSTG> elements;
    CheckFramework(storage.EnumElements(0, nullptr, 0, elements.Put()));
    Names names;
    for (STATSTG element; elements->Next(1, &element, nullptr) == S_OK;) {
        const Owned<wchar_t*, CoTaskMemFree> name(element.pwcsName);
        if (!freshOnly || name.Get()[0] == kFreshMark)
            names.insert(names.end(), name.Get());
    }
    return names;
}

} // namespace

std::set<std::wstring> ElementNames(IStorage& storage)
{
    return NamesOf<std::set<std::wstring>>(storage, false);
}

std::vector<std::wstring> FreshElementNames(IStorage& storage)
{
    return NamesOf<std::vector<std::wstring>>(storage, true);
}

std::wstring FreshName(const std::wstring& name)
{
    return kFreshMark + name.substr(1);
}

bool IsFreshName(const std::wstring& name)
{
    return name.starts_with(kFreshMark);
}

HRESULT PutInPlace(IStorage& storage, const std::wstring& name) noexcept
try {
    const std::wstring fresh = FreshName(name);
    if (const HRESULT result = storage.DestroyElement(name.c_str());
        FAILED(result) && result != STG_E_FILENOTFOUND)
        return result;
    return storage.RenameElement(fresh.c_str(), name.c_str());
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
}

Replacement::Replacement(IStorage& storage, std::vector<std::wstring> names)
    : m_storage(&storage), m_names(std::move(names))
{
    const std::set<std::wstring> present = ElementNames(storage);
    m_direct = std::ranges::none_of(m_names, [&](const std::wstring& name) {
        return present.contains(name) || present.contains(FreshName(name));
    });
    if (m_direct)
        return;
    const std::wstring& first = m_names.front();
    const bool cutShort = present.contains(FreshName(first)) && !present.contains(first);
    for (auto name = m_names.rbegin(); name != m_names.rend(); ++name) {
        if (!present.contains(FreshName(*name)))
            continue;
        if (cutShort)
            CheckFramework(PutInPlace(storage, *name));
        else
            CheckFramework(storage.DestroyElement(FreshName(*name).c_str()));
    }
    // Without it, a replacement that failed before it counted would look like one that failed after.
    if (!cutShort && !present.contains(first))
        qel::CreateStream(storage, first.c_str());
}

std::unique_ptr<CQelArchive> Replacement::CreateStream(const wchar_t* name)
{
    m_written.insert(name);
    return qel::CreateStream(*m_storage.Get(), m_direct ? name : FreshName(name).c_str());
}

void Replacement::Commit()
{
    const std::wstring& first = m_names.front();
    if (!m_written.contains(first))
        throw FrameworkOleException(E_UNEXPECTED);
    if (m_direct)
        return;
    CheckFramework(m_storage->DestroyElement(first.c_str()));
    // The new record counts from here on, and a failure is no longer one of the save: its reader finishes
    // what is left undone.
    for (const std::wstring& name : m_names) {
        if (name != first && m_written.contains(name) && FAILED(PutInPlace(*m_storage.Get(), name)))
            return;
    }
    PutInPlace(*m_storage.Get(), first);
}

ReplacedRecord::ReplacedRecord(IStorage& storage, const wchar_t* first)
    : m_storage(storage),
      m_fresh(!qel::FindStream(storage, first) && qel::FindStream(storage, FreshName(first).c_str()))
{
}

std::unique_ptr<CQelArchive> ReplacedRecord::OpenStream(const wchar_t* name) const
{
    auto stream = FindStream(name);
    if (!stream)
        throw FrameworkOleException(STG_E_FILENOTFOUND);
    return stream;
}

std::unique_ptr<CQelArchive> ReplacedRecord::FindStream(const wchar_t* name) const
{
    if (m_fresh) {
        if (auto fresh = qel::FindStream(m_storage, FreshName(name).c_str()))
            return fresh;
    }
    return qel::FindStream(m_storage, name);
}

} // namespace qel
