#pragma once

// The records that place images. They cross the interfaces by pointer, so their layouts are fixed. The
// operations under QEL_MODULE are the library's own and are not exported.
//
// A rotation is a fraction of a full turn, counter-clockwise on a device whose y axis points down; 0.25, 0.5
// and 0.75 are exact quarter turns.

#include "Base.h"

#pragma pack(push, 8)

enum class QelUnit : std::uint32_t
{
    Device = 0, ///< what a device mapping yields
    Pixels = 1,
    Fraction = 2, ///< of the parent frame: horizontal values of its width, vertical ones of its height
    Inches = 3,
    Millimetres = 4,
    Twips = 5, ///< 1440 to the inch
};

struct CQelSize
{
    QelUnit unit = QelUnit::Fraction;
    double width = 1;
    double height = 1;
    double rotation = 0;

#ifdef QEL_MODULE
    bool operator==(const CQelSize&) const = default;
    CQelSize ConvertUnits(QelUnit to) const;
#endif
};

struct CQelPosition
{
    QelUnit unit = QelUnit::Fraction;
    double x = 0;
    double y = 0;

#ifdef QEL_MODULE
    bool operator==(const CQelPosition&) const = default;
    /// Truncates toward zero.
    POINT ToPoint() const;
#endif
};

/// A rectangle given by its centre and turned about it.
struct CQelFrame
{
    QelUnit unit = QelUnit::Fraction;
    double x = 0;
    double y = 0;
    double width = 1;
    double height = 1;
    double rotation = 0;

#ifdef QEL_MODULE
    bool operator==(const CQelFrame&) const = default;
    CQelSize GetSize() const
    {
        return {unit, width, height, rotation};
    }
    CQelPosition GetPosition() const
    {
        return {unit, x, y};
    }
    CQelFrame ConvertUnits(QelUnit to) const;

    /// Where the top-left, top-right, bottom-left and bottom-right corner come to lie once turned.
    CQelPosition GetCorner1() const;
    CQelPosition GetCorner2() const;
    CQelPosition GetCorner3() const;
    CQelPosition GetCorner4() const;

    /// The upright frame that encloses this one.
    CQelFrame GetBounds() const;
    /// The pixels of a frame in device units, its rotation ignored. Width and height always fit a LONG.
    RECT ToDeviceRect() const;
    /// The pixels of the bounds of a frame in device units.
    RECT GetBoundsCopy() const
    {
        return GetBounds().ToDeviceRect();
    }

    /// The size scaled evenly until it just fits into, or just covers, this frame.
    CQelFrame FitSize(const CQelSize& size) const;
    CQelFrame CoverSize(const CQelSize& size) const;
#endif
};

struct CQelDeviceMapping;

enum class QelClipKind : std::uint32_t
{
    WholeParent = 0, ///< no clipping
    OneFrame = 1,
    Intersection = 2,
};

struct CQelClip
{
    static constexpr int kMaxFrames = 8;

    QelClipKind kind = QelClipKind::WholeParent;
    CQelFrame frame;              ///< of OneFrame
    std::int16_t count = 0;       ///< of Intersection
    CQelFrame frames[kMaxFrames]; ///< of Intersection

#ifdef QEL_MODULE
    /// The count, held to the frames that the record has room for.
    int FrameCount() const
    {
        return count < 0 ? 0 : count > kMaxFrames ? kMaxFrames : count;
    }
    /// The region in the device coordinates of `dc`, which the caller owns; null when nothing is clipped.
    [[nodiscard]] HRGN CreateRegion(HDC dc, const CQelDeviceMapping& mapping) const;

    /// What lies within both clips. When their frames are too many for one record, `inner` is dropped.
    CQelClip Combine(const CQelClip& inner) const;
    /// The overlap of two frames whose sides run along the axes, in the first one's unit.
    static CQelFrame IntersectFrames(const CQelFrame& first, const CQelFrame& second);
    bool operator==(const CQelClip&) const = default;
#endif
};

/// Maps frames onto a device context: device = (position in `unit` - origin) / scale + offset.
struct CQelDeviceMapping
{
    RECT deviceRect = {};                      ///< where the parent frame lies on the device
    CQelFrame parentFrame = {QelUnit::Pixels}; ///< effects refuse one in QelUnit::Fraction
    std::uint32_t reserved1[2] = {};
    double originX = 0;
    double originY = 0;
    std::uint32_t reserved2[4] = {};
    double offsetX = 0;
    double offsetY = 0;
    std::uint32_t reserved3[2] = {};
    QelUnit unit = QelUnit::Device;
    double scaleX = 1; ///< units per device pixel
    double scaleY = 1;
    std::uint32_t reserved4[8] = {};
    RECT target = {}; ///< the part of the device to draw
    std::uint32_t reserved5[2] = {};

#ifdef QEL_MODULE
    CQelSize MapSize(const CQelSize& size) const;
    CQelPosition MapPosition(const CQelPosition& position) const;
    CQelFrame MapFrame(const CQelFrame& frame) const;
    /// An intersection is not mapped: it becomes the whole parent.
    CQelClip MapClip(const CQelClip& clip) const;
#endif
};

#pragma pack(pop)

/// The mapping in which frames are measured in the device's own pixels.
inline CQelDeviceMapping QelDeviceRectMapping(const RECT& rect)
{
    CQelDeviceMapping mapping;
    mapping.deviceRect = mapping.target = rect;
    return mapping;
}

/// The mapping of a page, measured in inches, whose top-left corner lies at the device's origin. Its
/// `parentFrame` is the frame to draw the page in, and its `target` the pixels that the page covers.
inline CQelDeviceMapping QelPageMapping(double width, double height, double dotsPerInch)
{
    CQelDeviceMapping mapping = QelDeviceRectMapping(
        {0, 0, static_cast<LONG>(width * dotsPerInch + 0.5), static_cast<LONG>(height * dotsPerInch + 0.5)});
    mapping.parentFrame = {QelUnit::Inches, width / 2, height / 2, width, height, 0};
    mapping.unit = QelUnit::Inches;
    mapping.scaleX = mapping.scaleY = 1 / dotsPerInch;
    return mapping;
}

static_assert(sizeof(CQelSize) == 32 && offsetof(CQelSize, width) == 8 && offsetof(CQelSize, rotation) == 24);
static_assert(sizeof(CQelPosition) == 24 && offsetof(CQelPosition, x) == 8);
static_assert(sizeof(CQelFrame) == 48 && offsetof(CQelFrame, x) == 8 && offsetof(CQelFrame, rotation) == 40);
static_assert(sizeof(CQelClip) == 448 && offsetof(CQelClip, frame) == 8 && offsetof(CQelClip, count) == 56 &&
              offsetof(CQelClip, frames) == 64);
static_assert(sizeof(CQelDeviceMapping) == 208 && offsetof(CQelDeviceMapping, parentFrame) == 16 &&
              offsetof(CQelDeviceMapping, originX) == 72 && offsetof(CQelDeviceMapping, offsetX) == 104 &&
              offsetof(CQelDeviceMapping, unit) == 128 && offsetof(CQelDeviceMapping, scaleX) == 136 &&
              offsetof(CQelDeviceMapping, target) == 184);
