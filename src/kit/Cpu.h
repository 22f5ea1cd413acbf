#pragma once

namespace kit {

/// Whether the processor and the system can run a function marked `[[gnu::target("avx2")]]`.
inline bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

/// The same for `[[gnu::target("avx512bw,avx512vbmi")]]`, which looks up 64 bytes in a table at once.
inline bool HasBytePermutes()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
}

} // namespace kit
