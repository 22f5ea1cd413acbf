#pragma once

// Memory that encoders take and give back, kept for the next encoding. An archive saves its pictures one
// after another, and each would otherwise take and give back the same output buffer and compression state,
// which costs more than encoding a small picture and varies from run to run.

#include <cstddef>

namespace kit::ReusedMemory {

/// Null when there is no room.
void* Take(std::size_t size);
/// Takes null too.
void Give(void* block);

} // namespace kit::ReusedMemory
