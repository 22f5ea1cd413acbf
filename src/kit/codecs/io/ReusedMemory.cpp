#include "kit/codecs/io/ReusedMemory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace kit::ReusedMemory {
namespace {

/// Smaller blocks cost the heap little.
constexpr std::size_t kWorthKeeping = 16 * 1024;
/// Enough for the buffers and the state of one deflate stream and one output.
constexpr std::size_t kKept = 8;

/// Goes before each block. Two words keep the block as aligned as malloc's own are.
struct Header
{
    std::size_t size;
    std::size_t unused;
};

class Kept
{
public:
    ~Kept() { std::for_each(m_blocks.begin(), m_blocks.begin() + m_count, Free); }

    Header* Take(std::size_t size)
    {
        if (size >= kWorthKeeping) {
            const std::lock_guard lock(m_mutex);
            const auto end = m_blocks.begin() + m_count;
            if (const auto found =
                    std::find_if(m_blocks.begin(), end, [&](Header* block) { return block->size == size; });
                found != end) {
                Header* const block = *found;
                *found = m_blocks[--m_count];
                return block;
            }
        }
        if (size > SIZE_MAX - 2 * sizeof(Header))
            return nullptr;
        // Whole headers, so that the header is aligned also where a block ends at a page.
        const std::size_t headers = (size + sizeof(Header) - 1) / sizeof(Header);
        auto* block = static_cast<Header*>(std::malloc((1 + headers) * sizeof(Header)));
        if (block)
            block->size = size;
        return block;
    }

    void Give(Header* block)
    {
        if (block->size >= kWorthKeeping) {
            const std::lock_guard lock(m_mutex);
            if (m_count < kKept) {
                m_blocks[m_count++] = block;
                return;
            }
        }
        Free(block);
    }

private:
    static void Free(Header* block) { std::free(block); }

    std::mutex m_mutex;
    std::array<Header*, kKept> m_blocks{};
    std::size_t m_count = 0;
};

Kept kept;

} // namespace

void* Take(std::size_t size)
{
    Header* const block = kept.Take(size);
    return block ? block + 1 : nullptr;
}

void Give(void* block)
{
    if (block)
        kept.Give(static_cast<Header*>(block) - 1);
}

} // namespace kit::ReusedMemory
