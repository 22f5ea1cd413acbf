#include "bitmap/handle/RecentPictures.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace qel::RecentPictures {

namespace {

struct Entry
{
    /// Only compared: an entry goes before its bytes do.
    const Bytes* file;
    Picture picture;
};

class Pictures : Immovable
{
public:
    Picture Find(const Bytes& file)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = std::ranges::find(m_entries, &file, &Entry::file);
        if (found == m_entries.end())
            return nullptr;
        // The newest first, so that the one used longest ago goes next.
        std::rotate(m_entries.begin(), found, found + 1);
        return m_entries.front().picture;
    }

    void Keep(const Bytes& file, Picture picture)
    {
        // The entries that leave go once the lock has gone.
        std::optional<Entry> taken, oldest;
        const std::lock_guard lock(m_mutex);
        taken = Take(file);
        m_entries.push_front({&file, std::move(picture)});
        if (m_entries.size() > kKept) {
            oldest = std::move(m_entries.back());
            m_entries.pop_back();
        }
    }

    /// Runs when the file's bytes go, in a destructor, so it asks for no memory.
    void Forget(const Bytes& file) noexcept
    {
        std::optional<Entry> taken;
        const std::lock_guard lock(m_mutex);
        taken = Take(file);
    }

private:
    /// Moves the file's entry out, so that its pixels can be freed once the lock has gone.
    std::optional<Entry> Take(const Bytes& file)
    {
        const auto found = std::ranges::find(m_entries, &file, &Entry::file);
        if (found == m_entries.end())
            return std::nullopt;
        std::optional<Entry> taken = std::move(*found);
        m_entries.erase(found);
        return taken;
    }

    std::mutex m_mutex;
    std::deque<Entry> m_entries;
};

Pictures& TheRecent()
{
    static Pictures pictures;
    return pictures;
}

/// The room of the bytes held last, once they have gone: a photograph loaded in place of another takes about
/// as much, and the first touch of fresh pages costs more than reading the file into touched ones. The room
/// never adds to the peak, since a file of another size frees it first.
class SpareRoom : Immovable
{
public:
    Bytes Take(std::size_t size)
    {
        Bytes room;
        {
            const std::lock_guard lock(m_mutex);
            room.swap(m_room);
        }
        constexpr std::size_t kMostWaste = 64 * 1024;
        if (room.capacity() < size || room.capacity() - size > kMostWaste)
            Bytes().swap(room);
        room.assign(size, 0);
        return room;
    }

    /// Runs in a destructor, so it asks for no memory.
    void Give(Bytes& bytes) noexcept
    {
        // Smaller blocks cost the heap little.
        constexpr std::size_t kWorthKeeping = 512 * 1024;
        if (bytes.capacity() < kWorthKeeping)
            return;
        // The room that it replaces is freed once the lock has gone.
        const std::lock_guard lock(m_mutex);
        m_room.swap(bytes);
    }

private:
    std::mutex m_mutex;
    Bytes m_room;
};

SpareRoom& TheSpareRoom()
{
    static SpareRoom room;
    return room;
}

} // namespace

std::shared_ptr<const Bytes> Hold(Bytes file)
{
    return {new Bytes(std::move(file)), [](const Bytes* held) {
                TheRecent().Forget(*held);
                // Made without const, so its room may be taken.
                TheSpareRoom().Give(*const_cast<Bytes*>(held));
                delete held;
            }};
}

Bytes Room(std::size_t size)
{
    return TheSpareRoom().Take(size);
}

Picture Find(const Bytes& file)
{
    return TheRecent().Find(file);
}

void Keep(const Bytes& file, Picture picture)
{
    TheRecent().Keep(file, std::move(picture));
}

} // namespace qel::RecentPictures
