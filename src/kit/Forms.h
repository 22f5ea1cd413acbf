#pragma once

// A pixel kernel with vector forms lists them in a table, the best first and the plain form last. Whoever
// calls it takes the first form that the processor can run, chosen once when the module starts, and one test
// template (tests/kit/FormTest.h) runs every other form against the plain one. A vector form gives the bytes
// of the plain one: the rounding of a stored edit decides its pixels.

#include <array>
#include <cstddef>
#include <string_view>

namespace kit {

/// What a form needs of the processor. Every build assumes SSE2.
enum class Isa
{
    Plain,
    Sse2,
    Avx2,
    /// AVX-512 with byte permutes (`[[gnu::target("avx512bw,avx512vbmi")]]`), which look up 64 bytes in a
    /// table at once.
    Avx512Vbmi,
};

constexpr std::string_view NameOf(Isa isa)
{
    switch (isa) {
    case Isa::Plain:
        return "Plain";
    case Isa::Sse2:
        return "Sse2";
    case Isa::Avx2:
        return "Avx2";
    case Isa::Avx512Vbmi:
        return "Avx512Vbmi";
    }
    return {};
}

/// Whether the processor and the system can run a function marked with the target of `isa`.
inline bool CanRun(Isa isa)
{
    __builtin_cpu_init();
    switch (isa) {
    case Isa::Avx2:
        return __builtin_cpu_supports("avx2");
    case Isa::Avx512Vbmi:
        return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    default:
        return true;
    }
}

template <class Function>
struct Form
{
    Isa isa;
    Function* function;
};

/// The forms of one kernel, the best first and the plain one last.
template <class Function, std::size_t kCount>
using Forms = std::array<Form<Function>, kCount>;

/// The first form that the processor can run.
template <class Function, std::size_t kCount>
Function* Choose(const Forms<Function, kCount>& forms)
{
    static_assert(kCount > 0);
    for (const Form<Function>& form : forms) {
        if (CanRun(form.isa))
            return form.function;
    }
    return forms.back().function;
}

} // namespace kit
