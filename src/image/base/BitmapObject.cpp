/*
 * Makes bitmap objects, empty or read from a stream, and finds the implementation behind one.
 */
#include "image/base/BitmapObject.h"

#include "bitmap/com/BitmapCOM.h"
#include "framework/ComError.h"

namespace qel {

ComPtr<IQelBitmap> CreateBitmapObject()
{
    return MakeObject<CQelBitmapCOM>()->As<IQelBitmap>();
}

ComPtr<IQelBitmap> ReadBitmapObject(IStream& stream)
{
    const ComPtr<IQelBitmap> bitmap = CreateBitmapObject();
    PassOnFailure(bitmap->LoadFromStream(&stream, 0), bitmap);
    return bitmap;
}

NativeBitmap::NativeBitmap(ComPtr<IQelBitmap> object) : m_object(std::move(object))
{
    void* bitmap = nullptr;
    PassOnFailure(m_object->GetNativeBitmap(&bitmap), m_object);
    // Only a borrowed pointer; the reference in m_object is what keeps it valid.
    m_bitmap = &Out(static_cast<CQelBitmap*>(bitmap));
}

} // namespace qel
