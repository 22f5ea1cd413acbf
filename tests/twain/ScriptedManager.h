#pragma once

#include <windows.h>

#include <cstdint>

/// Plays the source manager and its one source: it receives every call of "DSM_Entry" once it has been handed
/// to the scripted manager's export "SetScript".
struct Script
{
    virtual std::uint16_t Answer(bool toSource, std::uint32_t group, std::uint16_t data,
                                 std::uint16_t message, void* record) = 0;
};
