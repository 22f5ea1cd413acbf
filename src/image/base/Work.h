#pragma once

#include <concepts>

namespace qel {

/// Borrows a lambda for the length of a call, where std::function would allocate for every image drawn.
template <class... Arguments>
class BorrowedWork
{
public:
    template <std::invocable<Arguments...> Function>
    BorrowedWork(const Function& function)
        : m_function(&function), m_call([](const void* borrowed, Arguments... arguments) {
              (*static_cast<const Function*>(borrowed))(arguments...);
          })
    {
    }

    void operator()(Arguments... arguments) const { m_call(m_function, arguments...); }

private:
    const void* m_function;
    void (*m_call)(const void*, Arguments...);
};

using Work = BorrowedWork<>;

} // namespace qel
