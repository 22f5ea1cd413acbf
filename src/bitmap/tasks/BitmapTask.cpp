/*
 * Stores tasks as records, a name followed by the task's own parameters, and reads them back.
 * Reading finds the name in a table built at compile time from the task types, creates a task with
 * default parameters and lets it load its own, so a new stored type must join one of the tuples
 * behind that table.
 */
#include "bitmap/tasks/BitmapTask.h"

#include "bitmap/object/BitmapData.h"
#include "bitmap/tasks/Tasks.h"

#include <algorithm>
#include <array>
#include <tuple>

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

template <class... Tasks>
constexpr auto RegistryOf(std::tuple<Tasks...>*)
{
    return std::array{ClassOf<Tasks>()...};
}

using OtherTasks = std::tuple<CQelBitmapMarkTask, CQelBitmapRotateTask, CQelBitmapApplyLUTTask,
                              CQelBitmapSetChromaKeyMaskTask, CQelBitmapSetColorMaskTask,
                              CQelBitmapSetBitmapMaskTask, CQelBitmapSetPrimatteMaskTask>;
using StoredTasks = decltype(std::tuple_cat(std::declval<OtherTasks>(), std::declval<HandleEdits>()));

constexpr auto kTaskRegistry = RegistryOf(static_cast<StoredTasks*>(nullptr));

consteval bool NamesAreUnique()
{
    auto names = kTaskRegistry;
    // Once sorted, equal names lie side by side. With a duplicate, the look-up would always create
    // the first type, even for the other's parameters.
    std::ranges::sort(names, {}, &TaskClass::name);
    return std::ranges::adjacent_find(names, {}, &TaskClass::name) == names.end();
}
static_assert(NamesAreUnique());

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
    // The parameters stay unread, as the record gives no length to skip by; the archive then
    // stands right after the name.
    if (found == kTaskRegistry.end())
        return nullptr;
    const auto task = found->create();
    task->LoadParameters(archive);
    return task;
}

} // namespace qel
