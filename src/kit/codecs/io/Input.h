#pragma once

#include "framework/Handles.h"
#include "kit/Result.h"
#include "kit/codecs/Redirection.h"

#include <string>
#include <vector>

namespace kit {

/// The bytes of an image file, wherever they lie. Only `Open` can throw, so libraries may call the rest.
class Input : qel::Immovable
{
public:
    Input() = default;
    explicit Input(std::span<const BYTE> memory) : m_window(memory), m_size(memory.size()) {}
    ~Input();

    /// Opens a file, or the thread's redirection when the path is empty.
    Result Open(const std::string& path);

    std::uint64_t Size() const { return m_size; }
    std::uint64_t Position() const { return m_position; }
    std::uint64_t Left() const { return m_position < m_size ? m_size - m_position : 0; }
    /// The position after the last of the bytes read so far.
    std::uint64_t Furthest() const { return m_furthest; }
    void Seek(std::uint64_t position) { m_position = position; }
    void Skip(std::uint64_t count) { m_position += count; }

    /// Takes up to `limit` bytes without copying them; none at the end. They last until the next read.
    std::span<const BYTE> Take(std::size_t limit = SIZE_MAX);
    /// Answers the bytes read, fewer than asked for at the end.
    std::size_t ReadSome(std::span<BYTE> bytes);
    bool Read(std::span<BYTE> bytes) { return ReadSome(bytes) == bytes.size(); }
    /// Copies the first bytes of the file, as many as it has, and stays where it is.
    std::span<const BYTE> PeekStart(std::span<BYTE> bytes);

    template <class Value>
    bool ReadValue(Value& value)
    {
        return Read({reinterpret_cast<BYTE*>(&value), sizeof value});
    }

    /// Whether a read has asked for bytes that it could not have.
    bool RanOut() const { return m_ranOut; }
    /// Why a decoder gave up, when it knows no better.
    Result Fault() const { return m_ranOut ? Result::ReadFailed : Result::Malformed; }

private:
    Result OpenFile(const std::string& path);
    Result OpenRedirection();
    bool MoveWindow();
    std::size_t ReadSource(std::span<BYTE> bytes);

    qel::FileHandle m_file;
    Redirection* m_redirection = nullptr;
    std::vector<BYTE> m_buffer;
    std::span<const BYTE> m_window; ///< The bytes at hand: all of them when they lie in memory.
    std::uint64_t m_windowStart = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_furthest = 0;
    std::uint64_t m_size = 0;
    bool m_ranOut = false;
};

} // namespace kit
