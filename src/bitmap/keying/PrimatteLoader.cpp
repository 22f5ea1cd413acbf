/*
 * Looks up the keying module's exports by name and wraps them, so that a module or export that
 * cannot be found shows as an empty engine or as false; only RequirePrimatteEngine turns that into
 * an exception.
 */
#include "bitmap/keying/PrimatteLoader.h"

#include "framework/Companion.h"

#include <qel/Keying.h>

#include <algorithm>
#include <atomic>

namespace qel {
namespace {

// A backdrop of 120, 90, 100 spans only 30 and falls short; 20, 180, 60 spans 160.
constexpr float kLeastChroma = 40.0f;

/// Null while the module cannot be loaded; every call then tries again.
HMODULE LoadPrimatteModule()
{
    // Apartments that race here only load the same module twice, which is harmless as it is never freed.
    static std::atomic<HMODULE> module;
    if (!module) {
        if (Library loaded = LoadCompanion(L"qelPrimatte.dll"))
            module = loaded.Release();
    }
    return module;
}

template <class Function>
Function* FindEntry(const char* name)
{
    const HMODULE module = LoadPrimatteModule();
    return module ? FindExport<Function*>(module, name) : nullptr;
}

} // namespace

PrimatteEngine CreatePrimatteEngine(const std::string& settings)
{
    const auto create = FindEntry<decltype(PrimatteCreate)>("PrimatteCreate");
    PrimatteEngine engine(create ? create(kLeastChroma, 0) : nullptr);
    if (engine && !settings.empty())
        engine.Get()->SetSettings(settings.c_str());
    return engine;
}

PrimatteEngine RequirePrimatteEngine(const std::string& settings, Where where)
{
    PrimatteEngine engine = CreatePrimatteEngine(settings);
    if (!engine)
        throw CQelOleException(E_FAIL, where);
    return engine;
}

void DestroyPrimatteEngine(IQelPrimatteEngine* engine)
{
    // An engine exists only after a successful load, and the module stays loaded, so this lookup
    // finds the module that made it.
    if (const auto destroy = FindEntry<decltype(PrimatteDestroy)>("PrimatteDestroy"))
        destroy(engine);
}

bool KeyMaskAtOnce(IQelPrimatteEngine& engine, const kit::Bitmap& picture, kit::Bitmap& mask)
{
    const auto key = FindEntry<decltype(PrimatteKeyMask)>("PrimatteKeyMask");
    // The sizes are tested first because an empty picture has no row 0 to point at.
    return key && picture.Width() > 0 && picture.Height() > 0 &&
           key(&engine, picture.Width(), picture.Height(), picture.Row(0).data(), picture.Pitch(),
               mask.Row(0).data(), mask.Pitch());
}

int GetKeyingMargin(IQelPrimatteEngine& engine)
{
    std::int16_t margin = 0;
    bool unused = false;
    if (engine.GetValue19() == QelKeyByNeighbourhood)
        engine.Get23(&margin, &unused);
    // A negative margin would make BuildPrimatteMask read fewer rows than the band it keys, so -3
    // counts as 0.
    return std::max<int>(margin, 0);
}

} // namespace qel
