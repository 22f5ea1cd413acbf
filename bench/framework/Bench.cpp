// bench.exe <data folder> lists the cases; bench.exe <data folder> <case> runs one and prints its rows as
// lines of tab-separated fields for the driver.

#include "bench/framework/Bench.h"

#include "kit/codecs/Load.h"

#include <objbase.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {
namespace {

// The driver sets Pillow the same limits.
constexpr int kRuns = 7;
constexpr double kEnoughSeconds = 5;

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

PROCESS_MEMORY_COUNTERS Memory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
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

} // namespace

Case::Case(const char* name, void (*run)())
{
    Cases().push_back({name, run});
}

Timing Time(const std::function<void()>& work, const std::function<void()>& prepare)
{
    prepare();
    const double before = Memory().WorkingSetSize;
    Timing timing{Seconds(work), Memory().PeakWorkingSetSize - before};
    double spent = timing.seconds;
    for (int run = 1; run < kRuns && spent < kEnoughSeconds; ++run) {
        prepare();
        const double seconds = Seconds(work);
        spent += seconds;
        timing.seconds = std::min(timing.seconds, seconds);
    }
    return timing;
}

void AgainstPillow(Timing ours, Goal goal, const std::string& detail)
{
    StartRow("pillow", goal, detail);
    std::printf("%g\t%g\n", ours.seconds, ours.peakBytes);
}

void Against(Timing ours, Timing reference, Goal goal, const std::string& detail)
{
    StartRow("own", goal, detail);
    std::printf("%g\t%g\t%g\n", ours.seconds, ours.peakBytes, reference.seconds);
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
        return bench::Run(argv[2]);
    }
    for (const auto& entry : bench::Cases())
        std::puts(entry.name.c_str());
}
