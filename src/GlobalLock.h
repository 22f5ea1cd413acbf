#pragma once

#include "framework/Handles.h"

namespace qel {

/// Takes over a block of global memory, keeps it locked, and frees it when the scope ends.
class CQelGlobalLock
{
public:
    explicit CQelGlobalLock(GlobalMemory memory) : m_memory(std::move(memory)), m_view(m_memory) {}

    /// Null when there is no block.
    BYTE* Data() const { return m_view.Data(); }
    std::size_t Size() const { return m_view.Size(); }

private:
    GlobalMemory m_memory;
    GlobalView m_view;
};

} // namespace qel
