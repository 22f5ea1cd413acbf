// The stored records of the edits that `HandleEdits` declares, byte for byte.

#include "bitmap/tasks/Tasks.h"

#include "foundation/ArchiveMemory.h"
#include "support/Streams.h"

#include <set>

namespace test {
namespace {

using qel::CQelArchiveMemory;
using qel::CQelBitmapHandle;
using qel::EditOf;

Bytes Written(const qel::CQelBitmapTask& task)
{
    CQelArchiveMemory archive;
    qel::WriteTaskRecord(archive, task);
    return archive.Data();
}

// The method alone selects the task type, and the parameters are packed into that task's own
// values.
template <auto kMember, class... Parameters>
Bytes WrittenEdit(const Parameters&... parameters)
{
    using Task = EditOf<kMember>;
    // The test is made at compile time, so the other branch is not instantiated for an edit
    // without parameters.
    if constexpr (sizeof...(Parameters) == 0)
        return Written(Task());
    else
        return Written(Task(typename Task::Values(parameters...)));
}

// The pointer serves only to deduce the edits in the tuple. It is never read, so null will do.
template <class... Edits>
std::set<std::string_view> NamesOf(std::tuple<Edits...>*)
{
    return {Edits::kName...};
}

TEST(TaskRecord, EachDeclaredEditIsStoredAsItsNameAndItsParametersInTurn)
{
    // These fractions are exact in binary, so the expected bytes need no rounding: 0.125 is
    // 3E000000, stored low byte first as 0000003E.
    constexpr CQelMonoToneParameters kTone = {0.125f, 0.25f, 0.5f, 0.75f, 1, 2};
    constexpr CQelBalanceParameters kBalance = {1.5f, 1, 0.5f, 2, -0.25f};
    // A record is one byte for the length of the name, the name, then four bytes for each number;
    // -40 is D8FFFFFF. Stored names can differ from the methods, as FlipV does from FlipVertical,
    // and renaming a method must not change them.
    const struct
    {
        std::string_view name;
        Bytes written;
        Bytes expected;
    } cases[] = {
        {"FlipV", WrittenEdit<&CQelBitmapHandle::FlipVertical>(), Hex("05 466C697056")},
        {"FlipH", WrittenEdit<&CQelBitmapHandle::FlipHorizontal>(), Hex("05 466C697048")},
        {"Invert", WrittenEdit<&CQelBitmapHandle::Invert>(), Hex("06 496E76657274")},
        {"GreyScale", WrittenEdit<&CQelBitmapHandle::GreyScale>(), Hex("09 47726579536361 6C65")},
        {"MonoTone", WrittenEdit<&CQelBitmapHandle::MonoTone>(kTone),
         Hex("08 4D6F6E6F546F6E65  0000003E 0000803E 0000003F 0000403F 0000803F 00000040")},
        {"BrightnessContrast", WrittenEdit<&CQelBitmapHandle::BrightnessContrast>(0.5f, -0.25f),
         Hex("12 4272696768746E657373436F6E7472617374  0000003F 000080BE")},
        {"Saturation", WrittenEdit<&CQelBitmapHandle::Saturation>(-0.5f),
         Hex("0A 53617475726174696F6E  000000BF")},
        {"Balance", WrittenEdit<&CQelBitmapHandle::Balance>(kBalance),
         Hex("07 42616C616E6365  0000C03F 0000803F 0000003F 00000040 000080BE")},
        {"UnsharpMark", WrittenEdit<&CQelBitmapHandle::UnsharpMask>(7, -40),
         Hex("0B 556E73686172704D61726B  07000000 D8FFFFFF")},
    };

    std::set<std::string_view> covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        covered.insert(c.name);
        EXPECT_EQ(c.written, c.expected);

        // A list that is read back and stored again keeps the same bytes.
        CQelArchiveMemory stored;
        stored.Write(c.expected.data(), static_cast<std::uint32_t>(c.expected.size()));
        // Writing leaves the position at the end, so it goes back to the start before the record
        // is read.
        stored.Seek(0, qel::SeekOrigin::Start);
        const qel::SharedTask read = qel::ReadTaskRecord(stored);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetName(), c.name);
        // The reader must stop exactly behind the record, since in a list the next one begins
        // there.
        EXPECT_EQ(stored.Seek(0, qel::SeekOrigin::Current), std::ssize(c.expected));
        EXPECT_EQ(Written(*read), c.expected);
    }
    // An edit that is declared without a case above makes the sets differ, so a new one cannot go
    // untested.
    EXPECT_EQ(covered, NamesOf(static_cast<qel::HandleEdits*>(nullptr)));
}

} // namespace
} // namespace test
