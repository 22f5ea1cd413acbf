// The host's own file and row processors.

#include "Bitmaps.h"

namespace test {
namespace {

using Processing = HostTest;

/// Logs B for its opening call, one letter for each pass, and P for its closing call.
template <class Pass>
struct Processor : HostObject<IQelBitmapProcess>, Pass
{
    explicit Processor(const _variant_t& targets) : targets(targets) {}
    // The count must be back at zero here, so the bitmap has to drop its references before the
    // processor goes out of scope.
    ~Processor() { EXPECT_EQ(references, 0u); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        // Both bases bring their own IUnknown. Only the pass interface is answered here, with a
        // pointer to that base; every other id goes to HostObject.
        if (iid != __uuidof(Pass))
            return HostObject::QueryInterface(iid, out);
        *out = static_cast<Pass*>(this);
        return AddRef(), S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return HostObject::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return HostObject::Release(); }

    // No expected log holds a question mark, so a call to this method fails the tests that compare
    // logs.
    STDMETHODIMP Reserved1() override { return log += '?', S_OK; }
    STDMETHODIMP GetProperty(long id, VARIANT* value) override
    {
        // Property 1 is the set of targets, handed over in the type the test chose, so text such
        // as "12" is left for the bitmap to convert.
        return id == 1 ? VariantCopy(value, &targets) : E_FAIL;
    }
    STDMETHODIMP Begin() override { return log += 'B', S_OK; }
    STDMETHODIMP Process() override { return log += 'P', closingAnswer; }

    HRESULT RunOn(const Bitmap& bitmap, bool now)
    {
        // The cast picks one of the two COM bases, since a bare `this` would be ambiguous as an
        // IUnknown.
        return bitmap->Process(static_cast<IQelBitmapProcess*>(this), now);
    }

    _variant_t targets;
    HRESULT closingAnswer = S_OK;
    std::string log;
};

struct RowInverter : Processor<IQelBitmapRowProcess>
{
    using Processor::Processor;

    STDMETHODIMP GetParameter1(long*) override { return S_OK; }
    STDMETHODIMP GetParameter2(long*) override { return S_OK; }
    STDMETHODIMP GetParameter3(long*) override { return log += 'r', S_OK; }

    // Inverts the row in place before asking `answer`, so the bytes have already changed when the
    // answer refuses the row.
    STDMETHODIMP ProcessRow(long row, CQelBitmapRow* record) override
    {
        for (BYTE& byte : std::span(+record->pixels, record->length))
            byte = ~byte;
        return answer(row);
    }

    std::function<HRESULT(long row)> answer = [](long) { return S_OK; };
};

struct FileProcessor : Processor<IQelBitmapFileProcess>
{
    using Processor::Processor;

    STDMETHODIMP GetFileFormat(long* format) override { return *format = QelFormatPng, S_OK; }
    STDMETHODIMP GetBitsPerPixel(long* bitsPerPixel) override { return *bitsPerPixel = 24, S_OK; }

    /// Turns the picture, and on its second file answers `secondAnswer` without writing one.
    STDMETHODIMP ProcessFile(BSTR input, BSTR output) override
    {
        log += 'f';
        paths.insert(paths.end(), {input, output});
        // Each call adds two paths, so four mean the second call. They are stored before this
        // return so that the destructor checks them after a refusal too.
        if (secondAnswer && paths.size() == 4)
            return *secondAnswer;
        const Bitmap bitmap = NewBitmap();
        EXPECT_OK(bitmap->LoadFile(input, 0));
        EXPECT_OK(bitmap->Rotate(0.25f));
        // The output is a BMP although GetFileFormat names PNG, so the two need not match.
        return bitmap->SaveFile(output, QelFormatBmp, 0, 0);
    }

    // Inputs and outputs alike must be gone by now, even after a failed run.
    ~FileProcessor()
    {
        for (const std::wstring& path : paths)
            EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    }

