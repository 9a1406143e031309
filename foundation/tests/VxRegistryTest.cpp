// Typed registry values and the user's run mode, over real hive files.
#include "foundation/text/VxDateTime.h"
#include "foundation/system/VxRegistry.h"
#include "foundation/system/VxUserData.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using vxreg::Registry;
using vxreg::RootKey;

namespace {

constexpr const char* kKey = "Software\\Vextorial\\Roriravidev";

// Writes one value straight into a hive, as another program would.
template <class F>
void Store(RootKey root, const std::string& key, F write)
{
    Registry reg(root);
    // The key is created if needed. A failed ASSERT only returns from this function, which is why
    // it returns void; the calling test goes on.
    ASSERT_TRUE(reg.OpenKey(key, true));
    write(reg);
}

}  // namespace

TEST(VxRegistry, DateTimesReadFromIsoTextOrEightBytesAndWriteBytes)
{
    VxTestHives hives;
    const TDateTime moment = EncodeDateTime(2009, 7, 23, 13, 33, 33, 0);
    Store(RootKey::CurrentUser, kKey, [&](Registry& reg) {
        reg.WriteString("AsText", "2009-07-23T13:33:33.000");
        // 40017.25 has an exact binary form, so the value read back can be compared for equality.
        // The one stored as text goes through parsing and is compared with a small tolerance.
        const double stored = 40017.25;
        std::vector<uint8_t> bytes(8);
        std::memcpy(bytes.data(), &stored, 8);
        reg.WriteBinaryData("AsBytes", bytes);
        reg.WriteBinaryData("Short", {1, 2, 3});
    });
    // Builds a new read-only value for each question, so each check starts from what the hive
    // holds.
    auto value = [](const char* name, TDateTime fallback = 0) {
        return TVxRegDateTime(RootKey::CurrentUser, true, fallback, name, kKey);
    };
    EXPECT_DOUBLE_EQ(value("AsText").GetValue(), moment);
    EXPECT_EQ(value("AsBytes").GetValue(), 40017.25);
    EXPECT_EQ(value("Missing", 123.5).GetValue(), 123.5);
    // The fallback covers only a missing value. Three bytes can't hold a double, so a value that
    // exists in the wrong size raises an error instead of quietly becoming 0.
    EXPECT_THROW(value("Short").GetValue(), vxreg::ERegistryException);

    TVxRegDateTime writable(RootKey::CurrentUser, false, 0.0, "Written", kKey);
    // The added fraction of a day is 10,666,666.5696 milliseconds. Text with three decimals of a
    // second would lose the part after the point, so equality shows that the whole double was
    // stored.
    const TDateTime precise = moment + 0.123456789;
    writable.SetValue(precise);
    EXPECT_EQ(value("Written").GetValue(), precise);
    Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.GetDataType("Written"), vxreg::DataType::Binary);
}

TEST(VxRegistry, BooleansAndTextsFallBackToTheirDefaultsAndRoundTrip)
{
    VxTestHives hives;
    Store(RootKey::LocalMachine, kKey, [](Registry& reg) { reg.WriteInteger("Five", 5); });
    // An integer other than 0 or 1 still reads as true.
    EXPECT_TRUE(TVxRegBoolean(RootKey::LocalMachine, true, false, "Five", kKey).GetValue());
    EXPECT_TRUE(TVxRegBoolean(RootKey::LocalMachine, true, true, "Missing", kKey).GetValue());
    // A text value accepts defaults of other types and returns them as text: 42 becomes "42" and
    // true becomes "True".
    EXPECT_EQ(TVxRegString(RootKey::LocalMachine, true, int32_t(42), "Missing", kKey).GetValue(), "42");
    EXPECT_EQ(TVxRegString(RootKey::LocalMachine, true, true, "Missing", kKey).GetValue(), "True");

    TVxRegBoolean flag(RootKey::LocalMachine, false, true, "Flag", kKey);
    flag.SetValue(false);
    EXPECT_FALSE(flag.GetValue());
    TVxRegString text(RootKey::LocalMachine, false, std::string(), "Text", "Elsewhere");
    // The path is changed before the first access, so the key named in the constructor is never
    // opened or created, as the last check confirms.
    text.SetKeyPath(kKey);
    // The literal is split because a hex escape takes all hex digits that follow: "\x931252" would
    // be read as one character. The bytes above 0x7F must come back unchanged.
    text.SetValue("value \x93" "1252\x94");
    EXPECT_EQ(TVxRegString(RootKey::LocalMachine, true, std::string(), "Text", kKey).GetValue(), "value \x93" "1252\x94");
    EXPECT_FALSE(Registry(RootKey::LocalMachine).KeyExists("Elsewhere"));
}

