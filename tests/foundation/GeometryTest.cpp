/*
 * Checks unit conversion, rotation, fitting, device mappings and clip regions against numbers
 * worked out by hand. A frame is given by its centre and size, with its rotation counted in full
 * turns, and device y grows downwards; most expected values follow from that. Results are compared
 * exactly where the arithmetic allows it and with a tolerance where sines and cosines enter.
 */
#include "foundation/Geometry.h"

#include "foundation/Exception.h"
#include "framework/Handles.h"
#include "support/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qel {
namespace {

constexpr QelUnit kDevice = QelUnit::Device;

TEST(Geometry, OnlyPhysicalUnitsConvert)
{
    EXPECT_EQ(ConvertUnitValue(1, QelUnit::Inches, QelUnit::Twips), 1440);
    EXPECT_DOUBLE_EQ(ConvertUnitValue(1440, QelUnit::Twips, QelUnit::Millimetres), 25.4);
    EXPECT_EQ(ConvertUnitValue(7, QelUnit::Pixels, QelUnit::Inches), 7);
}

TEST(Geometry, APositiveRotationTurnsCounterClockwise)
{
    const std::pair<double, PointF> cases[] = {
        {0.25, {0, -10}}, {0.5, {-10, 0}}, {0.75, {0, 10}}, {1.25, {0, -10}}, {0.125, {7.07107, -7.07107}}};
    for (const auto& [rotation, expected] : cases) {
        const PointF turned = RotatePoint({10, 0}, {0, 0}, rotation);
        EXPECT_NEAR(turned.x, expected.x, 1e-12) << rotation;
        EXPECT_NEAR(turned.y, expected.y, 1e-12) << rotation;
    }
    EXPECT_EQ((CQelFrame{kDevice, 5, 6, 4, 2, 0.25}.GetBounds()), (CQelFrame{kDevice, 5, 6, 2, 4, 0}));
    // At an eighth of a turn the bounds are (4 + 2) times 0.70711 wide.
    EXPECT_NEAR((CQelFrame{kDevice, 5, 6, 4, 2, 0.125}.GetBounds().width), 4.24264, 1e-5);
}

TEST(Geometry, ADeviceRectangleKeepsTheRoundedSize)
{
    // In the last case x runs from 0.4375 to 2.6875, which rounds outwards to 0 and 3, while the
    // size of 2.25 rounds to 2. The left edge was moved by 0.4375 and the right by 0.3125, so the
    // left goes back to 1. For y it is the bottom that gives way.
    const std::pair<CQelFrame, RECT> cases[] = {
        {{kDevice, 10.5, 10, 3, 2}, {9, 9, 12, 11}},
        {{kDevice, 10.2, 10.2, 0.3, 0.3}, {10, 10, 11, 11}},
        // Both edges round outwards, so the one that is further off moves back.
        {{kDevice, 1.5625, 1.4375, 2.25, 2.25}, {1, 0, 3, 2}},
    };
    for (const auto& [frame, expected] : cases)
        EXPECT_EQ(frame.ToDeviceRect(), expected);
}

TEST(Geometry, WildNumbersStayWithinTheCoordinateLimit)
{
    // Converting NaN or a number out of range to an integer is undefined in C++, so the limit has
    // to be applied before the conversion.
    for (const double wild : {1e300, -1e300, double(INFINITY), double(NAN)}) {
        const RECT rect = CQelFrame{kDevice, wild, 0, wild, wild, wild}.GetBoundsCopy();
        const POINT point = CQelPosition{kDevice, wild, wild}.ToPoint();
        for (const LONG value : {rect.left, rect.top, rect.right, rect.bottom, point.x, point.y})
            EXPECT_LE(std::abs(value), kCoordinateLimit + 1) << wild;
    }
}

TEST(Geometry, FitsAndCovers)
{
    const CQelFrame frame{QelUnit::Inches, 1, 2, 4, 2, 0.1};
    // Half an inch square: the height allows a factor of 4, giving 2 by 2, and covering the width
    // takes 8, giving 4 by 4.
    const CQelSize square{QelUnit::Twips, 720, 720};
    EXPECT_EQ(frame.FitSize(square), (CQelFrame{QelUnit::Inches, 1, 2, 2, 2, 0.1}));
    EXPECT_EQ(frame.CoverSize(square), (CQelFrame{QelUnit::Inches, 1, 2, 4, 4, 0.1}));
    EXPECT_EQ(frame.FitSize({QelUnit::Fraction, 0.25, 0.5}), frame.FitSize(square));
    EXPECT_THROW(CQelFrame().FitSize(square), IllegalParentFrameUnits);
}

TEST(Geometry, AMappingExchangesItsScalesForASidewaysFrame)
{
    CQelDeviceMapping mapping;
    mapping.unit = QelUnit::Inches;
    mapping.originX = mapping.originY = 1;
    mapping.offsetX = mapping.offsetY = 5;
    mapping.scaleX = 0.01;
    mapping.scaleY = 0.02;
    // The centre lies 1 and 2 inches from the origin, which gives 100 + 5 both ways. Turned
    // sideways, the width of 1 inch is divided by scaleY, giving 50, and the height of 2 by
    // scaleX, giving 200.
    EXPECT_EQ(mapping.MapFrame({QelUnit::Twips, 2880, 4320, 1440, 2880, 0.25}),
              (CQelFrame{kDevice, 105, 105, 50, 200, 0.25}));
    EXPECT_EQ(mapping.MapClip({QelClipKind::Intersection}).kind, QelClipKind::WholeParent);
}

TEST(Clip, TheRegionIsWhatTheFramesShareOnTheDevice)
{
    const test::Canvas canvas(1, 1);
    // The region comes out in device coordinates, so this origin adds 100 to each x below.
    SetViewportOrgEx(canvas, 100, 0, nullptr);
    CQelClip clip{QelClipKind::Intersection};
    for (CQelFrame& frame : clip.frames)
        frame = {kDevice, 20, 20, 20, 20};
    // The quarter turn makes it 30 wide and 8 high, from 15 to 45 and from 16 to 24. The overlap
    // with the first frame ends at x = 30.
    clip.frames[1] = {kDevice, 30, 20, 8, 30, 0.25};

    const auto boxOf = [&](int count) {
        clip.count = count;
        const Region region(clip.CreateRegion(canvas, {}));
        RECT box = {};
        GetRgnBox(region, &box);
        return box;
    };
    EXPECT_EQ(boxOf(1), (RECT{110, 10, 130, 30}));
    EXPECT_EQ(boxOf(2), (RECT{115, 16, 130, 24}));
    // A count beyond the array must not read past it. The remaining slots repeat the first frame,
    // so they cannot shrink the overlap.
    EXPECT_EQ(boxOf(30000), boxOf(2));
    for (const int none : {0, -1}) {
        clip.count = none;
        EXPECT_EQ(clip.CreateRegion(canvas, {}), nullptr);
    }
}

} // namespace
} // namespace qel
