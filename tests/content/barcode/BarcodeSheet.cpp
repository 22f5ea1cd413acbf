// barcode_sheet <symbology or "qr"> <text>
// Draws one barcode at 300 dpi in the four quarter turns, into 0.bmp to 3.bmp in the current folder.

#include "support/Canvas.h"
#include "support/Host.h"

namespace {

using namespace test;

// The view must end in a null character, because the number is read by atoi; the arguments of main
// do. A symbology that is not a number becomes 0.
ComPtr<IQelImage> MakeBarcode(std::string_view symbology, std::string_view ascii)
{
    // Widens byte by byte, which is right for ASCII text only.
    const _bstr_t text(std::wstring(ascii.begin(), ascii.end()).c_str());
    if (symbology == "qr") {
        const auto barcode = Create<IQelBarcode2DImage>(CLSID_QelBarcode2DImage);
        Must(barcode->PutText(text));
        return As<IQelImage>(barcode);
    }
    const auto barcode = Create<IQelBarcodeImage>(CLSID_QelBarcodeImage);
    Must(barcode->PutSymbology(std::atoi(symbology.data())));
    Must(barcode->PutText(text));
    return As<IQelImage>(barcode);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return EXIT_FAILURE;
    // COM must be ready before the first object is created.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const auto barcode = MakeBarcode(argv[1], argv[2]);

    constexpr double kLength = 13;
    constexpr double kHeight = 0.7;
    for (int quarter = 0; quarter < 4; ++quarter) {
        // On odd quarters the page swaps its sides, 3900 by 210 pixels becoming 210 by 3900, while
        // the frame keeps its length and height and is turned instead.
        const bool sideways = quarter % 2 != 0;
        const auto mapping = QelPageMapping(sideways ? kHeight : kLength, sideways ? kLength : kHeight, 300);
        const CQelFrame page = mapping.parentFrame;
        // The last value is in whole turns: quarter 1 gives 0.25.
        const CQelFrame frame{QelUnit::Inches, page.x, page.y, kLength, kHeight, quarter / 4.0};
        const CQelClip clip;
        const Canvas canvas(mapping.target.right, mapping.target.bottom);
        Must(barcode->Draw(canvas, &mapping, &frame, &clip, QelDrawPrint));
        WriteFileBytes(std::to_string(quarter) + ".bmp", canvas.ToBmp());
    }
}
