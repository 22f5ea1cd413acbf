/*
 * Measures how fast a composite page is drawn: a page of six large photographs against Pillow, and
 * a page of 10,000 small items against one of 1,000. Each case first builds its page by placing
 * images in an empty composite, which is not timed, and then draws it on a Sheet. Page and sheet
 * take their size from the same constants, so the page fills the sheet. The first case also saves
 * what it drew, once the timing is over.
 */
#include "bench/framework/Bench.h"
#include "support/Images.h"

namespace bench {
namespace {

using test::ComPtr;
using test::Image;

// At 300 dots per inch the page measures 8 x 300 by 10 x 300, or 2400 x 3000 dots.
constexpr double kPageWidth = 8;
constexpr double kPageHeight = 10;
constexpr int kDotsPerInch = 300;

ComPtr<IQelBitmap> LoadBitmapFile(const std::string& name)
{
    // The path is widened character by character below, which holds for ASCII paths only.
    const std::string path = DataFile(name);
    const auto bitmap = test::Create<IQelBitmap>(CLSID_QelBitmap);
    test::Must(bitmap->LoadFile(_bstr_t(std::wstring(path.begin(), path.end()).c_str()), 0));
    return bitmap;
}

/// A white sheet that pages are printed on.
class Sheet
{
public:
    // Has to run before each print that is to start from bare paper, as Print draws over whatever
    // the canvas holds.
    void Clear() { m_canvas.Fill(m_canvas.Rect(), test::kWhite); }

    void Print(const Image& page) const
    {
        const CQelClip clip;
        test::Must(page->Draw(m_canvas, &m_mapping, &m_mapping.parentFrame, &clip, QelDrawPrint));
    }

    void LayOut(const Image& page) const
    {
        const CQelClip clip;
        // The collection is new in each call, so the items of one run do not pile up on those of
        // the last.
        const auto items = test::Create<IQelImageCollection>(CLSID_QelImageCollection);
        test::Must(
            page->Layout(items.Get(), nullptr, &m_mapping, &m_mapping.parentFrame, &clip, QelLayoutFlat));
    }

    void Save(const std::string& name) const { test::WriteFileBytes(DataFile(name), m_canvas.ToBmp()); }

private:
    // Must stay declared before the canvas, whose initializer reads the mapping's target; members
    // are initialized in the order of their declaration.
    CQelDeviceMapping m_mapping = QelPageMapping(kPageWidth, kPageHeight, kDotsPerInch);
    test::Canvas m_canvas{m_mapping.target.right, m_mapping.target.bottom};
};

Image EmptyPage()
{
    const Image page = test::Create<IQelImage>(CLSID_QelCompositeImage);
    const CQelSize size = {QelUnit::Inches, kPageWidth, kPageHeight};
    test::Must(page->PutSize(&size));
    return page;
}

/// Six cuts of 3000 x 2000 pixels in two columns; the first two are masked and the last is turned by 5
/// degrees.
Image PageOfPhotographs()
{
    const auto whole = LoadBitmapFile("photo.bmp");
    const auto vignette = LoadBitmapFile("vignette.png");
    const Image page = EmptyPage();
    for (int i = 0; i < 6; ++i) {
        const int column = i % 2, row = i / 2;
        // The cuts of one column overlap by 1000 lines, so that three of them fit in 4000 lines.
        // The last, i = 5, has column 1 and row 2 and spans 3000 to 6000 across and 2000 to 4000
        // down.
        const RECT cut = {3000 * column, 1000 * row, 3000 * (column + 1), 1000 * row + 2000};
        const auto photograph = test::Create<IQelBitmap>(CLSID_QelBitmap);
        test::Must(photograph->CropFrom(whole.Get(), &cut));
        const Image image = test::ImageOf(photograph);
        if (i < 2)
            test::Must(test::As<IQelImageMask>(image)->PutMask(vignette.Get()));
        // A frame gives its centre, then its size, then its angle as a part of a full turn. The
        // columns span 0.3 to 3.9 and 4.1 to 7.7 inches, and the last row ends at 8 + 1.2 = 9.2,
        // so all six lie on the page before the turn. 3.6 x 2.4 keeps the 3:2 shape of the cuts.
        test::Place(page, image,
                    {QelUnit::Inches, 2.1 + 3.8 * column, 2.0 + 3 * row, 3.6, 2.4, i == 5 ? 5.0 / 360 : 0});
    }
    return page;
}

const Case photographs("compose: page of six photographs", [] {
    const Image page = PageOfPhotographs();
    Sheet sheet;
    AgainstPillow(Time([&] { sheet.Print(page); }, [&] { sheet.Clear(); }), AtMost(0.7));
    // Saves the print of the last run, as the sheet is cleared before a run and not after it.
    sheet.Save("page.bmp");
});

/// The items are of one size whatever their number, so that only the number counts.
Timing TimeItems(int count)
{
    constexpr int kPerRow = 100;
    const auto bitmap = test::SolidBitmap(test::kRed, 32, 32);
    const Image page = EmptyPage();
    for (int i = 0; i < count; ++i) {
        // Centres are fractions of the page: item 1234 lies in column 34 and row 12, at 0.345 and
        // 0.125. An item fills 0.8 of its cell, so neighbours do not touch. With 100 to a row,
        // 10,000 items just fill the page, and more would run off its lower edge.
        const CQelFrame frame = {QelUnit::Fraction, (i % kPerRow + 0.5) / kPerRow,
                                 (i / kPerRow + 0.5) / kPerRow, 0.8 / kPerRow, 0.8 / kPerRow};
        test::Place(page, test::ImageOf(bitmap), frame);
    }
    Sheet sheet;
    return Time([&] {
        sheet.LayOut(page);
        sheet.Print(page);
    });
}

// Ten times the items may take twelve times as long, which leaves a fifth over linear growth;
// quadratic growth would come to about a hundred.
const Case manyItems("compose: 10,000 items against 1,000", [] {
    const Timing few = TimeItems(1000);
    Against(TimeItems(10000), few, AtMost(12));
});

} // namespace
} // namespace bench
