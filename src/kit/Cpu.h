#pragma once

namespace kit {

/// Whether the processor and the system can run a function marked `[[gnu::target("avx2")]]`.
inline bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

} // namespace kit
