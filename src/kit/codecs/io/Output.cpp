/*
 * Gathers written bytes in a buffer and passes them to a redirection when it is full, on a move or
 * in `Finish`. While all goes well, the target stands `m_gathered` bytes before `m_position`.
 * After a failure `m_good` stays false and nothing more is sent.
 */
#include "kit/codecs/io/Output.h"

#include "kit/codecs/io/Callbacks.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kit {
namespace {

constexpr std::size_t kGatheredBytes = 256 * 1024;

} // namespace

Output::Output(Redirection& target) : m_target(target), m_buffer(ReusedMemory::Take(kGatheredBytes))
{
    if (!m_buffer)
        throw std::bad_alloc();
    m_good = m_open = CallOr(false, [&] { return target.Open(); });
}

Output::~Output()
{
    // Gathered bytes are not sent here; `Finish` has to be called before.
    if (m_open)
        CallOr(false, [&] { return m_target.Close(), true; });
}

bool Output::Write(std::span<const BYTE> bytes)
{
    m_position += bytes.size();
    m_size = std::max(m_size, m_position);
    while (m_good && !bytes.empty()) {
        const auto part = bytes.first(std::min(bytes.size(), kGatheredBytes - m_gathered));
        // The compiler makes a loop of single bytes of std::copy here.
        std::memcpy(static_cast<BYTE*>(m_buffer.Get()) + m_gathered, part.data(), part.size());
        m_gathered += part.size();
        bytes = bytes.subspan(part.size());
        if (m_gathered == kGatheredBytes)
            Flush();
    }
    return m_good;
}

std::span<BYTE> Output::Room() const
{
    // A full buffer is always written at once.
    return m_good ? std::span(static_cast<BYTE*>(m_buffer.Get()), kGatheredBytes).subspan(m_gathered)
                  : std::span<BYTE>();
}

bool Output::Wrote(std::size_t count)
{
    // `count` must not exceed what `Room` gave, or the test for a full buffer would miss.
    m_position += count;
    m_size = std::max(m_size, m_position);
    m_gathered += count;
    if (m_gathered == kGatheredBytes)
        Flush();
    return m_good;
}

bool Output::Seek(std::uint64_t position)
{
    // The target is moved no further than the end, and zeros fill the rest: with 100 bytes
    // written, seeking to 120 adds 20.
    const std::uint64_t within = std::min(position, m_size);
    if (within != m_position) {
        m_good = Flush() && CallOr(false, [&] { return m_target.Seek(within, SeekOrigin::Begin) >= 0; });
        m_position = within;
    }
    while (m_good && m_position < position)
        WriteValue(BYTE{0});
    return m_good;
}

Result Output::Finish()
{
    // Returns to the end first, in case an earlier part was rewritten last.
    return Seek(m_size) && Flush() ? Result::Success : Result::WriteFailed;
}

bool Output::Flush()
{
    // A short write counts as a failure.
    if (m_good && m_gathered != 0)
        m_good = CallOr(false, [&] { return m_target.Write(Gathered()) == m_gathered; });
    m_gathered = 0;
    return m_good;
}

} // namespace kit
