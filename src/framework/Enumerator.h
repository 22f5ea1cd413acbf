#pragma once

#include "framework/FrameworkException.h"
#include "framework/SimpleObject.h"

#include <algorithm>
#include <vector>

namespace qel {

/// How an enumerator hands out plain records. A policy for items that own something has the same members.
template <class Record>
struct CopyRecord
{
    using Stored = Record;
    using Item = Record;

    /// The caller's copy; may throw.
    static Item Copy(const Stored& stored) { return stored; }
    /// Takes back a copy that will not reach the caller after all.
    static void Free(Item&) {}
};

/// A COM enumerator over its own copy of a list. A clone starts at the first item.
template <class Interface, class Policy>
class Enumerator final : public SimpleObject<Interface>
{
public:
    using Item = typename Policy::Item;

    explicit Enumerator(std::vector<typename Policy::Stored> items) : m_items(std::move(items)) {}

    STDMETHODIMP Next(ULONG wanted, Item* items, ULONG* fetched) override
    {
        if (fetched)
            *fetched = 0;
        if (wanted != 0 && !items)
            return E_POINTER;
        std::fill_n(items, wanted, Item{});

        const ULONG count = std::min(wanted, Remaining());
        ULONG copied = 0;
        try {
            for (; copied < count; ++copied, ++m_position)
                items[copied] = Policy::Copy(m_items[m_position]);
        } catch (...) {
            std::for_each_n(items, copied, Policy::Free);
            std::fill_n(items, copied, Item{});
            return StandardResultOfCurrentException();
        }
        if (fetched)
            *fetched = count;
        return count == wanted ? S_OK : S_FALSE;
    }

    STDMETHODIMP Skip(ULONG wanted) override
    {
        const ULONG count = std::min(wanted, Remaining());
        m_position += count;
        return count == wanted ? S_OK : S_FALSE;
    }

    STDMETHODIMP Reset() override
    {
        m_position = 0;
        return S_OK;
    }

    STDMETHODIMP Clone(Interface** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        try {
            *copy = MakeObject<Enumerator>(m_items).Detach();
            return S_OK;
        } catch (...) {
            return StandardResultOfCurrentException();
        }
    }

private:
    ULONG Remaining() const { return m_items.size() - m_position; }

    const std::vector<typename Policy::Stored> m_items;
    ULONG m_position = 0;
};

} // namespace qel
