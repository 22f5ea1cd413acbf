#pragma once

#include "support/TempFolder.h"

#include <functional>
#include <string_view>

namespace fuzz {

using test::Bytes;

/// A valid input, in two pieces: only the body is mutated.
struct Seed
{
    Bytes head;
    Bytes body;
};

using Seeds = std::vector<Seed>;

/// One reader of outside bytes.
struct Target
{
    std::string_view name;
    std::function<Seeds()> makeSeeds;
    /// Loads an input and uses what it gives; false when it is refused.
    bool (*run)(const Bytes& input);
    /// Whether numbers are written in digits.
    bool isText = false;
    /// Puts checksums right after a mutation, which would otherwise end at them.
    void (*repair)(Bytes& input) = nullptr;
    /// Only tried on other programs' files, never mutated: a damaged compound file can hang the system's own
    /// reader, which the target reads through.
    bool onlyTried = false;
};

std::span<const Target> Targets();

} // namespace fuzz
