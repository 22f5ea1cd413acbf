/*
 * Holds the mapping and shrink step of a text image, turns the mapping into a device scale and
 * prepares a frame for drawing. The setters mark the image modified when a value differs;
 * ReadMapping fills the mapping without marking anything. Draw works out angle, clip and box, then
 * leaves the scale and the text itself to the derived class through GetMappingScale and DrawInBox.
 */
#include "content/text/image/TextImageBase.h"

#include "foundation/Exception.h"
#include "foundation/Geometry.h"

#include "content/text/layout/DeviceUnits.h"
#include "image/render/Drawing.h"

#include <cmath>

namespace qel {

namespace {

constexpr Schema kMappingSchema{1};

// Takes Twips as the highest known value, so a unit added after it is refused until this bound
// moves.
bool IsKnown(QelUnit units)
{
    return units <= QelUnit::Twips;
}

} // namespace

CQelTextImageBase::CQelTextImageBase(const RecordHead& head, const QELTEXTMAPPING& mapping, double shrinkStep)
    : CQelLeafImage(head), m_mapping(mapping), m_shrinkStep(shrinkStep)
{
}

// False leaves the modified flag as it was and does not clear it.
bool CQelTextImageBase::NoteEdit(bool changed)
{
    if (changed)
        SetModified(true);
    return changed;
}

void CQelTextImageBase::SetMapping(const QELTEXTMAPPING& mapping)
{
    // Comes before the unit check, so setting unknown units that are already stored, as after
    // ReadMapping, returns without an error.
    if (mapping.units == m_mapping.units && mapping.value == m_mapping.value)
        return;
    if (!IsKnown(mapping.units))
        throw FrameworkOleException(E_INVALIDARG);
    m_mapping = mapping;
    SetModified(true);
}

void CQelTextImageBase::SetShrinkStep(double step)
{
    // The exchange stores the step before the comparison, and listeners hear only of a step that
    // differs.
    if (NoteEdit(std::exchange(m_shrinkStep, step) != step))
        FireChanged();
}

double CQelTextImageBase::GetMappedScale(const CQelDeviceMapping& device, const CQelFrame& frame,
                                         double wholeLength) const
{
    if (!IsKnown(m_mapping.units))
        throw FrameworkOleException(E_FAIL);
    if (m_mapping.units == QelUnit::Device)
        return m_mapping.value;
    // With a value of 0.05 and a wholeLength of 200, a height of 10 in the frame's unit is mapped
    // to the device.
    if (m_mapping.units == QelUnit::Fraction)
        return device.MapSize({frame.unit, 0, m_mapping.value * wholeLength, frame.rotation}).height;
    // Else pixels would be read as inches, and one glyph would fill the page.
    if (!ConvertsTo(m_mapping.units, device.unit))
        throw CQelDescribedException(E_UNEXPECTED,
                                     "The text mapping's units do not convert into the device mapping's");
    return device.MapSize({m_mapping.units, 0, m_mapping.value, frame.rotation}).height;
}

RECT CQelTextImageBase::DeviceBox(const CQelDeviceMapping& device, const CQelFrame& frame)
{
    return device.MapFrame(frame).ToDeviceRect();
}

void CQelTextImageBase::Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                             const CQelClip& clip, DWORD flags)
{
    if (!MeetsTarget(mapping, frame))
        return;
    // Whole turns are dropped and the sign is kept: 1.25 turns leave 0.25, which is 900 tenths of
    // a degree, and -0.25 gives -900.
    const int angle = Truncate((frame.rotation - std::trunc(frame.rotation)) * kFullAngle);
    const ClipSelection clipped(band, mapping, clip);
    DrawInBox(band, GetMappingScale(mapping, frame, flags), DeviceBox(mapping, frame), angle);
}

void CQelTextImageBase::WriteMapping(CQelArchive& archive) const
{
    archive << kMappingSchema << m_mapping.units;
    WriteVersionedDouble(archive, m_mapping.value);
}

void CQelTextImageBase::ReadMapping(CQelArchive& archive)
{
    ReadSchema(archive, kMappingSchema);
    // Braced initialisers are evaluated from left to right, so the units are read before the
    // value, in the order in which WriteMapping wrote them.
    m_mapping = {.units = archive.ReadValue<QelUnit>(), .value = ReadVersionedDouble(archive)};
}

} // namespace qel
