#include "foundation/Exception.h"

#include "framework/Handles.h"
#include "kit/Result.h"

#include <span>

namespace qel {

namespace {

constexpr std::size_t kLongestCause = 255;

/// The system's text for an HRESULT or a Windows error, line end included; empty when it has none.
std::string SystemText(DWORD code)
{
    constexpr DWORD kFlags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    Owned<char*, LocalFree> text;
    FormatMessageA(kFlags, nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT),
                   reinterpret_cast<char*>(text.Put()), 0, nullptr);
    return text ? text.Get() : "";
}

template <class Code>
std::string NameOf(Code code, std::span<const char* const> names)
{
    const auto index = static_cast<std::size_t>(code);
    return index < names.size() ? names[index] : "<Unknown>";
}

} // namespace

bool CQelException::GetErrorMessage(char* buffer, std::size_t maximum) const
{
    const std::string message = Message();
    if (maximum > 0)
        buffer[message.copy(buffer, maximum - 1)] = '\0';
    return !message.empty();
}

std::string CQelException::Place() const
{
    return m_where.file_name() + ("(" + std::to_string(m_where.line()) + ")");
}

std::string CQelArchiveException::Message() const
{
    static constexpr const char* kNames[] = {"Unknown",   "Generic",  "ReadOnly", "EndOfFile",
                                             "WriteOnly", "BadIndex", "BadClass", "BadSchema"};
    return NameOf(m_cause, kNames);
}

std::string CQelOleException::Message() const
{
    return SystemText(m_result);
}

std::string CQelMemoryException::Message() const
{
    return SystemText(E_OUTOFMEMORY);
}

std::string CQelImageException::Message() const
{
    static constexpr const char* kNames[] = {"Unknown", "IdentifierNotExist", "IdentifierDuplicate"};
    return NameOf(m_code, kNames);
}

HRESULT CQelGdiException::GetHResult() const
{
    return m_error == 0 ? E_FAIL : MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, LOWORD(m_error));
}

std::string CQelGdiException::Message() const
{
    const std::string operation = m_call ? "'" + std::string(m_call) + "'" : "graphics";
    const std::string suffix = m_error != 0 ? " [error " + std::to_string(m_error) + "]" : "";
    const std::string cause = m_error != 0 ? SystemText(m_error).substr(0, kLongestCause) : "";
    return "Windows " + operation + " operation failed" + suffix + ": " + Place() +
           (cause.empty() ? "" : "\n\nPossible cause: " + cause);
}

HRESULT CQelKitException::GetHResult() const
{
    return m_error == static_cast<int>(kit::Result::NoMemory) ? E_OUTOFMEMORY : E_FAIL;
}

std::string CQelKitException::Message() const
{
    return "LT graphics operation failed [error " + std::to_string(m_error) + "]: " + Place();
}

} // namespace qel
