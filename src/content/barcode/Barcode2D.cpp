/*
 * Draws a QR code as filled rectangles and stores its value in an archive. The text is encoded
 * anew for each drawing; a white square is then centred in the target, and the dark modules are
 * filled over it in the barcode's colour. Another type, or a text that cannot be encoded, leaves
 * the target untouched.
 */
#include "content/barcode/Barcode2D.h"

#include "content/barcode/Filler.h"
#include "foundation/Geometry.h"
#include "framework/CriticalSection.h"

#include <qrencode.h>

#include <algorithm>
#include <mutex>

namespace qel {

namespace {

constexpr Schema kSchema{1};

/// On each edge, as a share of the square's side.
constexpr double kQuietZone = 0.15;

using QRSymbol = Owned<QRcode*, QRcode_free>;

/// Null for a text that no symbol holds.
QRSymbol EncodeQRCode(const std::string& text)
{
    constexpr int kSmallestVersion = 0;
    constexpr int kCaseSensitive = 1;
    // The library fills process-wide tables as it needs them.
    static CriticalSection QRLock;
    const std::lock_guard lock(QRLock);
    return QRSymbol(
        QRcode_encodeString(text.c_str(), kSmallestVersion, QR_ECLEVEL_H, QR_MODE_8, kCaseSensitive));
}

void DrawQRCode(HDC dc, const std::string& text, const RECT& target, COLORREF color)
{
    const QRSymbol symbol = EncodeQRCode(text);
    if (!symbol)
        return;
    const int modules = symbol.Get()->width;

    const LONG side = std::min(Width(target), Height(target));
    const LONG left = Truncate<LONG>(target.left + (Width(target) - side) * 0.5);
    const LONG top = Truncate<LONG>(target.top + (Height(target) - side) * 0.5);
    Filler(dc, RGB(255, 255, 255))({left, top, left + side, top + side});

    const double quietZone = kQuietZone * side;
    const double moduleSize = (side - 2 * quietZone) / modules;
    // Neighbouring modules get their common edge from the same formula, so neither a gap nor an
    // overlap appears between them. With a side of 100 and 21 modules, the quiet zone is 15 and a
    // module 3.33 units: column 0 runs from 15 to 18 and column 1 from 18 to 21.
    const auto edge = [&](LONG squareEdge, int index) {
        return Truncate<LONG>(Truncate<LONG>(squareEdge + quietZone) + index * moduleSize);
    };
    const Filler fill(dc, color);
    const unsigned char* module = symbol.Get()->data;
    for (int row = 0; row < modules; ++row) {
        for (int column = 0; column < modules; ++column) {
            // The lowest bit tells dark from light. The pointer moves on for light modules too,
            // which keeps it in step with the two loops.
            const bool dark = *module++ & 1;
            if (dark)
                fill({edge(left, column), edge(top, row), edge(left, column + 1), edge(top, row + 1)});
        }
    }
}

} // namespace

void CQelBarcode2D::Render(HDC dc, const RECT& target) const
{
    if (type == QelBarcodeQRCode)
        DrawQRCode(dc, text, target, color);
}

CQelArchive& WriteBarcode2D(CQelArchive& archive, const CQelBarcode2D& barcode)
{
    return archive << kSchema << barcode.text << barcode.type << barcode.color;
}

CQelArchive& ReadBarcode2D(CQelArchive& archive, CQelBarcode2D& barcode)
{
    ReadFrameworkSchema(archive, kSchema);
    return archive >> barcode.text >> barcode.type >> barcode.color;
}

} // namespace qel
