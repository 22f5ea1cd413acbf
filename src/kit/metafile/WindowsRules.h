#pragma once

// What a Windows metafile's records may hold, as its format lays them out. The system plays them when it
// converts the file, so the file is rebuilt from its sound records alone.

#include <windows.h>

#include <span>
#include <vector>

namespace kit::metafile {

/// The file with every record that breaks a rule left out; empty when its header or the lengths of its
/// records are broken. Objects are numbered in the order they are made, so a creation that is left out
/// leaves an empty pen in its place.
std::vector<BYTE> SoundWindowsMetafile(std::span<const BYTE> bits);

} // namespace kit::metafile
