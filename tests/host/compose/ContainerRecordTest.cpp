/*
 * Checks the byte record of an image container, plain and labeled, in both directions: what is
 * written for a given state, and what is read from current, older and damaged forms. A container
 * picks its schema by what it holds, and a labeled one wraps that record between a schema of its
 * own and three further fields. Child, placeholder and mask are written as keys that the cache
 * resolves, so one cache must serve both the save and the load. The listener shows which notices
 * surround each attempt, and that a refusal stops it.
 */
#include "Compose.h"

namespace test {
namespace {

constexpr std::int32_t kNoTags = 0;

// The rotation belongs to the size but is written last, in a versioned block of its own. The
// length can be set so that a damaged record can state 63.
Bytes LayoutBlock(const CQelContainerLayout& layout = {}, std::uint32_t length = 64)
{
    const auto& [fitMode, position, size] = layout;
    return Joined(Hex("00 01"), length, fitMode, Hex("00 01"), position.unit,
                  Versioned({position.x, position.y}), Hex("00 01"), size.unit,
                  Versioned({size.width, size.height}), Hex("00 01"), Versioned({size.rotation}));
}

class ContainerRecord : public HostTest
{
protected:
    Bytes RecordOf(const Image& image)
    {
        const auto stream = MemoryStream();
        // Saving also clears the dirty state, on which the tests rely when they call this before
        // an edit.
        Must(As<IQelPersistArchive>(image)->Save(stream.Get(), TRUE, cache.Context()));
        return StreamBytes(stream.Get());
    }

    HRESULT Load(const Image& image, const Bytes& record)
    {
        return As<IQelPersistArchive>(image)->Load(MemoryStream(record).Get(), cache.Context(), TRUE);
    }

    /// The record of an image as it is made, up to the child's key.
    static Bytes Head(const char* schema, const Image& image, std::uint32_t flags = 0)
    {
        return Joined(Hex(schema), IdentityOf(image), flags, QelModeCover, kNoTags, SizeBlock(),
                      PositionBlock(), LayoutBlock());
    }

