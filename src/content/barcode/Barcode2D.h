#pragma once

#include "foundation/Archive.h"

#include <qel/Barcodes.h>

namespace qel {

/// A two-dimensional barcode as a value.
struct CQelBarcode2D
{
    long type = QelBarcodeQRCode;
    std::string text;
    COLORREF color = 0;

    /// Always upright: a reader finds the symbol's orientation for itself.
    void Render(HDC dc, const RECT& target) const;
};

CQelArchive& WriteBarcode2D(CQelArchive& archive, const CQelBarcode2D& barcode);
CQelArchive& ReadBarcode2D(CQelArchive& archive, CQelBarcode2D& barcode);

} // namespace qel
