#pragma once

#include "kit/PixelMemory.h"
#include "kit/Result.h"

#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace kit {

/// How the rows lie in memory. The numbers are the view perspectives.
enum class RowOrder
{
    TopDown = 1,
    BottomUp = 2,
};

/// Dots per inch.
struct Resolution
{
    int x = 96;
    int y = 96;

    bool operator==(const Resolution&) const = default;
};

using Colors = std::span<const RGBQUAD>;

/// The depth that asks for 8 bits with the palette of ascending greys.
constexpr int kGreyDepth = 0;

/// Whether bitmaps of that many bits per pixel exist.
bool IsValidDepth(int bitsPerPixel);

/// The bytes that the pixels of such a bitmap take; nothing when it is empty or more than a process can hold.
std::optional<std::size_t> PixelBytes(int width, int height, int bitsPerPixel);

/// An image in memory, or none. Its rows are those of a DIB, padded to 4 bytes:
///
///   1, 4, 8   palette indices, the leftmost pixel in the highest bits
///   16        5 bits each of blue (lowest), green and red
///   24, 32    a byte each of blue, green, red and, at 32 bits, alpha (255 is opaque)
///   48, 64    the same with 16-bit samples
///
/// A call that fails leaves the bitmap as it was.
class Bitmap
{
public:
    Bitmap() = default;
    Bitmap(Bitmap&& other) noexcept { Swap(other); }
    Bitmap& operator=(Bitmap&& other) noexcept;

    /// Makes a blank bitmap: opaque black, or palette entry 0. Without a palette a standard one is used.
    Result Create(int width, int height, int bitsPerPixel, RowOrder order = RowOrder::BottomUp,
                  Colors palette = {});
    /// As `Create` for a caller that writes every pixel: all bytes are 0 and no new memory is touched yet.
    /// `Contents::Any` clears only the padding of each row, for a caller that overwrites a reused block
    /// anyway.
    Result Allocate(int width, int height, int bitsPerPixel, RowOrder order = RowOrder::BottomUp,
                    Colors palette = {}, PixelMemory::Contents contents = PixelMemory::Contents::Zeros);
    /// `Allocate` with the depth, row order, palette and resolution of another bitmap.
    Result AllocateLike(const Bitmap& model, int width, int height,
                        PixelMemory::Contents contents = PixelMemory::Contents::Zeros);
    /// `Allocate` with the size, row order and resolution of another bitmap.
    Result AllocateAtDepth(const Bitmap& model, int bitsPerPixel, Colors palette = {});
    Result CopyFrom(const Bitmap& source);
    /// As `CopyFrom`, but the two hold the same pixels until either changes them: the first access to
    /// them that may write gives it a copy of its own. A DIB section is copied at once, since a device
    /// context can draw into it unseen.
    Result ShareFrom(const Bitmap& source);
    /// Gives the bitmap pixels of its own if it shares them, for a caller that lets them be written other
    /// than through this bitmap.
    Result Own();
    void Free() { *this = Bitmap(); }

    bool IsAllocated() const { return m_memory.Data() != nullptr; }
    int Width() const { return m_layout.width; }
    int Height() const { return m_layout.height; }
    int BitsPerPixel() const { return m_layout.bitsPerPixel; }
    int BytesPerLine() const { return m_layout.bytesPerLine; }
    RowOrder Order() const { return m_layout.order; }

    Resolution GetResolution() const { return m_layout.resolution; }
    void SetResolution(Resolution resolution) { m_layout.resolution = resolution; }

    /// 2, 16 or 256 entries; none above 8 bits.
    Colors Palette() const;
    /// Replaces the palette and leaves the pixels. Missing entries become black, surplus ones are dropped.
    void SetPalette(Colors palette);
    /// Whether it has 8 bits and every index is its own grey level.
    bool IsGrey() const { return m_layout.grey; }

    /// The row `y` counted from the top of the picture, whatever the row order, with its padding.
    std::span<BYTE> Row(int y) { return StoredRow(StoredRowNumber(y)); }
    std::span<const BYTE> Row(int y) const { return StoredRow(StoredRowNumber(y)); }
    /// The bytes from one row to the row below it in the picture; negative when bottom-up.
    std::ptrdiff_t Pitch() const { return Order() == RowOrder::TopDown ? BytesPerLine() : -BytesPerLine(); }

    /// The row `number` counted in memory order: the kit's own row numbers.
    std::span<BYTE> StoredRow(int number) { return Pixels().subspan(Offset(number), Offset(1)); }
    std::span<const BYTE> StoredRow(int number) const { return Pixels().subspan(Offset(number), Offset(1)); }
    /// Turns a row counted from the top into its number in memory order, and back.
    int StoredRowNumber(int y) const { return Order() == RowOrder::TopDown ? y : Height() - 1 - y; }

    /// All rows in memory order. Writable pixels are never shared: this throws `std::bad_alloc` if the
    /// copy that they then need cannot be had; `Own` answers that instead.
    std::span<BYTE> Pixels()
    {
        if (m_memory.IsShared())
            OwnOrRaise();
        return {m_memory.Data(), Offset(Height())};
    }
    std::span<const BYTE> Pixels() const { return {m_memory.Data(), Offset(Height())}; }

private:
    friend class BitmapDC;

    struct Layout
    {
        int width = 0;
        int height = 0;
        int bitsPerPixel = 0;
        int bytesPerLine = 0;
        RowOrder order = RowOrder::BottomUp;
        Resolution resolution;
        bool grey = false;
        /// As many entries as the depth has; none above 8 bits, which most bitmaps have, so they carry no
        /// room for one.
        std::vector<RGBQUAD> palette;
    };

    std::size_t Offset(int rows) const { return static_cast<std::size_t>(rows) * BytesPerLine(); }
    void Swap(Bitmap& other) noexcept;
    void OwnOrRaise();

    Layout m_layout;
    PixelMemory m_memory;
};

} // namespace kit
