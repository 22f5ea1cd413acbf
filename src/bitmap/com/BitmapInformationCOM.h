/*
 * Declares the COM object that owns one image description, given at construction or filled later
 * by ReadFile.
 */
#pragma once

#include "bitmap/handle/info/BitmapInformation.h"
#include "foundation/ComClass.h"

#include <qel/Bitmap.h>

namespace qel {

/// Hands the description of an image file to hosts.
class CQelBitmapInformationCOM final : public CQelComClass
{
public:
    static constexpr CLSID kClassID = CLSID_QelBitmapInformation;
    static constexpr const char* kProgID = "Larkspire.BitmapInformation";

    explicit CQelBitmapInformationCOM(CQelBitmapInformation record = {});

    const char* GetProgID() const override { return kProgID; }
    const GUID& GetErrorGuid() const override { return IID_IQelBitmap; }

    // Refers to the live record, so a later ReadFile changes what a caller sees through it.
    const CQelBitmapInformation& Record() const { return m_record; }
    void ReadFile(const std::string& path);

private:
    CQelBitmapInformation m_record;
};

} // namespace qel
