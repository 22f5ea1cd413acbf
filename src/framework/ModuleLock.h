#pragma once

#include "framework/Handles.h"

#include <atomic>

namespace qel {

/// Keeps the module loaded. Every object that the module hands out holds one, and so does every server lock
/// that a host has taken and not yet given back.
class ModuleLock : Immovable
{
public:
    ModuleLock() { ++s_objects; }
    ~ModuleLock() { --s_objects; }

    /// For an object that the module makes once and hands out by reference, such as a class factory.
    static void HoldForObject() { ++s_objects; }
    static void ReleaseForObject() { --s_objects; }

    static void LockServer() { ++s_serverLocks; }

    /// Gives back one server lock. They are counted apart from the objects, so that a host that gives back
    /// more than it took can never release the hold of a living object.
    static void UnlockServer()
    {
        long held = s_serverLocks;
        while (held > 0 && !s_serverLocks.compare_exchange_weak(held, held - 1)) {
        }
    }

    static bool IsHeld() { return s_objects > 0 || s_serverLocks > 0; }

private:
    static inline std::atomic<long> s_objects;
    static inline std::atomic<long> s_serverLocks;
};

} // namespace qel
