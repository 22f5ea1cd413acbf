#include "support/Host.h"

#include <sstream>
#include <stdexcept>

namespace test {

namespace {

std::wstring Take(BSTR text)
{
    const std::wstring copy(text, SysStringLen(text));
    SysFreeString(text);
    return copy;
}

} // namespace

void Must(HRESULT result, std::source_location where)
{
    if (SUCCEEDED(result))
        return;
    const std::wstring description = TakeErrorInfo().description;
    std::ostringstream message;
    message << where.file_name() << ":" << where.line() << ": failed with " << std::hex << result << " "
            << std::string(description.begin(), description.end());
    throw std::runtime_error(message.str());
}

ErrorInfo TakeErrorInfo()
{
    ComPtr<IErrorInfo> information;
    if (GetErrorInfo(0, &information) != S_OK)
        return {};
    BSTR source = nullptr;
    BSTR description = nullptr;
    GUID guid = {};
    information->GetSource(&source);
    information->GetDescription(&description);
    information->GetGUID(&guid);
    return {true, Take(source), Take(description), guid};
}

bool ModuleCanUnload()
{
    const HMODULE module = GetModuleHandleA("qelImage.dll");
    return !module || reinterpret_cast<LPFNCANUNLOADNOW>(
                          reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")))() == S_OK;
}

Connection::Connection(IUnknown* source, REFIID outgoing, IUnknown* sink)
{
    Must(As<IConnectionPointContainer>(ComPtr<IUnknown>(source))->FindConnectionPoint(outgoing, &m_point));
    Must(m_point->Advise(sink, &m_cookie));
}

void Connection::Disconnect()
{
    if (const auto point = std::move(m_point))
        point->Unadvise(m_cookie);
}

} // namespace test
