#pragma once

// The 16-byte keys under which a cache keeps things, and the names of the elements that hold them.

#include "foundation/ItemKey.h"
#include "framework/Com.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace qel {

using KeySet = std::set<GUID, GuidOrder>;

/// Keys in order, each once, in one block: for a set that is made whole and then only searched.
class KeyList
{
public:
    KeyList() = default;
    explicit KeyList(const KeySet& keys) : m_keys(keys.begin(), keys.end()) {}
    /// In any order, repeats allowed.
    explicit KeyList(std::vector<GUID> keys);

    bool empty() const { return m_keys.empty(); }
    std::size_t size() const { return m_keys.size(); }
    auto begin() const { return m_keys.begin(); }
    auto end() const { return m_keys.end(); }
    bool contains(const GUID& key) const { return std::ranges::binary_search(m_keys, key, GuidOrder()); }

private:
    std::vector<GUID> m_keys;
};

/// Spreads the keys of an archive's items over its low bits, for an open table of them.
struct ItemKeyHash
{
    std::size_t operator()(const CQelItemKey& key) const;
};

/// 25 digits and capital letters, held in place: a cache compares the names of all its images.
using ImageStreamName = std::array<char, 25>;

ImageStreamName ImageStreamNameOf(const GUID& key);
std::wstring FormatImageStreamName(const GUID& key);

/// Of an image or a preview. It takes all the 31 characters that a storage allows.
std::wstring ImageElementName(const ImageStreamName& name);

inline std::wstring ImageElementName(const GUID& key)
{
    return ImageElementName(ImageStreamNameOf(key));
}

inline std::wstring ObjectElementName(const GUID& key)
{
    return L"#" + FormatImageStreamName(key);
}

} // namespace qel
