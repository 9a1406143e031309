// The configuration service over the real vx_config module: how values are
// passed, and what a failed call leaves behind.
#include <gtest/gtest.h>

#include <thread>

#include "ConfigTestSupport.h"
#include "foundation/config/TvxConfig.h"

using namespace configtest;

namespace {

// A service over the program's schema with the test engine for every scope,
// recording what setConfigValue receives (type name and repr).
std::unique_ptr<TvxConfig> RecordingService()
{
    auto config = std::make_unique<TvxConfig>(Engine(), Exchange());
    config->SetSchema(SchemaFile());
    for (const char* scope : {"User", "Machine", "List"}) config->AddEngine("memory", scope, "", "");
    // The method is replaced on the class, so the service created above is recorded too. The
    // hasattr check lets the replacement happen once; otherwise a second call would wrap the
    // wrapper and record each value twice. The list is new at each call, and the wrapper finds it
    // because it looks up the name "received" whenever it runs.
    ExecPythonScript(
        "import vx_config\n"
        "received = []\n"
        "if not hasattr(vx_config.vxConfig, '_plainSet'):\n"
        "    vx_config.vxConfig._plainSet = vx_config.vxConfig.setConfigValue\n"
        "    def _recordingSet(self, key, value):\n"
        "        received.append((key, type(value).__name__, repr(value)))\n"
        "        return self._plainSet(key, value)\n"
        "    vx_config.vxConfig.setConfigValue = _recordingSet\n",
        Engine());
    return config;
}

}  // namespace

TEST(TvxConfig, SetConfigValuePassesValuesByTheirType)
{
    auto config = RecordingService();
    struct Case { TVxVariant value; const char* received; };
    // Booleans and integers of up to 32 bits arrive as int. An unsigned 32-bit value is taken as
    // signed: 4000000000 - 4294967296 = -294967296. A 64-bit integer arrives as text, an empty
    // variant as an empty text, currency as a Decimal with four places, and a date as a datetime
    // at midnight.
    const Case cases[] = {
        {TVxVariant(true), "('User.Initials', 'int', '1')"},
        {TVxVariant(false), "('User.Initials', 'int', '0')"},
        {TVxVariant(std::int8_t(-5)), "('User.Initials', 'int', '-5')"},
        {TVxVariant(std::int16_t(-300)), "('User.Initials', 'int', '-300')"},
        {TVxVariant(std::uint16_t(65535)), "('User.Initials', 'int', '65535')"},
        {TVxVariant(std::uint32_t(4000000000u)), "('User.Initials', 'int', '-294967296')"},
        {TVxVariant(std::uint8_t(200)), "('User.Initials', 'int', '200')"},
        {TVxVariant(std::int64_t(9000000000)), "('User.Initials', 'str', \"'9000000000'\")"},
        {TVxVariant(), "('User.Initials', 'str', \"''\")"},
        {TVxVariant(0.25), "('User.Initials', 'float', '0.25')"},
        {TVxVariant(Currency::FromString("12.5")), "('User.Initials', 'Decimal', \"Decimal('12.5000')\")"},
        {TVxVariant::FromDate(EncodeDate(2024, 3, 5)),
         "('User.Initials', 'datetime', 'datetime.datetime(2024, 3, 5, 0, 0)')"},
        {TVxVariant("J. Q."), "('User.Initials', 'str', \"'J. Q.'\")"},
    };
    for (const Case& c : cases) {
        config->SetConfigValue("User.Initials", c.value);
        // The last entry belongs to the call just made. Since the entry holds the value's repr as
        // a text, a string value shows two layers of quotes.
        EXPECT_EQ(PythonText("received[-1]"), c.received);
    }
}

TEST(TvxConfig, NullValueFailsBeforePythonAndFreesTheLock)
{
    auto config = RecordingService();
    try {
        // Null is not the same as the empty variant, which is passed on as an empty text: Null has
        // no conversion and throws.
        config->SetConfigValue("User.Initials", TVxVariant::Null());
        FAIL() << "no exception";
    } catch (const EVariantTypeCastError& e) {
        EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (String)");
    }
    // Still zero entries, so the failure came before the Python method was called.
    EXPECT_EQ(PythonText("len(received)"), "0");
    // The second call comes from another thread because a lock still held by this one would block
    // it there. Such an error shows as a hang in join(), not as a failed expectation.
    std::thread other([&] { config->SetConfigValue("User.Initials", TVxVariant("AB")); });
    other.join();
    EXPECT_EQ(config->GetConfigValue("User.Initials").AsString(), "AB");
}

