#pragma once

#include <csetjmp>

namespace kit {

/// The way out of libjpeg and libpng, whose error handlers must not return. The jump ends in `Run`, so it
/// skips no destructor as long as a step does nothing but call the library.
class ErrorTrap
{
public:
    /// False when the step sprang the trap.
    template <class Step>
    bool Run(Step step)
    {
        return Run([](void* erased) { (*static_cast<Step*>(erased))(); }, &step);
    }

    [[noreturn]] void Spring() { std::longjmp(m_place, 1); }

private:
    bool Run(void (*call)(void*), void* step)
    {
        if (setjmp(m_place))
            return false;
        call(step);
        return true;
    }

    std::jmp_buf m_place;
};

} // namespace kit
