#pragma once

#include "kit/metafile/RecordView.h"

namespace kit::metafile {

/// The header and colours of a bitmap in a record, and its pixels: a full header, plain or bit fields only,
/// whole, and of a size that the player can convert. Compressed pixels are left to other readers.
bool IsSoundDib(const RecordView& info, const RecordView& pixels, DWORD usage);

/// Writes out the count of colours that a header of 8 bits or fewer leaves at 0, meaning all of them. The
/// system's recorder of enhanced metafiles allocates for the count as written and copies them all.
bool LacksColourCount(const RecordView& info);
void CompleteColourCount(std::span<BYTE> info);

/// A DIB whose pixels follow its colours, as Windows metafiles hold them.
bool IsSoundPackedDib(const RecordView& dib, DWORD usage);

/// Brushes that need no bitmap. The others would hand the system a handle or an address from the file.
bool IsPlainBrush(UINT style, ULONG_PTR hatch);

} // namespace kit::metafile
