// The registered module and lttwn13n.dll over a scripted source manager. The script has the protocol's
// numbers and offsets of its own, so that it checks the module's declarations.

#include "ScriptedManager.h"
#include "framework/Companion.h"
#include "support/Canvas.h"
#include "support/Host.h"

#include <algorithm>
#include <cstring>

namespace test {
namespace {

constexpr std::uint16_t kFailure = 1, kCheckStatus = 2, kCancel = 3, kSourceEvent = 4, kNotSourceEvent = 5,
                        kTransferDone = 6;
constexpr std::uint16_t kTransferReady = 0x101, kCloseRequest = 0x102;
// The posted message that stands for the source's request; "event" disowns every other one.
constexpr UINT kSourceMessage = WM_APP;

// Maps a call's destination and three numbers to the short name used in the logs and plots. A call
// that matches no row is logged as "?", which makes the log comparison fail.
constexpr struct
{
    std::string_view name;
    bool toSource;
    std::uint32_t group;
    std::uint16_t data, message;
} kCalls[] = {
    {"start", false, 1, 4, 0x301},   {"stop", false, 1, 4, 0x302},     {"select", false, 1, 3, 0x403},
    {"default", false, 1, 3, 0x003}, {"open", false, 1, 3, 0x401},     {"close", false, 1, 3, 0x402},
    {"count", true, 1, 1, 0x006},    {"enable", true, 1, 9, 0x502},    {"disable", true, 1, 9, 0x501},
    {"event", true, 1, 2, 0x601},    {"image", true, 2, 0x104, 0x001}, {"end", true, 1, 5, 0x701},
    {"reset", true, 1, 5, 0x007},
};

// The protocol's records are aligned to two bytes only.
template <class Value>
Value At(const void* record, int offset)
{
    // Copying the bytes avoids reading a value through a pointer that may be misaligned for its
    // type.
    Value value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof(value));
    return value;
}

template <class Value>
void Put(void* record, int offset, Value value)
{
    std::memcpy(static_cast<char*>(record) + offset, &value, sizeof(value));
}

/// Three pixels by two at 8 bits: the top row red, the bottom row blue.
HGLOBAL ScannedDib()
{
    // A positive height stores the bottom row first. Each row of three one-byte pixels is padded
    // to four bytes, so the first four zeros are the bottom row. RGBQUAD begins with blue, which
    // makes entry 0 blue and entry 1 red.
    const struct
    {
        BITMAPINFOHEADER header = {sizeof(header), 3, 2, 1, 8, BI_RGB, 0, 0, 0, 2};
        RGBQUAD palette[2] = {{255, 0, 0}, {0, 0, 255}};
        BYTE rows[8] = {0, 0, 0, 0, 1, 1, 1, 0};
    } dib;
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(dib));
    std::memcpy(qel::GlobalView(memory).Data(), &dib, sizeof(dib));
    return memory;
}

struct Plot
{
    /// The one call that does not simply succeed, and its answer.
    std::string_view oddCall;
    // Every answer but kCheckStatus replaces the call's effect as well as its result.
    std::uint16_t oddAnswer = kFailure;
    /// What the source asks for once it is enabled; without a request the host is told to quit.
    std::uint16_t request = kTransferReady;
    // Written into the "end" record, as the number of images still waiting after the one just
    // delivered.
    std::uint16_t imagesLeft = 0;
};

struct Scanner final : Script
{
    // Logs the call, then lets the plot override its outcome. A plain odd answer returns before
    // Play, so a failing "enable" posts no message and leaves the parent null. With kCheckStatus
    // the call is played in full and only the answer differs.
    std::uint16_t Answer(bool toSource, std::uint32_t group, std::uint16_t data, std::uint16_t message,
                         void* record) override
    {
        const auto call = std::ranges::find_if(kCalls, [&](const auto& c) {
            return c.toSource == toSource && c.group == group && c.data == data && c.message == message;
        });
        const std::string_view name = call == std::end(kCalls) ? "?" : call->name;
        // Messages that are not the source's are refused before they are logged, so the expected
        // logs don't depend on how many others the message loop passes on.
        if (name == "event" && At<MSG*>(record, 0)->message != kSourceMessage)
            return kNotSourceEvent;
        log.append(log.empty() ? "" : " ").append(name);
        if (name == plot.oddCall && plot.oddAnswer != kCheckStatus)
            return plot.oddAnswer;
        const std::uint16_t answer = Play(name, record);
        return name == plot.oddCall ? plot.oddAnswer : answer;
    }

    // Carries out a call's side effects and gives its normal answer, which is 0 for success except
    // for "event" and "image".
    std::uint16_t Play(std::string_view name, void* record)
    {
        if (name == "enable") {
            EXPECT_EQ(At<std::uint32_t>(record, 0), 0x00010001u) << "shown and modal";
            parent = At<HWND>(record, 4);
            if (plot.request)
                PostMessageW(parent, kSourceMessage, 0, 0);
            else
                PostQuitMessage(7);
        } else if (name == "event") {
            // The source was enabled as modal, so the parent must be disabled for as long as its
            // events are handled.
            EXPECT_TRUE(IsWindow(parent) && !IsWindowEnabled(parent));
            Put(record, 4, plot.request);
            return kSourceEvent;
        } else if (name == "image") {
            // The handle is kept so that a test can check later that the receiver has freed it.
            Put(record, 0, delivered = ScannedDib());
            return kTransferDone;
        } else if (name == "end") {
            Put(record, 0, plot.imagesLeft);
        }
        return 0;
    }

