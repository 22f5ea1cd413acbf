/*
 * Edits a composite image's ordered list of items, and its separate list of lookups, and compares
 * order, result and notices with what is expected. The fixture builds the same four items for each
 * test, and their one-letter names let an order be read as a string such as ABCD. Keys are
 * variants: a long is a position counted from 0, a string matches the key an item was given, and
 * an object matches first the item that shows it. Notices gather in the listener until a test
 * takes them.
 */
#include "Compose.h"

#include <functional>

namespace test {
namespace {

using Key = _variant_t;

/// A composite with the items A, B, C and D, keyed "a", "b", "twin" and "twin".
class CompositeItems : public HostTest
{
protected:
    // Whatever the additions announce is thrown away at the end, so a test starts with an empty
    // listener. C and D share a key, which lets the tests tell an edit of the first match from an
    // edit of both.
    CompositeItems()
    {
        Add(L"a", L"A");
        Add(L"b", L"B", child);
        Add(L"twin", L"C");
        Add(L"twin", L"D");
        listener.Take();
    }

    void Add(const Key& key, const wchar_t* name, const Image& image = nullptr)
    {
        Must(list->AddItem(key, _bstr_t(name), &kWhole, &kNoClip, image.Get()));
    }

    /// The one letter of an item's name.
    static char NameOf(const ComPtr<IQelCompositeImage>& composite, const Key& key)
    {
        _bstr_t name;
        return SUCCEEDED(composite->GetItemName(key, name.GetAddress())) ? static_cast<char>(*name.GetBSTR())
                                                                         : '-';
    }

    static std::string Order(const ComPtr<IQelCompositeImage>& composite)
    {
        long count = 0;
        Must(composite->GetItemCount(&count));
        std::string names;
        for (long i = 0; i < count; ++i)
            names += NameOf(composite, i);
        return names;
    }

    long Count(const Key& key) const
    {
        // A call that succeeds without writing its result would leave -1, which no expected count
        // equals.
        long count = -1;
        Must(list->CountItems(key, &count));
        return count;
    }

