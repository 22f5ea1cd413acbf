#include "image/render/OffscreenDC.h"

#include "bitmap/handle/MemoryDC.h"
#include "foundation/Geometry.h"
#include "image/render/Bands.h"

#include <algorithm>

namespace qel {

namespace {

/// A band never fails its drawing; it answers whether a step worked and makes do.
template <class Step>
bool Attempt(Step step)
{
    try {
        step();
        return true;
    } catch (const CQelGdiException&) {
        return false;
    }
}

} // namespace

void MirrorBits(const CQelMemoryDC& surface)
{
    for (int y = 0; y < surface.Height(); ++y)
        std::ranges::reverse(std::span(reinterpret_cast<RGBTRIPLE*>(surface.Row(y).data()), surface.Width()));
}

CQelOffscreenDC::CQelOffscreenDC(HDC target) : m_target(target) {}

CQelOffscreenDC::CQelOffscreenDC(HDC target, const RECT& band, bool force, bool mirror)
    : m_target(target), m_band(band), m_mirror(mirror)
{
    if ((!force && !mirror && CanReadBack(target)) || !IsBounded(band))
        return;
    if (Attempt([&] { m_copy = std::make_unique<CQelMemoryDC>(target, Width(band), Height(band)); })) {
        CopyIn();
    } else {
        // Otherwise every band would blend the images that it meets into its neighbours once more.
        m_confinement.emplace(target);
        IntersectClipRect(target, band.left, band.top, band.right, band.bottom);
    }
}

CQelOffscreenDC::~CQelOffscreenDC()
{
    if (m_copy)
        CopyBack();
}

HDC CQelOffscreenDC::DrawingDC() const
{
    return m_copy ? m_copy->Get() : m_target;
}

bool CQelOffscreenDC::CanReadBack(HDC dc)
{
    // An enhanced metafile answers the technology of its reference device, which usually is the display.
    const DWORD type = GetObjectType(dc);
    return type == OBJ_MEMDC || (type == OBJ_DC && GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY);
}

void CQelOffscreenDC::CopyIn()
{
    if (CanReadBack(m_target) && Attempt([&] { m_copy->CopyFrom(m_target, m_band); })) {
        SetICMMode(*m_copy, SetICMMode(m_target, ICM_QUERY));
        // Mirrored twice, the background comes back as it was.
        if (m_mirror)
            MirrorBits(*m_copy);
    } else {
        PatBlt(*m_copy, 0, 0, m_copy->Width(), m_copy->Height(), WHITENESS);
    }
    SetWindowOrgEx(*m_copy, m_band.left, m_band.top, nullptr);
}

void CQelOffscreenDC::CopyBack()
{
    SetWindowOrgEx(*m_copy, 0, 0, nullptr);
    if (m_mirror)
        MirrorBits(*m_copy);
    Attempt([&] { m_copy->CopyTo(m_target, m_band); });
}

} // namespace qel
