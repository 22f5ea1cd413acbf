/*
 * Holds the pixels of a bitmap together with their layout, and makes, copies and shares them. New
 * contents are built in a separate `Bitmap` or in locals and put in place only once nothing can
 * fail any more, which is how a failed call leaves the object unchanged. Copying and allocating
 * after a model go through `Allocate`. Shared pixels are parted by `Own`, which writable access
 * reaches through `OwnOrRaise`.
 */
#include "kit/Bitmap.h"

#include "kit/Palette.h"
#include "kit/Rows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

namespace kit {
namespace {

// Keeps the bit position of any pixel within an int.
constexpr int kMaxSide = 1 << 24;
// Sizes and offsets stay positive in 32 bits, with room for a header.
constexpr std::uint64_t kMaxPixelBytes = 0x7FFF0000;

} // namespace

// `kGreyDepth` is not among them, so callers that accept it have to deal with it first.
bool IsValidDepth(int bitsPerPixel)
{
    constexpr std::array kDepths{1, 4, 8, 16, 24, 32, 48, 64};
    return std::ranges::find(kDepths, bitsPerPixel) != kDepths.end();
}

std::optional<std::size_t> PixelBytes(int width, int height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !IsValidDepth(bitsPerPixel))
        return std::nullopt;
    // Multiplied in 64 bits: the largest sides at 64 bits per pixel give 2^27 * 2^24 = 2^51 bytes,
    // which would overflow 32 bits before the comparison.
    const std::uint64_t bytes = static_cast<std::uint64_t>(PaddedRowBytes(width, bitsPerPixel)) * height;
    if (bytes > kMaxPixelBytes)
        return std::nullopt;
    return static_cast<std::size_t>(bytes);
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    // Taking the contents out first makes assignment to itself harmless and leaves `other` empty.
    // The old pixels go with `taken`.
    Bitmap taken(std::move(other));
    Swap(taken);
    return *this;
}

void Bitmap::Swap(Bitmap& other) noexcept
{
    std::swap(m_layout, other.m_layout);
    std::swap(m_memory, other.m_memory);
}

Result Bitmap::Create(int width, int height, int bitsPerPixel, RowOrder order, Colors palette)
{
    const Result result = Allocate(width, height, bitsPerPixel, order, palette);
    // Zeroed bytes are already black or entry 0 at the other depths, but with alpha they would be
    // transparent.
    if (!Failed(result) && HasAlpha(bitsPerPixel)) {
        for (int y = 0; y < height; ++y)
            FillRow(Row(y).data(), bitsPerPixel, width, EncodeColor(*this, RGB(0, 0, 0)));
    }
    return result;
}

Result Bitmap::Allocate(int width, int height, int bitsPerPixel, RowOrder order, Colors palette,
                        PixelMemory::Contents contents)
{
    if (bitsPerPixel == kGreyDepth)
        return Allocate(width, height, 8, order, GreyPalette(), contents);
    // `PixelBytes` answers nothing both for bad arguments and for excessive sizes. Testing the
    // former here leaves only size for `NoMemory`.
    if (width <= 0 || height <= 0 || !IsValidDepth(bitsPerPixel))
        return Result::BadParameter;
    const auto bytes = PixelBytes(width, height, bitsPerPixel);
    if (!bytes)
        return Result::NoMemory;

    // The old contents stay until the final swap, so `palette` may be a view of this bitmap's own
    // entries.
    Bitmap made;
    made.m_memory = PixelMemory(*bytes, contents);
    if (!made.IsAllocated())
        return Result::NoMemory;
    made.m_layout = {width, height, bitsPerPixel, PaddedRowBytes(width, bitsPerPixel), order};
    if (Failed(CatchNoMemory([&] {
            made.m_layout.palette.resize(PaletteSize(bitsPerPixel));
            return Result::Success;
        })))
        return Result::NoMemory;
    // Must follow the resize, because `SetPalette` fills only as many entries as there already
    // are.
    made.SetPalette(palette.empty() ? StandardPalette(bitsPerPixel) : palette);
    // Saved files and content keys see the padding, and the bits beyond the last pixel of a partial byte.
    if (const auto whole = static_cast<std::size_t>(std::int64_t{width} * bitsPerPixel / 8);
        contents == PixelMemory::Contents::Any && whole < made.StoredRow(0).size()) {
        // Ten pixels of 1 bit fill one whole byte, so bytes 1 to 3 of the 4-byte row are cleared.
        // The caller's pixels must then set the bits of the partial byte.
        for (int y = 0; y < height; ++y)
            std::ranges::fill(made.StoredRow(y).subspan(whole), BYTE{0});
    }
    Swap(made);
    return Result::Success;
}

