#pragma once

#include "bitmap/keying/PrimatteLoader.h"
#include "foundation/ComClass.h"

namespace qel {

/// Lets a host drive a keying engine of its own.
class CQelPrimatteCOM final : public CQelComClass
{
public:
    static constexpr CLSID kClassID = CLSID_QelPrimatte;
    static constexpr const char* kProgID = "Larkspire.Primatte";

    CQelPrimatteCOM();
    const char* GetProgID() const override { return kProgID; }

    /// Null without the keying module.
    IQelPrimatteEngine* GetEngine() const { return m_engine; }

private:
    const PrimatteEngine m_engine = CreatePrimatteEngine({});
};

} // namespace qel
