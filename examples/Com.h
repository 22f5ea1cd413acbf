#pragma once

// The little COM that a host needs: creating objects, asking for interfaces, strings and failures.

#include <qelImage.h>
#include <wrl/client.h>

#include <source_location>
#include <string>

using Microsoft::WRL::ComPtr;
using Bitmap = ComPtr<IQelBitmap>;
using Image = ComPtr<IQelImage>;

struct Failure
{
    HRESULT result;
    std::source_location place;
    /// What the failing object said of the cause, if it said anything.
    std::wstring description;
};

/// The description of the error information that the last failing call left on this thread.
inline std::wstring TakeErrorDescription()
{
    ComPtr<IErrorInfo> information;
    BSTR description = nullptr;
    if (GetErrorInfo(0, &information) != S_OK || FAILED(information->GetDescription(&description)))
        return {};
    std::wstring text = description ? description : L"";
    SysFreeString(description);
    return text;
}

/// Only right after the call whose result it is, before another call replaces the error information.
inline void Check(HRESULT result, std::source_location place = std::source_location::current())
{
    if (FAILED(result))
        throw Failure{result, place, TakeErrorDescription()};
}

template <class Interface>
ComPtr<Interface> Create(const CLSID& classId, std::source_location place = std::source_location::current())
{
    ComPtr<Interface> object;
    Check(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object)), place);
    return object;
}

/// Another interface of the same object.
template <class Interface, class Known>
ComPtr<Interface> As(const ComPtr<Known>& object,
                     std::source_location place = std::source_location::current())
{
    ComPtr<Interface> other;
    Check(object.As(&other), place);
    return other;
}

/// A string to pass as a BSTR, or in a VARIANT as a key or the value of a tag.
class String
{
public:
    explicit String(const wchar_t* text) : m_text(SysAllocString(text)) {}
    String(const String&) = delete;
    String& operator=(const String&) = delete;
    ~String() { SysFreeString(m_text); }

    operator BSTR() const { return m_text; }
    operator VARIANT() const
    {
        VARIANT value = {};
        value.vt = VT_BSTR;
        value.bstrVal = m_text;
        return value;
    }

private:
    BSTR m_text;
};
