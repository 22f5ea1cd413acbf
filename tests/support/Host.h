#pragma once

// What a test needs in order to act as a host of the registered module.

#include <comdef.h>
#include <gtest/gtest.h>
#include <qelImage.h>
#include <wrl/client.h>

#include <source_location>
#include <string>

#define EXPECT_OK(call) EXPECT_EQ((call), S_OK)
#define ASSERT_OK(call) ASSERT_EQ((call), S_OK)

namespace test {

// Avoid its Attach, which in MinGW's version adds a reference.
using Microsoft::WRL::ComPtr;

/// Ends the test unless a step of its preparation succeeded.
void Must(HRESULT result, std::source_location where = std::source_location::current());

template <class Interface>
ComPtr<Interface> Create(REFCLSID classId)
{
    ComPtr<Interface> object;
    Must(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object)));
    return object;
}

/// Another interface of an object, which must have it.
template <class Interface, class From>
ComPtr<Interface> As(const ComPtr<From>& object, std::source_location where = std::source_location::current())
{
    ComPtr<Interface> other;
    Must(object.As(&other), where);
    return other;
}

struct ErrorInfo
{
    bool present = false;
    std::wstring source;
    std::wstring description;
    GUID guid = {};
};

/// Takes the thread's error information.
ErrorInfo TakeErrorInfo();

/// Whether the module, if it is loaded, has no live objects.
bool ModuleCanUnload();

/// Fails a test that leaves an object of the module alive.
class HostTest : public testing::Test
{
public:
    // In the destructor, so that the members of a derived fixture are gone.
    ~HostTest() override { EXPECT_TRUE(ModuleCanUnload()); }
};

/// A sink, processor or other object of the host's, living on the test's stack.
template <class Interface>
class HostObject : public Interface
{
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        *out = iid == IID_IUnknown || iid == __uuidof(Interface) ? this : nullptr;
        return *out ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }

    /// How many references others hold.
    ULONG references = 0;
};

/// Keeps a sink connected to a source until `Disconnect` or the end of the scope.
class Connection
{
public:
    Connection(IUnknown* source, REFIID outgoing, IUnknown* sink);
    Connection(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect();

private:
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

/// Runs the current test again in a new process, which finds `value` in the environment.
bool SucceedsInAnotherProcess(const wchar_t* variable, const std::wstring& value);

} // namespace test
