#pragma once

// Making bitmap objects and reading them back, as a host does.

#include "support/Canvas.h"
#include "support/Streams.h"

#include <functional>

namespace test {

using Bitmap = ComPtr<IQelBitmap>;
using Colors = std::vector<COLORREF>;
using Painter = std::function<COLORREF(int x, int y)>;

inline constexpr CQelChromaKeyParameters kGreenScreen = {1 / 3.0f, 0.125f, 0.0625f, 0.5f, 0.125f};

/// Gives every pixel of an image of up to 256 by 256 a colour of its own.
COLORREF Pattern(int x, int y);
COLORREF InvertedPattern(int x, int y);
Colors Picture(int width, int height, const Painter& painter = Pattern);

Bitmap NewBitmap();
/// A 24-bit bitmap.
Bitmap Painted(int width, int height, const Painter& painter = Pattern);
/// Another object that shares the data.
Bitmap CopyOf(const Bitmap& bitmap);

/// "width x height" of the final image.
std::string SizeOf(const Bitmap& bitmap);
bool Is(const Bitmap& bitmap, HRESULT (STDMETHODCALLTYPE IQelBitmap::*query)(VARIANT_BOOL*));
long MaskTypeOf(const Bitmap& bitmap);
/// The final image, which this brings up to date.
Colors PixelsOf(const Bitmap& bitmap);
Colors MaskOf(const Bitmap& bitmap);
/// What the screen, or the printer, shows at the size of the final image.
Colors Drawn(const Bitmap& bitmap, COLORREF background = kWhite);
Colors Printed(const Bitmap& bitmap, COLORREF background = kWhite);

Bytes FileOf(const Bitmap& bitmap, long format, long bitsPerPixel = 0);
/// The single-stream form.
Bytes Stored(const Bitmap& bitmap);
Bitmap Loaded(const Bytes& stored);

/// The kit's error number in a failure's description; 0 when the call did not fail so.
int KitError(HRESULT result);

inline _bstr_t PathIn(const TempFolder& folder, const std::string& name)
{
    return folder.WidePath(name).c_str();
}

} // namespace test

/// Beside the result's type, where a comparison in any namespace finds it.
constexpr bool operator==(int number, QelKitResult result)
{
    return number == static_cast<int>(result);
}
