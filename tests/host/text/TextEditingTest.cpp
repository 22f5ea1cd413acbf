/*
 * Edits text images through their COM interfaces and checks what each edit reports, what it saves
 * and what later queries return. Much of it rests on ExpectEffects, which runs a list of edits in
 * order on one host and compares change events, the dirty flag and the saved bytes around each.
 * The remaining tests cover refused arguments, the interfaces that set the two classes apart,
 * formats and labels over ranges, and the independence of a clone. Ranges are given as a start and
 * a length, and a length may reach past the end of the text.
 */
#include "TextHost.h"

#include <functional>

using namespace test;

namespace {

using TextEditing = HostTest;
using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The mask limits the change to the colour, so the font and its effects stay as they are.
constexpr QELCHARFORMAT kRedText{.mask = QelCharMask::Color, .color = kRed};

// Counts change events alone. The other two are accepted and ignored, so they can't disturb the
// expected numbers.
struct ChangeCounter : HostObject<IQelImageEvents>
{
    STDMETHODIMP OnChanged(IQelImage*) override { return ++changes, S_OK; }
    STDMETHODIMP OnReserved(IQelImage*) override { return S_OK; }
    STDMETHODIMP OnLoaded(IQelImage*) override { return S_OK; }

    int changes = 0;
};

struct EditCase
{
    const char* name;
    std::function<HRESULT()> edit;
    // True stands for exactly one change event and false for none, so an edit that notifies twice
    // fails as well.
    bool notifies;
    // Independent of the event: a label is saved without one, and an empty insertion sends one
    // with nothing to save.
    bool dirties;
};

// The cases build on each other, as in "format" followed by "again", so their order matters.
void ExpectEffects(const TextHost& host, std::initializer_list<EditCase> cases)
{
    ChangeCounter sink;
    // Declared after the sink, so it is destroyed first, while the sink still exists.
    const Connection connection(host.image.Get(), IID_IQelImageEvents, &sink);
    for (const auto& [name, edit, notifies, dirties] : cases) {
        // Saving also clears the dirty flag, so what IsDirty answers below comes from this edit
        // alone.
        const Bytes before = host.Save();
        sink.changes = 0;
        EXPECT_OK(edit()) << name;
        EXPECT_EQ(sink.changes, int(notifies)) << name;
        // Has to be asked before the next line saves again and clears the flag.
        EXPECT_EQ(host.persist->IsDirty() == S_OK, dirties) << name;
        EXPECT_EQ(host.Save() != before, dirties) << name;
    }
}

// Leaves the enumerator at its end, so a list can be drained once.
Ranges Drain(const ComPtr<IQelRecordEnum>& list)
{
    Ranges ranges;
    for (CQelTextRange range; list->Next(1, &range, nullptr) == S_OK;)
        ranges.emplace_back(range.start, range.length);
    return ranges;
}

} // namespace

TEST_F(TextEditing, EditsNotifyAndDirtyAsTheyShould)
{
    const QELTEXTMAPPING millimetres{QelUnit::Millimetres, 7, 10};
    for (const CLSID& classId : kTextClasses) {
        const TextHost host(classId, L"abc");
        const auto& content = host.content;
        // Inserting or deleting nothing still sends an event but leaves the saved bytes alone.
        // Setting a value that is already there does neither, and the current format is not part
        // of what is saved.
        ExpectEffects(host,
                      {
                          {"insert", [&] { return content->InsertText(L"d", 1); }, true, true},
                          {"insert nothing", [&] { return content->InsertText(nullptr, 0); }, true, false},
                          {"delete", [&] { return content->DeleteText(0, 1); }, true, true},
                          {"delete nothing", [&] { return content->DeleteText(9, 1); }, true, false},
                          {"format", [&] { return content->SetCharFormat(0, 1, &kRedText); }, true, true},
                          {"again", [&] { return content->SetCharFormat(0, 1, &kRedText); }, false, false},
                          {"current", [&] { return content->SetCurrentFormat(&kRedText); }, false, false},
                          {"label", [&] { return host.labels->SetLabel(0, 1, L"n"); }, false, true},
                          {"mapping", [&] { return host.layout->SetMapping(&millimetres); }, false, true},
                          {"step", [&] { return host.layout->SetShrinkStep(0.5); }, true, true},
                          {"same step", [&] { return host.layout->SetShrinkStep(0.5); }, false, false},
                      });
    }

    const TextHost lines(CLSID_QelTextImage, L"abc");
    const auto text = As<IQelTextImage>(lines.image);
    const QELPARAFORMAT left{.mask = QelParaMask::Alignment};
    // "same auto size" shows that a text image starts with automatic sizing on. The selection is
    // not saved, so moving it has no effect here.
    ExpectEffects(
        lines,
        {
            {"align", [&] { return text->SetParagraphFormat(0, 1, &left); }, true, true},
            {"same auto size", [&] { return text->SetAutoSize(VARIANT_TRUE); }, false, false},
            {"auto size", [&] { return text->SetAutoSize(VARIANT_FALSE); }, true, true},
            {"wrap", [&] { return text->SetWrapMode(QelTextWrap::Both); }, false, true},
            {"top", [&] { return text->SetVerticalAlignment(QelVerticalAlignment::Top); }, false, true},
            {"select", [&] { return text->SetSelectionEnd(2); }, false, false},
        });

    const TextHost arc(CLSID_QelTextPathImage, L"abc");
    const auto path = As<IQelTextPathImage>(arc.image);
    ExpectEffects(arc, {
                           {"spacing", [&] { return path->SetSpacing(1); }, false, true},
                           {"align", [&] { return path->SetAlignment(QelTextAlignment::Left); }, false, true},
                           {"shape", [&] { return path->SetMode(QelPathShape(2)); }, false, false},
                       });
}

