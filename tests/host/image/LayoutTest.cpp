/*
 * Tests how images lay themselves out into a collection of parse items, and how layout and drawing
 * cope with trees that are too deep or contain themselves. The collection and the parse item are
 * tested by themselves first, since the layout tests read their items through them. LayOut runs a
 * layout into a collection, ItemAt takes an entry out of it, and Get and Link read that item's
 * values and interface pointers. Setup calls go through Must, while calls under test are compared
 * with an expected result.
 */
#include "support/Images.h"

#include <algorithm>

namespace test {
namespace {

using Collection = ComPtr<IQelImageCollection>;
using Item = ComPtr<IQelImageParseItem>;

Collection NewCollection()
{
    return Create<IQelImageCollection>(CLSID_QelImageCollection);
}

long CountOf(const Collection& collection)
{
    // Minus one is no possible count, so a Count that succeeds without writing its result still
    // shows up in the comparison.
    long count = -1;
    Must(collection->Count(&count));
    return count;
}

Item ItemAt(const Collection& collection, long index)
{
    ComPtr<IUnknown> entry;
    Must(collection->Item(_variant_t(index), &entry));
    return As<IQelImageParseItem>(entry);
}

// Value is deduced from the getter, so passing GetInnerFrame returns a CQelFrame. The calling
// convention has to be part of the pointer's type, because COM methods on 32-bit Windows do not
// use the default one for members.
template <class Value>
Value Get(const Item& item, HRESULT (STDMETHODCALLTYPE IQelImageParseItem::*get)(Value*))
{
    Value value = {};
    Must((item.Get()->*get)(&value));
    return value;
}

// Does for interface pointers what Get does for values; the returned pointer owns the reference. A
// null link counts as success, so callers have to test the result themselves.
template <class Interface>
ComPtr<Interface> Link(const Item& item, HRESULT (STDMETHODCALLTYPE IQelImageParseItem::*get)(Interface**))
{
    ComPtr<Interface> link;
    Must((item.Get()->*get)(&link));
    return link;
}

// The HRESULT goes back unchecked, so that a test can expect a failure. The frame covers the whole
// 100 by 100 pixel target, so callers look at which items arise and not at where they lie.
HRESULT LayOut(const Image& image, IUnknown* collection, DWORD flags)
{
    const CQelDeviceMapping mapping = PixelMapping({0, 0, 100, 100});
    const CQelFrame frame = PixelFrame(mapping.target);
    const CQelClip clip;
    return image->Layout(collection, nullptr, &mapping, &frame, &clip, flags);
}

using ImageCollection = HostTest;

TEST_F(ImageCollection, OnlyASmallIntegerInRangeSelects)
{
    // Three hundred entries make 255 a valid index, which the signed byte below needs, and 299 the
    // last one. The vector is declared before the collection and never resized, so the objects
    // stay in place until the collection has let go of them.
    std::vector<HostObject<IUnknown>> objects(300);
    const Collection collection = NewCollection();
    for (auto& object : objects)
        Must(collection->Add(&object));

    _variant_t one(1L), reference, minusOneByte;
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = &one;
    minusOneByte.vt = VT_I1;
    minusOneByte.cVal = -1;
    constexpr int kNone = -1;
    // Integers select, also through a reference to another variant, while a double fails although
    // 0.0 would be in range. A signed byte of -1 is read as 255, but a short of -1 selects
    // nothing.
    const std::pair<VARIANT, int> cases[] = {{_variant_t(299L), 299},
                                             {reference, 1},
                                             {minusOneByte, 255},
                                             {_variant_t(short{7}), 7},
                                             {_variant_t(300L), kNone},
                                             {_variant_t(0.0), kNone},
                                             {_variant_t(short{-1}), kNone},
                                             {VARIANT{}, kNone}};
    for (const auto& [index, expected] : cases) {
        ComPtr<IUnknown> entry;
        if (expected != kNone) {
            EXPECT_OK(collection->Item(index, &entry));
            EXPECT_EQ(entry.Get(), &objects[expected]);
            continue;
        }
        // Remove is tried only with indexes that must fail, so the collection stays the same for
        // every row. Item comes last, so the error information read next is the one it left.
        EXPECT_EQ(collection->Remove(index), E_FAIL);
        EXPECT_EQ(collection->Item(index, &entry), E_FAIL);
        const ErrorInfo error = TakeErrorInfo();
        EXPECT_EQ(error.description, L"IdentifierNotExist");
        EXPECT_EQ(error.source, L"Larkspire.ImageCollection");
    }
}

TEST_F(ImageCollection, EachEntryHoldsItsOwnReference)
{
    HostObject<IUnknown> object;
    Collection collection = NewCollection();
    // The same object goes in twice and null once, and none is turned away. Two references are
    // then held, one for each entry that points at the object.
    for (IUnknown* entry : std::initializer_list<IUnknown*>{&object, nullptr, &object})
        EXPECT_OK(collection->Add(entry));
    EXPECT_EQ(object.references, 2u);

    // Both pointers start out non-null, so finding null in them proves that the calls wrote to
    // them. Once entry 0 is removed, the null entry moves down to index 0, and Item succeeds with
    // null.
    IUnknown* first = &object;
    IUnknown* enumerator = &object;
    EXPECT_OK(collection->Remove(_variant_t(0L)));
    EXPECT_OK(collection->Item(_variant_t(0L), &first));
    EXPECT_OK(collection->GetEnumerator(&enumerator));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(enumerator, nullptr);
    EXPECT_EQ(CountOf(collection), 2);
    EXPECT_EQ(object.references, 1u);
    collection.Reset();
    EXPECT_EQ(object.references, 0u);
}

using ParseItem = HostTest;

TEST_F(ParseItem, KeepsWhatIsPut)
{
    const Item item = Create<IQelImageParseItem>(CLSID_QelImageParseItem);
    EXPECT_EQ(Get(item, &IQelImageParseItem::GetFrame).unit, QelUnit::Fraction);
    EXPECT_EQ(Get(item, &IQelImageParseItem::GetPosition).unit, QelUnit::Pixels);
    EXPECT_FALSE(Link(item, &IQelImageParseItem::GetChildren));

    CQelClip clip = {QelClipKind::Intersection, {}, 3};
    // Reading this 7 back shows that the put kept the array of frames as well, and not just the
    // leading fields.
    clip.frames[2].x = 7;
    const CQelFrame frame = PixelFrame({0, 0, 6, 8});
    const Collection children = NewCollection();
    const Item parent = Create<IQelImageParseItem>(CLSID_QelImageParseItem);
    EXPECT_OK(item->PutInnerClip(&clip));
    EXPECT_OK(item->PutInnerFrame(&frame));
    EXPECT_OK(item->PutChildren(children.Get()));
    EXPECT_OK(item->PutParent(parent.Get()));
    // Children and frame may not be null, whereas PutParent takes null further down and clears the
    // link.
    EXPECT_EQ(item->PutChildren(nullptr), E_POINTER);
    EXPECT_EQ(item->PutFrame(nullptr), E_POINTER);
    EXPECT_EQ(TakeErrorInfo().source, L"Larkspire.ImageParseItem");

    // Inner clip and frame are read next to their outer counterparts, which must still have their
    // defaults, so the two sets are stored apart.
    EXPECT_EQ(Get(item, &IQelImageParseItem::GetInnerClip).frames[2].x, 7);
    EXPECT_EQ(Get(item, &IQelImageParseItem::GetClip).kind, QelClipKind::WholeParent);
    EXPECT_EQ(Get(item, &IQelImageParseItem::GetInnerFrame).height, 8);
    EXPECT_EQ(Get(item, &IQelImageParseItem::GetFrame).height, 1);
    EXPECT_EQ(Link(item, &IQelImageParseItem::GetChildren).Get(), children.Get());
    EXPECT_EQ(Link(item, &IQelImageParseItem::GetParent).Get(), parent.Get());
    EXPECT_OK(item->PutParent(nullptr));
    EXPECT_FALSE(Link(item, &IQelImageParseItem::GetParent));
}

using ImageLayout = HostTest;

TEST_F(ImageLayout, PositionsAreMeasuredFromTheParentsCorner)
{
    using enum QelUnit;
    // The parent is 200 by 100 with its centre at (110, 70), so its unturned corner is (10, 20).
    // Rotation counts whole turns about the centre: fraction (1, 0.5) lies 100 to the right of it,
    // and a quarter turn takes that to 100 above, (110, -30). Device (3, 4) is (13, 24) before
    // turning, and half a turn carries it to (207, 116).
    const struct
    {
        // Lengths are converted to the parent's unit first: 25.4 by 50.8 mm is 1 by 2 inches,
        // which from the corner (10, 20) gives (11, 22).
        CQelPosition position;
        QelUnit parentUnit;
        double rotation;
        // Failing rows leave out x and y, because a failed layout adds no item to read them from.
        // The unit 9 is no failure: its item is made, with the position (0, 0).
        HRESULT result;
        double x, y;
    } cases[] = {
        {{Fraction, 0.5, 0.5}, Pixels, 0.25, S_OK, 110, 70},
        {{Fraction, 1, 0.5}, Pixels, 0.25, S_OK, 110, -30},
        {{Pixels, 3, 4}, Pixels, 0, S_OK, 13, 24},
        {{Device, 3, 4}, Device, 0.5, S_OK, 207, 116},
        {{Millimetres, 25.4, 50.8}, Inches, 0, S_OK, 11, 22},
        {{Millimetres, 3, 4}, Device, 0, S_OK, 13, 24},
        {{QelUnit{9}, 3, 4}, Pixels, 0.25, S_OK, 0, 0},
        {{Millimetres, 1, 1}, Pixels, 0, E_UNEXPECTED},
        {{Pixels, 1, 1}, Millimetres, 0, E_UNEXPECTED},
        {{Device, 1, 1}, Pixels, 0, E_UNEXPECTED},
        {{Fraction, 1, 1}, Fraction, 0, E_UNEXPECTED},
    };
    const Image image = Create<IQelImage>(CLSID_QelBitmapImage);
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        const Collection items = NewCollection();
        const CQelDeviceMapping mapping;
        const CQelFrame parent = {row.parentUnit, 110, 70, 200, 100, row.rotation};
        const CQelClip clip;
        Must(image->PutPosition(&row.position));
        EXPECT_EQ(image->Layout(items.Get(), nullptr, &mapping, &parent, &clip, 0), row.result);
        // Has to be an ASSERT, since ItemAt below needs the entry to be there.
        ASSERT_EQ(CountOf(items), row.result == S_OK ? 1 : 0);
        if (row.result == S_OK) {
            const CQelPosition found = Get(ItemAt(items, 0), &IQelImageParseItem::GetPosition);
            EXPECT_DOUBLE_EQ(found.x, row.x);
            EXPECT_DOUBLE_EQ(found.y, row.y);
        }
    }
}

TEST_F(ImageLayout, AnItemHoldsFrameAndClipAsGivenAndOnTheDevice)
{
    const Image image = Create<IQelImage>(CLSID_QelBitmapImage);
    const Collection items = NewCollection();
    // The page has 100 device units to the inch. The frame's x of 50.8 mm is 2 inches and becomes
    // 200, its height of 12.7 mm becomes 50, and the clip's 4 inches become 400.
    const CQelDeviceMapping mapping = QelPageMapping(8, 10, 100);
    const CQelFrame frame = {QelUnit::Millimetres, 50.8, 25.4, 25.4, 12.7, 0.1};
    const CQelClip clip = {QelClipKind::OneFrame, {QelUnit::Inches, 1, 2, 3, 4}};
    ASSERT_OK(image->Layout(items.Get(), nullptr, &mapping, &frame, &clip, 0));

    const Item item = ItemAt(items, 0);
    const CQelFrame inner = Get(item, &IQelImageParseItem::GetInnerFrame);
    EXPECT_EQ(Link(item, &IQelImageParseItem::GetImage).Get(), image.Get());
    EXPECT_EQ(Get(item, &IQelImageParseItem::GetFrame).x, 50.8);
    EXPECT_EQ(Get(item, &IQelImageParseItem::GetClip).frame.height, 4);
    EXPECT_EQ(inner.unit, QelUnit::Device);
    EXPECT_DOUBLE_EQ(inner.x, 200);
    EXPECT_DOUBLE_EQ(inner.height, 50);
    // The rotation is a share of a turn and not a length, so it passes through unconverted and can
    // be compared exactly.
    EXPECT_EQ(inner.rotation, 0.1);
    EXPECT_DOUBLE_EQ(Get(item, &IQelImageParseItem::GetInnerClip).frame.height, 400);
    // No position was put, and the default one lands on the frame's centre, 25.4 mm or 100 device
    // units down, which the rotation leaves where it is.
    EXPECT_DOUBLE_EQ(Get(item, &IQelImageParseItem::GetPosition).y, 100);
}

/// A page with a photograph twice, a container with child and placeholder, a nested page and a lookup.
class ImageTree : public HostTest
{
protected:
    // The page is a member with an initializer, so it exists before this body runs. The local
    // pointers end with the body, and from then on the tree lives through the references that
    // start at the page.
    ImageTree()
    {
        const auto leaf = [&](char name) { return Named(name, Create<IQelImage>(CLSID_QelBitmapImage)); };
        const Image photo = leaf('a'), container = Named('c', ContainerOf(leaf('b')));
        const Image nested = Named('n', Composite(10, 10));
        Must(As<IQelImagePlaceholder>(container)->PutPlaceholder(leaf('h').Get()));
        Place(nested, leaf('d'), PixelFrame({0, 0, 5, 5}));
        // The photograph comes first and last, so that QelLayoutSkipHeld has a repeat to leave
        // out.
        for (const Image& child : {photo, container, nested, photo})
            Place(page, child, PixelFrame({0, 0, 10, 10}));
        Must(As<IQelCompositeImage>(page)->AddLookup({}, nullptr, leaf('l').Get()));
    }

