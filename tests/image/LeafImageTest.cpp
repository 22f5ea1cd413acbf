// The leaf frame, and what the pipeline does for a class that cannot turn itself.

#include "image/leaf/LeafImage.h"

#include "image/render/Drawing.h"
#include "support/HostEffect.h"
#include "support/Registry.h"
#include "support/Streams.h"

namespace test {
namespace {

using qel::RecordHead;

/// Paints its frame red, upright, and stores one number.
class Block final : public qel::ImageClass<Block, qel::CQelLeafImage>
{
public:
    static constexpr CLSID kClassID = QelGuid("5E1F0A77-3C42-4D19-8B6E-2F90C7D4A1B3");
    static constexpr char kProgID[] = "Test.Block";

    explicit Block(const RecordHead& head) : ImageClass(head)
    {
        ExposePersistStream();
        ExposeEffectList();
    }

    static Image Make(const RecordHead& head = {{2}})
    {
        return qel::MakeObject<Block>(head)->GetImageInterface().Get();
    }

private:
    // With no capability claimed, turning is left to the pipeline, which the WorldTransform tests
    // below rely on.
    DWORD GetRenderCaps() override { return 0; }
    bool TellsSavedSize() const override { return true; }
    void SaveFields(qel::CQelArchive& archive, int) override { archive << m_number; }
    void LoadFields(qel::CQelArchive& archive, int) override { archive >> m_number; }

    void Draw(qel::CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
              const CQelClip& clip, DWORD) override
    {
        if (!qel::MeetsTarget(mapping, frame))
            return;
        // A named local, so that it lasts until the drawing is done; an unnamed temporary would be
        // gone before the polygon is painted.
        const qel::ClipSelection clipped(band, mapping, clip);
        const auto [left, top, right, bottom] = qel::DeviceBounds(mapping, frame);
        // The corners take no account of the frame's angle. A world transform in force on the band
        // turns the polygon with them.
        const POINT corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        // Without a pen the polygon gets no outline, which would otherwise add ink in another
        // colour.
        SelectObject(band, GetStockObject(NULL_PEN));
        SelectObject(band, GetStockObject(DC_BRUSH));
        SetDCBrushColor(band, kRed);
        Polygon(band, corners, std::size(corners));
    }