TEST_F(TextEditing, BadArgumentsAreRefusedWithoutErrorInformation)
{
    for (const CLSID& classId : kTextClasses) {
        const TextHost host(classId, L"abc");
        // The size field tells the callee how large the caller's record is. One that is too small
        // is refused for reading and for writing.
        QELCHARFORMAT shortRecord{.recordSize = 95};
        const QELTEXTMAPPING unknown{QelUnit(6)};
        double scale = 0;
        EXPECT_EQ(host.content->GetTextLength(nullptr), E_UNEXPECTED);
        EXPECT_EQ(host.content->GetText(0, 1, nullptr), E_UNEXPECTED);
        EXPECT_EQ(host.content->InsertText(nullptr, 1), E_UNEXPECTED);
        // A negative length with valid text ends as a failed allocation, not as a bad argument.
        EXPECT_EQ(host.content->InsertText(L"x", -1), E_OUTOFMEMORY);
        EXPECT_EQ(host.content->SetCharFormat(0, 1, nullptr), E_UNEXPECTED);
        EXPECT_EQ(host.content->GetCurrentFormat(&shortRecord), E_INVALIDARG);
        EXPECT_EQ(host.content->SetCharFormat(0, 1, &shortRecord), E_INVALIDARG);
        EXPECT_EQ(host.labels->SetLabel(0, 1, nullptr), E_UNEXPECTED);
        EXPECT_EQ(host.layout->SetMapping(&unknown), E_INVALIDARG);
        EXPECT_EQ(host.layout->GetLayoutScale(nullptr, nullptr, &host.frame, nullptr, &scale), E_UNEXPECTED);
        // One check after all the calls is enough, because none of them may leave error
        // information behind.
        EXPECT_FALSE(TakeErrorInfo().present);
        EXPECT_EQ(host.Text(), L"abc");
    }
}

TEST_F(TextEditing, OnlyTheTextImageSizesItselfAndHasParagraphs)
{
    const TextHost lines(CLSID_QelTextImage), arc(CLSID_QelTextPathImage);
    VARIANT_BOOL can = VARIANT_TRUE;
    EXPECT_OK(lines.layout->CanAutoSize(&can));
    // The answer is 1 and not VARIANT_TRUE, which is -1. The variable starts with a different
    // value, so the call must have written it.
    EXPECT_EQ(can, 1);
    EXPECT_EQ(arc.layout->CanAutoSize(&can), S_FALSE);
    EXPECT_EQ(can, 0);
    EXPECT_EQ(arc.layout->SetAutoSize(VARIANT_TRUE), E_INVALIDARG);
    // Turning off what the class cannot do is no error, whereas turning it on is refused.
    EXPECT_EQ(arc.layout->SetAutoSize(VARIANT_FALSE), S_FALSE);

    for (const IID& iid : {IID_IQelTextParagraph, IID_IQelImagePdfPath, IID_IQelTextImageOlder1,
                           IID_IQelTextImageOlder2, IID_IQelTextImageOlder3}) {
        ComPtr<IUnknown> part;
        EXPECT_EQ(arc.image->QueryInterface(iid, &part), E_NOINTERFACE);
        EXPECT_OK(lines.image->QueryInterface(iid, &part));
    }
}