TEST(VxRegistry, ReadOnlyValuesNeverCreateTheirKeyAndRefuseWrites)
{
    VxTestHives hives;
    TVxRegString readOnly(RootKey::CurrentUser, true, std::string("dflt"), "Name", kKey);
    EXPECT_EQ(readOnly.GetValue(), "dflt");
    // Reading a missing value through a read-only object returns the default without even creating
    // the hive file.
    EXPECT_FALSE(std::filesystem::exists(vxreg::HiveFilePath(RootKey::CurrentUser)));
    EXPECT_THROW(readOnly.SetValue("x"), vxreg::ERegistryException);

    // A writable value opens its key with creation, even to read.
    TVxRegString writable(RootKey::CurrentUser, false, std::string("dflt"), "Name", kKey);
    EXPECT_EQ(writable.GetValue(), "dflt");
    EXPECT_TRUE(Registry().KeyExists(kKey));

    IVxRegString* asInterface = nullptr;
    EXPECT_EQ(writable.QueryInterface(asInterface), vx::kQueryOk);
    // The interface writes to the same stored value. The read-only object was built and read
    // before this write, yet sees it, so it doesn't hold on to its first answer.
    asInterface->SetValue("through the interface");
    EXPECT_EQ(readOnly.GetValue(), "through the interface");
}

TEST(VxUserData, RunModesReadCaseInsensitivelyAndAnythingElseIsOff)
{
    VxTestHives hives;
    TPVxUserData user;
    // With nothing stored, the mode is 0 and its text is "Off", not empty.
    EXPECT_EQ(user.GetRunMode(), 0);
    EXPECT_EQ(user.GetModeText(), "Off");
    EXPECT_FALSE(user.GetShowExplanations());

    struct Case { const char* stored; int mode; };
    // Names match as a whole and without regard to case: "debugging" is not taken for "DEBUG", and
    // the leading space in " On" is not trimmed, so both give 0.
    const Case cases[] = {{"BURN TEST", 3}, {"burn test", 3}, {"debugging", 0}, {"Unattended", 1},
                          {"on", 2}, {"DEBUG", 4}, {"Test", 5}, {"Off", 0}, {"", 0}, {" On", 0}};
    for (const Case& c : cases) {
        // Written behind the module's back: the next question sees it.
        Store(RootKey::CurrentUser, "Software\\Vextorial",
              [&](Registry& reg) { reg.WriteString("VextorialMode", c.stored); });
        EXPECT_EQ(user.GetRunMode(), c.mode) << c.stored;
        // The text is returned as stored, even when it names no known mode and the mode number is
        // 0.
        EXPECT_EQ(user.GetModeText(), c.stored);
    }
}

TEST(VxUserData, SetRunModeWritesTheModeNameAndThePredicatesFollow)
{
    VxTestHives hives;
    TPVxUserData user;
    struct Case { int set; const char* text; bool burn, debugOrTest, support, test, unattended; };
    // Modes outside 0 to 5, here 7 and -1, are written as "Off". The predicates overlap: Burn Test
    // counts as support and unattended but not as debug or test, while Test also counts as
    // debug-or-test and support.
    const Case cases[] = {
        {0, "Off", false, false, false, false, false},
        {1, "Unattended", false, false, false, false, true},
        {2, "On", false, false, true, false, false},
        {3, "Burn Test", true, false, true, false, true},
        {4, "Debug", false, true, true, false, false},
        {5, "Test", false, true, true, true, false},
        {7, "Off", false, false, false, false, false},
        {-1, "Off", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        user.SetRunMode(c.set);
        // The name is read from the registry directly, so the check doesn't rely on the getters of
        // the object that wrote it.
        Registry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Vextorial"));
        EXPECT_EQ(reg.ReadString("VextorialMode"), c.text) << c.set;
        EXPECT_EQ(user.IsBurnTest(), c.burn) << c.set;
        EXPECT_EQ(user.IsDebugOrTest(), c.debugOrTest) << c.set;
        EXPECT_EQ(user.IsSupportMode(), c.support) << c.set;
        EXPECT_EQ(user.IsTest(), c.test) << c.set;
        EXPECT_EQ(user.IsUnattendedOrBurnTest(), c.unattended) << c.set;
    }

    TPVxUserData another;   // shares the process-wide values
    another.SetShowExplanations(true);
    EXPECT_TRUE(user.GetShowExplanations());
    Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Vextorial"));
    // The flag is stored as an integer, not as text.
    EXPECT_EQ(reg.ReadInteger("ShowExplanations"), 1);
}
