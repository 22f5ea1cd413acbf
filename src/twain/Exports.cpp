/*
 * Runs one TWAIN selection or acquisition per call, with the session objects as locals, so that
 * every return path closes what was opened.
 */
#include "bitmap/twain/TwainModule.h"
#include "kit/Dib.h"
#include "twain/Session.h"

namespace kit {

Result L_TwainSelect(HWND window)
{
    twain::Manager manager;
    const Result opened = manager.Open(window);
    return Failed(opened) ? opened : manager.SelectSource();
}

Result L_TwainAcquireExt(HWND window, Bitmap* bitmap, std::uint32_t flags, void*, void*)
{
    if (!bitmap)
        return Result::BadParameter;

    // Locals are destroyed in reverse order, so the source closes while the manager it calls
    // through is open.
    twain::Manager manager;
    twain::Source source(manager);
    qel::GlobalMemory dib;
    Result result = manager.Open(window);
    if (!Failed(result))
        result = source.Open();
    if (!Failed(result))
        result = source.Acquire(flags & kTwainShowDialog, flags & kTwainModal, dib);
    return Failed(result) ? result : FromDib(dib, *bitmap);
}

} // namespace kit
