// An operation that holds a bitmap's data must not edit the bitmap, unless the edit has come back in
// through a COM part: the edit would get a copy of the data, and the work of the operation would be lost.

#include "bitmap/Bitmap.h"

#include "foundation/ArchiveMemory.h"

#include <gtest/gtest.h>

namespace test {
namespace {

using qel::CQelBitmap;

constexpr int kBmp = 6;

/// Loads a small bitmap and runs `nested` on it from inside the load, which holds its data to replace it.
void LoadCalling(const std::function<void(CQelBitmap&)>& nested)
{
    CQelBitmap bitmap;
    bitmap.Create(2, 2, 24);
    qel::CQelArchiveMemory archive;
    bitmap.SaveFileToArchive(archive, kBmp, 0, 0);
    archive.Seek(0, qel::SeekOrigin::Start);
    bitmap.SetInformationCallback(
        [&](const qel::CQelBitmapInformation&, const qel::BandNotice&) {
            nested(bitmap);
            return true;
        },
        QelNotifyEveryBand);
    bitmap.LoadFileFromArchive(archive);
}

TEST(AccessRuleDeathTest, AnEditFromInsideAnOperationTraps)
{
#ifndef QEL_CHECKED
    GTEST_SKIP() << "only the checked build traps";
#endif
    const struct
    {
        const char* name;
        std::function<void(CQelBitmap&)> edit;
    } cases[] = {
        {"Own", [](CQelBitmap& bitmap) { bitmap.MakeUnique(); }},
        {"Edit", [](CQelBitmap& bitmap) { bitmap.Record<&qel::CQelBitmapHandle::Invert>(); }},
        {"Replace", [](CQelBitmap& bitmap) { bitmap.Create(1, 1, 24); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test programs report an illegal instruction so.
        EXPECT_DEATH(LoadCalling(c.edit), "crashed with exception C000001D");
    }
}

TEST(AccessRule, AQuestionMayComeFromInside)
{
    int questions = 0;
    LoadCalling([&](CQelBitmap& bitmap) {
        bitmap.GetSize();
        ++questions;
    });
    EXPECT_GT(questions, 0);
}

} // namespace
} // namespace test
