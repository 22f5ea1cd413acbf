#pragma once

#include "framework/Handles.h"

#include <cstddef>
#include <memory>

namespace kit {

/// The memory behind a bitmap's pixels. A plain block refers to no code, so a companion module may make
/// one that outlives the module.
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

    BYTE* Data() const { return m_data; }
    const Section& GetSection() const { return m_section; }

private:
    static void FreeSmall(void* block);
    static void FreeLarge(void* block);

    qel::Owned<void*, FreeSmall> m_small;
    qel::Owned<void*, FreeLarge> m_large;
    Section m_section;
    BYTE* m_data = nullptr;
};

} // namespace kit
