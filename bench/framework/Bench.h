#pragma once

// What a speed case is written with. An area has one file of cases in bench/ and, for the work that is
// compared with Pillow's, one in bench/pillow/ that uses the same names:
//
//     const bench::Case grey("kit: grey", [] {
//         const kit::Bitmap photo = bench::Photo();
//         bench::AgainstPillow(bench::Time([&] { ... }), bench::AtMost(1.0));
//     });
//
// Each case runs in a process of its own, in a COM apartment, and fails by throwing.

#include "kit/Bitmap.h"

#include <functional>
#include <limits>
#include <source_location>
#include <string>
#include <vector>

namespace bench {

/// Registers a case. Its name starts with its area and a colon.
struct Case
{
    Case(const char* name, void (*run)());
};

/// The range in which a ratio or a figure should lie; `{}` only reports it.
struct Goal
{
    double least = -std::numeric_limits<double>::infinity();
    double most = std::numeric_limits<double>::infinity();
};

constexpr Goal AtMost(double most)
{
    return {.most = most};
}

/// How often each work runs warm, and how often cold, unless a case asks for more.
constexpr int kRuns = 7;

/// Medians of runs on memory that the process has used before and on fresh memory.
struct Timing
{
    double seconds = 0;
    double coldSeconds = 0;
    /// How far the process's peak lies above what it held before the work. A set-up that needed more counts
    /// too.
    double peakBytes = 0;
};

/// Runs the work on fresh memory and on warm memory by turns, and between the runs lets the driver run the
/// Pillow side in the same state. `prepare` runs before each run and is not timed, `freshen` before each run
/// on fresh memory, after the blocks of pixels have been made fresh.
Timing Time(
    const std::function<void()>& work, const std::function<void()>& prepare = [] {},
    const std::function<void()>& freshen = [] {});

/// As `Time`, for several works whose runs take turns, so that a slower spell of the machine falls on each of
/// them alike. `prepare` is given the number of the work. Works of a few milliseconds may take more runs,
/// whose medians a spell of the machine moves less.
std::vector<Timing> TimeByTurns(const std::vector<std::function<void()>>& works,
                                const std::function<void(std::size_t)>& prepare, int runs = kRuns);

// Each of these adds a row to the table. A detail is appended to the case's name, to tell its rows apart.

/// The goal is for the ratio to the time of the Pillow work that has the case's name.
void AgainstPillow(Timing ours, Goal goal, const std::string& detail = {});
/// The goal is for the ratio to another timing of our own.
void Against(Timing ours, Timing reference, Goal goal, const std::string& detail = {});
/// Any other measure, such as an error in percent.
void Figure(double value, const std::string& unit, Goal goal, const std::string& detail = {});

/// The path of a file that the driver has made, such as "photo.jpg" and "photo.png", or of one to be written.
std::string DataFile(const std::string& name);

/// The 6000 x 4000 picture of 24 bits that those files hold.
kit::Bitmap Photo();

/// Fails the case unless a call of the kit succeeded. For COM calls there is `test::Must`.
void Must(kit::Result result, std::source_location where = std::source_location::current());

} // namespace bench
