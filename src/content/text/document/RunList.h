#pragma once

// Values laid over a text: a list of runs that point into a table in which each value stands once.
//
// A run stores where it ends, not how long it is. Finding one is then a binary search, and an edit costs only
// as much as there are runs behind it, which is nothing while a document is being read.

#include <qel/Text.h>

#include <algorithm>
#include <map>
#include <vector>

namespace qel {

/// A position in a text, or a number of its UTF-16 units.
using TextIndex = std::uint32_t;

inline TextIndex EndOf(CQelTextRange range)
{
    return range.start + range.length;
}

/// Values with use counts. The slot of a value is its number in saved text, so slots never move, and a new
/// value takes the first that is free.
template <class Value>
class CQelTextTable
{
public:
    std::size_t SlotCount() const { return m_entries.size(); }
    std::uint32_t Uses(std::size_t slot) const { return m_entries[slot].uses; }
    const Value& operator[](std::size_t slot) const { return m_entries[slot].value; }

    /// The slot of a value, with one more use.
    std::size_t Acquire(const Value& value)
    {
        auto found = m_slots.find(value);
        if (found == m_slots.end()) {
            const std::size_t slot = FreeSlot();
            m_entries[slot].value = value;
            found = m_slots.emplace(value, slot).first;
        }
        AddUse(found->second);
        return found->second;
    }

    void AddUse(std::size_t slot) { ++m_entries[slot].uses; }

    void Release(std::size_t slot)
    {
        if (--m_entries[slot].uses == 0) {
            m_slots.erase(m_entries[slot].value);
            m_noneFreeBefore = std::min(m_noneFreeBefore, slot);
        }
    }

    /// Exchanges one use of a slot for one of a value. Its only user keeps the slot for a new value.
    std::size_t Exchange(std::size_t slot, Value value)
    {
        if (Uses(slot) == 1 && m_slots.emplace(value, slot).second) {
            m_slots.erase(m_entries[slot].value);
            m_entries[slot].value = std::move(value);
            return slot;
        }
        const std::size_t acquired = Acquire(value);
        Release(slot);
        return acquired;
    }

private:
    struct Entry
    {
        std::uint32_t uses = 0;
        Value value = {};
    };

    std::size_t FreeSlot()
    {
        while (m_noneFreeBefore < SlotCount() && Uses(m_noneFreeBefore) > 0)
            ++m_noneFreeBefore;
        if (m_noneFreeBefore == SlotCount())
            m_entries.emplace_back();
        return m_noneFreeBefore;
    }

    std::vector<Entry> m_entries;
    std::map<Value, std::size_t> m_slots; ///< of the values in use
    std::size_t m_noneFreeBefore = 0;
};

/// Covers a whole text, terminator included. Positions and ranges must lie within it.
template <class Value>
class CQelTextRuns
{
public:
    /// Over the terminator alone.
    explicit CQelTextRuns(const Value& value) { m_runs.push_back({m_table.Acquire(value), 1}); }

    const CQelTextTable<Value>& Table() const { return m_table; }
    std::size_t Count() const { return m_runs.size(); }
    std::size_t Slot(std::size_t run) const { return m_runs[run].slot; }
    TextIndex Start(std::size_t run) const { return run == 0 ? 0 : End(run - 1); }
    TextIndex End(std::size_t run) const { return m_runs[run].end; }
    const Value& operator[](std::size_t run) const { return m_table[Slot(run)]; }

    /// The run that holds a position; one on a boundary belongs to the run that begins there.
    std::size_t Find(TextIndex position) const
    {
        return std::ranges::upper_bound(m_runs, position, {}, &Run::end) - m_runs.begin();
    }
    const Value& At(TextIndex position) const { return (*this)[Find(position)]; }

