// The engine's own fill, which this program is linked with as the engine is, against a plain loop that the
// compiler cannot turn into a call of it.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace keyer {
namespace {

// Every length up to several stores, at every alignment, with guard bytes on both sides; and values whose
// low byte alone counts.
TEST(Memset, FillsJustTheBytesAskedAtAnyAlignmentAndLength)
{
    constexpr unsigned char kGuard = 0xA5;
    constexpr int kGuardBytes = 32;
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 80; ++length)
        lengths.push_back(length);
    lengths.insert(lengths.end(), {255, 256, 257, 4095, 70001});
    for (const int value : {0, 0xFF, -1, 0x1234, 7}) {
        for (const std::size_t length : lengths) {
            for (std::size_t offset = 0; offset < 16; ++offset) {
                // A vector's own fill would be the fill tested.
                std::vector<unsigned char> block(length + 2 * kGuardBytes + 16);
                for (unsigned char& byte : block)
                    *static_cast<volatile unsigned char*>(&byte) = kGuard;
                unsigned char* const target = block.data() + kGuardBytes + offset;
                // Through a pointer that the compiler cannot see into, so that the call stays a call.
                void* (*volatile fill)(void*, int, std::size_t) = std::memset;
                EXPECT_EQ(fill(target, value, length), target);
                int wrong = 0;
                for (std::size_t i = 0; i < block.size(); ++i) {
                    const volatile unsigned char* const byte = &block[i];
                    const bool inside = byte >= target && byte < target + length;
                    wrong += *byte != (inside ? static_cast<unsigned char>(value) : kGuard);
                }
                ASSERT_EQ(wrong, 0) << "value " << value << ", length " << length << ", offset " << offset;
            }
        }
    }
}

} // namespace
} // namespace keyer
