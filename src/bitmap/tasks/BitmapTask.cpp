#include "bitmap/tasks/BitmapTask.h"

#include "bitmap/object/BitmapData.h"
#include "bitmap/tasks/Tasks.h"

namespace qel {

namespace {

struct TaskClass
{
    std::string_view name;
    std::shared_ptr<CQelBitmapTask> (*create)();
};

template <class Task>
constexpr TaskClass ClassOf()
{
    return {Task::kName, []() -> std::shared_ptr<CQelBitmapTask> { return std::make_shared<Task>(); }};
}

constexpr TaskClass kTaskRegistry[] = {
    ClassOf<CQelBitmapMarkTask>(),
    ClassOf<CQelBitmapRotateTask>(),
    ClassOf<CQelBitmapInvertTask>(),
    ClassOf<CQelBitmapToGreyScaleTask>(),
    ClassOf<CQelBitmapToMonoToneTask>(),
    ClassOf<CQelBitmapBrightnessContrastTask>(),
    ClassOf<CQelBitmapSaturationTask>(),
    ClassOf<CQelBitmapBalanceTask>(),
    ClassOf<CQelBitmapApplyLUTTask>(),
    ClassOf<CQelBitmapFlipVerticalTask>(),
    ClassOf<CQelBitmapFlipHorizontalTask>(),
    ClassOf<CQelBitmapUnsharpMaskTask>(),
    ClassOf<CQelBitmapSetChromaKeyMaskTask>(),
    ClassOf<CQelBitmapSetColorMaskTask>(),
    ClassOf<CQelBitmapSetBitmapMaskTask>(),
    ClassOf<CQelBitmapSetPrimatteMaskTask>(),
};

} // namespace

void CQelBitmapTask::Execute(CQelBitmapData& data) const
{
    Apply(data.Final(false), data);
}

void WriteTaskRecord(CQelArchive& archive, const CQelBitmapTask& task)
{
    if (!task.IsStored())
        return;
    archive << task.GetName();
    task.SaveParameters(archive);
}

SharedTask ReadTaskRecord(CQelArchive& archive)
{
    const std::string name = ReadString(archive);
    const auto found = std::ranges::find(kTaskRegistry, name, &TaskClass::name);
    if (found == std::end(kTaskRegistry))
        return nullptr;
    const auto task = found->create();
    task->LoadParameters(archive);
    return task;
}

} // namespace qel