    /// Calls `visit(run, part)` for each run that the range touches, with its part within the range.
    template <class Visit>
    void ForEach(CQelTextRange range, Visit visit) const
    {
        std::size_t run = Find(range.start);
        for (TextIndex start = range.start; start < EndOf(range); start = End(run++))
            visit(run, CQelTextRange{start, std::min(End(run), EndOf(range)) - start});
    }

    /// Makes sure that adding so many runs cannot fail.
    void Reserve(std::size_t more)
    {
        if (m_runs.capacity() - Count() < more)
            m_runs.reserve(Count() + std::max(Count(), more));
    }

    void Grow(std::size_t run, TextIndex count)
    {
        for (; run < Count(); ++run)
            m_runs[run].end += count;
    }

    /// The run that begins at a position, for which one is split if need be.
    std::size_t SplitAt(TextIndex position)
    {
        const std::size_t run = Find(position);
        if (Start(run) == position)
            return run;
        m_runs.insert(m_runs.begin() + run, {Slot(run), position});
        m_table.AddUse(Slot(run));
        return run + 1;
    }

    /// Makes room for new units in a run of their own. Nothing has changed when this fails.
    void Insert(CQelTextRange range, const Value& value)
    {
        Reserve(2);
        const std::size_t slot = m_table.Acquire(value);
        const std::size_t run = SplitAt(range.start);
        m_runs.insert(m_runs.begin() + run, {slot, range.start});
        Grow(run, range.length);
    }

    /// Takes units out, and with them the runs that had no others.
    void Erase(CQelTextRange range)
    {
        const std::size_t first = Find(range.start);
        const std::size_t last = Find(EndOf(range));
        const bool firstKeepsUnits = first < last && Start(first) < range.start;
        if (firstKeepsUnits)
            m_runs[first].end = range.start;
        for (std::size_t run = last; run < Count(); ++run)
            m_runs[run].end -= range.length;
        Remove(first + firstKeepsUnits, last);
    }

    /// Lets a run take units from the one that follows it.
    void ExtendTo(std::size_t run, TextIndex end)
    {
        m_runs[run].end = end;
        if (End(run + 1) == end)
            Remove(run + 1, run + 2);
    }

    /// Gives the range the values that `change` makes of its present ones; true when any differs. A run whose
    /// value stays is not split.
    template <class Change>
    bool Apply(CQelTextRange range, Change change)
    {
        bool changed = false;
        for (TextIndex start = range.start; start < EndOf(range);) {
            const std::size_t touched = Find(start);
            const TextIndex end = std::min(End(touched), EndOf(range));
            if (Value value = change((*this)[touched]); value != (*this)[touched]) {
                const std::size_t run = SplitAt(start);
                SplitAt(end);
                m_runs[run].slot = m_table.Exchange(Slot(run), std::move(value));
                changed = true;
            }
            start = end;
        }
        return changed;
    }

    /// Joins equal neighbours within and around a range that is not empty.
    void Merge(CQelTextRange range)
    {
        constexpr std::size_t kRunsBeyond = 2;
        const std::size_t last = std::min(Find(EndOf(range) - 1) + kRunsBeyond, Count() - 1);
        std::size_t kept = std::max<std::size_t>(Find(range.start), 1) - 1;
        for (std::size_t run = kept + 1; run <= last; ++run) {
            if (Slot(run) == Slot(kept))
                m_table.Release(Slot(run));
            else
                ++kept;
            m_runs[kept] = m_runs[run];
        }
        m_runs.erase(m_runs.begin() + kept + 1, m_runs.begin() + last + 1);
    }

private:
    struct Run
    {
        std::size_t slot;
        TextIndex end;
    };

    void Remove(std::size_t first, std::size_t beyond)
    {
        for (std::size_t run = first; run < beyond; ++run)
            m_table.Release(Slot(run));
        m_runs.erase(m_runs.begin() + first, m_runs.begin() + beyond);
    }

    CQelTextTable<Value> m_table;
    std::vector<Run> m_runs;
};

} // namespace qel
