#pragma once

#include "framework/Handles.h"

#include <array>

namespace qel {

inline bool IsColorManaged(HDC dc)
{
    return SetICMMode(dc, ICM_QUERY) == ICM_ON;
}

/// Puts back the colour management of up to three device contexts, which a copy between them must switch
/// off. A null context, and one that does not tell its mode, is left alone.
class CQelIcmModeGuard : Immovable
{
public:
    explicit CQelIcmModeGuard(HDC first, HDC second = nullptr, HDC third = nullptr);
    ~CQelIcmModeGuard() { Restore(); }

    void SetMode(int mode) const;
    void Restore() const;

private:
    struct Slot
    {
        HDC dc;
        int previousMode = dc ? SetICMMode(dc, ICM_QUERY) : 0;
    };

    std::array<Slot, 3> m_slots;
};

} // namespace qel
