#pragma once

#include "framework/Handles.h"
#include "framework/ThisModule.h"

namespace qel {

/// Loads a module that ships beside this one, or else one of that name on the search path; empty when there
/// is neither.
inline Library LoadCompanion(const wchar_t* name)
{
    Library beside(LoadLibraryW((ThisModuleFolder() + name).c_str()));
    return beside ? std::move(beside) : Library(LoadLibraryW(name));
}

} // namespace qel
