/*
 * Composes the album page as a tree of images, measured in inches from the top-left corner.
 * ComposePage makes the composite and passes it to the Add functions, each of which lays its part
 * on top of what is there. Their order therefore decides what covers what.
 */
#include "Page.h"

#include "Effects.h"
#include "Layout.h"
#include "Lettering.h"
#include "Photographs.h"
#include "Symbols.h"

namespace {

constexpr double kWidth = 8;
constexpr double kHeight = 10;
constexpr double kMiddle = kWidth / 2;

constexpr COLORREF kPaper = RGB(247, 243, 234);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(38, 48, 66);
constexpr COLORREF kGold = RGB(166, 130, 72);

constexpr TextStyle kTitle = {L"Liberation Serif", 44, kInk, QelCharEffect::Italic};
constexpr TextStyle kCaption = {L"Liberation Serif", 11, kInk, QelCharEffect::Italic};
constexpr TextStyle kCapitals = {L"Liberation Serif", 11, kInk};
constexpr TextStyle kSmallPrint = {L"Liberation Sans", 7.5, kGold};

/// A photograph on a white card that casts a shadow.
void AddPrint(const Image& page, const Bitmap& photograph, const CQelFrame& frame, double border)
{
    // The card keeps the photograph's centre and turn and grows by the border on each side: 6.6 x
    // 3.8 with a border of 0.09 becomes 6.78 x 3.98.
    CQelFrame cardFrame = frame;
    cardFrame.width += 2 * border;
    cardFrame.height += 2 * border;
    const Image card = Card(kWhite);
    AddShadow(card, 0.03f, 0.15f, 0.4f);
    Place(page, card, cardFrame);
    // The container's child covers the frame and may overhang it, so it is clipped; the card above
    // is not, or its shadow would be cut off.
    PlaceClipped(page, Container(Show(photograph)), frame);
}

void AddHeading(const Image& page)
{
    const Image title = Line(L"Summer at the Lake", kTitle);
    AddShadow(title, 0.012f, 0.03f, 0.2f);
    Place(page, title, Frame(kMiddle, 0.92, 6.8, 0.8));
    Place(page, Ornament(kGold), Frame(kMiddle, 1.43, 2.8, 0.2));
}

/// The subject before its new backdrop. Both lie in a composite of their own, which one container masks.
void AddMedallion(const Image& page, const Bitmap& subject, const Bitmap& backdrop)
{
    constexpr double kSide = 1.9;
    constexpr double kY = 5.35;
    // Measured within the scene, not on the page: the centre lies at 0.95, 0.95.
    constexpr CQelFrame kWhole = Frame(kSide / 2, kSide / 2, kSide, kSide);

    // This puts a mask on the caller's bitmap itself, because a Bitmap is only a pointer to the
    // object.
    RemoveScreen(subject);
    const Image scene = Composite(kSide, kSide);
    PlaceClipped(scene, Show(backdrop), kWhole);
    PlaceClipped(scene, Show(subject), kWhole);

    const Image medallion = Container(scene);
    MaskToOval(medallion);
    AddOuterGlow(medallion, kInk, 0.12f);
    AddInnerGlow(medallion, kWhite, 0.12f);
    AddOutline(medallion, kWhite, 0.08f);
    Place(page, medallion, Frame(kMiddle, kY, kSide, kSide));

    // The text runs on a circle about the medallion's centre. The radius is 0.95 + 0.32 = 1.27,
    // and a frame of 2.54 x 1.27 centred at 5.35 + 0.635 has its top edge at 5.35, from which Arch
    // hangs the lower half.
    constexpr double kRadius = kSide / 2 + 0.32;
    Place(page, Arch(L"UP WITH THE MORNING", kCapitals),
          Frame(kMiddle, kY + kRadius / 2, 2 * kRadius, kRadius));
}

void AddFilteredPrint(const Image& page, const Bitmap& photograph, const Image& filter,
                      const wchar_t* caption, double x, double degrees)
{
    const CQelFrame frame = Frame(x, 7.55, 1.92, 1.28, degrees);
    AddPrint(page, photograph, frame, 0.06);
    // Laid over the finished print and cut to the photograph's frame, the filter leaves the white
    // border its own colour.
    PlaceClipped(page, filter, frame);
    Place(page, Line(caption, kCaption), Frame(x, 8.47, 2, 0.25));
}

void AddFooter(const Image& page)
{
    constexpr wchar_t kOrder[] = L"QEL-2026-0001";
    Place(page, Code128(kOrder, kInk), Frame(1.55, 9.15, 1.9, 0.26));
    Place(page, Line(kOrder, kSmallPrint), Frame(1.55, 9.39, 1.9, 0.16));

    Place(page, Line(L"L A R K S P I R E", kCapitals), Frame(kMiddle, 9.14, 2.4, 0.25));
    Place(page, Line(L"PORTRAIT & LANDSCAPE STUDIO", kSmallPrint), Frame(kMiddle, 9.34, 2.4, 0.16));

    Place(page, QrCode(L"Larkspire qelImage", kInk), Frame(7.05, 9.22, 0.68, 0.68));
}

} // namespace

Image ComposePage(const PagePictures& pictures)
{
    // Items are drawn in the order of adding, so the page is built from the paper up.
    const Image page = Composite(kWidth, kHeight);
    Place(page, Card(kPaper), Frame(kMiddle, kHeight / 2, kWidth, kHeight));
    AddHeading(page);
    AddPrint(page, pictures.large, Frame(kMiddle, 3.75, 6.6, 3.8), 0.09);
    // Must follow the large print: the medallion spans 4.4 to 6.3 and overlaps the card, which
    // ends at 5.74.
    AddMedallion(page, pictures.subject, pictures.backdrop);
    AddFilteredPrint(page, pictures.prints[0], BlackAndWhiteFilter(), L"Black and white", 1.66, 3);
    AddFilteredPrint(page, pictures.prints[1], SepiaFilter(), L"Sepia", kMiddle, 0);
    AddFilteredPrint(page, pictures.prints[2], CrossProcessFilter(), L"Cross-processed", kWidth - 1.66, -3);
    AddFooter(page);
    return page;
}
