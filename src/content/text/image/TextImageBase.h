#pragma once

#include "content/text/layout/LayoutRequest.h"
#include "image/leaf/LeafImage.h"

#include <qel/Text.h>

namespace qel {

/// What the text image and the text-on-path image share: the settings that decide the size of their text,
/// and the way from a frame to the box in which it is drawn.
class CQelTextImageBase : public CQelLeafImage
{
public:
    CQelTextImageBase(const RecordHead& head, const QELTEXTMAPPING& mapping, double shrinkStep);

    const QELTEXTMAPPING& GetMapping() const { return m_mapping; }
    void SetMapping(const QELTEXTMAPPING& mapping);
    double GetShrinkStep() const { return m_shrinkStep; }
    void SetShrinkStep(double step);

    /// Marks the image modified when an edit changed what it saves: a cache rewrites only modified images.
    bool NoteEdit(bool changed);

    bool TellsSavedSize() const final { return true; }
    void Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
              const CQelClip& clip, DWORD flags) final;

protected:
    CQelTextImageBase(const CQelTextImageBase&) = default;

    /// The device units to a text unit that the text mapping asks for. A fraction is one of `wholeLength`,
    /// which is in the frame's unit.
    double GetMappedScale(const CQelDeviceMapping& device, const CQelFrame& frame, double wholeLength) const;

    /// The upright pixels of a frame, in which its text is laid out.
    static RECT DeviceBox(const CQelDeviceMapping& device, const CQelFrame& frame);

    void WriteMapping(CQelArchive& archive) const;
    /// Units that are not known are kept, and fail when they are used.
    void ReadMapping(CQelArchive& archive);

    QELTEXTMAPPING m_mapping;
    double m_shrinkStep;

private:
    virtual CQelTextLayoutRequest GetMappingScale(const CQelDeviceMapping& mapping, const CQelFrame& frame,
                                                  DWORD drawFlags) const = 0;
    /// `angle` is in tenths of a degree.
    virtual void DrawInBox(HDC dc, CQelTextLayoutRequest request, const RECT& box, int angle) = 0;
};

} // namespace qel
