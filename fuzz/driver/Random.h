#pragma once

#include <cstdint>
#include <iterator>
#include <span>

namespace fuzz {

/// SplitMix64, which gives unrelated sequences for neighbouring states.
class Random
{
public:
    explicit Random(std::uint64_t state) : m_state(state) {}

    /// Choices that depend on nothing but an input, so that a replay makes the same ones.
    explicit Random(std::span<const std::uint8_t> input)
    {
        for (const std::uint8_t byte : input)
            m_state = m_state * 131 + byte;
    }

    /// From 0 up to, but without, the limit; 0 for a limit of 0.
    std::uint32_t Below(std::uint32_t limit)
    {
        std::uint64_t mixed = m_state += 0x9E3779B97F4A7C15;
        mixed = (mixed ^ mixed >> 30) * 0xBF58476D1CE4E5B9;
        mixed = (mixed ^ mixed >> 27) * 0x94D049BB133111EB;
        return (mixed >> 32) * limit >> 32;
    }

    bool OneIn(std::uint32_t cases) { return Below(cases) == 0; }

    const auto& Among(const auto& values) { return values[Below(std::size(values))]; }

private:
    std::uint64_t m_state = 0;
};

} // namespace fuzz
