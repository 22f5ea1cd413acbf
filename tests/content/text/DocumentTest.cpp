/*
 * Checks how a text document keeps character formats, paragraph formats and labels as runs that
 * point to slots of a value table, and how the editors on top of it treat positions and shared
 * copies. Most tests print the runs as "slot:length" and compare them, so they fix the numbering
 * of slots as well as the values. A text ends in a null character that counts as a position and
 * has a format of its own. A long random test compares the document with a plain string and a
 * vector of labels after each edit.
 */
#include "Documents.h"
#include "content/text/TextObject.h"
#include "content/text/TextPathObject.h"

#include <random>

using namespace qel;
using namespace test;

namespace {

/// "slot:length" for each run.
template <class Value>
std::string Describe(const CQelTextRuns<Value>& runs)
{
    std::string text;
    for (std::size_t run = 0; run < runs.Count(); ++run)
        text += (run ? " " : "") + std::to_string(runs.Slot(run)) + ":" +
                std::to_string(runs.End(run) - runs.Start(run));
    return text;
}

// The rules that hold after any edit: no run is empty, the last one ends at the text's length, and
// a slot's use count equals the number of runs that point to it.
template <class Value>
void ExpectConsistent(const CQelTextRuns<Value>& runs, TextIndex length)
{
    // Starts at zero for each slot, so free slots are compared too and must report no uses.
    std::vector<std::uint32_t> uses(runs.Table().SlotCount());
    for (std::size_t run = 0; run < runs.Count(); ++run) {
        ASSERT_LT(runs.Start(run), runs.End(run));
        ++uses[runs.Slot(run)];
    }
    // Needs at least one run, which the closing mark provides even for an empty text.
    ASSERT_EQ(runs.End(runs.Count() - 1), length);
    for (std::size_t slot = 0; slot < uses.size(); ++slot)
        ASSERT_EQ(runs.Table().Uses(slot), uses[slot]);
}

} // namespace

TEST(TextDocument, InsertionSplitsAndJoinsRuns)
{
    CQelTextDocument document = DocumentOf(L"abcd");
    // The five positions of "abcd" and its mark are one run. Inserting at 2 splits it into 2 and
    // 3, and both halves keep slot 0.
    document.InsertText(2, DefaultWith(kBold), L"XY");
    EXPECT_EQ(Describe(document.Formats()), "0:2 1:2 0:3");
    // One insertion touches the bold run at its start, the other at its end. Both join it, so it
    // grows from 2 to 4 and no run is added.
    document.InsertText(2, DefaultWith(kBold), L"<");
    document.InsertText(5, DefaultWith(kBold), L">");
    EXPECT_EQ(Describe(document.Formats()), "0:2 1:4 0:3");
    document.InsertText(2, DefaultWith(kItalic), L"i");
    EXPECT_EQ(Describe(document.Formats()), "0:2 2:1 1:4 0:3");
    // The length 10 takes in the null character after the nine letters, which is the closing mark.
    EXPECT_EQ(document.Text(), std::wstring_view(L"abi<XY>cd", 10));
}

TEST(TextDocument, FreedSlotsAreReusedAndSoleUsersKeepTheirs)
{
    CQelTextDocument document;
    document.InsertText(0, DefaultWith(kBold), L"abc");
    // The closing mark takes the format of the typed text, so the initial format in slot 0 has no
    // user left and its slot becomes free.
    EXPECT_EQ(Describe(document.Formats()), "1:4");
    document.SetCharFormat({0, 3}, kItalic);
    // The run is the sole user of slot 1, so the new value replaces the old one there and the
    // number stays.
    EXPECT_EQ(Describe(document.Formats()), "1:4");
    document.SetCharFormat({1, 1}, {.mask = QelCharMask::Size, .size = 2});
    // The middle letter needs a second value and gets the free slot 0. Setting its size back to 1
    // makes it equal to its neighbours, and the three runs join again.
    EXPECT_EQ(Describe(document.Formats()), "1:1 0:1 1:2");
    EXPECT_TRUE(document.SetCharFormat({1, 1}, {.mask = QelCharMask::Size, .size = 1}));
    EXPECT_EQ(Describe(document.Formats()), "1:4");
    // False reports that nothing changed, as the letter is bold already.
    EXPECT_FALSE(document.SetCharFormat({1, 1}, kBold));
}

