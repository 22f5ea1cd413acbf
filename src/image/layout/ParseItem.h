/*
 * Declares a passive record of one image's place in a layout, with public fields that its COM part
 * reads and writes directly.
 */
#pragma once

#include "foundation/ComClass.h"

#include <qel/ImageLayout.h>

namespace qel {

/// Where the layout pass found one image. It computes nothing.
class CQelImageParseItem final : public CQelComClass
{
public:
    static constexpr CLSID kClassID = CLSID_QelImageParseItem;
    static constexpr const char* kProgID = "Larkspire.ImageParseItem";

    CQelImageParseItem();
    const char* GetProgID() const override { return kProgID; }

    ComPtr<IQelImageParseItem> parent;
    ComPtr<IQelImage> image;
    CQelFrame frame;
    CQelClip clip;
    CQelFrame innerFrame;
    CQelClip innerClip;
    // Only the unit is named; the coordinates start at zero.
    CQelPosition position = {QelUnit::Pixels};
    ComPtr<IQelImageCollection> children;
};

} // namespace qel
