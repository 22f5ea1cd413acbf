/*
 * Forwards each DSM_Entry call to one script, which SetScript must store first, reducing the
 * source to whether one is given.
 */
#include "ScriptedManager.h"

namespace {
Script* g_script;
}

extern "C" __declspec(dllexport) void SetScript(Script* script)
{
    g_script = script;
}

extern "C" __declspec(dllexport) std::uint16_t WINAPI
    DSM_Entry(void*, void* source, std::uint32_t group, std::uint16_t data, std::uint16_t message,
              void* record)
{
    return g_script->Answer(source != nullptr, group, data, message, record);
}
