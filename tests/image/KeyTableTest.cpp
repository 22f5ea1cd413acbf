/*
 * Holds the open-addressed table to `std::map` through a long random run of inserts and erases,
 * then checks its sorted keys and its state after a move. A second test stores values that call
 * back when they are destroyed, and so sees what the table looks like at that moment. Both use a
 * hash that makes keys collide.
 */
#include "image/archive/KeyTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

namespace test {
namespace {

using qel::GuidOrder;

/// Few homes, so that runs are long, meet each other and wrap round the end of the table.
struct CrowdingHash
{
    // Keys 0, 1 and 2 hash to SIZE_MAX - 1, SIZE_MAX and, as the unsigned sum overflows, 0.
    std::size_t operator()(const GUID& key) const { return key.Data1 % 3 + SIZE_MAX - 1; }
};

GUID KeyOf(unsigned long number)
{
    return {number, 0, 0, {static_cast<BYTE>(number)}};
}

TEST(KeyTable, HoldsWhatAnOrderedMapHoldsThroughInsertsAndErasesInCrowdedRuns)
{
    qel::OpenTable<GUID, int, CrowdingHash> table;
    std::map<GUID, int, GuidOrder> model;
    // The fixed seed repeats the same steps on each run, so the step number printed by a failure
    // can be reached again.
    std::mt19937 random(17);
    for (int step = 0; step < 4000; ++step) {
        const GUID key = KeyOf(random() % 90);
        if (random() % 3 == 0) {
            ASSERT_EQ(table.Erase(key), model.erase(key) == 1) << step;
        } else {
            // `emplace` keeps the old value when the key exists, so a repeated insert must leave
            // the table's value alone too.
            const auto [value, added] = table.Insert(key, step);
            const auto [entry, modelAdded] = model.emplace(key, step);
            ASSERT_EQ(added, modelAdded) << step;
            ASSERT_EQ(*value, entry->second) << step;
        }
        ASSERT_EQ(table.size(), model.size()) << step;
        // Looks up absent keys as well, since an erase in a crowded run could hide or revive a key
        // other than its own.
        for (unsigned long number = 0; number < 90; ++number) {
            const auto found = model.find(KeyOf(number));
            const int* const value = table.Find(KeyOf(number));
            ASSERT_EQ(value != nullptr, found != model.end()) << step << ' ' << number;
            if (value) {
                ASSERT_EQ(*value, found->second) << step << ' ' << number;
            }
        }
    }
    std::vector<GUID> keys;
    for (const auto& entry : model)
        keys.push_back(entry.first);
    EXPECT_EQ(table.SortedKeys(), keys);

    // What is moved from is empty, and can be used again.
    const auto moved = std::move(table);
    EXPECT_EQ(moved.SortedKeys(), keys);
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.contains(keys.front()));
    EXPECT_TRUE(table.Insert(keys.front(), 1).second);
}

/// Looks at the table as it goes.
struct Watcher
{
    std::function<void()> onRelease;
    Watcher() = default;
    explicit Watcher(std::function<void()> release) : onRelease(std::move(release)) {}
    // A moved-from `std::function` may still hold its target; the exchange empties it, so one
    // release is reported once.
    Watcher(Watcher&& other) noexcept : onRelease(std::exchange(other.onRelease, {})) {}
    Watcher& operator=(Watcher&& other) noexcept
    {
        // `gone` takes the old callback and runs it on leaving, when the new one is already in
        // place.
        Watcher gone(std::move(*this));
        onRelease = std::exchange(other.onRelease, {});
        return *this;
    }
    ~Watcher()
    {
        if (onRelease)
            onRelease();
    }
};

TEST(KeyTable, AValueIsGivenUpOnlyOnceTheTableHasLetGoOfIt)
{
    qel::OpenTable<GUID, Watcher, CrowdingHash> table;
    std::vector<std::pair<std::size_t, bool>> seen;
    for (unsigned long number = 0; number < 6; ++number) {
        table.Insert(KeyOf(number), Watcher([&, number] {
                         seen.emplace_back(table.size(), table.contains(KeyOf(number)));
                     }));
    }
    ASSERT_TRUE(seen.empty());
    table.Erase(KeyOf(1));
    // One of six is gone: the callback already sees five entries and no key 1.
    EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, bool>>{{5, false}}));
    table.clear();
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(std::ranges::all_of(seen, [](const auto& look) { return !look.second; }));
}

} // namespace
} // namespace test
