/*
 * Registers one class before each test, reads its registry values back through Value, and checks
 * what unregistering removes and what it leaves. The member m_classes is built before SetUp runs,
 * so it is in place when the first key is written.
 */
#include "foundation/Registration.h"

#include "support/Registry.h"

#include <gtest/gtest.h>
#include <qel/Base.h>

namespace qel {
namespace {

constexpr CLSID kClass = QelGuid("0B0E7C12-52A4-4D0B-9E43-6A1F00C0FFEE");
const std::string kClassText = "{0B0E7C12-52A4-4D0B-9E43-6A1F00C0FFEE}";
const std::string kClassKey = "CLSID\\" + kClassText;

// A missing value gives an empty string, since the result is ignored and the buffer starts zeroed.
std::string Value(const std::string& key, const char* name = nullptr)
{
    char text[MAX_PATH] = {};
    DWORD size = sizeof(text);
    RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size);
    return text;
}

class Registration : public testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(RegisterServerClass(kClass, "A probe", nullptr, "Apartment", "Test.Probe"));
    }

    test::RegistryOverride m_classes{HKEY_CLASSES_ROOT};
};

TEST_F(Registration, WritesAndRemovesTheEntriesOfAClass)
{
    EXPECT_EQ(Value(kClassKey), "A probe");
    // An empty path or one without a file has no attributes, so this fails if the path is missing
    // or wrong.
    EXPECT_NE(GetFileAttributesA(Value(kClassKey + "\\InprocServer32").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Value(kClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Value(kClassKey + "\\ProgID"), "Test.Probe");
    EXPECT_EQ(Value("Test.Probe"), "A probe");
    EXPECT_EQ(Value("Test.Probe\\CLSID"), kClassText);

    EXPECT_TRUE(UnregisterServerClass(kClass, "Test.Probe"));
    // The joined text is empty only if both values are.
    EXPECT_EQ(Value(kClassKey) + Value("Test.Probe"), "");
    // Nothing is left to remove now, and that still counts as success.
    EXPECT_TRUE(UnregisterServerClass(kClass, "Test.Probe"));
}

TEST_F(Registration, LeavesAClassThatAnotherProgramHasAddedTo)
{
    RegSetKeyValueA(HKEY_CLASSES_ROOT, (kClassKey + "\\LocalServer32").c_str(), nullptr, REG_SZ, "x", 2);

    EXPECT_TRUE(UnregisterServerClass(kClass, "Test.Probe"));
    EXPECT_EQ(Value(kClassKey + "\\InprocServer32"), "");
    EXPECT_EQ(Value(kClassKey + "\\LocalServer32"), "x");
    // The extra subkey keeps the program's name too, not just the class key.
    EXPECT_EQ(Value("Test.Probe\\CLSID"), kClassText);
}

} // namespace
} // namespace qel