    std::optional<HRESULT> secondAnswer;
    std::vector<std::wstring> paths;
};

const _variant_t kBothImages(long{QelProcessDraft | QelProcessFinal});

TEST_F(Processing, RunsOverTheTargetsThatCount)
{
    // Each set bit asks for one pass: 5 has two bits and logs two letters, 15 has four. With the
    // mask off, neither bit of 10 gets a pass, which leaves just the opening call. The closing
    // call is absent for 0, 1 and 10.
    const struct
    {
        _variant_t targets;
        bool masked;
        const char* log;
    } cases[] = {{0L, true, "B"},   {1L, true, "Br"},      {5L, true, "BrrP"},
                 {10L, false, "B"}, {15L, true, "BrrrrP"}, {L"12", true, "BrrP"}};
    for (const auto& c : cases) {
        for (const bool now : {true, false}) {
            const Bitmap bitmap = Painted(5, 4);
            ASSERT_OK(bitmap->SetColorMask(kWhite));
            ASSERT_OK(bitmap->SetMaskEnabled(c.masked));
            RowInverter processor(c.targets);
            EXPECT_OK(processor.RunOn(bitmap, now));
            // The log is complete even when `now` is false, because nothing suspends the tasks
            // here.
            EXPECT_EQ(processor.log, c.log);
            const long targets = c.targets;
            EXPECT_EQ(PixelsOf(bitmap), Picture(5, 4, targets & QelProcessFinal ? InvertedPattern : Pattern));
            EXPECT_EQ(MaskOf(bitmap)[0], c.masked && targets & QelProcessFinalMask ? kWhite : kBlack);
        }
    }

    const Bitmap bitmap = Painted(5, 4);
    EXPECT_EQ(bitmap->Process(bitmap.Get(), 1), E_NOINTERFACE);
    RowInverter nonsense(L"many"), failing(kBothImages);
    EXPECT_EQ(nonsense.RunOn(bitmap, true), DISP_E_TYPEMISMATCH);
    failing.closingAnswer = E_ABORT;
    EXPECT_EQ(failing.RunOn(bitmap, true), E_ABORT);
    // A closing call that fails is followed by a second one, hence the two P.
    EXPECT_EQ(failing.log, "BrrPP");
}

TEST_F(Processing, WaitsAsATaskThatIsNeverStored)
{
    // Declared before the bitmap and so destroyed after it, which keeps the processor alive for
    // any task still waiting there.
    RowInverter processor(kBothImages);
    const Bitmap bitmap = Painted(5, 4);
    ASSERT_OK(bitmap->SetSuspendTasks(1));
    ASSERT_OK(processor.RunOn(bitmap, false));
    ASSERT_OK(bitmap->Rotate(0.25f));
    // One of the two passes has run at once; the other waits along with the rotation.
    EXPECT_EQ(processor.log, "Br");
    // The stored copy has the rotation but not the inversion: its first pixel is the plain one
    // from column 4 of row 0.
    EXPECT_EQ(PixelsOf(Loaded(Stored(bitmap)))[0], Pattern(4, 0));

    // A question from inside the task must neither repeat it nor let the rotation overtake it.
    processor.answer = [&](long) { return SizeOf(bitmap) == "5x4" ? S_OK : E_FAIL; };
    // Reading the pixels runs the waiting tasks in order, inversion first. Afterwards the pixel at
    // (3, 4) is the inverted one from (0, 3).
    EXPECT_EQ(PixelsOf(bitmap), Picture(4, 5, [](int x, int y) { return InvertedPattern(4 - y, x); }));
    EXPECT_EQ(processor.log, "BrrP");
}

TEST_F(Processing, ARowProcessorCanStopAndBeRunAgain)
{
    const Bitmap bitmap = Painted(5, 20);
    RowInverter processor(long{QelProcessFinal});
    processor.answer = [](long row) { return row < 10 ? S_OK : S_FALSE; };
    EXPECT_EQ(KitError(processor.RunOn(bitmap, true)), QelKitResult::Cancelled);
    // Row 10 was inverted as well before S_FALSE went back, yet it must read as the old pattern: a
    // refused row is dropped, while rows 0 to 9 keep their change.
    EXPECT_EQ(PixelsOf(bitmap),
              Picture(5, 20, [](int x, int y) { return (y < 10 ? InvertedPattern : Pattern)(x, y); }));
    processor.answer = [](long) { return S_OK; };
    EXPECT_OK(processor.RunOn(bitmap, true));
    EXPECT_EQ(processor.log, "BrPBrP");
}

TEST_F(Processing, AProcessorMayEditTheBitmapThatItRunsOn)
{
    // The edit gets a copy of its own, which the bitmap keeps.
    const Bitmap bitmap = Painted(5, 4);
    RowInverter processor(long{QelProcessFinal});
    processor.answer = [&](long row) { return row == 0 ? bitmap->Invert() : S_OK; };
    EXPECT_OK(processor.RunOn(bitmap, true));
    // The processor and the edit both invert, so if they worked on the same pixels they would
    // cancel out and give Pattern again.
    EXPECT_EQ(PixelsOf(bitmap), Picture(5, 4, InvertedPattern));
}

TEST_F(Processing, AFileProcessorReplacesThePicture)
{
    const Bitmap bitmap = Painted(5, 4);
    FileProcessor processor(kBothImages);
    ASSERT_OK(processor.RunOn(bitmap, true));
    EXPECT_EQ(processor.log, "BffP");
    const Colors turned = Picture(4, 5, [](int x, int y) { return Pattern(4 - y, x); });
    EXPECT_EQ(PixelsOf(bitmap), turned);
    EXPECT_EQ(Drawn(bitmap), turned);
}

TEST_F(Processing, AFileProcessorThatFailsChangesNothing)
{
    const Bitmap bitmap = Painted(5, 4);
    const Bytes before = Stored(bitmap);
    // The first file succeeds and the second does not. S_OK also ends as E_FAIL, since no output
    // was written.
    for (const auto& [answer, expected] : {std::pair{E_ABORT, E_ABORT}, {S_FALSE, E_FAIL}, {S_OK, E_FAIL}}) {
        for (const bool now : {true, false}) {
            FileProcessor processor(kBothImages);
            processor.secondAnswer = answer;
            EXPECT_EQ(processor.RunOn(bitmap, now), expected);
            EXPECT_EQ(processor.log, "BffP");
            // The good first file must leave no trace either, so the results count together or not
            // at all.
            EXPECT_EQ(Stored(bitmap), before);
        }
    }
}

} // namespace
} // namespace test
