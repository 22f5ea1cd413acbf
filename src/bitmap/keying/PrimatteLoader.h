#pragma once

// qelPrimatte.dll is loaded when the first engine is needed, and never freed.

#include "bitmap/keying/PrimatteEngine.h"
#include "foundation/Exception.h"
#include "framework/Handles.h"
#include "kit/Bitmap.h"

namespace qel {

void DestroyPrimatteEngine(IQelPrimatteEngine* engine);

using PrimatteEngine = Owned<IQelPrimatteEngine*, DestroyPrimatteEngine>;

/// Empty when the module is missing or makes no engine. Settings that the engine refuses leave its defaults.
PrimatteEngine CreatePrimatteEngine(const std::string& settings);

/// The same for work that cannot go on without an engine: raises E_FAIL.
PrimatteEngine RequirePrimatteEngine(const std::string& settings, Where where = Where::current());

/// Keys the whole picture into the mask at once, from its bytes, if the engine can; false otherwise.
bool KeyMaskAtOnce(IQelPrimatteEngine& engine, const kit::Bitmap& picture, kit::Bitmap& mask);

/// How many pixels beyond a band the engine must see to key it as it would key the whole image.
int GetKeyingMargin(IQelPrimatteEngine& engine);

} // namespace qel
