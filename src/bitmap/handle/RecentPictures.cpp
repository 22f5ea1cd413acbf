#include "bitmap/handle/RecentPictures.h"

#include <algorithm>
#include <deque>
#include <mutex>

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
        std::deque<Entry> dropped;
        const std::lock_guard lock(m_mutex);
        Take(file, dropped);
        m_entries.push_front({&file, std::move(picture)});
        while (m_entries.size() > kKept) {
            dropped.push_back(std::move(m_entries.back()));
            m_entries.pop_back();
        }
    }

    void Forget(const Bytes& file)
    {
        std::deque<Entry> dropped;
        const std::lock_guard lock(m_mutex);
        Take(file, dropped);
    }

private:
    /// Moves the file's entry out, so that its pixels are freed once the lock has gone.
    void Take(const Bytes& file, std::deque<Entry>& dropped)
    {
        const auto found = std::ranges::find(m_entries, &file, &Entry::file);
        if (found != m_entries.end()) {
            dropped.push_back(std::move(*found));
            m_entries.erase(found);
        }
    }

    std::mutex m_mutex;
    std::deque<Entry> m_entries;
};

Pictures& TheRecent()
{
    static Pictures pictures;
    return pictures;
}

} // namespace

std::shared_ptr<const Bytes> Hold(Bytes file)
{
    return {new Bytes(std::move(file)), [](const Bytes* held) {
                TheRecent().Forget(*held);
                delete held;
            }};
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
