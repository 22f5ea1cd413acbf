#pragma once

// The 16-byte keys under which a cache keeps things, and the names of the elements that hold them.

#include <objbase.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace qel {

/// Byte by byte as they lie in memory: the order of the stored index.
struct KeyOrder
{
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

using KeySet = std::set<GUID, KeyOrder>;

template <class Value>
using KeyMap = std::map<GUID, Value, KeyOrder>;

/// 25 digits and capital letters.
std::wstring FormatImageStreamName(const GUID& key);

/// Of an image or a preview. It takes all the 31 characters that a storage allows.
inline std::wstring ImageElementName(const GUID& key)
{
    return L"Image#" + FormatImageStreamName(key);
}

inline std::wstring ObjectElementName(const GUID& key)
{
    return L"#" + FormatImageStreamName(key);
}

} // namespace qel
