#pragma once

// The one test template for the forms of a pixel kernel (kit/Forms.h). Each vector form is a test of its own,
// named after it, that runs over rows of every width from 1 to 111 at odd offsets, beside the plain form, and
// must give its bytes and leave the guard after the last byte alone. A form that the processor cannot run is
// skipped by name.

#include "kit/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace test {

template <class Function>
struct FormUnderTest
{
    kit::Form<Function> tried;
    Function* plain;
};

/// Every form but the plain one, each beside the plain one.
template <class Function, std::size_t kCount>
auto VectorForms(const kit::Forms<Function, kCount>& forms)
{
    std::vector<FormUnderTest<Function>> tried;
    for (std::size_t i = 0; i + 1 < kCount; ++i)
        tried.push_back({forms[i], forms.back().function});
    return testing::ValuesIn(tried);
}

struct FormName
{
    template <class Function>
    std::string operator()(const testing::TestParamInfo<FormUnderTest<Function>>& info) const
    {
        return std::string(kit::NameOf(info.param.tried.isa));
    }
};

/// Bytes that start at an odd offset into their buffer, followed by guard bytes.
class GuardedBytes
{
public:
    static constexpr std::size_t kGuard = 16;

    /// The bytes hold the guard's pattern until they are written. It differs with the count, so that a kernel
    /// that writes beyond one buffer what it read beyond another cannot keep the guard whole by chance.
    GuardedBytes(std::size_t count, std::size_t offset)
        : m_offset(offset), m_count(count), m_buffer(offset + count + kGuard)
    {
        for (std::size_t i = 0; i < m_buffer.size(); ++i)
            m_buffer[i] = GuardByte(i);
    }

    /// Fills the bytes with noise that depends on the seed alone.
    GuardedBytes& Noise(unsigned seed)
    {
        std::minstd_rand random(seed);
        for (std::uint8_t& byte : Bytes())
            byte = static_cast<std::uint8_t>(random() >> 7);
        return *this;
    }

    std::span<std::uint8_t> Bytes() { return {m_buffer.data() + m_offset, m_count}; }
    std::span<const std::uint8_t> Bytes() const { return {m_buffer.data() + m_offset, m_count}; }
    std::uint8_t* Data() { return Bytes().data(); }
    const std::uint8_t* Data() const { return Bytes().data(); }

    bool GuardIsWhole() const
    {
        for (std::size_t i = m_offset + m_count; i < m_buffer.size(); ++i) {
            if (m_buffer[i] != GuardByte(i))
                return false;
        }
        return true;
    }

private:
    std::uint8_t GuardByte(std::size_t i) const
    {
        return static_cast<std::uint8_t>(0xA5 + 0x3B * i + 7 * m_count);
    }

    std::size_t m_offset;
    std::size_t m_count;
    std::vector<std::uint8_t> m_buffer;
};

template <class Function>
class FormTest : public testing::TestWithParam<FormUnderTest<Function>>
{
protected:
    static constexpr int kWidestRow = 111;
    static constexpr std::size_t kOffsets[] = {1, 3, 7};

    void SetUp() override
    {
        const kit::Isa isa = this->GetParam().tried.isa;
        if (!kit::CanRun(isa))
            GTEST_SKIP() << "this processor cannot run the " << kit::NameOf(isa) << " form";
    }

    Function* Tried() const { return this->GetParam().tried.function; }
    Function* Plain() const { return this->GetParam().plain; }

    /// Calls `check(width, offset)` for every width and offset, and stops at the first that fails.
    template <class Check>
    void ForEachRow(Check check)
    {
        for (const std::size_t offset : kOffsets) {
            for (int width = 1; width <= kWidestRow; ++width) {
                SCOPED_TRACE(testing::Message() << "width " << width << ", offset " << offset);
                check(width, offset);
                if (this->HasFailure())
                    return;
            }
        }
    }

    /// The bytes that the tried form wrote equal those of the plain form, and neither passed the end.
    static void ExpectSameBytes(const GuardedBytes& tried, const GuardedBytes& plain)
    {
        EXPECT_TRUE(plain.GuardIsWhole());
        EXPECT_TRUE(tried.GuardIsWhole());
        EXPECT_TRUE(std::ranges::equal(tried.Bytes(), plain.Bytes()));
    }
};

} // namespace test
