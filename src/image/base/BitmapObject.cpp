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
    CheckCom(bitmap->LoadFromStream(&stream, 0), bitmap);
    return bitmap;
}

NativeBitmap::NativeBitmap(ComPtr<IQelBitmap> object) : m_object(std::move(object))
{
    void* bitmap = nullptr;
    CheckOle(m_object->GetNativeBitmap(&bitmap));
    m_bitmap = &Out(static_cast<CQelBitmap*>(bitmap));
}

} // namespace qel
