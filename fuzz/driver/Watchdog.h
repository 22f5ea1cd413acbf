#pragma once

// Turns a crash, a trap, a hang or a runaway allocation anywhere in the process, the system's own code
// included, into a finding: it prints what happened and where, saves the input and ends the process.

#include "driver/Target.h"

namespace fuzz {

inline constexpr int kExitFinding = 1;

/// Watches the calling thread from now on.
void StartWatchdog(int secondsForOneInput);

/// Notes the input that is about to run, and the file name under which to save it.
void Watch(std::string name, const Bytes& input);

[[noreturn]] void Fail(const char* what);

} // namespace fuzz