    Image child = ContainerOf(nullptr);
    Image page = Composite(100, 100);
    ComPtr<IQelCompositeImage> list = As<IQelCompositeImage>(page);
    Listener listener{page};
};

TEST_F(CompositeItems, EditsReorderAndAnnounceOnlyWhatTheyShould)
{
    using List = IQelCompositeImage&;
    constexpr HRESULT kNotFound = E_FAIL;
    // Each row starts from ABCD. Inserting at the key twin puts X before the first match, C, which
    // gives ABXCD, and moving by twin also takes the first match, while removing or renaming by
    // twin reaches both C and D. An insertion needs an item to stand before, so position 4 of four
    // items is not found.
    const struct
    {
        std::function<HRESULT(List)> edit;
        const char* order;
        // Success does not settle whether there is a notice. Removing at position -1 succeeds in
        // silence, whereas swapping A with itself, or renaming under the key none, succeeds and is
        // announced although the order stays ABCD.
        bool announced;
        HRESULT result = S_OK;
    } cases[] = {
        {[](List l) { return l.InsertItem(Key(0L), {}, _bstr_t(L"X"), &kWhole, &kNoClip, nullptr); }, "XABCD",
         true},
        {[](List l) { return l.InsertItem(Key(L"twin"), {}, _bstr_t(L"X"), &kWhole, &kNoClip, nullptr); },
         "ABXCD", true},
        {[](List l) { return l.InsertItem(Key(4L), {}, nullptr, &kWhole, &kNoClip, nullptr); }, "ABCD", false,
         kNotFound},
        {[](List l) { return l.AddItem({}, nullptr, nullptr, &kNoClip, nullptr); }, "ABCD", false, E_POINTER},
        {[](List l) { return l.RemoveItem(Key(1L)); }, "ACD", true},
        {[](List l) { return l.RemoveItem(Key(L"twin")); }, "AB", true},
        {[](List l) { return l.RemoveItem(Key(-1L)); }, "ABCD", false},
        {[](List l) { return l.ClearItems(); }, "", true},
        {[](List l) { return l.SwapItems(Key(L"a"), Key(3L)); }, "DBCA", true},
        {[](List l) { return l.SwapItems(Key(L"a"), Key(0L)); }, "ABCD", true},
        {[](List l) { return l.SwapItems(Key(L"none"), Key(L"none")); }, "ABCD", false},
        {[](List l) { return l.SwapItems(Key(L"a"), Key(L"none")); }, "ABCD", false, kNotFound},
        {[](List l) { return l.MoveItemBackward(Key(L"twin")); }, "ACBD", true},
        {[](List l) { return l.MoveItemBackward(Key(L"a")); }, "ABCD", false},
        {[](List l) { return l.MoveItemForward(Key(L"b")); }, "ACBD", true},
        {[](List l) { return l.MoveItemForward(Key(3L)); }, "ABCD", false},
        {[](List l) { return l.MoveItemToBack(Key(2L)); }, "CABD", true},
        {[](List l) { return l.MoveItemToBack(Key(0L)); }, "ABCD", true},
        {[](List l) { return l.MoveItemToFront(Key(L"b")); }, "ACDB", true},
        {[](List l) { return l.MoveItemToFront(Key(L"A")); }, "ABCD", false, kNotFound},
        {[](List l) { return l.SetItemName(Key(L"twin"), _bstr_t(L"X")); }, "ABXX", true},
        {[](List l) { return l.SetItemName(Key(1L), _bstr_t(L"X")); }, "AXCD", true},
        {[](List l) { return l.SetItemName(Key(L"none"), _bstr_t(L"X")); }, "ABCD", true},
        {[](List l) { return l.SetItemChild(Key(L"none"), nullptr); }, "ABCD", true},
        {[](List l) { return l.SetItemClip(Key(L"a"), &kNoClip); }, "ABCD", false},
        {[](List l) { return l.SetItemKey(Key(0L), Key(L"a")); }, "ABCD", false},
        {[](List l) { return l.ClearLookups(); }, "ABCD", true},
        {[](List l) { return l.RemoveLookup(Key(0L)); }, "ABCD", false, kNotFound},
    };
    HoldingCache cache;
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        const Image copy = CloneOf(page);
        // Saving leaves the copy without unsaved changes, so IsDirty further down reports the edit
        // and nothing earlier.
        Must(As<IQelPersistStorage>(copy)->Save(MemoryStorage().Get(), cache.Context()));
        Listener sink(copy);
        EXPECT_EQ(each.edit(*As<IQelCompositeImage>(copy).Get()), each.result);
        if (each.result == kNotFound) {
            const ErrorInfo error = TakeErrorInfo();
            EXPECT_EQ(error.description, L"IdentifierNotExist");
            EXPECT_EQ(error.source, L"Larkspire.CompositeImage");
        }
        EXPECT_EQ(Order(As<IQelCompositeImage>(copy)), each.order);
        EXPECT_EQ(sink.heard, each.announced ? "Changed " : "");
        EXPECT_EQ(IsDirty(copy), each.announced);
    }
    // The edits were made on clones and must not have reached their source.
    EXPECT_EQ(Order(list), "ABCD");
}

TEST_F(CompositeItems, KeysDesignateByPositionNameChildOrNothing)
{
    const Key childKey(As<IQelImageContainer>(child).Get());
    Add(childKey, L"E");
    Add(Key(2.5), L"F");
    Add(Key(0L), L"G");

    EXPECT_EQ(NameOf(list, childKey), 'B');
    // F was added under 2.5 and yet answers to true: neither a double nor a bool is a position, a
    // name or an object.
    EXPECT_EQ(NameOf(list, Key(true)), 'F');
    // G was added under the key 0, but a long is read as a position, so A answers. With seven
    // items, 7 is past the end.
    EXPECT_EQ(NameOf(list, Key(0L)), 'A');
    EXPECT_EQ(NameOf(list, Key(7L)), '-');
    EXPECT_EQ(Count(Key(L"twin")), 2);
    EXPECT_EQ(Count(Key(6L)), 1);
    EXPECT_EQ(Count(Key(-2L)), 0);

    // Only when no item shows the object does the item keyed by it answer.
    ASSERT_OK(list->SetItemChild(Key(L"b"), nullptr));
    EXPECT_EQ(NameOf(list, childKey), 'E');
    // Both C and D take the child here. Removing by that object then drops C and D, which show it,
    // and E, which is keyed by it, so ABCDEFG becomes ABFG.
    ASSERT_OK(list->SetItemChild(Key(L"twin"), child.Get()));
    ASSERT_OK(list->RemoveItem(childKey));
    EXPECT_EQ(Order(list), "ABFG");
}

TEST_F(CompositeItems, KeysComeBackAsTheyWereGiven)
{
    // A is designated by position 0 throughout, so it is found whatever key the pass before gave
    // it.
    for (const Key& key : {Key(), Key(short{7}), Key(L"name"), Key(child.Get())}) {
        Key stored;
        ASSERT_OK(list->SetItemKey(Key(0L), key));
        ASSERT_OK(list->GetItemKey(Key(0L), &stored));
        // COM promises a stable pointer only for IUnknown, so an object key is compared through
        // that interface. A short comes back widened to a long.
        if (key.vt == VT_UNKNOWN)
            EXPECT_EQ(stored.punkVal, As<IUnknown>(child).Get());
        else
            EXPECT_TRUE(stored == (key.vt == VT_I2 ? Key(7L) : key));
    }
}

TEST_F(CompositeItems, AFrameIsReplacedUnlessItIsTheSameLength)
{
    const CQelFrame millimetres = {QelUnit::Millimetres, 25.4, 25.4, 50.8, 25.4};
    const CQelFrame inches = {QelUnit::Inches, 1, 1, 2, 1};
    const CQelFrame pixels = {QelUnit::Pixels, 25.4, 25.4, 50.8, 25.4};
    // The passes build on each other. One inch is 25.4 millimetres, so the second frame equals the
    // stored one, which stays, and nothing is heard. The pixels repeat the numbers of the
    // millimetres in another unit and do replace them.
    for (const auto& [given, kept, heard] : {std::tuple(millimetres, millimetres, "Changed "),
                                             {inches, millimetres, ""},
                                             {pixels, pixels, "Changed "}}) {
        CQelFrame stored;
        ASSERT_OK(list->SetItemFrame(Key(L"b"), &given));
        ASSERT_OK(list->GetItemFrame(Key(L"b"), &stored));
        EXPECT_EQ(stored, kept);
        EXPECT_EQ(listener.Take(), heard);
    }

    CQelClip clip = ClipTo(inches);
    ASSERT_OK(list->SetItemClip(Key(L"b"), &clip));
    // The variable is emptied within the argument, so the frame compared next can only come from
    // the getter.
    ASSERT_OK(list->GetItemClip(Key(1L), &(clip = {})));
    EXPECT_EQ(clip.frame, inches);
    EXPECT_EQ(listener.Take(), "Changed ");
}

TEST_F(CompositeItems, AFrameInAnUnknownUnitIsRefusedWhenItIsGiven)
{
    const CQelFrame unknown = {QelUnit(7), 50, 50, 10, 10};
    const CQelClip clip = ClipTo(unknown);
    CQelClip both{QelClipKind::Intersection};
    // Only the second frame has the unknown unit, so a check that stopped at the first would let
    // this clip through.
    both.count = 2;
    both.frames[0] = kWhole;
    both.frames[1] = unknown;
    const std::function<HRESULT()> calls[] = {
        [&] { return list->AddItem(Key(L"e"), nullptr, &unknown, &kNoClip, nullptr); },
        [&] { return list->InsertItem(Key(0L), Key(L"e"), nullptr, &kWhole, &clip, nullptr); },
        [&] { return list->SetItemFrame(Key(L"a"), &unknown); },
        [&] { return list->SetItemClip(Key(L"a"), &both); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(call(), E_UNEXPECTED);
        EXPECT_TRUE(TakeErrorInfo().description.starts_with(L"An item's frame or clip is in no unit"));
    }
    EXPECT_EQ(Order(list), "ABCD");
    EXPECT_EQ(listener.Take(), "");
}

TEST_F(CompositeItems, LookupsAreAListOfTheirOwnWhichACloneCopies)
{
    ASSERT_OK(list->AddLookup(Key(L"a"), _bstr_t(L"first"), nullptr));
    ASSERT_OK(list->AddLookup(Key(L"a"), _bstr_t(L"second"), nullptr));
    ASSERT_OK(list->SetLookupObject(Key(1L), child.Get()));
    ASSERT_OK(list->SetLookupName(Key(1L), _bstr_t(L"kept")));
    EXPECT_EQ(listener.Take(), "Changed Changed Changed Changed ");
    ASSERT_OK(list->SetLookupObject(Key(1L), child.Get()));
    ASSERT_OK(list->SetLookupName(Key(child.Get()), _bstr_t(L"kept")));
    EXPECT_EQ(listener.Take(), "");

    ComPtr<IQelCompositeImage> copy;
    ASSERT_OK(CloneOf(page)->QueryInterface(IID_IQelCompositeImageOlder, &copy));
    // Unlike RemoveItem, this takes away only the first match, so the second lookup moves to
    // position 0 and still answers to the key a.
    ASSERT_OK(copy->RemoveLookup(Key(L"a")));
    _bstr_t name;
    Image object;
    long count = 0;
    ASSERT_OK(copy->GetLookupName(Key(L"a"), name.GetAddress()));
    ASSERT_OK(copy->GetLookupObject(Key(0L), &object));
    ASSERT_OK(list->GetLookupCount(&count));
    EXPECT_STREQ(static_cast<wchar_t*>(name), L"kept");
    EXPECT_EQ(object, child);
    EXPECT_EQ(count, 2);
    // The clone shares the child image with its source and does not copy it.
    ASSERT_OK(copy->GetItemChild(Key(L"b"), &object));
    EXPECT_EQ(object, child);
}

} // namespace
} // namespace test