TEST(TvxConfig, PythonErrorReachesCallerAndNextCallFromAnotherThreadProceeds)
{
    auto config = RecordingService();
    try {
        (void)config->GetConfigValue("User.NoSuchKey");
        FAIL() << "no exception";
    } catch (const EPythonError& e) {
        // The exception's text is the Python class name, a colon and the Python message.
        EXPECT_STREQ(e.what(), "UnknownKeyError: Unknown configuration key 'User.NoSuchKey'");
    }
    bool answer = false;
    // Reads a known key from a second thread; this can finish only if the failed call gave up its
    // lock.
    std::thread other([&] { answer = config->GetConfigValue("User.AutoSearch").AsBoolean(); });
    other.join();
    EXPECT_TRUE(answer);  // the schema's default
}

TEST(TvxConfig, SchemaNameIsKeptOnlyAfterSuccess)
{
    auto config = RecordingService();
    EXPECT_EQ(config->SchemaFile(), SchemaFile());
    // Both kinds of failure, a missing file and a file with another root element, must leave the
    // earlier schema name in place.
    EXPECT_THROW(config->SetSchema("/nonexistent/vxConfig.xml"), EPythonError);
    EXPECT_EQ(config->SchemaFile(), SchemaFile());

    const std::string notConfig = (TempFolder() / "other.xml").string();
    // The file object is dropped as soon as the write returns, and CPython then closes it, so the
    // text is on disk before SetSchema reads it.
    ExecPythonScript("open(r'" + notConfig + "', 'w').write('<settings/>')", Engine());
    try {
        config->SetSchema(notConfig);
        FAIL() << "no exception";
    } catch (const EPythonError& e) {
        EXPECT_EQ(std::string(e.what()), "ConfigError: File " + notConfig + " is not an vxConfig XML file.");
    }
    EXPECT_EQ(config->SchemaFile(), SchemaFile());
}

TEST(TvxConfig, ScopesNeedTheirEngines)
{
    // Built by hand because RecordingService gives every scope an engine, and here List must start
    // without one.
    TvxConfig config(Engine(), Exchange());
    config.SetSchema(SchemaFile());
    config.AddEngine("memory", "User", "", "");
    // The scope's engine holds nothing yet, so the schema's default comes back.
    EXPECT_EQ(config.GetConfigValue("User.MRU Size").AsInt32(), 8);
    try {
        (void)config.GetConfigValue("List.Name");
        FAIL() << "no exception";
    } catch (const EPythonError& e) {
        EXPECT_STREQ(e.what(), "ConfigError: No storage engine for the List scope");
    }
    // An unknown kind of engine is refused, and the scope can still be given a known one
    // afterwards.
    EXPECT_THROW(config.AddEngine("ftpreg", "List", "", ""), EPythonError);
    config.AddEngine("memory", "List", "", "");
    config.ChangeDatabase("List", "", "", "");  // unbinding is a normal call
}

