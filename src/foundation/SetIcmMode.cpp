#include "foundation/SetIcmMode.h"

#include "foundation/Exception.h"

namespace qel {

CQelIcmModeGuard::CQelIcmModeGuard(HDC first, HDC second, HDC third) : m_slots{{{first}, {second}, {third}}}
{
}

void CQelIcmModeGuard::SetMode(int mode) const
{
    for (const Slot& slot : m_slots) {
        if (slot.previousMode != 0)
            CheckGdi(SetICMMode(slot.dc, mode), "SetICMMode");
    }
}

void CQelIcmModeGuard::Restore() const
{
    for (auto slot = m_slots.rbegin(); slot != m_slots.rend(); ++slot) {
        if (slot->previousMode != 0)
            SetICMMode(slot->dc, slot->previousMode);
    }
}

} // namespace qel
