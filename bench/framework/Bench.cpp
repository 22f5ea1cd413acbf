// bench.exe <data folder> lists the cases; bench.exe <data folder> <case> runs one and prints its rows as
// lines of tab-separated fields for the driver.

#include "bench/framework/Bench.h"

#include "kit/codecs/Load.h"
#include "support/Host.h"

#include <objbase.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {
namespace {

// Of each kind; the driver runs Pillow as often.
/// A block of pixels that no case asks for: freeing it in place of the spare block leaves fresh memory.
constexpr int kUnusedSide = 600;

struct Entry
{
    std::string name;
    void (*run)();
};

std::vector<Entry>& Cases()
{
    static std::vector<Entry> cases;
    return cases;
}

std::string dataFolder;
/// Whether the driver takes turns with the case.
bool turns = false;

PROCESS_MEMORY_COUNTERS Counters()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

enum class Memory
{
    Cold,
    Warm,
};

/// Tells the driver which state the next run has, and waits until it has run Pillow in the same one. Without
/// the driver, as in a debugger, it goes on at once.
void TakeTurn(Memory memory)
{
    if (!turns)
        return;
    std::printf("turn\t%s\n", memory == Memory::Cold ? "cold" : "warm");
    std::fflush(stdout);
    char reply[16];
    if (!std::fgets(reply, sizeof reply, stdin))
        turns = false;
}

/// Makes the module and the layers that the case calls give their spare pixel block back.
void UseFreshMemory()
{
    kit::Bitmap unused;
    Must(unused.Create(kUnusedSide, kUnusedSide, 24));
    const auto bitmap = test::Create<IQelBitmap>(CLSID_QelBitmap);
    test::Must(bitmap->Create(kUnusedSide, kUnusedSide, 24, nullptr));
}

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void StartRow(const char* kind, Goal goal, const std::string& detail)
{
    std::printf("%s\t%s\t%g\t%g\t", kind, detail.c_str(), goal.least, goal.most);
}

int Run(const std::string& name)
try {
    const auto found = std::ranges::find(Cases(), name, &Entry::name);
    if (found == Cases().end())
        throw std::runtime_error("there is no such case");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    found->run();
    CoUninitialize();
    std::puts("done");
    return EXIT_SUCCESS;
} catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
    return EXIT_FAILURE;
}

std::vector<Timing> TimeRuns(const std::vector<std::function<void()>>& works,
                             const std::function<void(std::size_t)>& prepare,
                             const std::function<void()>& freshen, int runs = kRuns)
{
    std::vector<std::vector<double>> cold(works.size());
    std::vector<std::vector<double>> warm(works.size());
    std::vector<Timing> timings(works.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t which = 0; which < works.size(); ++which) {
            // A warm run follows a run of the same work, whose blocks it finds.
            for (const Memory memory : {Memory::Cold, Memory::Warm}) {
                prepare(which);
                if (memory == Memory::Cold) {
                    UseFreshMemory();
                    freshen();
                }
                TakeTurn(memory);
                const double before = Counters().WorkingSetSize;
                (memory == Memory::Cold ? cold : warm)[which].push_back(Seconds(works[which]));
                if (run == 0 && memory == Memory::Cold)
                    timings[which].peakBytes = Counters().PeakWorkingSetSize - before;
            }
        }
    }
    for (std::size_t which = 0; which < works.size(); ++which) {
        timings[which].seconds = Median(warm[which]);
        timings[which].coldSeconds = Median(cold[which]);
    }
    return timings;
}

} // namespace

Case::Case(const char* name, void (*run)())
{
    Cases().push_back({name, run});
}

Timing Time(const std::function<void()>& work, const std::function<void()>& prepare,
            const std::function<void()>& freshen)
{
    return TimeRuns(
               {work}, [&](std::size_t) { prepare(); }, freshen)
        .front();
}

std::vector<Timing> TimeByTurns(const std::vector<std::function<void()>>& works,
                                const std::function<void(std::size_t)>& prepare, int runs)
{
    return TimeRuns(
        works, prepare, [] {}, runs);
}

void AgainstPillow(Timing ours, Goal goal, const std::string& detail)
{
    StartRow("pillow", goal, detail);
    std::printf("%g\t%g\t%g\n", ours.seconds, ours.coldSeconds, ours.peakBytes);
}

void Against(Timing ours, Timing reference, Goal goal, const std::string& detail)
{
    StartRow("own", goal, detail);
    std::printf("%g\t%g\t%g\t%g\t%g\n", ours.seconds, ours.coldSeconds, ours.peakBytes, reference.seconds,
                reference.coldSeconds);
}

void Figure(double value, const std::string& unit, Goal goal, const std::string& detail)
{
    StartRow("figure", goal, detail);
    std::printf("%g\t%s\n", value, unit.c_str());
}

std::string DataFile(const std::string& name)
{
    return dataFolder + '\\' + name;
}

kit::Bitmap Photo()
{
    kit::Bitmap photo;
    Must(kit::LoadFile(DataFile("photo.bmp"), photo));
    return photo;
}

void Must(kit::Result result, std::source_location where)
{
    if (kit::Failed(result)) {
        throw std::runtime_error("the kit answered " + std::to_string(static_cast<int>(result)) + " at " +
                                 where.file_name() + ':' + std::to_string(where.line()));
    }
}

} // namespace bench

int main(int argc, char** argv)
{
    if (argc > 2) {
        bench::dataFolder = argv[1];
        bench::turns = argc > 3 && std::string_view(argv[3]) == "--turns";
        return bench::Run(argv[2]);
    }
    for (const auto& entry : bench::Cases())
        std::puts(entry.name.c_str());
}
