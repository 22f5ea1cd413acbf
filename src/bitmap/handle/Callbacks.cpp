#include "bitmap/handle/Callbacks.h"

#include "bitmap/handle/info/BitmapInformation.h"

namespace qel {

namespace {

QelBandPosition PlaceOf(const kit::RowBand& band, std::uint32_t firstFlag, std::uint32_t lastFlag)
{
    if (band.flags & firstFlag)
        return QelBandFirst;
    return band.flags & lastFlag ? QelBandLast : QelBandMiddle;
}

} // namespace

kit::LoadCallback BandRelay::LoadInformationCallback(CQelBitmapCallbacks* callbacks)
{
    if (!callbacks || !callbacks->information)
        return nullptr;
    m_count = callbacks->informationCount;
    return [this, callback = std::exchange(callbacks->information, nullptr)](const kit::FileInfo& file,
                                                                             const kit::RowBand& band) {
        const int height = DecodedSize(file).cy;
        return !IsDue(band.firstRow, height) || Notify([&] {
            CQelBitmapInformation information;
            information.FromFileInfo({file});
            return callback(information, {band.firstRow, height, band.pixels.data(), band.rowCount,
                                          PlaceOf(band, band.kFirstPass, band.kLastPass),
                                          PlaceOf(band, band.kFirstRow, band.kLastRow)});
        });
    };
}

kit::SaveCallback BandRelay::SaveProgressCallback(CQelBitmapCallbacks* callbacks, int height)
{
    if (!callbacks || !callbacks->progress)
        return nullptr;
    m_count = callbacks->progressCount;
    return [this, height, callback = std::exchange(callbacks->progress, nullptr)](const kit::RowBand& band) {
        const BandNotice notice{band.firstRow, height, std::to_address(band.pixels.end()), band.rowCount};
        return !IsDue(band.firstRow, height) || Notify([&] { return callback(notice); });
    };
}

void BandRelay::RaiseKeptFailure() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

/// The image is cut into as many shares as notifications are wanted. A band is due unless one that lay
/// beyond the start of its share has been notified.
bool BandRelay::IsDue(int row, int height)
{
    if (m_count == QelNotifyEveryBand || height == 0)
        return true;
    if (m_count == 0)
        return false;
    const std::int64_t share = std::int64_t{m_count} * row / height;
    if (share * height / m_count < m_lastNotifiedRow)
        return false;
    m_lastNotifiedRow = row;
    return true;
}

bool BandRelay::Notify(const std::function<bool()>& notify)
{
    try {
        return notify();
    } catch (...) {
        m_failure = std::current_exception();
        return false;
    }
}

} // namespace qel