TEST(TextDocument, ParagraphMarkFollowsTheCharacterBeforeIt)
{
    CQelTextDocument document = DocumentOf(L"abc\rd");
    document.SetCharFormat({0, 2}, kBold);
    EXPECT_EQ(Describe(document.Formats()), "1:2 0:4");
    // Without the "c", the mark at position 2 comes after a bold "b" and turns bold: 1:2 becomes
    // 1:3.
    document.DeleteText({2, 1});
    EXPECT_EQ(Describe(document.Formats()), "1:3 0:2");
    // Formatting the "b" alone takes the mark behind it along, hence a run of 2.
    document.SetCharFormat({1, 1}, kItalic);
    EXPECT_EQ(Describe(document.Formats()), "1:1 2:2 0:2");

    CQelTextDocument typed;
    typed.InsertText(0, DefaultWith(kBold), L"a\r");
    // The closing mark stands after a paragraph mark until "b" is typed between them. It is bold
    // in the end as well, so one run covers all four positions.
    typed.InsertText(2, DefaultWith(kBold), L"b");
    EXPECT_EQ(Describe(typed.Formats()), "1:4");
}

TEST(TextDocument, DeletionKeepsTheRightAlignment)
{
    // Three paragraphs of slots 0, 1 and 2.
    const std::pair<CQelTextRange, const char*> cases[] = {
        {{1, 1}, "0:2 1:3 2:3"}, {{1, 3}, "0:3 2:3"}, {{2, 1}, "0:5 2:3"},     {{3, 3}, "0:3 2:3"},
        {{0, 4}, "1:2 2:3"},     {{1, 99}, "0:2"},    {{8, 1}, "0:3 1:3 2:3"}, {{0, 99}, "2:1"}};
    // A range that starts inside a paragraph leaves that paragraph's alignment, so {1, 3} gives
    // 0:3. One that starts at a paragraph's beginning leaves the alignment of the text behind the
    // range, so {0, 4} gives 1:2. Ranges are cut before the closing mark: {8, 1} deletes nothing,
    // and {0, 99} leaves the mark with slot 2.
    for (const auto& [range, expected] : cases) {
        CQelTextDocument document = DocumentOf(L"ab\rcd\ref");
        // One position is enough to align its whole paragraph: 4 is the "d" of the second, 6 the
        // "e" of the third.
        document.SetParagraphFormat({4, 1}, Aligned(QelTextAlignment::Left));
        document.SetParagraphFormat({6, 1}, Aligned(QelTextAlignment::Right));
        document.DeleteText(range);
        EXPECT_EQ(Describe(document.Paragraphs()), expected) << range.start << "+" << range.length;
    }
}

TEST(TextDocument, RandomEditsAgreeWithAPlainModel)
{
    // The fixed seed repeats the same edits in each run, so a failure can be reproduced.
    std::mt19937 random(7);
    CQelTextDocument document;
    // The model holds the closing mark from the start. It is not deleted, so the size stays above
    // zero and the remainder below is defined.
    std::wstring text(1, L'\0');
    std::vector<std::wstring> labels(1);
    // A failed ASSERT in ExpectConsistent leaves only that helper, so the loop has to ask for
    // failures itself.
    for (int step = 0; step < 3000 && !HasFailure(); ++step) {
        const TextIndex start = random() % text.size();
        // Keeps the range off the closing mark; a start on the mark gives a count of 0.
        const TextIndex count = std::min<TextIndex>(random() % 6, text.size() - 1 - start);
        const QELCHARFORMAT sized{.mask = QelCharMask::Size, .size = 1.0 + random() % 3};
        const std::wstring name(random() % 3, L'n');
        // One to five characters and never none: an offset of 2 gives two paragraph marks and "c".
        const std::wstring piece = std::wstring(L"ab\r\rc").substr(random() % 5);
        switch (random() % 5) {
        case 0:
            document.InsertText(start, DefaultWith(sized), piece);
            text.insert(start, piece);
            // Inserted text takes the label of the character that stood at the start position and
            // is now pushed behind it.
            labels.insert(labels.begin() + start, piece.size(), std::wstring(labels[start]));
            break;
        case 1:
            document.DeleteText({start, count});
            text.erase(start, count);
            labels.erase(labels.begin() + start, labels.begin() + start + count);
            break;
        case 2:
            document.SetLabel({start, count}, name);
            std::fill_n(labels.begin() + start, count, name);
            break;
        case 3:
            document.SetCharFormat({start, count}, sized);
            // Checks just the size, and just inside the range, since marks behind it may change
            // along with it.
            for (TextIndex unit = start; unit < start + count; ++unit)
                EXPECT_EQ(document.Formats().At(unit).size, sized.size);
            break;
        default:
            document.SetParagraphFormat({start, count}, Aligned(QelTextAlignment(random() % 3)));
        }

        ASSERT_EQ(document.Text(), text);
        ASSERT_EQ(Spread(document.Labels()), labels);
        ExpectConsistent(document.Labels(), text.size());
        ExpectConsistent(document.Formats(), text.size());
        ExpectConsistent(document.Paragraphs(), text.size());
        // Paragraphs of equal alignment must stay separate runs, unlike formats and labels: each
        // run is one paragraph and ends with its mark.
        ASSERT_EQ(document.Paragraphs().Count(), std::ranges::count(text, L'\r') + 1u);
        for (std::size_t run = 0; run < document.Paragraphs().Count(); ++run)
            ASSERT_TRUE(document.IsMark(document.Paragraphs().End(run) - 1));
    }
}