    // The letter is kept as a long in the tag whose own name is null, where NameOf finds it again
    // through an item's link to the image.
    static Image Named(char name, Image image)
    {
        Must(image->SetTag(nullptr, _variant_t(long{name})));
        return image;
    }

    static char NameOf(const Item& item)
    {
        _variant_t name;
        Must(Link(item, &IQelImageParseItem::GetImage)->GetTag(nullptr, &name));
        return static_cast<char>(name.lVal);
    }

    /// Children stand in brackets after their image's name, and a parent before a dot.
    static std::string Outline(const Collection& items)
    {
        // A collection of children that is there but empty prints "()", while a null one prints
        // nothing, so the two can be told apart in the expected text.
        std::string text;
        for (long index = 0; index < CountOf(items); ++index) {
            const Item item = ItemAt(items, index);
            text += index > 0 ? " " : "";
            if (const Item parent = Link(item, &IQelImageParseItem::GetParent))
                text += {NameOf(parent), '.'};
            text += NameOf(item);
            if (const Collection children = Link(item, &IQelImageParseItem::GetChildren))
                text += "(" + Outline(children) + ")";
        }
        return text;
    }

    const Image page = Named('p', Composite(100, 100));
};

TEST_F(ImageTree, FlagsChooseTheItemsAndTheirForm)
{
    // Without QelLayoutFlat an item links to its children and not to its parent; with it, the
    // other way round. QelLayoutNoLookups wins over QelLayoutLookups. QelLayoutOneLevel leaves the
    // nested page n with an empty collection but still enters the container c. QelLayoutNoDescent
    // drops the children, yet lookups that are asked for still come.
    const std::pair<DWORD, const char*> cases[] = {
        {0, "p(a c(b) n(d) a)"},
        {QelLayoutFlat, "p p.a p.c c.b p.n n.d p.a"},
        {QelLayoutFlat | QelLayoutSkipHeld, "p p.a p.c c.b p.n n.d"},
        {QelLayoutLookups | QelLayoutPlaceholders, "p(a c(b h) n(d) a l)"},
        {QelLayoutLookups | QelLayoutNoLookups, "p(a c(b) n(d) a)"},
        {QelLayoutOneLevel, "p(a c(b) n() a)"},
        {QelLayoutNoDescent | QelLayoutLookups, "p(l)"},
    };
    for (const auto& [flags, expected] : cases) {
        const Collection items = NewCollection();
        EXPECT_OK(LayOut(page, items.Get(), flags));
        EXPECT_EQ(Outline(items), expected);
    }
}

TEST_F(ImageTree, AnUnusableCollectionFails)
{
    HostObject<IUnknown> stranger;
    EXPECT_EQ(LayOut(page, nullptr, QelLayoutSkipHeld), E_POINTER);
    EXPECT_EQ(LayOut(page, &stranger, 0), E_POINTER);

    // One entry is no parse item, and the other is a parse item to which no image was put. Either
    // must make the layout fail when it is to skip images already held, and a count of 1 shows
    // that nothing was added before the failure.
    for (const ComPtr<IUnknown>& entry :
         {ComPtr<IUnknown>(&stranger), Create<IUnknown>(CLSID_QelImageParseItem)}) {
        const Collection items = NewCollection();
        Must(items->Add(entry.Get()));
        EXPECT_TRUE(FAILED(LayOut(page, items.Get(), QelLayoutSkipHeld)));
        EXPECT_EQ(CountOf(items), 1);
    }
}

using ImageNesting = HostTest;

// The two results are separate because a refusal deep in the tree may be passed over in layout and
// still fail the drawing. Nested and flat layouts must agree, and so must both ways of drawing.
void ExpectResults(const Image& image, HRESULT laidOut, HRESULT drawn)
{
    const Canvas canvas(8, 8);
    EXPECT_EQ(LayOut(image, NewCollection().Get(), QelLayoutPlaceholders), laidOut);
    EXPECT_EQ(LayOut(image, NewCollection().Get(), QelLayoutPlaceholders | QelLayoutFlat), laidOut);
    EXPECT_EQ(Draw(image, canvas), drawn);
    EXPECT_EQ(Draw(image, canvas, QelDrawWithoutBackground), drawn);
}

/// Containers around a red image, nested one level deeper than images may be.
Image TooDeep()
{
    // The red image is the first level. With a limit of 4, the loop would add three containers to
    // make four levels, and the return a fifth.
    Image chain = SolidImage(kRed);
    for (int depth = 1; depth < QelDeepestNesting; ++depth)
        chain = ContainerOf(chain);
    return ContainerOf(chain);
}

// A parent passes over the failure of a child in layout, and a container over that of its placeholder in
// drawing too. Otherwise the refusal reaches the host.
TEST_F(ImageNesting, AnImageThatContainsItselfIsRefusedWhereItIsHeld)
{
    // Held many times over, so that going round again for each would never end.
    const Image page = Composite(8, 8), container = ContainerOf(page);
    for (int i = 0; i < 40; ++i)
        Place(page, container, PixelFrame({0, 0, 8, 8}));
    ExpectResults(page, S_OK, QelErrorNestedTooDeeply);

    // The container now holds itself directly. In QelModeFill it also asks its child for its size,
    // so that question could go round as well as the drawing.
    Must(As<IQelImageContainer>(container)->PutChild(container.Get()));
    Must(container->PutLayoutMode(QelModeFill));
    ExpectResults(page, S_OK, QelErrorNestedTooDeeply);

    Must(As<IQelImageContainer>(container)->PutChild(nullptr));
    Must(As<IQelImagePlaceholder>(container)->PutPlaceholder(page.Get()));
    ExpectResults(container, S_OK, S_OK);

    // Opens the ring. Objects that hold references to each other are not freed by reference
    // counting, so without this the page and the container would outlive the test.
    Must(As<IQelImagePlaceholder>(container)->PutPlaceholder(nullptr));
    ExpectResults(page, S_OK, S_OK);
}

TEST_F(ImageNesting, DepthIsLimitedButAnyChainCanBeReleased)
{
    // One factory makes all the containers, so the class is looked up once for more than 50000
    // objects.
    ComPtr<IClassFactory> factory;
    Must(CoGetClassObject(CLSID_QelImageContainer, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory)));
    Image chain = SolidImage(kRed);
    const auto wrap = [&](int times) {
        for (int i = 0; i < times; ++i) {
            ComPtr<IQelImageContainer> container;
            Must(factory->CreateInstance(nullptr, IID_PPV_ARGS(&container)));
            Must(container->PutChild(chain.Get()));
            chain = As<IQelImage>(container);
        }
    };
    wrap(QelDeepestNesting - 1);
    ExpectResults(chain, S_OK, S_OK);
    wrap(1);
    ExpectResults(chain, S_OK, QelErrorNestedTooDeeply);
    const Collection items = NewCollection();
    ASSERT_OK(LayOut(chain, items.Get(), QelLayoutFlat));
    // The chain is one level too deep: each level up to the limit has its item, and the image
    // beyond it has none.
    EXPECT_EQ(CountOf(items), QelDeepestNesting);
    // When the last pointer to this chain goes, its images are released one through the other. If
    // each release called the next, the stack could run out.
    wrap(50000);
    ExpectResults(chain, S_OK, QelErrorNestedTooDeeply);
}

