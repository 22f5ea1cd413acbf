#pragma once

// What all operations of the bitmap handle share in calling the kit.

#include "foundation/Exception.h"
#include "kit/Operations.h"

namespace kit {
struct LoadOptions;
}

namespace qel {

/// The depth at which the module's own kernels work: a byte each of blue, green and red.
inline constexpr int kTrueColorBits = 24;
inline constexpr int kTrueColorBytes = 3;
/// The same with a byte of alpha.
inline constexpr int kAlphaBits = 32;

/// The row `y` of a 24-bit bitmap without its padding.
inline std::span<BYTE> TrueColorRow(kit::Bitmap& bitmap, int y)
{
    return bitmap.Row(y).first(bitmap.Width() * kTrueColorBytes);
}

/// Raises the kit's exception with any result but success.
void CheckKit(kit::Result result, Where where = Where::current());
/// Raises it only for lack of memory. Where a failure is otherwise tolerated or told by another code, the
/// host must still learn that memory ran out, since that says nothing about the picture.
void CheckKitMemory(kit::Result result, Where where = Where::current());

/// Makes the calling thread's operations stop once the word is not 0; null ends that.
void SetKitCancelWord(std::int32_t* word);
bool KitNotCancelled();

// These two can be cancelled only before and after their work.
/// Changes the depth. The target may be the source.
kit::Result RunKitOperation(const kit::Bitmap& source, kit::Bitmap& target, int bitsPerPixel);
kit::Result RotateKit(const kit::Bitmap& source, kit::Bitmap& target, const kit::Rotation& rotation);

/// Gives a file that another program is still writing a second to become readable.
kit::Result LoadFileWithRetry(const std::string& path, kit::Bitmap& bitmap, const kit::LoadOptions& options);

/// The registry switch "AdjustPerspective": whether a photograph taken sideways is turned upright.
bool GetAdjustPerspective();
/// The registry switch "BicubicUpsize".
kit::SizeMode GetResampleFlags();
/// The registry switch "ResampleNonAccurate": whether scaled painting interpolates on the screen too.
bool IsResampleNonAccurate();

} // namespace qel
