#pragma once

#include "foundation/Archive.h"

#include <qel/Barcodes.h>

namespace qel {

/// A linear barcode as a value.
struct CQelBarcode
{
    long symbology = QelBarcodeCode39;
    std::string text;
    /// Symbol characters to the inch.
    short density = 9;
    COLORREF color = 0;
    short alignment = QelBarcodeCentred;

    /// `pitch` is the number of device units to the inch along the symbol. Unless `allowSubUnit` is set, a
    /// symbol grows until its narrowest element is one device unit wide.
    void Render(HDC dc, const RECT& target, double pitch, bool allowSubUnit, float rotation) const;
};

CQelArchive& WriteBarcode(CQelArchive& archive, const CQelBarcode& barcode);
CQelArchive& ReadBarcode(CQelArchive& archive, CQelBarcode& barcode);

} // namespace qel