Result Bitmap::AllocateLike(const Bitmap& model, int width, int height, PixelMemory::Contents contents)
{
    if (!model.IsAllocated())
        return Result::NoBitmap;
    // Read beforehand, since `model` may be this bitmap and `Allocate` replaces its layout.
    const Resolution resolution = model.GetResolution();
    const Result result =
        Allocate(width, height, model.BitsPerPixel(), model.Order(), model.Palette(), contents);
    if (!Failed(result))
        SetResolution(resolution);
    return result;
}

Result Bitmap::AllocateAtDepth(const Bitmap& model, int bitsPerPixel, Colors palette)
{
    if (!model.IsAllocated())
        return Result::NoBitmap;
    const Resolution resolution = model.GetResolution();
    const Result result = Allocate(model.Width(), model.Height(), bitsPerPixel, model.Order(), palette);
    if (!Failed(result))
        SetResolution(resolution);
    return result;
}

Result Bitmap::CopyFrom(const Bitmap& source)
{
    // Allocating would discard the very pixels that are to be copied.
    if (&source == this)
        return IsAllocated() ? Result::Success : Result::NoBitmap;
    const Result result = AllocateLike(source, source.Width(), source.Height(), PixelMemory::Contents::Any);
    // Depth, size and row order now agree, so the blocks match byte for byte, padding included.
    if (!Failed(result))
        std::memcpy(Pixels().data(), source.Pixels().data(), Pixels().size());
    return result;
}

Result Bitmap::ShareFrom(const Bitmap& source)
{
    if (&source == this)
        return IsAllocated() ? Result::Success : Result::NoBitmap;
    PixelMemory shared = source.m_memory.Share();
    // No data means that there is nothing to share. `CopyFrom` then makes a real copy, or reports
    // that the source is empty.
    if (!shared.Data())
        return CopyFrom(source);
    // Copying the palette can run out of memory, so it happens apart. The two moves that follow
    // cannot fail, and layout and memory change together.
    Layout layout;
    if (Failed(CatchNoMemory([&] {
            layout = source.m_layout;
            return Result::Success;
        })))
        return Result::NoMemory;
    m_layout = std::move(layout);
    m_memory = std::move(shared);
    return Result::Success;
}

Result Bitmap::Own()
{
    if (!m_memory.IsShared())
        return Result::Success;
    Bitmap owned;
    // `CopyFrom` reads through a const reference, so it does not ask for ownership again and
    // recurse.
    const Result result = owned.CopyFrom(*this);
    if (!Failed(result))
        Swap(owned);
    return result;
}

// Accessors that return a span have no `Result` to give, so they throw instead.
void Bitmap::OwnOrRaise()
{
    if (Failed(Own()))
        throw std::bad_alloc();
}

Colors Bitmap::Palette() const
{
    return m_layout.palette;
}

void Bitmap::SetPalette(Colors palette)
{
    // Built apart, since the new entries may be the present ones.
    std::array<RGBQUAD, PaletteSize(8)> entries{};
    const std::size_t count = std::min(palette.size(), m_layout.palette.size());
    std::ranges::transform(palette.first(count), entries.begin(), [](RGBQUAD color) {
        return RGBQUAD{color.rgbBlue, color.rgbGreen, color.rgbRed, 0};
    });
    // Entries that were not given are still zero, hence black: three colours for a 4-bit bitmap
    // leave 13 black ones.
    std::ranges::copy(Colors(entries).first(m_layout.palette.size()), m_layout.palette.begin());
    // `IsGrey` only reads this flag, so it has to follow every change of the palette.
    m_layout.grey = IsGreyPalette(Palette());
}

} // namespace kit
