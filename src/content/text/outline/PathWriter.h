#pragma once

#include "content/text/outline/GdiPath.h"

#include <string>

namespace qel {

/// The operators of a page description language, each with its line end.
struct PathOperators
{
    const char* preamble;
    const char* newPath;
    const char* moveTo;
    const char* lineTo;
    const char* curveTo;
    const char* closeFigure;
    const char* fill;
};

inline constexpr PathOperators kPdfOperators{"0 J\r\n0 j\r\n", "",      "m\r\n",      "l\r\n",
                                             "c\r\n",          "h\r\n", "rg\r\nf\r\n"};
inline constexpr PathOperators kPostScriptOperators{"0 setlinecap\n0 setlinejoin\n",
                                                    "newpath\n",
                                                    "moveto\n",
                                                    "lineto\n",
                                                    "curveto\n",
                                                    "closepath\n",
                                                    "setrgbcolor\nfill\n"};

/// Writes GDI paths as filled paths on a page whose y axis points up. Numbers are the same in every locale.
class CQelPathWriter
{
public:
    /// `origin` is where the lower-left corner of a device box of that height lies on the page, and `scale`
    /// the device units to a page unit.
    CQelPathWriter(const PathOperators& operators, POINT origin, double height, double scale)
        : m_operators(operators), m_origin(origin), m_height(height), m_scale(scale)
    {
    }

    /// False for a path that is empty or malformed; what was written of it stays, unfilled.
    bool Write(const GdiPath& path, COLORREF color);
    bool WriteCurrentPath(HDC dc, COLORREF color) { return Write(ReadPath(dc), color); }

    const std::string& GetOutput() const { return m_output; }

private:
    void WriteNumber(double number);
    void WritePoint(POINT point);

    PathOperators m_operators;
    POINT m_origin;
    double m_height;
    double m_scale;
    std::string m_output = m_operators.preamble;
};

} // namespace qel
