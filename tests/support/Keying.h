#pragma once

// The steps by which a host keys a portrait.

#include "support/Host.h"
#include "support/Portrait.h"

namespace test {

/// Without a draft, so that drawing takes the photograph's own pixels.
ComPtr<IQelBitmap> BitmapOf(const Portrait& portrait);

/// A photograph from a file, likewise without a draft.
ComPtr<IQelBitmap> BitmapOf(const std::wstring& path);

/// The settings that SampleBitmap finds.
_bstr_t SampledSettings(const ComPtr<IQelBitmap>& bitmap);

/// 255 minus each value of the bitmap's mask, row by row from the top.
std::vector<std::uint8_t> Opacities(const ComPtr<IQelBitmap>& bitmap);

} // namespace test
