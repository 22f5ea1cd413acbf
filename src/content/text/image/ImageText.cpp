#include "content/text/image/ImageText.h"

#include <stdexcept>

namespace qel {

namespace {

// The versions of the record, by what each brought.
constexpr int kWithIdentity = 2;
constexpr int kWithSizing = 3;
constexpr int kWithMappingSchema = 4;
constexpr int kWithShrinkStep = 5;
constexpr RecordHead kRecordHead{.newest = {kWithShrinkStep}, .identitySince = kWithIdentity};

constexpr QELTEXTMAPPING kDefaultMapping{.units = QelUnit::Fraction, .value = 1};
constexpr double kDefaultShrinkStep = 0;

constexpr double kPointsPerInch = 72;

} // namespace

CQelTextImage::CQelTextImage() : ImageClass(kRecordHead, kDefaultMapping, kDefaultShrinkStep)
{
    ExposeInterfaces();
}

CQelTextImage::CQelTextImage(const CQelTextImage& other) : ImageClass(other), m_autoSize(other.m_autoSize)
{
    m_text = other.m_text;
    ExposeInterfaces();
}

bool CQelTextImage::SetAutoSize(bool on)
{
    if (on == (m_autoSize != 0))
        return false;
    m_autoSize = on;
    return true;
}

CQelTextLayoutRequest CQelTextImage::GetMappingScale(const CQelDeviceMapping& mapping, const CQelFrame& frame,
                                                     DWORD drawFlags) const
{
    return {m_autoSize ? 0 : GetMappedScale(mapping, frame, frame.height),
            drawFlags & QelDrawMarks ? 0 : m_shrinkStep};
}

PlacedText CQelTextImage::Place(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame)
{
    return m_text.Place(dc, GetMappingScale(mapping, frame, 0), DeviceBox(mapping, frame));
}

double CQelTextImage::GetLayoutScale(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame)
{
    return Place(dc, mapping, frame).GetLayoutScale();
}

std::string CQelTextImage::GetPdfPath(const RECT& box, short pixelsPerInch)
{
    // Not the module's own exception: the host gets E_UNEXPECTED, without error information.
    if (pixelsPerInch <= 0)
        throw std::invalid_argument("pixels per inch");
    const double resolution = pixelsPerInch;
    const double width = static_cast<double>(box.right) - box.left;
    const double height = static_cast<double>(box.bottom) - box.top;
    const CQelFrame inches{QelUnit::Inches, (box.left + width / 2) / resolution,
                           (box.top + height / 2) / resolution, width / resolution, height / resolution};

    const CQelDeviceMapping page{
        .unit = QelUnit::Inches, .scaleX = 1 / kPointsPerInch, .scaleY = 1 / kPointsPerInch};
    const CQelFrame points = page.MapFrame(inches);
    return m_text.GetOutline(
        kPdfOperators, resolution, GetMappingScale(page, inches, 0),
        {points.x - points.width / 2, points.y - points.height / 2, points.width, points.height}, 0);
}

void CQelTextImage::SaveFields(CQelArchive& archive, int)
{
    archive << m_autoSize;
    WriteMapping(archive);
    archive << m_shrinkStep;
    m_text.SaveRtf(archive);
}

void CQelTextImage::LoadFields(CQelArchive& archive, int version)
{
    m_autoSize = version >= kWithSizing ? archive.ReadShort() : TRUE;
    if (version >= kWithMappingSchema)
        ReadMapping(archive);
    else if (version >= kWithSizing)
        m_mapping = {.units = archive.ReadValue<QelUnit>(), .value = archive.ReadDouble()};
    else
        m_mapping = kDefaultMapping;
    m_shrinkStep = version >= kWithShrinkStep ? archive.ReadDouble() : kDefaultShrinkStep;
    m_text.LoadRtf(archive);
}

} // namespace qel
