#pragma once

#include "framework/Handles.h"
#include "kit/Bitmap.h"

namespace kit {

/// A device context that draws straight into the pixels of a bitmap of up to 32 bits, one at a time for each
/// bitmap. It stays safe to use and to close when the bitmap is replaced or freed, but then draws in vain.
class BitmapDC
{
public:
    /// The first context on a bitmap moves its pixels, so rows taken before are stale.
    Result Open(Bitmap& bitmap);
    /// Finishes the drawing and deletes the context, as the destructor does.
    void Close() { *this = BitmapDC(); }

    /// Null unless open.
    HDC Get() const { return m_dc; }
    operator HDC() const& { return m_dc; }

    BitmapDC() = default;
    BitmapDC(BitmapDC&&) = default;
    BitmapDC& operator=(BitmapDC other) noexcept;
    ~BitmapDC();

private:
    static Result MoveIntoSection(Bitmap& bitmap);

    PixelMemory::Section m_section;
    qel::OwnedDC m_dc;
};

} // namespace kit