TEST(TvxConfig, CalculatedKeysAreComputedAndNotWritten)
{
    auto config = RecordingService();
    EXPECT_FALSE(config->GetConfigValue("List.Shopper.Enabled").AsBoolean());
    // Only the type is written; the Enabled key is worked out from it at the next read.
    config->SetConfigValue("List.Shopper.Type", TVxVariant(std::int32_t(2)));
    EXPECT_TRUE(config->GetConfigValue("List.Shopper.Enabled").AsBoolean());

    const std::string bundle = "List.PostalSort.Periodical.Bundle.";
    EXPECT_EQ(config->GetConfigValue(bundle + "MaxPapers").AsInt32(), 0);  // automatic
    // With the automatic setting off, the manual number is used: 40 in place of the 0 that stands
    // for automatic.
    config->SetConfigValue(bundle + "MaxPapersAuto", TVxVariant(false));
    config->SetConfigValue(bundle + "MaxPapersManual", TVxVariant(std::int32_t(40)));
    EXPECT_EQ(config->GetConfigValue(bundle + "MaxPapers").AsInt32(), 40);

    const std::string pallet = "List.PostalSort.Standard.Pallet.";
    // With nothing stored the result is 2200. A maximum of 1800 is taken over as it is, but a
    // minimum of 1900 would lie above it, so the calculated minimum is 250 and not the stored
    // number.
    EXPECT_EQ(config->GetConfigValue(pallet + "MaxWeightCalculated").AsInt32(), 2200);
    config->SetConfigValue(pallet + "MaxWeight", TVxVariant(std::int32_t(1800)));
    config->SetConfigValue(pallet + "MinWeight", TVxVariant(std::int32_t(1900)));  // above the maximum
    EXPECT_EQ(config->GetConfigValue(pallet + "MaxWeightCalculated").AsInt32(), 1800);
    EXPECT_EQ(config->GetConfigValue(pallet + "MinWeightCalculated").AsInt32(), 250);

    // Writing a calculated key is an error and not silently ignored; its value changes only
    // through the keys it is calculated from.
    EXPECT_THROW(config->SetConfigValue("User.AllTestsPassed", TVxVariant(true)), EPythonError);
    // The start after the readiness tests reads the user's own result.
    EXPECT_FALSE(config->GetConfigValue("User.AllTestsPassed").AsBoolean());
    config->SetConfigValue("User.AllTestsOK", TVxVariant(true));
    EXPECT_TRUE(config->GetConfigValue("User.AllTestsPassed").AsBoolean());
}

TEST(TvxConfig, TransientValuesWaitForSaveTransientValues)
{
    auto config = RecordingService();
    // The interpreter and its names are shared by the tests, so writes recorded earlier are
    // cleared before this test counts its own.
    ExecPythonScript("memory_writes.clear()", Engine());
    config->SetConfigValue("User.PreviewWindowX", TVxVariant(std::int32_t(120)));
    config->SetConfigValue("User.Initials", TVxVariant("JQ"));
    // The new value can be read at once although no engine has received it yet.
    EXPECT_EQ(config->GetConfigValue("User.PreviewWindowX").AsInt32(), 120);
    EXPECT_EQ(PythonText("memory_writes"), "[('User.Initials', 'JQ')]");
    config->SaveTransientValues();
    // The held-back value reaches the engine after the one written directly, and as the text
    // '120'.
    EXPECT_EQ(PythonText("memory_writes"), "[('User.Initials', 'JQ'), ('User.PreviewWindowX', '120')]");
    EXPECT_EQ(config->GetConfigValue("User.PreviewWindowX").AsInt32(), 120);
}

TEST(TvxConfig, CreationFailsWhenTheStoreModuleCannotBeImported)
{
    // A None entry in sys.modules makes Python's import raise ModuleNotFoundError. The real module
    // is put aside first; pop has a default because it may not have been imported yet.
    ExecPythonScript("import sys\n_vxConfigModule = sys.modules.pop('vx_config', None)\n"
                     "sys.modules['vx_config'] = None\n",
                     Engine());
    try {
        TvxConfig config(Engine(), Exchange());
        FAIL() << "no exception";
    } catch (const EPythonError& e) {
        // Only the beginning is compared, since the rest of the message is Python's own wording.
        EXPECT_EQ(std::string(e.what()).rfind("ModuleNotFoundError: ", 0), 0u) << e.what();
    }
    // Removes the block and puts the same module object back, so later tests go on with the module
    // they already used, including a method replaced by RecordingService.
    ExecPythonScript("del sys.modules['vx_config']\n"
                     "if _vxConfigModule is not None: sys.modules['vx_config'] = _vxConfigModule\n",
                     Engine());
    // Creating a service now has to work, which shows that the failed constructor left nothing
    // locked.
    TvxConfig again(Engine(), Exchange());
    again.SetSchema(SchemaFile());
    EXPECT_EQ(again.SchemaFile(), SchemaFile());
}
