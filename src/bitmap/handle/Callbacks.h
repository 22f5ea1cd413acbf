#pragma once

// How a load and a save report their bands of rows.

#include "kit/codecs/Load.h"
#include "kit/codecs/Save.h"

#include <qel/Bitmap.h>

#include <exception>

namespace qel {

struct CQelBitmapInformation;

struct BandNotice
{
    int row = 0;    ///< the band's first
    int height = 0; ///< of the image
    /// In a load the start of the band's rows, in a save their end.
    const BYTE* buffer = nullptr;
    int lines = 0;
    QelBandPosition pass = QelBandMiddle;
    QelBandPosition rowPosition = QelBandMiddle;
};

/// The two callbacks of a bitmap. Each serves one load or save, which clears it, and answers false to stop
/// that. A count is the number of notifications wanted for an image.
struct CQelBitmapCallbacks
{
    std::function<bool(const CQelBitmapInformation&, const BandNotice&)> information;
    int informationCount = QelNotifyEveryBand;
    std::function<bool(const BandNotice&)> progress;
    int progressCount = QelNotifyEveryBand;
};

/// Joins a bitmap's callback to one call of the kit. What the callback raises must not pass through a codec,
/// so it stops the call and is kept until that has returned.
class BandRelay
{
public:
    /// These take the callback out of `callbacks`, which may be null, and answer nothing when it is not set.
    kit::LoadCallback LoadInformationCallback(CQelBitmapCallbacks* callbacks);
    kit::SaveCallback SaveProgressCallback(CQelBitmapCallbacks* callbacks, int height);

    void RaiseKeptFailure() const;

private:
    bool IsDue(int row, int height);
    bool Notify(const std::function<bool()>& notify);

    int m_count = QelNotifyEveryBand;
    int m_lastNotifiedRow = 0;
    std::exception_ptr m_failure;
};

} // namespace qel
