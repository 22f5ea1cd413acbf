#pragma once

#include <windows.h>

#include <vector>

namespace qel {

struct PathPoint
{
    float x;
    float y;
};

/// A cursor that moves along a path by distance.
class CQelTextPathWalker
{
public:
    virtual ~CQelTextPathWalker() = default;

    virtual void StrokePath(HDC dc) const = 0;
    virtual POINT GetStartPoint() const = 0;
    virtual POINT GetEndPoint() const = 0;
    virtual double GetLength() const = 0;

    /// A bookmark of the cursor, which is not a distance.
    virtual double GetPosition() const = 0;
    virtual void SetPosition(double position) = 0;
    virtual PathPoint GetPoint() const = 0;
    /// Stops at the end of the path. A negative distance moves nothing and answers false.
    virtual bool Advance(double distance) = 0;
    virtual void Reset() = 0;
};

/// Walks the lower half of an ellipse: from a rectangle's top-left corner through the middle of its bottom
/// edge to its top-right corner.
class CQelArcPathWalker final : public CQelTextPathWalker
{
public:
    explicit CQelArcPathWalker(const RECT& target);

    void StrokePath(HDC dc) const override;
    POINT GetStartPoint() const override { return {m_target.left, m_target.top}; }
    POINT GetEndPoint() const override { return {m_target.right, m_target.top}; }
    double GetLength() const override;

    double GetPosition() const override;
    void SetPosition(double position) override;
    PathPoint GetPoint() const override;
    bool Advance(double distance) override;
    void Reset() override { m_cursor = 0; }

private:
    RECT m_target;
    std::vector<POINT> m_points;   ///< of the flattened arc, magnified
    std::vector<double> m_lengths; ///< from each point to the next; the last is 0
    double m_cursor = 0;           ///< an index into the points, with the share of that segment walked
};

} // namespace qel
