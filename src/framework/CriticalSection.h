#pragma once

#include "framework/Handles.h"

namespace qel {

/// A recursive lock for the standard guards. MinGW's own mutexes allocate on their first use and never free.
class CriticalSection : Immovable
{
public:
    CriticalSection() { InitializeCriticalSection(&m_section); }
    ~CriticalSection() { DeleteCriticalSection(&m_section); }

    void lock() { EnterCriticalSection(&m_section); }
    void unlock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

} // namespace qel
