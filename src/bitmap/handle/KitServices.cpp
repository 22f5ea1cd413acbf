#include "bitmap/handle/KitServices.h"

#include "foundation/ImageFlags.h"
#include "kit/Status.h"
#include "kit/codecs/Load.h"

#include <qel/Bitmap.h>

namespace qel {

namespace {

constexpr int kLoadAttempts = 4;
constexpr DWORD kRetryPauseMilliseconds = 250;

kit::Result KitCancelStatusCallback(int /*percent*/, void* word)
{
    return *static_cast<const volatile std::int32_t*>(word) ? kit::Result::Cancelled : kit::Result::Success;
}

template <class Operation>
kit::Result RunUninterrupted(Operation&& operation)
{
    if (!KitNotCancelled())
        return kit::Result::Cancelled;
    const kit::Status status = kit::SetStatus({});
    const kit::Result result = operation();
    kit::SetStatus(status);
    return KitNotCancelled() ? result : kit::Result::Cancelled;
}

} // namespace

// Hosts read the numbers of failures by their public names.
template <kit::Result result, QelKitResult name>
constexpr bool kPublished = static_cast<int>(result) == static_cast<int>(name);
static_assert(kPublished<kit::Result::Success, QelKitResult::Success> &&
              kPublished<kit::Result::Failure, QelKitResult::Failure> &&
              kPublished<kit::Result::NoMemory, QelKitResult::NoMemory> &&
              kPublished<kit::Result::NoBitmap, QelKitResult::NoBitmap> &&
              kPublished<kit::Result::WriteFailed, QelKitResult::WriteFailed> &&
              kPublished<kit::Result::ReadFailed, QelKitResult::ReadFailed> &&
              kPublished<kit::Result::BadFormat, QelKitResult::BadFormat> &&
              kPublished<kit::Result::FileNotFound, QelKitResult::FileNotFound> &&
              kPublished<kit::Result::SizeMismatch, QelKitResult::SizeMismatch> &&
              kPublished<kit::Result::Malformed, QelKitResult::Malformed> &&
              kPublished<kit::Result::BadParameter, QelKitResult::BadParameter> &&
              kPublished<kit::Result::ModuleMissing, QelKitResult::ModuleMissing> &&
              kPublished<kit::Result::Cancelled, QelKitResult::Cancelled>);

void CheckKit(kit::Result result, Where where)
{
    if (kit::Failed(result))
        throw CQelKitException(static_cast<int>(result), where);
}

void CheckKitMemory(kit::Result result, Where where)
{
    if (result == kit::Result::NoMemory)
        CheckKit(result, where);
}

void SetKitCancelWord(std::int32_t* word)
{
    kit::SetStatus({word ? KitCancelStatusCallback : nullptr, word});
}

bool KitNotCancelled()
{
    const kit::Status status = kit::GetStatus();
    return status.callback != KitCancelStatusCallback || !kit::Failed(status.callback(0, status.user));
}

kit::Result RunKitOperation(const kit::Bitmap& source, kit::Bitmap& target, int bitsPerPixel)
{
    return RunUninterrupted([&] {
        if (&source == &target && source.BitsPerPixel() == bitsPerPixel)
            return kit::Result::Success;
        return kit::ConvertDepth(source, target, bitsPerPixel);
    });
}

kit::Result RotateKit(const kit::Bitmap& source, kit::Bitmap& target, const kit::Rotation& rotation)
{
    return RunUninterrupted([&] { return kit::Rotate(source, target, rotation); });
}

kit::Result LoadFileWithRetry(const std::string& path, kit::Bitmap& bitmap, const kit::LoadOptions& options)
{
    kit::Result result = kit::Result::Failure;
    for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
        result = kit::LoadFile(path, bitmap, options);
        // A load that the host has stopped must not start again.
        if (result == kit::Result::Success || result == kit::Result::Cancelled)
            break;
        Sleep(kRetryPauseMilliseconds);
    }
    return result;
}

bool GetAdjustPerspective()
{
    static const bool adjust = ReadImageFlag("AdjustPerspective").value_or(0) != 0;
    return adjust;
}

kit::SizeMode GetResampleFlags()
{
    static const bool bicubic = ReadImageFlag("BicubicUpsize").value_or(0) != 0;
    return bicubic ? kit::SizeMode::Bicubic : kit::SizeMode::Resample;
}

bool IsResampleNonAccurate()
{
    static const bool resample = ReadImageFlag("ResampleNonAccurate").value_or(1) != 0;
    return resample;
}

} // namespace qel
