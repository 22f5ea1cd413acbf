#include "driver/Watchdog.h"

#include "driver/Modules.h"

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace fuzz {
namespace {

constexpr DWORD kTick = 100;
constexpr int kTicksPerSecond = 1000 / kTick;
/// What no input needs, wherever in the process it is allocated: the guarded heap sees only the modules'.
constexpr SIZE_T kMostProcessMemory = SIZE_T{1} << 30;
constexpr int kDeepestTrace = 16;

const HANDLE g_failed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
std::string g_name = "start";
Bytes g_input;
std::atomic<unsigned> g_inputs;
const NT_TIB* g_thread;
const char* g_what;
CONTEXT g_context;

/// Prints an address within a module under test as addr2line wants it.
void PrintFrame(const BYTE* code)
{
    for (const Module& module : Modules()) {
        if (module.HoldsCode(code))
            std::printf("  at %s %#x\n", module.Name(), static_cast<unsigned>(code - module.Base()));
    }
}

bool IsOurCode(const BYTE* code)
{
    return std::ranges::any_of(Modules(), [&](const Module& module) { return module.HoldsCode(code); });
}

bool IsReturnAddress(const BYTE* code)
{
    constexpr BYTE kDirectCall = 0xE8;
    constexpr BYTE kIndirectCall = 0xFF;
    return IsOurCode(code) && (code[-5] == kDirectCall || code[-2] == kIndirectCall ||
                               code[-3] == kIndirectCall || code[-6] == kIndirectCall);
}

/// Without frame pointers the stack can only be searched, so some of the callers may be stale.
void PrintTrace()
{
    const auto* const code = reinterpret_cast<const BYTE*>(g_context.Eip);
    MEMORY_BASIC_INFORMATION region;
    char path[MAX_PATH];
    if (code && VirtualQuery(code, &region, sizeof(region)) &&
        GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), path, MAX_PATH))
        std::printf("  in %s %#x\n", path,
                    static_cast<unsigned>(code - static_cast<BYTE*>(region.AllocationBase)));
    PrintFrame(code);
    int frames = 0;
    for (auto word = reinterpret_cast<const BYTE* const*>(g_context.Esp);
         word < g_thread->StackBase && frames < kDeepestTrace; ++word) {
        if (word >= g_thread->StackLimit && IsReturnAddress(*word)) {
            PrintFrame(*word - 1);
            ++frames;
        }
    }
}

void EndProcess()
{
    TerminateProcess(GetCurrentProcess(), kExitFinding);
}

/// The watched thread may have stopped inside the system's heap, whose lock the report then waits for.
void EndStuckReport()
{
    constexpr DWORD kTimeForReport = 3000;
    WaitForSingleObject(g_failed, INFINITE);
    Sleep(kTimeForReport);
    EndProcess();
}

/// On the watchdog's thread, since the other may have no stack left.
void Report()
{
    std::printf("finding: %s: %s\n", g_name.c_str(), g_what);
    PrintTrace();
    test::WriteFileBytes(g_name, g_input);
    EndProcess();
}

/// The most memory that the process has held, so that an allocation which came and went between two looks
/// counts too. Wine's own counters stand still, and allocations on its Linux side escape them anyway, so
/// under Wine it comes from the kernel below, about the process that scripts/run started.
SIZE_T PeakMemory()
{
    constexpr char kField[] = "VmHWM:";
    constexpr SIZE_T kKilobyte = 1024;
    static const std::string path = [] {
        const char* const process = std::getenv("QEL_LINUX_PID");
        return process ? std::string("\\\\?\\unix\\proc\\") + process + "\\status" : std::string();
    }();
    const HANDLE status = path.empty() ? INVALID_HANDLE_VALUE
                                       : CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                     OPEN_EXISTING, 0, nullptr);
    if (status != INVALID_HANDLE_VALUE) {
        char text[4096] = {};
        DWORD read = 0;
        ReadFile(status, text, sizeof(text) - 1, &read, nullptr);
        CloseHandle(status);
        if (const char* field = std::strstr(text, kField))
            return std::strtoul(field + std::strlen(kField), nullptr, 10) * kKilobyte;
    }
    PROCESS_MEMORY_COUNTERS counters = {.cb = sizeof(counters)};
    return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))
               ? counters.PeakWorkingSetSize
               : 0;
}

/// Stops the watched thread where it is, so that the report can say where.
void Stop(HANDLE watched, const char* what)
{
    SuspendThread(watched);
    g_context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(watched, &g_context);
    g_what = what;
    SetEvent(g_failed);
}

void Guard(HANDLE watched, int secondsForOneInput)
{
    unsigned inputs = 0;
    for (int ticks = 0; WaitForSingleObject(g_failed, kTick) == WAIT_TIMEOUT;) {
        ticks = std::exchange(inputs, g_inputs) == inputs ? ticks + 1 : 0;
        if (PeakMemory() > kMostProcessMemory)
            Stop(watched, "runaway allocation: the process has held more than 1 GB");
        else if (ticks >= secondsForOneInput * kTicksPerSecond)
            Stop(watched, "hang");
    }
    Report();
}

[[noreturn]] void HandOver(const char* what)
{
    g_what = what;
    SetEvent(g_failed);
    for (;;)
        Sleep(INFINITE);
}

/// By the instruction, since an emulator may report every fault under one code.
const char* NameOfCrash(const EXCEPTION_RECORD& crash)
{
    constexpr BYTE kTrap[] = {0x0F, 0x0B};
    const bool trapped = IsOurCode(static_cast<const BYTE*>(crash.ExceptionAddress)) &&
                         std::memcmp(crash.ExceptionAddress, kTrap, sizeof(kTrap)) == 0;
    return trapped ? "undefined behaviour" : "crash";
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* crash)
{
    g_context = *crash->ContextRecord;
    HandOver(NameOfCrash(*crash->ExceptionRecord));
}

} // namespace

void StartWatchdog(int secondsForOneInput)
{
    g_thread = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    SetUnhandledExceptionFilter(OnCrash);
    std::thread(EndStuckReport).detach();
    std::thread(Guard, OpenThread(THREAD_ALL_ACCESS, FALSE, GetCurrentThreadId()), secondsForOneInput)
        .detach();
}

void Watch(std::string name, const Bytes& input)
{
    ++g_inputs;
    g_name = std::move(name);
    g_input = input;
}

void Fail(const char* what)
{
    g_context.Esp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    HandOver(what);
}

} // namespace fuzz
