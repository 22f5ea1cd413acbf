/*
 * Serves reads from a file, a redirection or memory through one window of bytes. `Take` hands out
 * parts of the window and has `MoveWindow` refill it when the position lies outside; `ReadSome`
 * repeats that until it has enough. Seeking only changes the position, so the source is not
 * touched before the next read. Memory is one window over everything, so it never needs a refill.
 */
#include "kit/codecs/io/Input.h"

#include "kit/codecs/io/Callbacks.h"

#include <algorithm>

namespace kit {
namespace {

// Reading a header costs one small read; the reads grow once pixels are wanted.
constexpr std::size_t kFirstReadBytes = 4096;
constexpr std::size_t kBufferBytes = 64 * 1024;

} // namespace

Input::~Input()
{
    // Set only once the redirection has opened, so one that refused is not closed.
    if (!m_redirection)
        return;
    // What was read ahead belongs to whatever follows the image.
    CallOr(false, [&] { return m_redirection->Seek(std::min(m_position, m_size), SeekOrigin::Begin) >= 0; });
    CallOr(false, [&] { return m_redirection->Close(), true; });
}

Result Input::Open(const std::string& path)
{
    // Allocated here so that later reads need no memory and cannot throw.
    m_buffer.resize(kBufferBytes);
    return path.empty() ? OpenRedirection() : OpenFile(path);
}

Result Input::OpenFile(const std::string& path)
{
    m_file = qel::FileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
    if (!m_file)
        return Result::FileNotFound;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_file, &size))
        return Result::ReadFailed;
    m_size = size.QuadPart;
    return Result::Success;
}

Result Input::OpenRedirection()
{
    Redirection* const redirection = GetRedirection();
    if (!redirection || !CallOr(false, [&] { return redirection->Open(); }))
        return Result::FileNotFound;
    // Stored before the size is asked for, so that the destructor closes the redirection even if
    // that fails.
    m_redirection = redirection;
    const auto size = CallOr<std::int64_t>(-1, [&] { return redirection->Seek(0, SeekOrigin::End); });
    if (size < 0)
        return Result::ReadFailed;
    m_size = size;
    return Result::Success;
}

std::span<const BYTE> Input::Take(std::size_t limit)
{
    // The first test keeps the unsigned subtraction from wrapping when the position lies before
    // the window.
    const bool atHand = m_position >= m_windowStart && m_position - m_windowStart < m_window.size();
    if (!atHand && !MoveWindow()) {
        m_ranOut = true;
        return {};
    }
    const auto rest = m_window.subspan(static_cast<std::size_t>(m_position - m_windowStart));
    const auto taken = rest.first(std::min(limit, rest.size()));
    m_position += taken.size();
    m_furthest = std::max(m_furthest, m_position);
    return taken;
}

std::size_t Input::ReadSome(std::span<BYTE> bytes)
{
    std::size_t count = 0;
    while (count < bytes.size()) {
        const auto taken = Take(bytes.size() - count);
        if (taken.empty())
            break;
        std::ranges::copy(taken, bytes.data() + count);
        count += taken.size();
    }
    return count;
}

std::span<const BYTE> Input::PeekStart(std::span<BYTE> bytes)
{
    const std::uint64_t position = std::exchange(m_position, 0);
    // Limited to the size, so that peeking into a short file does not set `m_ranOut`.
    const std::size_t count = ReadSome(bytes.first(std::min<std::uint64_t>(bytes.size(), m_size)));
    m_position = position;
    return bytes.first(count);
}

bool Input::MoveWindow()
{
    if (Left() == 0)
        return false;
    const auto wanted = std::min<std::uint64_t>(m_position == 0 ? kFirstReadBytes : kBufferBytes, Left());
    const auto room = std::span(m_buffer).first(wanted);
    m_windowStart = m_position;
    // A redirection is the caller's code and may claim more bytes than it was asked for.
    m_window = room.first(std::min(ReadSource(room), room.size()));
    return !m_window.empty();
}

std::size_t Input::ReadSource(std::span<BYTE> bytes)
{
    if (m_redirection) {
        return CallOr<std::size_t>(0, [&] {
            return m_redirection->Seek(m_position, SeekOrigin::Begin) < 0 ? 0 : m_redirection->Read(bytes);
        });
    }
    // The offset goes with each read, split into halves: position 0x100000010 has 1 in the high
    // one and 0x10 in the low one.
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(m_position);
    place.OffsetHigh = static_cast<DWORD>(m_position >> 32);
    DWORD count = 0;
    return ReadFile(m_file, bytes.data(), bytes.size(), &count, &place) ? count : 0;
}

} // namespace kit
