#pragma once

#include "framework/Handles.h"

#include <atomic>

namespace qel {

/// Keeps the module loaded. Every object that the module hands out holds one.
class ModuleLock : Immovable
{
public:
    ModuleLock() { Acquire(); }
    ~ModuleLock() { Release(); }

    static void Acquire() { ++s_count; }
    static void Release() { --s_count; }
    static bool IsHeld() { return s_count > 0; }

private:
    static inline std::atomic<long> s_count;
};

} // namespace qel
