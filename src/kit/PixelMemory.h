#pragma once

#include "framework/Handles.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace kit {

/// The memory behind a bitmap's pixels. A plain block refers to no code, so a companion module may make
/// one that outlives the module. Several holders may share a plain block; its bytes are then read-only to
/// all of them.
class PixelMemory
{
public:
    /// A DIB section, which a device context keeps alive while it draws into it.
    using Section = std::shared_ptr<qel::GdiBitmap>;

    /// What a new block holds.
    enum class Contents
    {
        Zeros,
        /// Whatever a block that is used again held, for a caller that writes every byte.
        Any,
    };

    PixelMemory() = default;
    /// Empty when there is no room for it.
    explicit PixelMemory(std::size_t size, Contents contents = Contents::Zeros);
    PixelMemory(Section section, BYTE* bits) : m_section(std::move(section)), m_data(bits) {}
    PixelMemory(PixelMemory&& other) noexcept { Swap(other); }
    PixelMemory& operator=(PixelMemory&& other) noexcept;
    ~PixelMemory() { Release(); }

    /// Another holder of the same plain block; empty for a DIB section, which a device context may change
    /// behind its holders' backs.
    PixelMemory Share() const;
    /// Whether another holder has the same block.
    bool IsShared() const { return m_head && m_head->holders.load(std::memory_order_acquire) > 1; }

    BYTE* Data() const { return m_data; }
    const Section& GetSection() const { return m_section; }

private:
    /// Lies in front of a plain block's bytes.
    struct Head
    {
        std::atomic<long> holders;
        bool large;
    };

    void Swap(PixelMemory& other) noexcept;
    void Release() noexcept;

    Head* m_head = nullptr;
    Section m_section;
    BYTE* m_data = nullptr;
};

/// Gives back the large block that was freed last and is kept for the next request of its size, for a caller
/// whose block served a passing step.
void GiveBackSpareMemory();

} // namespace kit
