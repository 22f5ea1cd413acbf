/*
 * Tests two COM objects: a color space that holds either nothing, a profile or a calibration, and
 * a table that gives out a GUID for each interface pointer added to it. The color space tests
 * build profiles as byte arrays and read the state back through the fixture. The table tests use
 * host objects that count their references, which shows when the table takes and drops them. The
 * two objects differ on failure: the color space leaves no error information, while the table must
 * supply it each time.
 */
#include "support/Streams.h"

#include <algorithm>

namespace test {
namespace {

/// An array whose bytes count up from `first`.
_variant_t ArrayOf(VARTYPE type, std::vector<SAFEARRAYBOUND> bounds, BYTE first = 1)
{
    _variant_t value;
    // With the type set by hand, the variant owns the array and frees it when it is destroyed.
    value.vt = VT_ARRAY | type;
    value.parray = SafeArrayCreate(type, bounds.size(), bounds.data());
    // Counts the first dimension at one byte per element, so the two-dimensional and 16-bit arrays
    // are filled only in part, and an empty one not at all.
    std::generate_n(static_cast<BYTE*>(value.parray->pvData), bounds[0].cElements, [&] { return first++; });
    return value;
}

class ColorSpace : public HostTest
{
protected:
    long Kind() const
    {
        long kind = -1;
        Must(space->GetKind(&kind));
        return kind;
    }

    Bytes Profile() const
    {
        _variant_t value;
        Must(space->GetProfile(&value));
        EXPECT_EQ(value.vt, VT_ARRAY | VT_UI1);
        EXPECT_EQ(value.parray->rgsabound[0].lLbound, 0);
        const auto* first = static_cast<const BYTE*>(value.parray->pvData);
        // The bytes are copied out before `value` is destroyed and takes its array with it.
        return {first, first + value.parray->rgsabound[0].cElements};
    }

