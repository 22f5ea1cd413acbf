#pragma once

// Lets the checked build trap an operation that begins while the same call already holds its object. A call
// that has come back in through an interface part, as one from a sink or a processor does, is another call.
// The release build keeps no count.

#include "framework/Handles.h"

#include <utility>

namespace qel {

#ifdef QEL_CHECKED

/// Marks a call that has come in through an interface part, for as long as it runs.
class CallIn : Immovable
{
public:
    CallIn() noexcept { ++t_depth; }
    ~CallIn() { --t_depth; }

    /// How many calls have come in on this thread and not yet returned.
    static int Depth() noexcept { return t_depth; }

private:
    static inline thread_local int t_depth = 0;
};

/// Which call holds an object to change it, if any.
class HoldMark
{
public:
    /// The object counts as held by the present call until this ends; an empty one marks nothing. Holds
    /// end in the reverse order of their taking, as scopes do.
    class Hold
    {
    public:
        Hold() noexcept = default;
        explicit Hold(HoldMark& mark) noexcept
            : m_mark(&mark), m_outer(std::exchange(mark.m_heldAt, CallIn::Depth()))
        {
        }
        Hold(Hold&& other) noexcept : m_mark(std::exchange(other.m_mark, nullptr)), m_outer(other.m_outer) {}
        Hold& operator=(Hold&&) = delete;
        ~Hold()
        {
            if (m_mark)
                m_mark->m_heldAt = m_outer;
        }

    private:
        HoldMark* m_mark = nullptr;
        int m_outer = kNotHeld;
    };

    /// Traps when the present call holds the object.
    void MustNotBeHeld() const noexcept
    {
        if (m_heldAt == CallIn::Depth())
            __builtin_trap();
    }

private:
    static constexpr int kNotHeld = -1;
    int m_heldAt = kNotHeld;
};

#else

class CallIn : Immovable
{
public:
    CallIn() noexcept {}
};

class HoldMark
{
public:
    struct Hold
    {
        Hold() noexcept = default;
        explicit Hold(HoldMark&) noexcept {}
    };

    void MustNotBeHeld() const noexcept {}
};

#endif

} // namespace qel
