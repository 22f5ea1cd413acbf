#pragma once

// A record of several elements of one storage is replaced so that, whichever storage call fails, a reader
// finds the whole earlier record or the whole new one. A storage that is not transacted takes every call at
// once, and the host may hold no other copy.
//
// Every element is first written whole under its fresh name. Destroying the first element, which a reader
// opens first, is the moment at which the new record counts; then each fresh copy takes its element's place,
// the first one last. A reader that finds the first element gone and its fresh copy there reads the fresh
// copy of every element that has one.

#include "foundation/Archive.h"
#include "framework/Com.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qel {

/// Where an element's next content is written until it is whole. It has the element's length, so that it
/// stays within the 31 characters that a storage allows.
std::wstring FreshName(const std::wstring& name);

bool IsFreshName(const std::wstring& name);

/// The fresh copy of an element takes its place; the element, if there is one, goes. Answers the first
/// failure.
HRESULT PutInPlace(IStorage& storage, const std::wstring& name) noexcept;

/// Of the elements of a storage.
std::set<std::wstring> ElementNames(IStorage& storage);
/// Of the elements of a storage whose names are fresh ones, in no order.
std::vector<std::wstring> FreshElementNames(IStorage& storage);

/// Writes a new record in the place of the one that a storage holds.
class Replacement
{
public:
    /// `names` are all the elements that the record can have, the first first. What an earlier replacement
    /// left is finished or taken away before anything is written.
    Replacement(IStorage& storage, std::vector<std::wstring> names);

    IStorage& Storage() const { return *m_storage.Get(); }
    /// The fresh copy of one of the names, empty. An element that is not written again stays as it is.
    std::unique_ptr<CQelArchive> CreateStream(const wchar_t* name);
    /// Puts the fresh copies in place. The first element must have been written.
    void Commit();

private:
    ComPtr<IStorage> m_storage;
    std::vector<std::wstring> m_names;
    std::set<std::wstring> m_written;
    /// The storage holds nothing of the record, which is then written straight under its names.
    bool m_direct = false;
};

/// Reads a record that a replacement may have left between its two states.
class ReplacedRecord
{
public:
    ReplacedRecord(IStorage& storage, const wchar_t* first);

    IStorage& Storage() const { return m_storage; }
    /// As those of ArchiveStream.h.
    std::unique_ptr<CQelArchive> OpenStream(const wchar_t* name) const;
    std::unique_ptr<CQelArchive> FindStream(const wchar_t* name) const;

private:
    IStorage& m_storage;
    /// The fresh copies are the record.
    bool m_fresh;
};

} // namespace qel