    Plot plot;
    std::string log;
    HWND parent = nullptr;
    HGLOBAL delivered = nullptr;
};

// Connects the scripted manager to this fixture's scanner before a test body runs. The members are
// initialized before the constructor's body, so the library is loaded by the time its export is
// looked up.
class Twain : public HostTest
{
protected:
    // Once loaded, the scripted manager is the one that answers to its name.
    Twain() { qel::FindExport<void (*)(Script*)>(manager, "SetScript")(&scanner); }

    // Reads the depth from a DIB the bitmap exports, so it reflects the pixels actually held.
    int Depth() const
    {
        qel::GlobalMemory dib;
        Must(bitmap->GetDIB(dib.Put()));
        return At<BITMAPINFOHEADER>(qel::GlobalView(dib).Data(), 0).biBitCount;
    }

    Scanner scanner;
    const qel::Library manager = qel::LoadCompanion(L"scripted\\twain_32.dll");
    const ComPtr<IQelBitmap> bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
};

TEST_F(Twain, AcquiresOneImageAtTheDepthAskedFor)
{
    // A message-only window is enough as the parent, and passing one shows that the caller's own
    // window is used and enabled again.
    const qel::Owned<HWND, DestroyWindow> window(
        CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    ASSERT_OK(bitmap->TwainAcquire(window, 0));
    EXPECT_EQ(scanner.log, "start default open count enable event image end disable close stop");
    EXPECT_EQ(scanner.parent, window.Get());
    EXPECT_TRUE(IsWindowEnabled(window));
    // GlobalFlags reports an invalid handle once the memory has been freed.
    EXPECT_EQ(GlobalFlags(scanner.delivered), UINT{GMEM_INVALID_HANDLE});
    EXPECT_FALSE(GetModuleHandleW(L"lttwn13n.dll"));
    EXPECT_EQ(Depth(), 8);

    // None of these plots may fail the acquisition: a refused "count", an "enable" that succeeds
    // with kCheckStatus, and two images left over, which need a "reset" after "end".
    for (const Plot& plot : {Plot{"count"}, Plot{"enable", kCheckStatus}, Plot{.imagesLeft = 2}}) {
        // Clears the log, parent and handle of the previous run, which would otherwise be mixed
        // into this one.
        scanner = {};
        scanner.plot = plot;
        ASSERT_OK(bitmap->TwainAcquire(nullptr, 24));
        EXPECT_TRUE(scanner.log.ends_with(plot.imagesLeft ? "end reset disable close stop"
                                                          : "end disable close stop"));
        // Without a window from the caller, the parent the source was given must be gone
        // afterwards.
        EXPECT_FALSE(IsWindow(scanner.parent));
    }
    EXPECT_EQ(Depth(), 24);
    const Canvas canvas(3, 2);
    const RECT whole = canvas.Rect();
    ASSERT_OK(bitmap->Draw(canvas, &whole, &whole, SRCCOPY));
    EXPECT_EQ(canvas.Pixels(), (std::vector{kRed, kRed, kRed, kBlue, kBlue, kBlue}));
}

// Each row breaks the sequence at one point and expects only the steps already taken to be undone,
// in reverse. A failed "open" therefore leads to "stop" without "close", while a failed "event"
// needs "disable", "close" and "stop". An "image" that answers kTransferDone is not played, so it
// claims success without delivering a handle and must fail too.
TEST_F(Twain, EveryFailureClosesWhatWasOpenedAndKeepsTheBitmap)
{
    const std::string enabled = "start default open count enable";
    const struct
    {
        Plot plot;
        std::string log;
        // Set where the error description must contain -100, which tells a cancel from other
        // failures.
        bool cancelled = false;
    } cases[] = {
        {{"start"}, "start"},
        {{"default"}, "start default stop"},
        {{"open"}, "start default open stop"},
        {{"enable"}, enabled + " close stop"},
        {{"event"}, enabled + " event disable close stop"},
        {{"image"}, enabled + " event image reset disable close stop"},
        {{"image", kTransferDone}, enabled + " event image end disable close stop"},
        {{"image", kCancel}, enabled + " event image end disable close stop", true},
        {{.request = kCloseRequest}, enabled + " event disable close stop", true},
        {{.request = 0}, enabled + " disable close stop", true},
    };
    // The depth of 4 differs from both the scan's 8 and the requested 24, so finding it afterwards
    // shows that the old bitmap survived.
    ASSERT_OK(bitmap->Create(5, 5, 4, nullptr));
    for (const auto& c : cases) {
        scanner = {};
        scanner.plot = c.plot;
        EXPECT_EQ(bitmap->TwainAcquire(nullptr, 24), E_FAIL) << c.log;
        EXPECT_EQ(TakeErrorInfo().description.find(L"-100") != std::wstring::npos, c.cancelled) << c.log;
        EXPECT_EQ(scanner.log, c.log);
        EXPECT_EQ(Depth(), 4);
    }
    // The last row posted a quit message with code 7. It must still be in the queue after the
    // call, so that the host's own message loop can end.
    MSG quit = {};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 7u);
}

TEST_F(Twain, SelectsASourceOrReportsTheCancel)
{
    EXPECT_OK(bitmap->TwainSelectSource(nullptr));
    // Only the plot is replaced, so the log goes on growing and the final comparison covers both
    // calls.
    scanner.plot = {"select", kCancel};
    EXPECT_EQ(bitmap->TwainSelectSource(nullptr), E_FAIL);
    EXPECT_EQ(scanner.log, "start select stop start select stop");
}

} // namespace
} // namespace test
