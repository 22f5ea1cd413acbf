#pragma once

#include "framework/Com.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace qel {

/// What a table that is a set holds beside each key.
struct NoValue
{
};

/// Keys, each once with a value, in one open table: a block for them all, where a tree takes a node of the
/// heap for each, gives each back on its own and walks scattered nodes to find one. A cache of a thousand
/// pages looks its keys up and changes them far more often than it walks them, and a walk meets them in no
/// order; `SortedKeys` gives the order that stored records have.
///
/// `Hash` must spread its keys over its low bits. A value is given up after the table has let go of it, so
/// that an object whose release calls back finds the table whole.
template <class Key, class Value, class Hash>
class OpenTable
{
public:
    OpenTable() = default;
    OpenTable(const OpenTable&) = default;
    OpenTable& operator=(const OpenTable&) = default;
    /// What is moved from is left empty, not with a count and no slots.
    OpenTable(OpenTable&& other) noexcept
        : m_slots(std::move(other.m_slots)), m_count(std::exchange(other.m_count, 0))
    {
    }
    OpenTable& operator=(OpenTable&& other) noexcept
    {
        std::vector<Slot> gone = std::exchange(m_slots, std::move(other.m_slots));
        m_count = std::exchange(other.m_count, 0);
        other.m_slots.clear();
        return *this;
    }

    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    bool contains(const Key& key) const { return Find(key) != nullptr; }

    Value* Find(const Key& key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }
    const Value* Find(const Key& key) const
    {
        const std::size_t slot = SlotOf(key);
        return slot != kNone ? &m_slots[slot].value : nullptr;
    }

    /// The key's value, and whether it had to be added with `value`.
    std::pair<Value*, bool> Insert(const Key& key, Value value = {})
    {
        if (Value* const found = Find(key))
            return {found, false};
        // At most half full, so that a search ends soon.
        if (2 * (m_count + 1) > m_slots.size())
            Grow();
        std::size_t slot = HomeOf(key);
        while (m_slots[slot].used)
            slot = Next(slot);
        m_slots[slot] = {key, std::move(value), true};
        ++m_count;
        return {&m_slots[slot].value, true};
    }

    bool Erase(const Key& key)
    {
        std::size_t hole = SlotOf(key);
        if (hole == kNone)
            return false;
        [[maybe_unused]] const Value gone = std::exchange(m_slots[hole].value, {});
        // Each key after the hole in its run moves back into it, unless its home lies beyond the hole.
        for (std::size_t slot = Next(hole); m_slots[slot].used; slot = Next(slot)) {
            const std::size_t home = HomeOf(m_slots[slot].key);
            if (((slot - home) & Mask()) >= ((slot - hole) & Mask())) {
                m_slots[hole] = std::move(m_slots[slot]);
                hole = slot;
            }
        }
        m_slots[hole] = {};
        --m_count;
        return true;
    }

    /// Gives up every value; the room stays.
    void clear()
    {
        const std::vector<Slot> gone = std::exchange(m_slots, std::vector<Slot>(m_slots.size()));
        m_count = 0;
    }

    /// Calls `visit` with each key and its value, in no order.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (const Slot& slot : m_slots) {
            if (slot.used)
                visit(slot.key, slot.value);
        }
    }

    template <class Test>
    bool AnyOf(Test test) const
    {
        return std::ranges::any_of(m_slots, [&](const Slot& slot) { return slot.used && test(slot.key); });
    }

    template <class Order = GuidOrder>
    std::vector<Key> SortedKeys(Order order = {}) const
    {
        std::vector<Key> keys;
        keys.reserve(m_count);
        ForEach([&](const Key& key, const Value&) { keys.push_back(key); });
        std::ranges::sort(keys, order);
        return keys;
    }

private:
    struct Slot
    {
        Key key = {};
        Value value = {};
        bool used = false;
    };

    static constexpr std::size_t kFirstSlots = 16;

    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Next(std::size_t slot) const { return (slot + 1) & Mask(); }
    static constexpr std::size_t kNone = SIZE_MAX;

    std::size_t SlotOf(const Key& key) const
    {
        if (m_count == 0)
            return kNone;
        for (std::size_t slot = HomeOf(key);; slot = Next(slot)) {
            if (!m_slots[slot].used)
                return kNone;
            if (m_slots[slot].key == key)
                return slot;
        }
    }

    std::size_t HomeOf(const Key& key) const { return Hash()(key) & Mask(); }

    void Grow()
    {
        std::vector<Slot> old(std::max(kFirstSlots, 2 * m_slots.size()));
        std::swap(old, m_slots);
        for (Slot& slot : old) {
            if (!slot.used)
                continue;
            std::size_t to = HomeOf(slot.key);
            while (m_slots[to].used)
                to = Next(to);
            m_slots[to] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

/// Bits for a hash that spreads over its low bits: the high half of a product depends on every bit of what
/// was multiplied.
inline std::size_t Spread(std::uint64_t bits)
{
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15) >> 32);
}

/// Identities may be counted up in any of their fields, so every byte takes part.
struct GuidHash
{
    std::size_t operator()(const GUID& key) const
    {
        std::uint64_t halves[2];
        std::memcpy(halves, &key, sizeof(halves));
        return Spread(halves[0] ^ std::rotl(halves[1], 29));
    }
};

template <class Value = NoValue>
using KeyTable = OpenTable<GUID, Value, GuidHash>;

/// Keys each once, in no order.
using KeyHashSet = KeyTable<>;

} // namespace qel
