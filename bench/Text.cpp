/*
 * Checks that the time to load, lay out and draw text grows about in step with its length, and
 * that drawing the same text again is much cheaper. Record builds a text through the COM interface
 * and saves it to bytes; a Column loads these bytes into its image and draws that on a canvas
 * sized for them. Read has to come before Draw, which otherwise would find an empty image.
 */
#include "bench/framework/Bench.h"
#include "support/Canvas.h"
#include "support/Streams.h"

namespace bench {
namespace {

using test::ComPtr;

constexpr long kShortText = 10'000;
constexpr long kLongText = 100'000;

/// A saved text image of wrapped paragraphs, in which every other sentence is bold.
test::Bytes Record(long length)
{
    constexpr std::wstring_view kSentence = L"The quick brown fox, it is said, jumps over a dog. ";
    constexpr int kSentencesInParagraph = 8;
    const auto text = test::Create<IQelTextImage>(CLSID_QelTextImage);
    test::Must(text->SetWrapMode(QelTextWrap::AtBreakChars));
    // Adds whole sentences of 51 characters while they fit: 196 of them, or 9,996 characters, for
    // a length of 10,000. The paragraph marks, here 24, come on top and are not counted.
    for (long sentence = 1; sentence * std::ssize(kSentence) <= length; ++sentence) {
        // The mask names Bold for every sentence, so that effects of 0 switch it off again; with
        // no mask, the format of the sentence before would stay.
        const QELCHARFORMAT format{.mask = QelCharMask::Bold,
                                   .effects = sentence % 2 ? QelCharEffect::Bold : 0};
        test::Must(text->SetCurrentFormat(&format));
        test::Must(text->InsertText(kSentence.data(), kSentence.size()));
        if (sentence % kSentencesInParagraph == 0)
            test::Must(text->InsertText(L"\r", 1));
    }
    const ComPtr<IStream> stream = test::MemoryStream();
    test::Must(test::As<IPersistStream>(text)->Save(stream.Get(), TRUE));
    return test::StreamBytes(stream.Get());
}

/// A column whose height grows with its text, so that all lengths are fitted at about one size.
class Column
{
public:
    // The canvas gets one row of pixels for ten characters, so 100,000 characters make it 10,000
    // high and 10,000 make it 1,000. A length below ten would leave it without height.
    explicit Column(long length) : m_record(Record(length)), m_canvas(kWidth, length / kCharactersPerRow) {}

    void Read() const
    {
        // Each call wraps the record in a new stream, as loading moves the position in a stream.
        // The image is the same each time and takes on the text anew.
        test::Must(test::As<IPersistStream>(m_image)->Load(test::MemoryStream(m_record).Get()));
    }

    void Draw() const
    {
        const double height = m_canvas.Rect().bottom;
        const CQelDeviceMapping mapping = QelDeviceRectMapping(m_canvas.Rect());
        // The frame is given by its centre and size, so half the width and height with the full
        // extent covers the whole canvas.
        const CQelFrame frame{QelUnit::Pixels, kWidth / 2, height / 2, kWidth, height};
        const CQelClip clip;
        test::Must(m_image->Draw(m_canvas, &mapping, &frame, &clip, 0));
    }

    Timing TimeReadAndDraw() const
    {
        return Time([&] {
            Read();
            Draw();
        });
    }

private:
    static constexpr int kWidth = 1000;
    static constexpr int kCharactersPerRow = 10;

    test::Bytes m_record;
    test::Canvas m_canvas;
    ComPtr<IQelImage> m_image = test::Create<IQelImage>(CLSID_QelTextImage);
};

const Case growth("text: read, lay out and draw", [] {
    // Kept by name because the last line draws it again, with its text already loaded.
    const Column column(kLongText);
    const Timing first = column.TimeReadAndDraw();
    // Ten times the text may take twelve times as long, a fifth over linear growth.
    Against(first, Column(kShortText).TimeReadAndDraw(), AtMost(12), "100,000 against 10,000 characters");
    // Only Draw is timed here, with no Read between the runs, so a layout that was made once can
    // be used again. Laying the text out at each draw would put the goal of half the time at risk.
    Against(Time([&] { column.Draw(); }), first, AtMost(0.5), "drawing again against the first time");
});

} // namespace
} // namespace bench