TEST_F(ImageNesting, ARefusedChildFailsOnlyItsOwnBranch)
{
    const Canvas canvas(30, 10);
    const auto place = [](const Image& page, const Image& child, int column) {
        Place(page, child, PixelFrame({column * 10, 0, column * 10 + 10, 10}));
    };
    const Image tooDeep = TooDeep();

    // The item drawn before the refused one stays drawn; the refusal ends the drawing.
    const Image page = Composite(30, 10);
    place(page, SolidImage(kGreen), 0);
    place(page, tooDeep, 1);
    place(page, SolidImage(kBlue), 2);
    const Collection items = NewCollection();
    ASSERT_OK(LayOut(page, items.Get(), QelLayoutFlat));
    // Counts the page, the green image, the branch that is too deep and the blue image. The page
    // takes up the first level, so the branch gets QelDeepestNesting - 1 items.
    EXPECT_EQ(CountOf(items), 1 + 1 + QelDeepestNesting - 1 + 1);
    EXPECT_EQ(Draw(page, canvas), QelErrorNestedTooDeeply);
    EXPECT_EQ(canvas.At(5, 5), kGreen);

    // A container passes over what its placeholder answers, so the items after it are drawn as well.
    const Image held = ContainerOf(SolidImage(kBlue));
    Must(As<IQelImagePlaceholder>(held)->PutPlaceholder(tooDeep.Get()));
    const Image second = Composite(30, 10);
    place(second, SolidImage(kRed), 0);
    place(second, held, 1);
    place(second, SolidImage(kGreen), 2);
    const Canvas drawn(30, 10);
    ASSERT_OK(Draw(second, drawn));
    EXPECT_EQ(drawn.At(5, 5), kRed);
    // The placeholder's chain ends in a red image, so blue here comes from the container's child.
    EXPECT_EQ(drawn.At(15, 5), kBlue);
    EXPECT_EQ(drawn.At(25, 5), kGreen);
}