    // Differs from the 0x42 at the end of `Body`, so a load that skipped the field would show in
    // the bytes saved next.
    std::uint8_t m_number = 0x77;
};

using Word = RecordHead::Word;
constexpr GUID kIdentity = QelGuid("01020304-0506-0708-090A-0B0C0D0E0F10");

/// The tag "a" with the value 5, a size of 2 by 3 inches, a position, and the block's number.
Record Body(QelUnit positionUnit, double x, double y)
{
    const std::uint16_t zero = 0;
    return Record()
        .Put(Hex("01000000 0001  FF FEFF 01 6100  0300 05000000"))
        .Put(Hex("0001"), QelUnit::Inches, zero, 2.0, zero, 3.0, zero, 0.0)
        .Put(Hex("0001"), positionUnit, zero, x, zero, y, Hex("42"));
}

HRESULT Load(const Image& image, const Bytes& record)
{
    return As<IQelPersistArchive>(image)->Load(MemoryStream(record).Get(), nullptr, FALSE);
}

// By default the dirty flag is left as it is, so a test can save just to compare bytes.
Bytes Save(const Image& image, BOOL clearDirty = FALSE)
{
    const auto stream = MemoryStream();
    Must(As<IPersistStream>(image)->Save(stream.Get(), clearDirty));
    return StreamBytes(stream.Get());
}

// Each case loads `read` into a block of the given form and expects `written` back. The first
// drops the head's word 9 and writes 0, while the `LayoutMode` case keeps the 9. The last reads a
// position of 7 by 9 pixels and writes it as the fractions 0.5 and 0.5.
TEST(LeafImage, EachFormOfTheHeadIsReadAndWritten)
{
    const Record body = Body(QelUnit::Twips, 7, 9);
    const auto head = [](const char* schema, const char* word) {
        return Record().Put(Hex(schema), kIdentity, Hex(word));
    };
    const struct
    {
        RecordHead form;
        Record read, written;
    } cases[] = {
        {{{2}}, head("FF01", "09000000").Put(body), head("0002", "00000000").Put(body)},
        {{{1}, 1, Word::Absent, qel::TagForm::Plain}, head("0001", "").Put(body), head("0001", "").Put(body)},
        {{{2}, 2, Word::LayoutMode},
         Record().Put(Hex("0001 09000000"), body),
         head("0002", "09000000").Put(body)},
        {{{1}},
         head("0001", "00000000").Put(Body(QelUnit::Pixels, 7, 9)),
         head("0001", "00000000").Put(Body(QelUnit::Fraction, 0.5, 0.5))},
    };
    for (const auto& [form, read, written] : cases) {
        const Image image = Block::Make(form);
        // The record of this form that is read has no identity, but the one written has, so the
        // image must be given it beforehand.
        if (form.identitySince > 1)
            Must(image->PutObjectID(&kIdentity));
        // Cleans the image first, so that the check after the load tells whether loading made it
        // dirty. The listener is attached afterwards and hears the load alone.
        Save(image, TRUE);
        Listener listener(image);
        EXPECT_OK(Load(image, read));
        EXPECT_EQ(listener.heard, "Loaded ");
        EXPECT_FALSE(IsDirty(image));
        EXPECT_EQ(Save(image), Bytes(written));

        ULARGE_INTEGER size = {};
        // The call reports E_NOTIMPL and yet fills in the size, which must be the exact length of
        // the saved record.
        EXPECT_EQ(As<IQelPersistArchive>(image)->GetSizeMax(&size), E_NOTIMPL);
        EXPECT_EQ(size.QuadPart, Bytes(written).size());
    }
}

TEST(LeafImage, ADamagedRecordFailsWithoutErrorInformationOrNotice)
{
    const Image image = Block::Make();
    Listener listener(image);
    Bytes record = Record().Put(Hex("0002"), kIdentity, 0, Body(QelUnit::Twips, 7, 9));
    // Tries each proper prefix, from no bytes at all to one byte short of the whole.
    for (auto end = record.begin(); end != record.end(); ++end)
        EXPECT_EQ(Load(image, {record.begin(), end}), E_FAIL);
    // The schema is stored low byte first, so this turns 0x0200 into 0x0300, above the block's own
    // 2. The record is whole but too new, hence a different error from that of a cut one.
    record[1] = 3;
    EXPECT_EQ(Load(image, record), E_UNEXPECTED);
    EXPECT_EQ(As<IQelPersistArchive>(image)->Save(nullptr, TRUE, nullptr), E_POINTER);
    EXPECT_FALSE(TakeErrorInfo().present);
    EXPECT_EQ(listener.heard, "");
}

TEST(LeafImage, OnlyASaveThatIsAskedToCleansTheImage)
{
    const Image image = Block::Make();
    // Makes the image dirty, without which the first save would have nothing to leave uncleaned.
    Must(image->PutLayoutMode(QelModeFit));
    Save(image, FALSE);
    EXPECT_TRUE(IsDirty(image));
    Save(image, TRUE);
    EXPECT_FALSE(IsDirty(image));
}

TEST(LeafImage, ItsParseItemIsNotClipped)
{
    const CQelDeviceMapping mapping = PixelMapping({0, 0, 10, 10});
    const CQelFrame frame = PixelFrame(mapping.target);
    CQelClip clip = {QelClipKind::OneFrame, frame};
    const auto items = qel::CreateCollection();
    ASSERT_OK(Block::Make()->Layout(items.Get(), nullptr, &mapping, &frame, &clip, 0));

    ComPtr<IUnknown> item;
    Must(items->Item(_variant_t(0L), &item));
    // `clip` went into the layout as `OneFrame` and is overwritten here, so `WholeParent` can come
    // only from the item.
    Must(As<IQelImageParseItem>(item)->GetClip(&clip));
    EXPECT_EQ(clip.kind, QelClipKind::WholeParent);
}

TEST(WorldTransform, TurnsTheCoverageAsItTurnsTheImage)
{
    HostEffect effect;
    const Image image = Block::Make();
    const Canvas canvas(100, 100), coverage(100, 100);
    effect.render = [&](const HostEffect::Pass& pass) { return HostEffect::PaintCoverage(pass, coverage); };
    effect.AddTo(image);
    ASSERT_OK(Draw(image, canvas, canvas.Rect(), PixelFrame({10, 46, 90, 54}, 0.125)));
    // An eighth of a turn about the centre (50, 50) lays the bar along the rising diagonal. (74,
    // 26) is 34 pixels from the centre, within the half length of 40; (74, 74) lies on the other
    // diagonal, and (25, 50) was covered only while the bar was upright.
    EXPECT_EQ(coverage.At(74, 26), kBlack);
    EXPECT_EQ(coverage.At(74, 74), kWhite);
    EXPECT_EQ(coverage.At(25, 50), kWhite);
}

TEST(WorldTransform, TurnsCounterClockwiseOnTopOfTheHostsOwn)
{
    const Image image = Block::Make();
    const CQelFrame bar = PixelFrame({10, 46, 90, 54}, 0.125);
    const Canvas canvas(120, 100);
    const XFORM shift = {1, 0, 0, 1, 20, 0};
    // `SetWorldTransform` fails unless the advanced graphics mode is set first.
    SetGraphicsMode(canvas, GM_ADVANCED);
    SetWorldTransform(canvas, &shift);
    ASSERT_OK(Draw(image, canvas, canvas.Rect(), bar));

    XFORM after = {};
    GetWorldTransform(canvas, &after);
    // The drawing must put back the host's shift of 20 and leave no rotation behind.
    EXPECT_EQ(after.eDx, 20);
    EXPECT_EQ(after.eM12, 0);
    EXPECT_EQ(canvas.At(20 + 74, 26), kRed);
    EXPECT_EQ(canvas.At(20 + 74, 74), kWhite);

    for (const double quarter : {0.25, 0.75}) {
        const Canvas upright(100, 100);
        // The bar is 40 by 8 about (30, 30), so either quarter turn must give exactly 8 by 40
        // about the same point, with no pixel gained or lost at the sides.
        ASSERT_OK(Draw(image, upright, upright.Rect(), PixelFrame({10, 26, 50, 34}, quarter)));
        EXPECT_EQ(upright.InkBounds(), (RECT{26, 10, 34, 50}));
    }
}

TEST(WorldTransform, ReachesTheBandsThatTheUprightFrameMisses)
{
    const ImageFlag bands("RenderBands", 8);
    const Image image = Block::Make();
    const CQelFrame bar = PixelFrame({10, 46, 90, 54}, 0.2);
    const Canvas whole(100, 100), banded(100, 100);
    ASSERT_OK(Draw(image, whole, whole.Rect(), bar, QelDrawOneBand));
    ASSERT_OK(Draw(image, banded, banded.Rect(), bar));
    // Upright, the bar covers rows 46 to 54. Turned by 0.2, or 72 degrees, it reaches about 39
    // pixels above the centre, to row 11, so bands chosen by the upright frame would leave its
    // ends unpainted.
    EXPECT_LT(banded.InkBounds().top, 15);
    EXPECT_EQ(banded.Pixels(), whole.Pixels());
}

} // namespace
} // namespace test