TEST_F(TextEditing, FormatsOfARangeTellWhatIsCommon)
{
    const TextHost host(CLSID_QelTextImage, L"abcd\ref");
    const auto text = As<IQelTextImage>(host.image);
    const QELPARAFORMAT right{.mask = QelParaMask::Alignment, .alignment = QelTextAlignment::Right};
    Must(text->SetCharFormat(1, 2, &kRedText));
    Must(text->SetParagraphFormat(6, 1, &right));

    // All bits are requested and the colour is filled in beforehand, to show that the call clears
    // both the bit and the value of an attribute that differs within the range.
    QELCHARFORMAT common{.mask = ~0u, .color = kBlue};
    ASSERT_OK(text->GetCharFormat(1, 99, &common));
    EXPECT_EQ(common.mask, QelCharMask::All & ~QelCharMask::Color);
    EXPECT_EQ(common.color, 0u);
    EXPECT_STREQ(common.face, L"Liberation Mono");

    QELPARAFORMAT paragraph{.mask = QelParaMask::Alignment};
    // The format was set through character 6 alone but holds for its whole paragraph, so character
    // 5 reports it too.
    ASSERT_OK(text->GetParagraphFormat(5, 1, &paragraph));
    EXPECT_EQ(paragraph.alignment, QelTextAlignment::Right);
    // Characters 4 and 5 are the carriage return and the "e". They belong to paragraphs with
    // different alignments, so nothing is common.
    ASSERT_OK(text->GetParagraphFormat(4, 2, &paragraph));
    EXPECT_EQ(paragraph.mask, 0u);

    ComPtr<IQelRecordEnum> runs;
    ASSERT_OK(text->GetFormatRuns(0, 99, QelCharMask::Bold, &runs));
    // The text has seven characters, yet the run is one longer.
    EXPECT_EQ(Drain(runs), (Ranges{{0, 8}}));
    ASSERT_OK(text->GetFormatRuns(0, 5, QelCharMask::Color, &runs));
    // The runs were requested before the text is deleted, so the list must hold its own copy. It
    // is also cut to the five characters asked for: one black, two red, two black.
    Must(text->DeleteText(0, 99));
    EXPECT_EQ(Drain(runs), (Ranges{{0, 1}, {1, 2}, {3, 2}}));
}

TEST_F(TextEditing, LabelsNameRangesAndGrowWithThem)
{
    const TextHost host(CLSID_QelTextPathImage, L"Dear Ann, hello");
    Must(host.labels->SetLabel(5, 3, L"name"));
    // Position 5 is the very start of the label. Text inserted there joins it, so the label grows
    // from 3 to 8 characters.
    Must(host.content->SetInsertPosition(5));
    Must(host.content->InsertText(L"Mary-", 5));

    ComPtr<IQelRecordEnum> ranges;
    ASSERT_OK(host.labels->FindLabel(0, 99, L"name", &ranges));
    EXPECT_EQ(Drain(ranges), (Ranges{{5, 8}}));
    // Without a name every stretch is returned, labelled or not, cut to the range from 3 to 6.
    ASSERT_OK(host.labels->FindLabel(3, 4, nullptr, &ranges));
    EXPECT_EQ(Drain(ranges), (Ranges{{3, 2}, {5, 2}}));

    BSTR name = nullptr;
    ASSERT_OK(host.labels->GetLabel(6, 7, &name));
    EXPECT_STREQ(_bstr_t(name, false), L"name");
    // Characters 6 to 13 reach one past the label's end at 12, so they have no single label and
    // the string is set to null.
    EXPECT_EQ(host.labels->GetLabel(6, 8, &name), S_FALSE);
    EXPECT_EQ(name, nullptr);

    ComPtr<IEnumString> names;
    ASSERT_OK(host.labels->EnumLabels(0, 1, &names));
    std::vector<std::wstring> listed;
    // The caller owns each string and frees it after copying, before the next one is fetched.
    for (LPOLESTR next; names->Next(1, &next, nullptr) == S_OK; CoTaskMemFree(next))
        listed.push_back(next);
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"", L"name"}));
}

TEST_F(TextEditing, CloneKeepsTheTextThatItWasMadeOf)
{
    for (const CLSID& classId : kTextClasses) {
        const TextHost host(classId, L"abc");
        host.SetPixelSize(30);
        ComPtr<IQelImage> copy;
        ASSERT_OK(host.image->Clone(&copy));
        const TextHost clone(copy);
        // Taken before the edit, as the clone must go on drawing the old text afterwards.
        const RECT ink = host.Ink();

        Must(host.content->InsertText(L"def", 3));
        EXPECT_EQ(clone.Ink(), ink);
        // The clone inserts at its start although the original's position was at its end, so the
        // insert position is not carried over.
        Must(clone.content->InsertText(L">", 1));
        EXPECT_EQ(host.Text(), L"abcdef");
        EXPECT_EQ(clone.Text(), L">abc");
    }
}
