#pragma once

// A record of a metafile seen through its bounds. Its fields are read through them, and every count, offset
// and size that it carries is checked against them before anything is read there.

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <span>

namespace kit::metafile {

class RecordView
{
public:
    explicit RecordView(std::span<const BYTE> bytes) : m_bytes(bytes) {}

    std::size_t Size() const { return m_bytes.size(); }
    const BYTE* Data() const { return m_bytes.data(); }

    /// Zero for a field that lies beyond the record, which the rules then refuse for its size.
    template <class Value>
    Value At(std::uint64_t offset) const
    {
        Value value{};
        if (Holds(offset, 1, sizeof(value)))
            std::memcpy(&value, m_bytes.data() + offset, sizeof(value));
        return value;
    }

    /// Whether `count` items of `each` bytes lie within the record from `offset` on. No product overflows:
    /// the counts are 32-bit and the items small.
    bool Holds(std::uint64_t offset, std::uint64_t count, std::uint64_t each = 1) const
    {
        return offset <= m_bytes.size() && count * each <= m_bytes.size() - offset;
    }

    /// The part that `Holds` allowed, or nothing.
    RecordView Part(std::uint64_t offset, std::uint64_t length) const
    {
        return RecordView(Holds(offset, length) ? m_bytes.subspan(offset, length) : std::span<const BYTE>());
    }

private:
    std::span<const BYTE> m_bytes;
};

} // namespace kit::metafile
