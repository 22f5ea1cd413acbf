/*
 * Drives the COM base classes through a small object, Probe, with one part that implements IProbe.
 * Run executes a callback inside the error boundary, and GetName fails when given null, so a test
 * can cause a failure at will and then inspect the HRESULT and the error information. The same
 * object serves for identity, lifetime and connection points. The string enumerator and the order
 * of identifiers are tested on their own.
 */
#include "foundation/ComClass.h"

#include "foundation/StringEnumerator.h"
#include "framework/ClassFactory.h"
#include "framework/ComError.h"
#include "framework/ConnectionPoint.h"
#include "support/Host.h"

#include <olectl.h>

#include <functional>

QEL_INTERFACE(IProbe, "0B0E7C11-52A4-4D0B-9E43-6A1F00C0FFEE")
struct IProbe : IUnknown
{
    STDMETHOD(Run)(qel::ErrorForm form, const std::function<void()>& work) = 0;
    STDMETHOD(GetName)(BSTR* name) = 0;
};

namespace qel {
namespace {

using test::TakeErrorInfo;

class Probe final : public CQelComClass
{
public:
    explicit Probe(const char* progId = "Test.Probe");
    const char* GetProgID() const override { return m_progId; }

    // The point is added while the object is constructed, and the reference gives tests direct
    // access to it. IPersist serves as the event interface because a sink then has just one method
    // to implement.
    ConnectionPoint& events = Expose<ConnectionPointContainer>().AddPoint(IID_IPersist);

private:
    // Only the pointer is kept, so the text must outlive the object; the tests pass literals.
    const char* m_progId;
};

class ProbePart final : public Part<Probe, IProbe>
{
    STDMETHODIMP Run(ErrorForm form, const std::function<void()>& work) override { return Guard(work, form); }