TEST(CharFormat, RecordBringsWhatItImplies)
{
    // A code page brings its character set, and the reverse holds below. Code page 875 has no
    // matching set and gives the default one.
    EXPECT_EQ(DefaultWith({.mask = QelCharMask::CodePage, .codePage = 1251}).charset, RUSSIAN_CHARSET);
    EXPECT_EQ(DefaultWith({.mask = QelCharMask::CodePage, .codePage = 10007}).charset, MAC_CHARSET);
    EXPECT_EQ(DefaultWith({.mask = QelCharMask::CodePage, .codePage = 875}).charset, DEFAULT_CHARSET);
    EXPECT_EQ(DefaultWith({.mask = QelCharMask::Charset, .charset = GREEK_CHARSET}).codePage, 1253);
    // A set high bit marks an index of a system colour, which is turned into its RGB value when
    // the record is applied.
    EXPECT_EQ(DefaultWith({.mask = QelCharMask::Color, .color = 0x80000000 | COLOR_WINDOW}).color,
              GetSysColor(COLOR_WINDOW));
    // Equal to the default although the name is in lower case, so face names must be brought to
    // one case.
    EXPECT_EQ(DefaultWith({.mask = QelCharMask::Face, .pitchAndFamily = 0x22, .face = L"arial"}),
              DefaultWith());

    QELCHARFORMAT unterminated{.mask = QelCharMask::Face};
    // Fills all 32 characters and leaves no terminator. The name must be cut to 31 and ended, not
    // read past the array.
    std::ranges::fill(unterminated.face, L'x');
    EXPECT_EQ(DefaultWith(unterminated).face.data(), std::string(31, 'x'));
}

TEST(TextEditor, CopiesShareTheDocumentUntilOneChangesIt)
{
    CQelTextObject first;
    first.InsertText(L"shared");
    CQelTextObject second(first);
    // Equal addresses show that the copy shares the document. The insertion must then give the
    // second editor a document of its own, leaving the first at 7 positions, six letters and the
    // mark.
    EXPECT_EQ(&first.Document(), &second.Document());
    second.InsertText(L"!");
    EXPECT_EQ(first.Document().Length(), 7u);
    EXPECT_EQ(second.Document().GetText({0, 7}), L"shared!");
}

TEST(TextEditor, OnlyTheTextObjectMovesItsPositionsAndCurrentFormat)
{
    CQelTextObject text;
    CQelTextPathObject path;
    for (CQelTextEditor* editor : std::initializer_list<CQelTextEditor*>{&text, &path}) {
        editor->InsertText(L"abcdefg");
        editor->SetInsertPosition(4);
        // Cut to the text's length of 7. The end may lie before the start, here at 1.
        editor->SetSelectionStart(1000);
        editor->SetSelectionEnd(1);
        editor->SetCharFormat({0, 4}, kItalic);
        editor->SetCharFormat({4, 1}, kBold);
        // Deleting 2 to 4 moves the text object's insertion position from 4 back to 2 and its
        // selection start from 7 to 4, while the end at 1 lies before the range and stays. The
        // path object keeps 4 and 7.
        EXPECT_EQ(editor->DeleteText({2, 3}), 3u);

        const bool follows = editor == &text;
        QELCHARFORMAT current{.mask = QelCharMask::All};
        editor->GetCurrentFormat(current);
        // Bold was the format of the deleted "e". The letters left on either side are italic and
        // plain, so the text object must have remembered it.
        EXPECT_EQ(current.effects, follows ? QelCharEffect::Bold : 0);
        EXPECT_EQ(editor->GetInsertPosition(), follows ? 2u : 4u);
        EXPECT_EQ(editor->GetSelectionStart(), follows ? 4u : 7u);
        EXPECT_EQ(editor->GetSelectionEnd(), 1u);
    }
}
