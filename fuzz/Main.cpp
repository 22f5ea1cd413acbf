// fuzz list
// fuzz run <target|all> <seed> <first input> <last input> [seconds]
// fuzz write <target> <seed> <input ...>  a campaign's inputs, as files named as a finding's are
// fuzz replay <file ...>      a file's name begins with its target's, up to a dot
// fuzz try <target> <file ...> other programs' files, as inputs of a target; a folder gives those below it
//                              that are named as files of the target's format, each whole and cut in half
// fuzz plant <fault>

#include "driver/GuardedHeap.h"
#include "driver/Modules.h"
#include "driver/Mutator.h"
#include "driver/Plants.h"
#include "driver/Watchdog.h"

#include <objbase.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>

using namespace fuzz;

namespace {

using Arguments = std::span<const std::string>;

constexpr int kSecondsForOneInput = 20;
/// For replaying the inputs of findings, which CI does on loaded machines: the slowest of them takes 9 s on
/// an idle one, some seconds more beside a build, while every hang found so far went on for minutes or for
/// good.
constexpr int kSecondsForOneReplay = 60;
/// Apart from those in the seeds, which count from 1.
constexpr unsigned long kFirstFreshIdentity = 0x10000;

const Target& TargetNamed(std::string_view name)
{
    const auto found = std::ranges::find(Targets(), name, &Target::name);
    if (found == Targets().end())
        throw std::runtime_error("no such target: " + std::string(name));
    return *found;
}

bool RunOne(const Target& target, const std::string& name, const Bytes& input)
{
    Watch(name, input);
    heap::SetGuardSide(Random(input).OneIn(4) ? heap::GuardSide::Before : heap::GuardSide::Behind);
    bool loaded;
    const auto keepsMemory = [&] {
        const std::size_t blocks = heap::BlocksInUse();
        RestartIdentities(kFirstFreshIdentity);
        loaded = target.run(input);
        return heap::BlocksInUse() > blocks;
    };
    // The first run may fill a cache.
    if (keepsMemory() && keepsMemory())
        Fail(ServerHasObjects() ? "an object was leaked" : "memory was leaked");
    return loaded;
}

Seeds CheckedSeeds(const Target& target)
{
    RestartIdentities(1);
    const Seeds seeds = target.makeSeeds();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        if (!RunOne(target, std::string(target.name) + ".seed." + std::to_string(i), Joined(seeds[i])))
            Fail("a seed does not load");
    }
    return seeds;
}

/// An input depends on nothing but the seed and its number, so a campaign can go on behind a finding.
void Campaign(const Target& target, Arguments arguments)
{
    const std::uint64_t seed = std::stoul(arguments[0]);
    const unsigned long first = std::stoul(arguments[1]);
    const unsigned long last = std::stoul(arguments[2]);
    const Seeds seeds = CheckedSeeds(target);
    const std::string prefix = std::string(target.name) + '.' + arguments[0] + '.';

    const ULONGLONG start = GetTickCount64();
    const ULONGLONG end = arguments.size() > 3 ? start + std::stoull(arguments[3]) * 1000 : ULLONG_MAX;
    unsigned long number = first;
    unsigned long loaded = 0;
    for (; number <= last && GetTickCount64() < end; ++number)
        loaded += RunOne(target, prefix + std::to_string(number),
                         Mutate(target, seeds, Random(seed << 32 | number)));
    std::printf("%s: reached input %lu; %lu of the last %lu loaded, in %.1f s\n",
                std::string(target.name).c_str(), number - 1, loaded, number - first,
                (GetTickCount64() - start) / 1000.0);
}

/// Without running them: the driver cannot write the input of a finding that stopped it inside glibc's heap.
void Write(const Target& target, Arguments arguments)
{
    RestartIdentities(1);
    const Seeds seeds = target.makeSeeds();
    const std::uint64_t seed = std::stoul(arguments[0]);
    for (const std::string& number : arguments.subspan(1)) {
        const std::string name = std::string(target.name) + '.' + arguments[0] + '.' + number;
        test::WriteFileBytes(name, Mutate(target, seeds, Random(seed << 32 | std::stoul(number))));
        std::puts(name.c_str());
    }
}