TEST_F(ImageNesting, ASinkMayDrawTheImageAgainFromItsBeginNotice)
{
    const Image container = ContainerOf(SolidImage(kRed));
    const Canvas canvas(8, 8), again(8, 8);
    Listener listener(container);
    std::vector<HRESULT> answers;
    // Each Draw in the handler raises the next BeginRender before it returns, so the calls nest
    // until one is refused. Answers are added as calls return, innermost first, which puts the
    // refusal at the front.
    listener.react = [&](std::string_view notice, IQelImage*) {
        if (notice == "BeginRender")
            answers.push_back(Draw(container, again));
    };
    EXPECT_OK(Draw(container, canvas));
    EXPECT_EQ(canvas.At(4, 4), kRed);
    EXPECT_EQ(again.At(4, 4), kRed);
    // Only the call that went one round too far is refused.
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.front(), QelErrorNestedTooDeeply);
    EXPECT_EQ(std::ranges::count(answers, S_OK), static_cast<long>(answers.size()) - 1);
    // The answers are destroyed before the listener, so the connection is cut while everything the
    // handler refers to still exists.
    listener.Disconnect();
}

TEST_F(ImageNesting, ContainersThatAskTheirChildForItsSizeNestAsDeep)
{
    Image chain = SolidImage(kRed);
    for (int depth = 1; depth < QelDeepestNesting; ++depth) {
        chain = ContainerOf(chain);
        Must(chain->PutLayoutMode(QelModeFill));
    }
    // In QelModeFill a container takes its size from its child, so this one call goes down the
    // whole chain to the red image and must not be refused on the way.
    CQelSize size;
    ASSERT_OK(chain->GetSize(&size));
    EXPECT_EQ(size.unit, QelUnit::Pixels);
    ExpectResults(chain, S_OK, S_OK);
}

TEST_F(ImageNesting, ACallbackMayLayOutAndDrawTheTreeThatIsBeingDrawn)
{
    const Image page = ContainerOf(SolidImage(kRed));
    const Canvas canvas(8, 8), thumbnail(4, 4);
    // Runs while the page is being drawn to the larger canvas. Both canvases must end up red, so
    // the inner layout and drawing may not disturb the outer one.
    Callback callback([&](HDC, IQelImage*) {
        EXPECT_OK(LayOut(page, NewCollection().Get(), 0));
        return Draw(page, thumbnail);
    });
    EXPECT_OK(callback.Draw(page, canvas));
    EXPECT_EQ(thumbnail.At(1, 1), kRed);
    EXPECT_EQ(canvas.At(1, 1), kRed);
}

} // namespace
} // namespace test
