/*
 * Keeps one redirection pointer per thread, null at first; the caller keeps ownership of the
 * object.
 */
#include "kit/codecs/Redirection.h"

#include <utility>

namespace kit {

namespace {

thread_local Redirection* current = nullptr;

} // namespace

Redirection* SetRedirection(Redirection* redirection)
{
    return std::exchange(current, redirection);
}

Redirection* GetRedirection()
{
    return current;
}

} // namespace kit