    STDMETHODIMP GetName(BSTR* name) override
    {
        // A null pointer ends in E_POINTER with error information, which the tests below use as a
        // ready-made failure.
        return Guard([&] { HandOut(name, [&] { return MakeBstr(Object().GetProgID()); }); });
    }
};

// Defined after ProbePart, because exposing the part needs its complete type. The part also
// answers to a second identifier.
Probe::Probe(const char* progId) : m_progId(progId)
{
    Expose<ProbePart>({IID_IQelImageOlder});
}

// Throws a copy with the type it was given, so that even a bare HRESULT such as E_INVALIDARG
// reaches the boundary as that type.
template <class Exception>
std::function<void()> Throws(Exception exception)
{
    return [=] { throw exception; };
}

struct Sink : test::HostObject<IPersist>
{
    STDMETHODIMP GetClassID(CLSID*) override { return S_OK; }
};

TEST(ErrorBoundary, EachFormConvertsEachKindOfFailure)
{
    const struct
    {
        std::function<void()> work;
        // The result expected from each ErrorForm. FrameworkOnly keeps the codes of the
        // framework's own exceptions and of bad_alloc, and turns the module's exceptions into
        // E_UNEXPECTED.
        HRESULT full, withoutInformation, frameworkOnly;
        bool describes = false;
    } cases[] = {
        {Throws(CQelOleException(E_HANDLE)), E_HANDLE, E_HANDLE, E_UNEXPECTED, true},
        {Throws(CQelMemoryException()), E_OUTOFMEMORY, E_OUTOFMEMORY, E_UNEXPECTED, true},
        {Throws(CQelKitException(-9)), E_FAIL, E_FAIL, E_UNEXPECTED, true},
        {Throws(CQelKitException(-1)), E_OUTOFMEMORY, E_OUTOFMEMORY, E_UNEXPECTED, true},
        {Throws(FrameworkOleException(E_ABORT)), E_ABORT, E_ABORT, E_ABORT},
        {Throws(FrameworkArchiveException(ArchiveCause::BadSchema)), E_UNEXPECTED, E_UNEXPECTED,
         E_UNEXPECTED},
        {[] { ThrowComError(E_ABORT); }, E_ABORT, E_ABORT, E_UNEXPECTED},
        {Throws(std::bad_alloc()), E_OUTOFMEMORY, E_OUTOFMEMORY, E_OUTOFMEMORY},
        {Throws(E_INVALIDARG), E_INVALIDARG, E_INVALIDARG, E_UNEXPECTED},
        {Throws(IllegalParentFrameUnits()), E_UNEXPECTED, E_FAIL, E_UNEXPECTED},
    };
    const auto probe = MakeObject<Probe>()->As<IProbe>();
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const auto runAfterEarlierFailure = [&](ErrorForm form) {
            // Leaves error information behind on purpose. If Run failed to clear it, the checks
            // for absent information would find this older record.
            probe->GetName(nullptr);
            return probe->Run(form, c.work);
        };
        EXPECT_EQ(runAfterEarlierFailure(ErrorForm::Full), c.full);
        EXPECT_EQ(TakeErrorInfo().present, c.describes);
        EXPECT_EQ(runAfterEarlierFailure(ErrorForm::WithoutInformation), c.withoutInformation);
        EXPECT_FALSE(TakeErrorInfo().present);
        EXPECT_EQ(runAfterEarlierFailure(ErrorForm::FrameworkOnly), c.frameworkOnly);
        // Information is present here in each case, even for bad_alloc, which has none under the
        // full form.
        EXPECT_TRUE(TakeErrorInfo().present);
    }
}

TEST(ErrorBoundary, DescribesTheModulesOwnExceptions)
{
    // Fixes one source position, which is handed to several exceptions below; their descriptions
    // must end with or contain this file name and line number.
    const Where here = Where::current();
    const std::wstring place = L"ComClassTest.cpp(" + std::to_wstring(here.line()) + L")";
    const std::string longName(1500, 'x');
    const auto probe = MakeObject<Probe>()->As<IProbe>();
    const auto describe = [&](auto exception, HRESULT expected) {
        EXPECT_EQ(probe->Run(ErrorForm::Full, Throws(exception)), expected);
        return TakeErrorInfo().description;
    };

    EXPECT_EQ(describe(CQelArchiveException(ArchiveCause::EndOfFile), E_FAIL), L"EndOfFile");
    // A cause without a name still gets a text, while the unknown HRESULT two lines on gets an
    // empty one.
    EXPECT_EQ(describe(CQelArchiveException(ArchiveCause{9}), E_FAIL), L"<Unknown>");
    EXPECT_EQ(describe(CQelImageException(ImageError::IdentifierNotExist), E_FAIL), L"IdentifierNotExist");
    EXPECT_EQ(describe(CQelOleException(0x8BAD0001), 0x8BAD0001), L"");
    // A name of 1500 characters is cut, leaving a description of 1023.
    EXPECT_EQ(describe(CQelGdiException(longName.c_str(), here, 0), E_FAIL).size(), 1023u);

    const std::wstring kit = describe(CQelKitException(-13, here), E_FAIL);
    EXPECT_TRUE(kit.starts_with(L"LT graphics operation failed [error -13]: ") && kit.ends_with(place));
    // Without a name the quoted operation drops out of the text, and with code 0 so does the
    // bracketed error number.
    const std::wstring unnamed = describe(CQelGdiException(nullptr, here, 0), E_FAIL);
    EXPECT_TRUE(unnamed.starts_with(L"Windows graphics operation failed: ") && unnamed.ends_with(place));
    // The exception made next is given no code and picks up the thread's last error, so no other
    // system call may come between. Error 5 then appears both in the text and as E_ACCESSDENIED.
    SetLastError(ERROR_ACCESS_DENIED);
    const std::wstring denied = describe(CQelGdiException("BitBlt", here), E_ACCESSDENIED);
    EXPECT_TRUE(denied.starts_with(L"Windows 'BitBlt' operation failed [error 5]: "));
    EXPECT_NE(denied.find(place + L"\n\nPossible cause: "), std::wstring::npos);
}

TEST(ErrorBoundary, AnInnerFailureReachesTheHostWithItsOwnInformation)
{
    const auto inner = MakeObject<Probe>("Test.Inner")->As<IProbe>();
    const auto outer = MakeObject<Probe>("Test.Outer")->As<IProbe>();
    // The inner object fails first and the outer one only passes it on, so the source must remain
    // the inner name, although the outer boundary handles the exception too.
    EXPECT_EQ(outer->Run(ErrorForm::Full, [&] { PassOnFailure(inner->GetName(nullptr), inner); }), E_POINTER);
    const test::ErrorInfo information = TakeErrorInfo();
    EXPECT_EQ(information.source, L"Test.Inner");
    EXPECT_EQ(information.guid, IID_IQelImageOlder);
}

TEST(CommandTarget, PartsShareOneIdentityAndOutliveACallThatReleasesThem)
{
    auto probe = MakeObject<Probe>()->As<IProbe>();
    EXPECT_TRUE(SameObject(probe.Get(), Query<IDispatch>(probe.Get()).Get()));
    EXPECT_EQ(Query<IProbe>(probe.Get(), IID_IQelImageOlder).Get(), probe.Get());
    EXPECT_FALSE(Query<IStream>(probe.Get()));
    // The answer is no for IUnknown but yes for IStream, which the object does not even implement.
    EXPECT_EQ(Query<ISupportErrorInfo>(probe.Get())->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
    EXPECT_OK(Query<ISupportErrorInfo>(probe.Get())->InterfaceSupportsErrorInfo(IID_IStream));

    probe->Run(ErrorForm::Full, [&] {
        // Drops the last outside reference while Run is still executing. The call itself must keep
        // the object alive until it returns, and only then may the module lock be released.
        probe.Reset();
        EXPECT_TRUE(ModuleLock::IsHeld());
    });
    EXPECT_FALSE(ModuleLock::IsHeld());
}

TEST(ConnectionPoint, ASinkThatLeavesDuringANoticeIsNotCalled)
{
    Sink first, second, third;
    const auto probe = MakeObject<Probe>();
    const test::Connection a(probe.Get(), IID_IPersist, &first);
    test::Connection b(probe.Get(), IID_IPersist, &second);
    const test::Connection c(probe.Get(), IID_IPersist, &third);

    std::vector<IUnknown*> called;
    EXPECT_TRUE(probe->events.ForEachSink([&](IUnknown* sink) {
        called.push_back(sink);
        // The first notice disconnects the second sink before its turn. It must be skipped without
        // the third being lost, and no reference to it may remain.
        b.Disconnect();
        return true;
    }));
    EXPECT_EQ(called, (std::vector<IUnknown*>{&first, &third}));
    EXPECT_EQ(second.references, 0u);

    DWORD cookie = 0;
    // The probe does not implement IPersist, so it cannot be a sink here.
    EXPECT_EQ(probe->events.Advise(probe.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(probe->events.Unadvise(99), CONNECT_E_NOCONNECTION);
}

TEST(Enumerator, HandsOutWhatIsLeftAndClonesFromTheStart)
{
    const auto strings = MakeObject<CQelStringEnumerator>(std::vector<std::wstring>{L"a", L"b", L"c"});
    EXPECT_OK(strings->Skip(1));
    LPOLESTR items[3];
    ULONG fetched = 0;
    // Three are asked for and two are left, hence S_FALSE. The unused slot must be null, because
    // the loop below frees all three and CoTaskMemFree ignores null.
    EXPECT_EQ(strings->Next(3, items, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_STREQ(items[1], L"c");
    EXPECT_EQ(items[2], nullptr);
    std::ranges::for_each(items, CoTaskMemFree);
    EXPECT_EQ(strings->Next(1, nullptr, nullptr), E_POINTER);

    ComPtr<IEnumString> clone;
    // The original stands at its end by now. That the clone can skip three shows that it starts
    // from the first string.
    ASSERT_OK(strings->Clone(clone.Put()));
    EXPECT_OK(clone->Skip(3));
    EXPECT_EQ(clone->Skip(1), S_FALSE);
}

TEST(GuidOrder, OrdersAsTheBytesLieInMemory)
{
    // Stored indexes list identifiers in the order of their bytes: every byte, high and low values, and both
    // halves, against memcmp.
    const GUID base = {0x10325476, 0x98BA, 0xDCFE, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    std::vector<GUID> keys = {base};
    for (std::size_t at = 0; at < sizeof(GUID); ++at) {
        for (const BYTE value : {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF}) {
            GUID key = base;
            // Writing through a byte pointer matters because the first three fields lie low byte
            // first: byte 0 of the base is 0x76, the lowest of Data1. Comparing those fields as
            // numbers would give another order.
            reinterpret_cast<BYTE*>(&key)[at] = value;
            keys.push_back(key);
        }
    }
    for (const GUID& a : keys) {
        // Each key also meets itself, and equal keys must not count as less.
        for (const GUID& b : keys)
            ASSERT_EQ(GuidOrder()(a, b), std::memcmp(&a, &b, sizeof(GUID)) < 0);
    }
}

} // namespace
} // namespace qel
