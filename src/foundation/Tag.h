#pragma once

#include "foundation/Archive.h"

#include <exception>
#include <map>

namespace qel {

/// Named values that a host attaches to an image or an archive. Names are compared byte for byte.
class CQelTagMap
{
public:
    CQelTagMap() = default;
    /// Leaves out the tags whose value is empty.
    CQelTagMap(const CQelTagMap& other);
    CQelTagMap(CQelTagMap&&) = default;
    CQelTagMap& operator=(CQelTagMap&&) = default;

    /// Stores a copy, unless the value equals the current one; an absent tag counts as empty. Answers whether
    /// it did. Two values of one type that cannot be compared raise E_INVALIDARG.
    bool SetTag(const std::string& name, const VARIANT& value);
    /// Null when there is no such tag.
    const Variant* Find(const std::string& name) const;
    /// A copy of the value; empty when there is no such tag.
    Variant ValueOf(const std::string& name) const;

    /// Both answer whether there was anything to remove.
    bool RemoveKey(const std::string& name);
    bool RemoveAll();

    std::size_t size() const { return m_tags.size(); }
    auto begin() const { return m_tags.begin(); }
    auto end() const { return m_tags.end(); }

private:
    std::map<std::string, Variant> m_tags;
};

/// A value that is kept outlives the call that sets it, so it must not refer to a variable of the caller's.
Variant CopyOfValue(const VARIANT& value);

/// The tag block. Reading empties the map first, and a failure leaves in it the tags read so far.
CQelArchive& operator<<(CQelArchive& archive, const CQelTagMap& tags);
CQelArchive& operator>>(CQelArchive& archive, CQelTagMap& tags);

/// An image, as far as the tags of its load are concerned.
class TagOwner
{
public:
    virtual void LoadTags(CQelTagMap tags) = 0;

protected:
    ~TagOwner() = default;
};

/// The tags that a load reads. They reach the owner when the load ends, whichever way it does.
class CQelPendingTagMap : public CQelTagMap, Immovable
{
public:
    explicit CQelPendingTagMap(TagOwner& owner) : m_owner(owner) {}
    ~CQelPendingTagMap() noexcept(false);

private:
    TagOwner& m_owner;
    int m_failuresAtStart = std::uncaught_exceptions();
};

} // namespace qel
