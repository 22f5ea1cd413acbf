#include "driver/Mutator.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace fuzz {
namespace {

constexpr std::size_t kLongestBody = 16 * 1024;
constexpr std::uint32_t kLongestRun = 48;

constexpr std::uint32_t kIntegers[] = {
    0,          1,          2,          3,          4,          8,         16,        24,
    32,         64,         0x7F,       0x80,       0xFF,       0x100,     0x3FF,     0x1000,
    0x7FFF,     0x8000,     0xFFFE,     0xFFFF,     0x10000,    0xFFFFFF,  0x1000000, 0x10000000,
    0x40000000, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF};

constexpr double kReals[] = {0,
                             0.25,
                             0.75,
                             1,
                             3,
                             100,
                             1e4,
                             1e6,
                             0x1p31 - 1,
                             0x1p31,
                             1e18,
                             3e38,
                             1e-3,
                             1e-9,
                             1e-40,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};

constexpr std::string_view kNumerals[] = {"",           "0",
                                          "1",          "2",
                                          "3",          "5",
                                          "64",         "255",
                                          "256",        "932",
                                          "1000",       "1200",
                                          "1500",       "32767",
                                          "32768",      "65001",
                                          "65535",      "65536",
                                          "2147483647", "2147483648",
                                          "4294967295", "99999999999999999999",
                                          "0.00001",    "1e5",
                                          "3e38",       "1e-45",
                                          "nan",        "inf"};

class Editor
{
public:
    Editor(Bytes& bytes, const Seeds& seeds, Random& random)
        : m_bytes(bytes), m_seeds(seeds), m_random(random)
    {
    }

    /// Most edits of a record leave its later fields where they are.
    void EditRecord()
    {
        static constexpr Edit kEdits[] = {
            &Editor::FlipBit,    &Editor::FlipBit,    &Editor::PutByte,    &Editor::PutByte,
            &Editor::Nudge,      &Editor::Nudge,      &Editor::Nudge,      &Editor::PutInteger,
            &Editor::PutInteger, &Editor::PutInteger, &Editor::PutInteger, &Editor::PutReal,
            &Editor::PutReal,    &Editor::PutReal,    &Editor::Overlay,    &Editor::Splice,
            &Editor::Erase,      &Editor::Repeat,     &Editor::Truncate,   &Editor::PutNumeral};
        (this->*m_random.Among(kEdits))();
    }

    void EditText()
    {
        static constexpr Edit kEdits[] = {&Editor::PutNumeral, &Editor::PutNumeral, &Editor::PutNumeral,
                                          &Editor::Splice,     &Editor::Erase,      &Editor::Repeat,
                                          &Editor::EditRecord};
        (this->*m_random.Among(kEdits))();
    }

private:
    using Edit = void (Editor::*)();

    /// Half of the edits go to the first bytes, where the headers are.
    std::size_t Place()
    {
        constexpr std::size_t kHeader = 128;
        return m_random.Below(m_random.OneIn(2) ? std::min(m_bytes.size(), kHeader) : m_bytes.size());
    }

    Bytes RunOf(const Bytes& source, std::size_t at)
    {
        const std::size_t length =
            std::min<std::size_t>(1 + m_random.Below(m_random.Below(kLongestRun)), source.size() - at);
        return {source.begin() + at, source.begin() + at + length};
    }

    Bytes RunOfAnySeed()
    {
        const Bytes& other = m_random.Among(m_seeds).body;
        return RunOf(other, m_random.Below(other.size()));
    }

    void Put(std::span<const std::uint8_t> run)
    {
        const std::size_t at = Place();
        std::copy_n(run.begin(), std::min(run.size(), m_bytes.size() - at), m_bytes.begin() + at);
    }

    void PutValue(auto value) { Put({reinterpret_cast<const std::uint8_t*>(&value), sizeof(value)}); }

    void Replace(std::size_t at, std::size_t length, const auto& run)
    {
        m_bytes.insert(m_bytes.erase(m_bytes.begin() + at, m_bytes.begin() + at + length), run.begin(),
                       run.end());
    }

    void FlipBit()
    {
        const std::size_t at = Place();
        m_bytes[at] ^= 1 << m_random.Below(8);
    }

    void Nudge()
    {
        const std::size_t at = Place();
        m_bytes[at] += m_random.Below(9) - 4;
    }

    void PutByte() { PutValue(static_cast<std::uint8_t>(m_random.Below(256))); }

    void PutInteger()
    {
        const std::uint32_t value = m_random.Among(kIntegers);
        Bytes run(1 << m_random.Below(3));
        for (std::size_t i = 0; i < run.size(); ++i)
            run[i] = value >> 8 * i;
        if (m_random.OneIn(3))
            std::ranges::reverse(run);
        Put(run);
    }

    void PutReal()
    {
        const double magnitude = m_random.Among(kReals);
        const double value = m_random.OneIn(3) ? -magnitude : magnitude;
        if (m_random.OneIn(2))
            PutValue(value);
        else
            PutValue(static_cast<float>(value));
    }

    void PutNumeral()
    {
        const auto isDigit = [](std::uint8_t c) { return std::isdigit(c) || c == '.'; };
        const auto first =
            std::find_if(m_bytes.begin() + m_random.Below(m_bytes.size()), m_bytes.end(), isDigit);
        std::string numeral = m_random.OneIn(4) ? "-" : "";
        numeral += m_random.OneIn(3) ? std::to_string(m_random.Below(m_random.Below(2000)))
                                     : std::string(m_random.Among(kNumerals));
        Replace(first - m_bytes.begin(), std::find_if_not(first, m_bytes.end(), isDigit) - first, numeral);
    }

    void Overlay() { Put(RunOfAnySeed()); }

    void Splice()
    {
        const Bytes run = RunOfAnySeed();
        Replace(m_random.Below(m_bytes.size() + 1), 0, run);
    }

    void Erase()
    {
        const std::size_t at = m_random.Below(m_bytes.size());
        Replace(at, RunOf(m_bytes, at).size(), Bytes());
    }

    /// Now and then so often that nesting and lists meet their limits.
    void Repeat()
    {
        const std::size_t at = m_random.Below(m_bytes.size());
        const Bytes run = RunOf(m_bytes, at);
        Bytes copies;
        for (auto count = 1 + m_random.Below(m_random.OneIn(32) ? 2000 : 4);
             count > 0 && m_bytes.size() + copies.size() < kLongestBody; --count)
            copies.insert(copies.end(), run.begin(), run.end());
        Replace(at, 0, copies);
    }

    void Truncate() { m_bytes.resize(m_random.Below(m_bytes.size())); }

    Bytes& m_bytes;
    const Seeds& m_seeds;
    Random& m_random;
};

} // namespace

Bytes Joined(const Seed& seed)
{
    Bytes input = seed.head;
    input.insert(input.end(), seed.body.begin(), seed.body.end());
    return input;
}

Bytes Mutate(const Target& target, const Seeds& seeds, Random random)
{
    constexpr int kEditCounts[] = {1, 1, 1, 2, 2, 2, 3, 4, 8};
    Seed seed = random.Among(seeds);
    Editor editor(seed.body, seeds, random);
    for (int edits = random.Among(kEditCounts); edits > 0 && !seed.body.empty(); --edits)
        target.isText ? editor.EditText() : editor.EditRecord();

    Bytes input = Joined(seed);
    if (target.repair)
        target.repair(input);
    return input;
}

} // namespace fuzz
