/*
 * Chooses a scanner and acquires an image into the handle's own bitmap, through exports that are
 * looked up by name for each call. A module or export that cannot be found yields an ordinary kit
 * result, so both methods check it as they do a failure of the call itself.
 */
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/twain/TwainModule.h"
#include "framework/Companion.h"

namespace qel {
namespace {

/// Calls an export of the TWAIN module, which is loaded for that call alone.
template <class Function, class... Arguments>
kit::Result CallTwain(const char* name, Arguments... arguments)
{
    const Library module = LoadCompanion(L"lttwn13n.dll");
    const auto function = module ? FindExport<Function*>(module, name) : nullptr;
    return function ? function(arguments...) : kit::Result::ModuleMissing;
}

} // namespace

void CQelBitmapHandle::TwainSelectSource(HWND window)
{
    CheckKit(CallTwain<decltype(kit::L_TwainSelect)>("L_TwainSelect", window));
}

void CQelBitmapHandle::TwainAcquire(HWND window, int bitsPerPixel)
{
    Check(CallTwain<decltype(kit::L_TwainAcquireExt)>("L_TwainAcquireExt", window, &GetBitmap(),
                                                      kit::kTwainShowDialog | kit::kTwainModal, nullptr,
                                                      nullptr));
    // Zero keeps the depth that the source delivered. The conversion has the same bitmap as source
    // and destination.
    if (bitsPerPixel != 0 && bitsPerPixel != GetBitsPerPixel())
        Check(RunKitOperation(m_bitmap, m_bitmap, bitsPerPixel));
}

} // namespace qel