    const ComPtr<IQelColorSpace> space = Create<IQelColorSpace>(CLSID_QelColorSpace);
};

TEST_F(ColorSpace, HoldsOneKindAtATimeAndTellsWhenNothingChanges)
{
    CQelCalibration calibration = {{1, 2, 3}};
    CQelCalibration read = {};
    _variant_t unused;
    EXPECT_EQ(Kind(), QelColorSpaceNone);
    EXPECT_EQ(space->Clear(), S_FALSE);
    EXPECT_EQ(space->GetCalibration(&read), E_UNEXPECTED);

    // Signed bytes with indexes 5 to 7 are accepted, but Profile expects them back unsigned and
    // counted from 0.
    _variant_t profile = ArrayOf(VT_I1, {{3, 5}});
    EXPECT_OK(space->SetProfile(&profile));
    EXPECT_EQ(Kind(), QelColorSpaceProfile);
    EXPECT_EQ(Profile(), Hex("01 02 03"));
    // A plain VARIANT that borrows the array `profile` still owns. The bytes behind the reference
    // equal those already held, so setting it changes nothing.
    VARIANT reference = {};
    reference.vt = VT_BYREF | VT_ARRAY | VT_UI1;
    reference.pparray = &profile.parray;
    EXPECT_EQ(space->SetProfile(&reference), S_FALSE);

    EXPECT_OK(space->SetCalibration(&calibration));
    EXPECT_EQ(space->SetCalibration(&calibration), S_FALSE);
    // A change to a single word is enough to make the calibration count as new.
    calibration.words[11] = 7;
    EXPECT_OK(space->SetCalibration(&calibration));
    EXPECT_EQ(Kind(), QelColorSpaceCalibration);
    EXPECT_OK(space->GetCalibration(&read));
    EXPECT_TRUE(std::ranges::equal(read.words, calibration.words));
    EXPECT_EQ(space->GetProfile(&unused), E_UNEXPECTED);

    EXPECT_OK(space->SetProfile(&profile));
    // The same length as the profile held but other bytes, 9 to 11, so the new content must
    // replace the old.
    _variant_t other = ArrayOf(VT_UI1, {{3, 0}}, 9);
    EXPECT_OK(space->SetProfile(&other));
    EXPECT_EQ(Profile(), Hex("09 0A 0B"));
    EXPECT_OK(space->Clear());
    EXPECT_EQ(Kind(), QelColorSpaceNone);
}

TEST_F(ColorSpace, RefusesBadArgumentsWithoutErrorInformation)
{
    _variant_t profile = ArrayOf(VT_UI1, {{2, 0}});
    ASSERT_OK(space->SetProfile(&profile));
    // In turn: two dimensions, elements wider than a byte, no elements, and no array at all.
    for (_variant_t bad : {ArrayOf(VT_UI1, {{2, 0}, {2, 0}}), ArrayOf(VT_I2, {{2, 0}}),
                           ArrayOf(VT_UI1, {{0, 0}}), _variant_t(L"profile")})
        EXPECT_EQ(space->SetProfile(&bad), E_INVALIDARG);
    // Zeroed, so the type promises a reference to an array while the pointer to it is null.
    VARIANT dangling = {};
    dangling.vt = VT_BYREF | VT_ARRAY | VT_UI1;
    EXPECT_EQ(space->SetProfile(&dangling), E_INVALIDARG);
    // The refused calls must leave the earlier profile as it was.
    EXPECT_EQ(Profile(), Hex("01 02"));

    for (HRESULT result :
         {space->GetKind(nullptr), space->GetCalibration(nullptr), space->GetProfile(nullptr),
          space->SetCalibration(nullptr), space->SetProfile(nullptr)})
        EXPECT_EQ(result, E_POINTER);
    // Asked once, after both groups of failures, so it covers them all.
    EXPECT_FALSE(TakeErrorInfo().present);
    ComPtr<ISupportErrorInfo> support;
    EXPECT_EQ(space.As(&support), E_NOINTERFACE);
}

using ColorSpaceTable = HostTest;

TEST_F(ColorSpaceTable, HoldsEachPointerOnceUntilItIsRemoved)
{
    // Both objects are declared before the table, so they outlive the references it holds.
    HostObject<IUnknown> first;
    HostObject<IUnknown> second;
    auto table = Create<IQelColorSpaceTable>(CLSID_QelColorSpaceTable);
    GUID firstId, again, secondId;
    EXPECT_EQ(table->Clear(), S_FALSE);
    ASSERT_OK(table->Add(&first, &firstId));
    ASSERT_OK(table->Add(&second, &secondId));
    ASSERT_OK(table->Add(&first, &again));
    EXPECT_EQ(again, firstId);
    EXPECT_NE(secondId, firstId);
    // Adding the same pointer twice gives the same id and takes no second reference.
    EXPECT_EQ(first.references, 1u);

    IUnknown* found = nullptr;
    ASSERT_OK(table->Lookup(&secondId, &found));
    EXPECT_EQ(found, &second);
    // Lookup adds a reference for the caller, taking the count to 2; this release leaves the
    // table's own.
    EXPECT_EQ(found->Release(), 1u);

    EXPECT_OK(table->Remove(&firstId));
    EXPECT_EQ(first.references, 0u);
    EXPECT_EQ(table->Contains(&firstId), S_FALSE);
    EXPECT_OK(table->Contains(&secondId));
    EXPECT_OK(table->Clear());
    EXPECT_EQ(second.references, 0u);

    ASSERT_OK(table->Add(&first, &again));
    // An id is not used again: the same pointer gets a new one after its removal.
    EXPECT_NE(again, firstId);
    table.Reset();
    EXPECT_EQ(first.references, 0u);
}

TEST_F(ColorSpaceTable, ReportsBadArgumentsWithErrorInformation)
{
    const auto table = Create<IQelColorSpaceTable>(CLSID_QelColorSpaceTable);
    const auto expectFailure = [](HRESULT result, HRESULT expected) {
        EXPECT_EQ(result, expected);
        // Takes the error information after each failure, so every call has to supply its own.
        const ErrorInfo info = TakeErrorInfo();
        EXPECT_EQ(info.source, L"Larkspire.ColorSpaceTable");
        EXPECT_EQ(info.guid, IID_IQelImageOlder);
    };
    GUID unknown = {};
    // Starts as a real pointer rather than null, so the check below notices if a failed Lookup
    // writes to it.
    IUnknown* untouched = table.Get();
    expectFailure(table->Lookup(&unknown, &untouched), E_INVALIDARG);
    EXPECT_EQ(untouched, table.Get());
    expectFailure(table->Remove(&unknown), E_INVALIDARG);
    expectFailure(table->Add(nullptr, &unknown), E_INVALIDARG);
    // With both arguments null the missing id pointer decides the result, E_POINTER rather than
    // E_INVALIDARG.
    expectFailure(table->Add(nullptr, nullptr), E_POINTER);
    expectFailure(table->Lookup(&unknown, nullptr), E_POINTER);
    expectFailure(table->Lookup(nullptr, &untouched), E_POINTER);
    expectFailure(table->Remove(nullptr), E_POINTER);
    // Only a null pointer is an error here; an id that is not in the table gives S_FALSE.
    expectFailure(table->Contains(nullptr), E_POINTER);
}

} // namespace
} // namespace test
