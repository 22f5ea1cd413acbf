#pragma once

// The bitmap objects that images hold, as the image layer makes them and looks into them.

#include "framework/ComPtr.h"

#include <qel/Bitmap.h>

namespace qel {

class CQelBitmap;

/// The fill of the corners that turning a bitmap adds. In a mask it shows what lies beneath.
inline constexpr COLORREF kTurnedCornerFill = RGB(255, 255, 255);

/// A new, empty "Larkspire.Bitmap".
ComPtr<IQelBitmap> CreateBitmapObject();
/// One that has read its single-stream form at the stream's position.
ComPtr<IQelBitmap> ReadBitmapObject(IStream& stream);

/// The implementation behind a bitmap object, which it keeps alive: a sink may give the image another object
/// while this one is at work.
class NativeBitmap
{
public:
    /// Raises for an object that is not the module's own.
    explicit NativeBitmap(ComPtr<IQelBitmap> object);

    IQelBitmap* Object() const { return m_object.Get(); }
    CQelBitmap& operator*() const { return *m_bitmap; }
    CQelBitmap* operator->() const { return m_bitmap; }

private:
    ComPtr<IQelBitmap> m_object;
    CQelBitmap* m_bitmap;
};

} // namespace qel
