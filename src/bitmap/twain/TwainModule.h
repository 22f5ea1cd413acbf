#pragma once

// The binary interface between the module and lttwn13n.dll.

#include "kit/Bitmap.h"

namespace kit {

/// The source shows its own dialog.
constexpr std::uint32_t kTwainShowDialog = 1;
/// The window takes no input meanwhile.
constexpr std::uint32_t kTwainModal = 4;

// Both answer `ModuleMissing` without a source manager, and `Cancelled` when the user gives up.
extern "C" {
/// Lets the user choose the default source.
Result L_TwainSelect(HWND window);
/// Acquires one image from that source; a failure leaves the bitmap as it was. The last two arguments are
/// reserved.
Result L_TwainAcquireExt(HWND window, Bitmap* bitmap, std::uint32_t flags, void* callback, void* userData);
}

} // namespace kit
