#pragma once

// The 16-byte keys under which a cache keeps things, and the names of the elements that hold them.

#include "framework/Com.h"

#include <map>
#include <set>
#include <string>

namespace qel {

using KeySet = std::set<GUID, GuidOrder>;

template <class Value>
using KeyMap = std::map<GUID, Value, GuidOrder>;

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
