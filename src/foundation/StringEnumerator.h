#pragma once

#include "framework/Enumerator.h"

#include <new>
#include <string>

namespace qel {

/// Hands out strings in task memory, which the caller frees.
struct CopyTaskString
{
    using Stored = std::wstring;
    using Item = LPOLESTR;

    static Item Copy(const Stored& text)
    {
        const auto copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
        if (!copy)
            throw std::bad_alloc();
        std::copy_n(text.c_str(), text.size() + 1, copy);
        return copy;
    }

    static void Free(Item& text) { CoTaskMemFree(text); }
};

using CQelStringEnumerator = Enumerator<IEnumString, CopyTaskString>;

} // namespace qel
