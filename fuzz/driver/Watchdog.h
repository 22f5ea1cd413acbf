#pragma once

// Turns a crash, a trap or a hang into a finding: it prints what happened and where, saves the input and ends
// the process.

#include "driver/Target.h"

namespace fuzz {

inline constexpr int kExitFinding = 1;
/// The fault lies in the system's metafile player.
inline constexpr int kExitPlayerFault = 77;

/// Watches the calling thread from now on.
void StartWatchdog(int secondsForOneInput);

/// Notes the input that is about to run, and the file name under which to save it.
void Watch(std::string name, const Bytes& input);

/// Marks the time that the watched thread spends in the system's metafile player.
void SetInPlayer(bool inPlayer);

[[noreturn]] void Fail(const char* what);

} // namespace fuzz
