#include "Painting.h"

namespace {

float Ease(float from, float to, float t)
{
    return from + (to - from) * t * t * (3 - 2 * t);
}

int Floor(float value)
{
    return static_cast<int>(value) - (value < 0);
}

BYTE ToByte(float channel)
{
    return static_cast<BYTE>(std::clamp(static_cast<int>(channel), 0, 255));
}

} // namespace

float Random(int x, int y)
{
    std::uint32_t bits = x * 374761393u + y * 668265263u;
    bits = (bits ^ bits >> 13) * 1274126177u;
    return static_cast<int>(bits >> 16) * (1.0f / 65536);
}

float Noise(float x, float y, int octaves)
{
    float sum = 0;
    for (float weight = 1; octaves-- > 0; weight *= 0.5f, x = 2 * x + 7.3f, y = 2 * y + 3.1f) {
        const int column = Floor(x);
        const int row = Floor(y);
        const float above = Ease(Random(column, row), Random(column + 1, row), x - column);
        const float below = Ease(Random(column, row + 1), Random(column + 1, row + 1), x - column);
        sum += weight * (Ease(above, below, y - row) - 0.5f);
    }
    return sum;
}

Bitmap Painting::ToBitmap() const
{
    // A packed DIB has its rows from the bottom up, each padded to four bytes.
    const int stride = (width * 3 + 3) & ~3;
    const HGLOBAL dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + stride * height);
    Check(dib ? S_OK : E_OUTOFMEMORY);
    auto* const header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    *header = {sizeof(*header), width, height, 1, 24};
    for (int y = 0; y < height; ++y) {
        BYTE* const row = reinterpret_cast<BYTE*>(header + 1) + (height - 1 - y) * stride;
        std::transform(pixels.begin() + y * width, pixels.begin() + (y + 1) * width,
                       reinterpret_cast<RGBTRIPLE*>(row), [](const Color& color) {
                           return RGBTRIPLE{ToByte(color.blue), ToByte(color.green), ToByte(color.red)};
                       });
    }
    GlobalUnlock(dib);

    // The bitmap takes the DIB over.
    const Bitmap bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    Check(bitmap->SetWindowsBitmap(dib));
    return bitmap;
}
