#pragma once

namespace kit {

/// Calls code of the kit's caller, whose exceptions must not travel through the kit or a library.
template <class Answer, class Call>
Answer CallOr(Answer failure, Call&& call) noexcept
{
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

} // namespace kit
