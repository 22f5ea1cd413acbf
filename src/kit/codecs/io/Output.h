#pragma once

#include "framework/Handles.h"
#include "kit/Result.h"
#include "kit/codecs/Redirection.h"
#include "kit/codecs/io/ReusedMemory.h"

namespace kit {

/// Gathers what an encoder writes into large writes. After a failure every call fails. Only the constructor
/// can throw, so libraries may call the rest.
class Output : qel::Immovable
{
public:
    explicit Output(Redirection& target);
    ~Output();

    bool Write(std::span<const BYTE> bytes);

    template <class Value>
    bool WriteValue(const Value& value)
    {
        return Write({reinterpret_cast<const BYTE*>(&value), sizeof value});
    }

    /// Where an encoder may write in place, never empty but after a failure; `Wrote` then counts what it
    /// wrote there, and the room lasts until the next call.
    std::span<BYTE> Room() const;
    bool Wrote(std::size_t count);

    std::uint64_t Position() const { return m_position; }
    std::uint64_t Size() const { return m_size; }
    /// Going beyond the end adds zeros.
    bool Seek(std::uint64_t position);

    /// Writes what is still gathered and goes to the end.
    Result Finish();

private:
    std::span<BYTE> Gathered() const { return {static_cast<BYTE*>(m_buffer.Get()), m_gathered}; }
    bool Flush();

    Redirection& m_target;
    qel::Owned<void*, ReusedMemory::Give> m_buffer;
    std::size_t m_gathered = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_size = 0;
    bool m_open = false;
    bool m_good = false;
};

} // namespace kit