    HoldingCache cache;
    Image child = SolidImage(kRed), placeholder = SolidImage(kBlue);
    Image container = ContainerOf(nullptr);
    Image labeled = Create<IQelImage>(CLSID_QelImageContainerLabeled);
};

TEST_F(ContainerRecord, TakesTheOldestSchemaThatHoldsTheContainer)
{
    // One image takes every record in turn, so each must also undo what the one before has left.
    const Image reader = ContainerOf(child);
    const auto expectRecord = [&](const Bytes& record) {
        EXPECT_EQ(RecordOf(container), record);
        EXPECT_FALSE(IsDirty(container));
        Must(Load(reader, record));
        EXPECT_EQ(RecordOf(reader), record);
    };
    // Without mask and placeholder the schema is 00 02. A mask raises it to 00 05 and adds its
    // cache key at the end, whether or not there is a placeholder. A placeholder alone gives 00
    // 04, and flag 1 says that its identity follows the child's.
    expectRecord(Joined(Head("00 02", container), GUID{}));
    Must(As<IQelImageContainer>(container)->PutChild(child.Get()));
    SetMask(container, SolidBitmap(kBlack));
    expectRecord(Joined(Head("00 05", container), IdentityOf(child), cache.ObjectKey(0)));
    Must(As<IQelImagePlaceholder>(container)->PutPlaceholder(placeholder.Get()));
    expectRecord(
        Joined(Head("00 05", container, 1), IdentityOf(child), IdentityOf(placeholder), cache.ObjectKey(0)));
    SetMask(container, nullptr);
    expectRecord(Joined(Head("00 04", container, 1), IdentityOf(child), IdentityOf(placeholder)));

    // The size and the mode that are stored are the container's own, not those that it takes from its child.
    const CQelContainerLayout layout = {
        QelFitMode::Contain, {QelUnit::Inches, 1, 2}, {QelUnit::Twips, 3, 4, 0.5}};
    Must(As<IQelImageContainer>(container)->PutLayout(&layout));
    // With the placeholder gone as well as the mask, the schema falls back to 00 02, even though
    // the layout and the tags are no longer the initial ones.
    Must(As<IQelImagePlaceholder>(container)->PutPlaceholder(nullptr));
    Must(container->PutLayoutMode(QelModeFill));
    Must(child->PutLayoutMode(QelModeFit));
    Must(container->SetTag(_bstr_t(L"n"), _variant_t(7L)));
    expectRecord(Joined(Hex("00 02"), IdentityOf(container), 0, QelModeFill, 1,
                        Hex("00 01  FF FE FF 01 6E 00  03 00"), 7, SizeBlock(), PositionBlock(),
                        LayoutBlock(layout), IdentityOf(child)));
}

TEST_F(ContainerRecord, ReadsTheFormsThatAreNoLongerWritten)
{
    const Bytes empty = Joined(Head("00 02", container), GUID{});
    // The child has not been stored in this test's cache, so its identity leads nowhere. The load
    // still succeeds and leaves the container without a child.
    const GUID unknown = IdentityOf(child);
    Listener listener(container);
    ASSERT_OK(Load(container, Joined(Hex("00 01"), 0, QelModeCover, kNoTags, SizeBlock(),
                                     PositionBlock(1, 7, 7), LayoutBlock(), unknown)));
    EXPECT_EQ(listener.heard, "BeginLoad Loaded EndLoad ");
    EXPECT_EQ(RecordOf(container), empty);

    const auto inlineMask = MemoryStream();
    Must(SolidBitmap(kBlack, 5, 3)->SaveToStream(inlineMask.Get(), 0));
    // Both forms hold the mask as a bitmap stream after the child's identity. Schema 00 03 does so
    // with no flag set, while 00 04 marks it with flag 2.
    for (const Bytes& head : {Head("00 03", container), Head("00 04", container, 2)}) {
        // Clearing the mask first makes sure that the one found below came from this record.
        SetMask(container, nullptr);
        ASSERT_OK(Load(container, Joined(head, GUID{}, StreamBytes(inlineMask.Get()))));
        ComPtr<IQelBitmap> mask;
        long width = 0;
        ASSERT_OK(As<IQelImageMask>(container)->GetMask(&mask));
        ASSERT_TRUE(mask);
        ASSERT_OK(mask->GetWidth(&width));
        EXPECT_EQ(width, 5);
    }
}

TEST_F(ContainerRecord, DamageFailsBetweenTheNotices)
{
    const Bytes record = RecordOf(labeled);
    Listener listener(labeled);
    const auto failureOf = [&](const Bytes& damaged) {
        const HRESULT result = Load(labeled, damaged);
        EXPECT_EQ(listener.Take(), "BeginLoad EndLoad ");
        return std::pair(result, TakeErrorInfo().description);
    };
    using Failure = std::pair<HRESULT, std::wstring>;
    // The first two bytes are the labeled container's own schema and the next two that of the
    // record inside, so the cases fail at the outer level once and at the inner level twice.
    for (const char* schemas : {"00 02", "00 01  01 02", "00 01  00 06"})
        EXPECT_EQ(failureOf(Hex(schemas)), Failure(E_UNEXPECTED, L""));
    EXPECT_EQ(failureOf(Joined(Hex("00 01  00 01"), 0, 0, kNoTags, SizeBlock(), PositionBlock(),
                               LayoutBlock({}, 63))),
              Failure(E_FAIL, L"BadSchema"));
    // Cuts the record at each possible length, from nothing to one byte short. Each cut must be
    // reported as the end of the data, wherever it falls, and must still close with EndLoad.
    for (std::size_t length = 0; length < record.size(); ++length)
        EXPECT_EQ(failureOf(Bytes(record.begin(), record.begin() + length)), Failure(E_FAIL, L"EndOfFile"));
}

TEST_F(ContainerRecord, ALabeledOneAddsThreeFieldsThatMakeItDirty)
{
    const auto fields = As<IQelImageContainerLabeled>(labeled);
    const std::function<HRESULT()> edits[] = {
        [&] { return fields->PutIdentifier(_variant_t(short{0x1234})); },
        [&] { return fields->PutLabel(_bstr_t(L"Hi")); },
        [&] { return fields->PutValue(-2); },
    };
    for (const auto& edit : edits) {
        // The save makes the container clean again, so the dirty state seen after an edit is due
        // to that edit.
        RecordOf(labeled);
        Listener listener(labeled);
        EXPECT_OK(edit());
        EXPECT_TRUE(IsDirty(labeled));
        EXPECT_EQ(listener.heard, "");
    }
    Must(As<IQelImageContainer>(labeled)->PutChild(child.Get()));
    Must(As<IQelImageContainer>(labeled)->PutUserValue(9));

    const Image loaded = Create<IQelImage>(CLSID_QelImageContainerLabeled);
    ASSERT_OK(Load(loaded, RecordOf(labeled)));
    // The user value is copied by a clone but is not part of the record, so the loaded container
    // reads 0 where the other two read 9.
    for (const auto& [image, expectedUserValue] :
         {std::pair(labeled, 9), {CloneOf(labeled), 9}, {loaded, 0}}) {
        // The three fields follow the child's identity. 02 00 is VT_I2 and 34 12 is 0x1234 with
        // its low byte first, then come the length 2 with the two letters of Hi, and last -2 in
        // four bytes.
        EXPECT_EQ(RecordOf(image), Joined(Hex("00 01"), Head("00 02", image), IdentityOf(child),
                                          Hex("02 00 34 12  FF FE FF 02 48 00 69 00  FE FF FF FF")));
        CLSID classId;
        _variant_t identifier;
        _bstr_t label;
        long value = 0, userValue = 0;
        ASSERT_OK(As<IQelPersistArchive>(image)->GetClassID(&classId));
        ASSERT_OK(As<IQelImageContainerLabeled>(image)->GetIdentifier(&identifier));
        ASSERT_OK(As<IQelImageContainerLabeled>(image)->GetLabel(label.GetAddress()));
        ASSERT_OK(As<IQelImageContainerLabeled>(image)->GetValue(&value));
        ASSERT_OK(As<IQelImageContainer>(image)->GetUserValue(&userValue));
        EXPECT_EQ(classId, CLSID_QelImageContainerLabeled);
        EXPECT_STREQ(static_cast<wchar_t*>(label), L"Hi");
        EXPECT_EQ(std::tuple(identifier.iVal, value, userValue), std::tuple(0x1234, -2, expectedUserValue));
    }
}

TEST_F(ContainerRecord, AnIdentifierByReferenceIsKeptByValue)
{
    const auto fields = As<IQelImageContainerLabeled>(labeled);
    long variable = 7;
    VARIANT reference = {};
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &variable;
    ASSERT_OK(fields->PutIdentifier(reference));
    // Changing the variable after the call shows whether the container kept the value 7 or only
    // the pointer to it.
    variable = 8;

    _variant_t identifier;
    ASSERT_OK(fields->GetIdentifier(&identifier));
    EXPECT_EQ(std::pair(identifier.vt, identifier.lVal), std::pair(VARTYPE{VT_I4}, 7L));
}

TEST_F(ContainerRecord, ASaveThatIsCancelledOrFailsWritesNothing)
{
    for (const Image& image : {container, labeled}) {
        const auto persist = As<IQelPersistArchive>(image);
        const auto stream = MemoryStream();
        Must(As<IQelImageContainer>(image)->PutChild(child.Get()));
        Listener listener(image);

        cache.storeResult = E_ACCESSDENIED;
        EXPECT_EQ(persist->Save(stream.Get(), TRUE, cache.Context()), E_ACCESSDENIED);
        EXPECT_EQ(persist->Save(stream.Get(), TRUE, nullptr), E_POINTER);
        // The cache still refuses to store, yet this save succeeds: the refusal by the listener
        // comes first and counts as success.
        listener.answer = VARIANT_FALSE;
        EXPECT_OK(persist->Save(stream.Get(), TRUE, cache.Context()));
        EXPECT_OK(persist->Load(stream.Get(), cache.Context(), TRUE));

        // The failed save closes with EndSave, the null context is turned down before a notice is
        // sent, and the refused save and load end after their opening notice. Had the load gone
        // on, the empty stream would have made it fail.
        EXPECT_EQ(listener.heard, "BeginSave EndSave BeginSave BeginLoad ");
        EXPECT_EQ(StreamBytes(stream.Get()), Bytes());
        EXPECT_TRUE(IsDirty(image));
    }
}

} // namespace
} // namespace test
