#pragma once

#include "framework/Handles.h"
#include "framework/Numbers.h"

namespace qel {

/// The look of the labels that only an editor sees. They follow the system's dialog font, as a control does.
class LabelStyle
{
public:
    static constexpr COLORREF kFill = RGB(240, 240, 240);

    SIZE DialogUnits(double across, double down) const
    {
        return {Truncate(across * LOWORD(m_baseUnits) / 4), Truncate(down * HIWORD(m_baseUnits) / 8)};
    }

    /// The angle is in tenths of a degree.
    Font MakeFont(LONG angle = 0) const
    {
        const LOGFONTA description{.lfHeight = DialogUnits(0, kFontHeight).cy,
                                   .lfEscapement = angle,
                                   .lfOrientation = angle,
                                   .lfWeight = FW_NORMAL,
                                   .lfCharSet = DEFAULT_CHARSET,
                                   .lfFaceName = "ARIAL"};
        return Font(CreateFontIndirectA(&description));
    }

private:
    static constexpr double kFontHeight = 7.5;

    LONG m_baseUnits = GetDialogBaseUnits();
};

} // namespace qel
