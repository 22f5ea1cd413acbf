/*
 * Gives tests the host's side of COM: checked calls, the thread's error information, event
 * connections and the question whether the module could be unloaded. Must turns a failed HRESULT
 * into an exception that carries the place of the call and the text from TakeErrorInfo, and
 * Connection uses it for both of its steps. A test can also be run again in a child process, under
 * an environment variable.
 */
#include "support/Host.h"

#include <sstream>
#include <stdexcept>

namespace test {

namespace {

// Frees the string it is given. The length comes from the BSTR itself, so embedded zeros survive,
// and null counts as empty.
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
    // GetErrorInfo also clears the thread's error, so a second call finds none.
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
    // This handle adds no reference, so asking does not itself keep the module loaded.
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
    // Moving empties m_point, so the destructor does nothing after an explicit call.
    if (const auto point = std::move(m_point))
        point->Unadvise(m_cookie);
}

bool SucceedsInAnotherProcess(const wchar_t* variable, const std::wstring& value)
{
    const testing::TestInfo& current = *testing::UnitTest::GetInstance()->current_test_info();
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    // The first word only fills the place of the program's name; the filter picks this very test.
    std::string command =
        std::string("test --gtest_filter=") + current.test_suite_name() + '.' + current.name();

    // The child inherits a copy of the environment at its creation, so the variable must be set
    // before and can be removed afterwards.
    SetEnvironmentVariableW(variable, value.c_str());
    STARTUPINFOA startup = {.cb = sizeof(startup)};
    PROCESS_INFORMATION process;
    // This value remains if the process cannot be started, which then counts as a failure.
    DWORD code = EXIT_FAILURE;
    if (CreateProcessA(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    SetEnvironmentVariableW(variable, nullptr);
    return code == EXIT_SUCCESS;
}

} // namespace test