/// Behind its target's seeds, as in the campaign that found it: some faults of the system need the state
/// that those leave.
void Replay(const std::string& name, const Bytes& input, const Target& target)
{
    static std::set<std::string_view> seeded;
    if (seeded.insert(target.name).second)
        CheckedSeeds(target);
    const bool loaded = RunOne(target, name, input);
    std::printf("%s: %s\n", name.c_str(), loaded ? "loaded" : "refused");
}

Bytes InputOf(const std::string& path)
{
    Bytes input = test::ReadFileBytes(path);
    if (input.empty())
        throw std::runtime_error("nothing to read in " + path);
    return input;
}

std::string NameOf(const std::string& path)
{
    return path.substr(path.find_last_of("/\\") + 1);
}

/// The file, or the files below the folder whose extension names the target, in order.
std::vector<std::string> FilesOf(const Target& target, const std::string& path)
{
    namespace fs = std::filesystem;
    if (!fs::is_directory(path))
        return {path};
    // As other programs name them.
    const auto named = [&](std::string extension) {
        std::ranges::transform(extension, extension.begin(), [](char c) { return std::tolower(c); });
        return extension == "." + std::string(target.name) ||
               (target.name == "jpeg" && extension == ".jpg") ||
               (target.name == "tiff" && extension == ".tif") ||
               (target.name == "rtf-file" && extension == ".rtf");
    };
    std::vector<std::string> files;
    // An empty file of a folder has nothing to try, whole or in half.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
        if (entry.is_regular_file() && entry.file_size() > 0 && named(entry.path().extension().string()))
            files.push_back(entry.path().string());
    }
    std::ranges::sort(files);
    return files;
}

void Execute(std::string_view command, Arguments arguments)
{
    StartWatchdog(command == "plant"                        ? 2
                  : command == "replay" || command == "try" ? kSecondsForOneReplay
                                                            : kSecondsForOneInput);
    if (command == "list") {
        for (const Target& target : Targets()) {
            if (!target.onlyTried)
                std::puts(std::string(target.name).c_str());
        }
    } else if (command == "run" && arguments.size() >= 4) {
        for (const Target& target :
             arguments[0] == "all" ? Targets() : std::span(&TargetNamed(arguments[0]), 1)) {
            if (!target.onlyTried)
                Campaign(target, arguments.subspan(1));
        }
    } else if (command == "write" && arguments.size() >= 3) {
        Write(TargetNamed(arguments[0]), arguments.subspan(1));
    } else if (command == "replay") {
        for (const std::string& path : arguments) {
            const std::string name = NameOf(path);
            Replay(name, InputOf(path), TargetNamed(name.substr(0, name.find('.'))));
        }
    } else if (command == "try" && arguments.size() >= 2) {
        const Target& target = TargetNamed(arguments[0]);
        AllowLargerPixels();
        for (const std::string& argument : arguments.subspan(1)) {
            const bool folder = std::filesystem::is_directory(argument);
            for (const std::string& path : FilesOf(target, argument)) {
                Bytes input = InputOf(path);
                Replay(NameOf(path), input, target);
                // Files cut short are the commonest damage there is.
                if (folder && input.size() > 1) {
                    input.resize(input.size() / 2);
                    Replay(NameOf(path) + " cut in half", input, target);
                }
            }
        }
    } else if (command == "plant" && arguments.size() == 1) {
        Plant(arguments[0]);
    } else {
        throw std::runtime_error(
            "the commands are list, run, write, replay, try and plant: see fuzz/Main.cpp");
    }
}

} // namespace

int main(int argc, char** argv)
{
    int code = EXIT_SUCCESS;
    try {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        RedirectImports();
        const std::vector<std::string> arguments(argv + std::min(argc, 2), argv + argc);
        Execute(argc > 1 ? argv[1] : "", arguments);
    } catch (const std::exception& error) {
        std::printf("error: %s\n", error.what());
        code = 2;
    }
    // An ordinary exit, which ends the other threads and then tears the modules down, now and then waited for
    // ever on a lock with no other thread left. Nothing is judged after the last input, so the process ends
    // here, its output written.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), code);
    return code;
}
