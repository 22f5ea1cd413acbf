/*
 * Lets an outside processor object work on the draft and the final image, and on their masks. The
 * processor is asked which of them it wants, the draft is run at once, and the final image is run
 * at once or left to a task. Every step after Begin that can throw inside the try block ends with
 * a call to Process.
 */
#include "bitmap/Bitmap.h"

#include "bitmap/tasks/Processor.h"
#include "framework/ComError.h"

namespace qel {

namespace {

int AskForTargets(IQelBitmapProcess& processor)
{
    Variant value;
    PassOnFailure(processor.GetProperty(QelProcessPropertyTargets, &value), processor);
    CheckCom(VariantChangeType(&value, &value, 0, VT_I2));
    return value.iVal;
}

// A mask is not offered without its image.
ProcessTargets TargetsIn(const MaskedImage& target, bool wantsImage, bool wantsMask)
{
    return target.image.IsValid() ? ProcessTargets{wantsImage, wantsMask} : ProcessTargets{};
}

} // namespace

void CQelBitmap::Process(IUnknown* object, bool now)
{
    const Access data = Edit();
    const auto processor = Narrow<IQelBitmapProcess>(object);
    if (!processor)
        throw CQelOleException(E_NOINTERFACE);
    PassOnFailure(processor->Begin(), processor);

    int wanted = AskForTargets(*processor);
    // A disabled mask is withheld, whatever the processor asks for.
    if (!data->mask.enabled)
        wanted &= ~(QelProcessDraftMask | QelProcessFinalMask);
    // A task that is to wait must not end the suspension itself.
    const bool update = (wanted & (QelProcessFinal | QelProcessFinalMask)) && (now || !data->IsSuspended());
    MaskedImage& full = data->Final(update);
    const auto inDraft = TargetsIn(data->Draft(), wanted & QelProcessDraft, wanted & QelProcessDraftMask);
    const auto inFinal = TargetsIn(full, wanted & QelProcessFinal, wanted & QelProcessFinalMask);

    try {
        ProcessorRun draftRun(*processor, data->Draft(), inDraft);
        if (now)
            ProcessorRun(*processor, full, inFinal).Commit(data->rememberedFinalSize);
        else if (inFinal.Any())
            data->AddTask(std::make_shared<CQelBitmapProcessTask>(processor, inFinal));
        // Comes after the final image was processed or its task added, so a failure there skips
        // this commit.
        draftRun.Commit(data->rememberedDraftSize);
        if (now && inFinal.Any())
            PassOnFailure(processor->Process(), processor);
    } catch (...) {
        // The result is ignored, since the first error is the one to pass on.
        processor->Process();
        throw;
    }
}

} // namespace qel
