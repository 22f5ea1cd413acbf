#include "bitmap/tasks/Processor.h"

#include "framework/ComError.h"
#include "kit/codecs/Load.h"
#include "kit/codecs/Save.h"

#include <cstring>

namespace qel {

namespace {

/// An empty file in the temporary folder, for the life of the object.
class CQelTempFile : Immovable
{
public:
    CQelTempFile()
    {
        char folder[MAX_PATH];
        const DWORD length = GetTempPathA(MAX_PATH, folder);
        if (length == 0 || length >= MAX_PATH || !GetTempFileNameA(folder, "qel", 0, m_path))
            CheckKit(kit::Result::WriteFailed);
    }
    ~CQelTempFile() { DeleteFileA(m_path); }

    const char* Path() const { return m_path; }

private:
    char m_path[MAX_PATH] = {};
};

CQelBitmapHandle RunFilePass(IQelBitmapFileProcess& processor, CQelBitmapHandle& image)
{
    constexpr int kBestQuality = -1;
    long format = 0;
    long bitsPerPixel = 0;
    PassOnFailure(processor.GetFileFormat(&format), processor);
    PassOnFailure(processor.GetBitsPerPixel(&bitsPerPixel), processor);

    const CQelTempFile input, output;
    CheckKit(
        kit::SaveFile(input.Path(), image.GetBitmap(), {kit::Format{format}, bitsPerPixel, kBestQuality}));
    const HRESULT answer = processor.ProcessFile(MakeBstr(input.Path()).Get(), MakeBstr(output.Path()).Get());
    // Passed on as it is, S_FALSE would tell the host that all went well.
    if (answer != S_OK)
        throw CQelOleException(FAILED(answer) ? answer : E_FAIL);

    kit::Bitmap processed;
    CheckKit(kit::LoadFile(output.Path(), processed));
    CQelBitmapHandle result;
    result.Adopt(std::move(processed));
    return result;
}

void RunRowPass(IQelBitmapRowProcess& processor, CQelBitmapHandle& image)
{
    constexpr std::size_t kSpareBytes = 5;
    long unused = 0;
    PassOnFailure(processor.GetParameter1(&unused), processor);
    PassOnFailure(processor.GetParameter2(&unused), processor);
    PassOnFailure(processor.GetParameter3(&unused), processor);

    kit::Bitmap& bitmap = image.GetBitmap();
    const int stride = bitmap.BytesPerLine();
    Bytes buffer(offsetof(CQelBitmapRow, pixels) + stride + kSpareBytes);
    auto* record = reinterpret_cast<CQelBitmapRow*>(buffer.data());
    BYTE* pixels = buffer.data() + offsetof(CQelBitmapRow, pixels);
    record->length = static_cast<WORD>(stride);

    for (int row = 0; row < bitmap.Height(); ++row) {
        std::memcpy(pixels, bitmap.Row(row).data(), stride);
        const bool goOn = KitNotCancelled() && processor.ProcessRow(row, record) == S_OK;
        // Even a query can change the depth under us: GetPixels widens the image in place.
        if (!goOn || bitmap.BytesPerLine() != stride)
            CheckKit(kit::Result::Cancelled);
        std::memcpy(bitmap.Row(row).data(), pixels, stride);
    }
}

/// Answers the image that is to take the place of `image`, if there is one.
CQelBitmapHandle RunProcessor(IQelBitmapProcess& processor, CQelBitmapHandle& image)
{
    if (const auto files = Narrow<IQelBitmapFileProcess>(&processor))
        return RunFilePass(*files, image);
    if (const auto rows = Narrow<IQelBitmapRowProcess>(&processor))
        RunRowPass(*rows, image);
    return {};
}

} // namespace

ProcessorRun::ProcessorRun(IQelBitmapProcess& processor, MaskedImage& target, ProcessTargets targets)
    : m_target(target)
{
    if (targets.image)
        m_results.image = RunProcessor(processor, target.image);
    if (targets.mask)
        m_results.mask = RunProcessor(processor, target.mask);
}

void ProcessorRun::Commit(SIZE& rememberedSize)
{
    if (m_results.image.IsValid()) {
        const SIZE before = m_target.image.GetSize();
        const SIZE after = m_results.image.GetSize();
        // Otherwise the remembered size stands: it may be ahead of the image by a waiting rotation.
        if (after.cx != before.cx || after.cy != before.cy)
            rememberedSize = after;
        m_target.image = std::move(m_results.image);
    }
    if (m_results.mask.IsValid())
        m_target.mask = std::move(m_results.mask);
}

void CQelBitmapProcessTask::Apply(MaskedImage& target, CQelBitmapData& data) const
{
    ProcessorRun(*m_processor, target, m_targets).Commit(data.rememberedFinalSize);
    // The call that happens to run the queue has no use for the answer.
    m_processor->Process();
}

} // namespace qel
