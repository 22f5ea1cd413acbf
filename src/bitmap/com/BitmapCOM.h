#pragma once

#include "bitmap/Bitmap.h"
#include "foundation/ComClass.h"
#include "framework/ConnectionPoint.h"

namespace qel {

/// A bitmap with what only a COM object has: events, a colour space and persistence.
class CQelBitmapCOM final : public CQelComClass
{
public:
    static constexpr CLSID kClassID = CLSID_QelBitmap;
    static constexpr const char* kProgID = "Larkspire.Bitmap";

    explicit CQelBitmapCOM(const CQelBitmap& bitmap = {});

    const char* GetProgID() const override { return kProgID; }
    const GUID& GetErrorGuid() const override { return IID_IQelBitmap; }

    CQelBitmap& Bitmap() { return m_bitmap; }
    /// Takes the picture and the colour space of any bitmap object, the module's own or not.
    void Assign(IQelBitmap& other);

    void SetInformationNotify(long count, long hostValue);
    void SetProgressNotify(long count, long hostValue);

    ComPtr<IUnknown> GetColorSpace() const { return m_colorSpace; }
    void PutColorSpace(IUnknown* colorSpace) { m_colorSpace = colorSpace; }
    /// A stored bitmap holds only an identifier. The colour space itself stays in the table that the stream
    /// answers, if it answers one.
    void StoreColorSpace(IStream* stream);
    void RestoreColorSpace(IStream* stream);

    void SaveToStream(IStream* stream);
    void LoadFromStream(IStream* stream);

private:
    /// In a file of its own, for its length.
    void ExposeBitmapInterface();

    CQelBitmap m_bitmap;
    ComPtr<IUnknown> m_colorSpace;
    ConnectionPoint& m_events;
};

/// The bitmap inside one of the module's bitmap objects; null for any other object.
CQelBitmap* FindNativeBitmap(IQelBitmap& object);

} // namespace qel
