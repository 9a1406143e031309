// The configuration store with the program's own storage engines, set up as
// start-up sets it up: User. and Machine. keys in the registry hives,
// password keys enciphered at rest, transient keys saved at the end.
#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "foundation/config/TvxConfig.h"
#include "foundation/config/utConfig.h"
#include "foundation/system/utCrypto.h"
#include "platform/registry/Registry.h"

using namespace configtest;

namespace {

// The registry path below which both hives keep their values. The inner parts of a dotted key
// become subkeys and the last part the value's name: User.Backup.Daily.Location is the value
// Location in the subkey Backup\Daily.
const char* ProgramKey = "SOFTWARE\\Vextorial\\Roriravidev\\";

// Builds a separate service on each call, all over the one embedded engine. The List engine has no
// database, so List keys throw until ChangeDatabase names one.
std::unique_ptr<TvxConfig> StartUpService()
{
    auto config = std::make_unique<TvxConfig>(Engine(), Exchange());
    config->SetSchema(SchemaFile());
    config->AddEngine("winreg", "User", "HKCU", ProgramKey);
    config->AddEngine("winreg", "Machine", "HKLM", ProgramKey);
    config->AddEngine("fdbreg", "List", "", "");
    return config;
}

// The text a hive holds for a value, read past the store; "<none>" when missing.
std::string HiveText(vxreg::RootKey root, const std::string& key, const std::string& name)
{
    vxreg::Registry registry(root);
    if (!registry.OpenKeyReadOnly(key) || !registry.ValueExists(name)) return "<none>";
    return registry.ReadString(name);
}

void WriteHive(vxreg::RootKey root, const std::string& key, const std::string& name, const std::string& text)
{
    vxreg::Registry registry(root);
    // A failed assertion here ends only this helper; the calling test goes on with the hive
    // unchanged.
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString(name, text);
}

// Builds a new service and tree for each test but doesn't empty the hives, which last for the
// whole run. A test that expects a key to be unset must therefore use one that no other test in
// the run writes.
class ConfigStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config = StartUpService();
        root = std::make_unique<TutConfigRootNode>(config.get());
        ConfigTree = root.get();
    }
    // The fixture still owns the tree at this point; clearing the pointer first keeps ConfigTree
    // from outliving it.
    void TearDown() override { ConfigTree = nullptr; }

    std::unique_ptr<TvxConfig> config;
    std::unique_ptr<TutConfigRootNode> root;
};

}  // namespace

TEST_F(ConfigStoreTest, UserAndMachineKeysLiveInTheirHives)
{
    ConfigTree->User.Backup.Daily.Location.SetAsString("/srv/backups/daily");
    ConfigTree->User.MRU_Size.SetAsInt32(12);
    ConfigTree->User.AutoOpenLast.SetAsBoolean(true);
    ConfigTree->Machine.InstalledVersion.SetAsString("1.2.3");

    EXPECT_EQ(HiveText(vxreg::RootKey::CurrentUser, "SOFTWARE\\Vextorial\\Roriravidev\\Backup\\Daily", "Location"),
              "/srv/backups/daily");
    // Numbers and booleans are kept as text: 12 as "12" and true as "True".
    EXPECT_EQ(HiveText(vxreg::RootKey::CurrentUser, "SOFTWARE\\Vextorial\\Roriravidev", "MRU Size"), "12");
    EXPECT_EQ(HiveText(vxreg::RootKey::CurrentUser, "SOFTWARE\\Vextorial\\Roriravidev", "AutoOpenLast"), "True");
    EXPECT_EQ(HiveText(vxreg::RootKey::LocalMachine, "SOFTWARE\\Vextorial\\Roriravidev", "InstalledVersion"), "1.2.3");
    // The same value name is missing from the other hive, so a Machine key is written to its own
    // hive only.
    EXPECT_EQ(HiveText(vxreg::RootKey::CurrentUser, "SOFTWARE\\Vextorial\\Roriravidev", "InstalledVersion"), "<none>");

    // Nothing is cached: a second service, and the tree, read what the hives hold now.
    WriteHive(vxreg::RootKey::CurrentUser, "SOFTWARE\\Vextorial\\Roriravidev", "MRU Size", "5");
    auto second = StartUpService();
    EXPECT_EQ(second->GetConfigValue("User.MRU Size").AsInt32(), 5);
    // This service wrote 12 itself and still gives 5, the text put into the hive behind its back.
    EXPECT_EQ(ConfigTree->User.MRU_Size.GetAsInt32(), 5);
    EXPECT_TRUE(ConfigTree->User.AutoOpenLast.GetAsBoolean());
    EXPECT_EQ(second->GetConfigValue("Machine.InstalledVersion").AsString(), "1.2.3");
}

TEST_F(ConfigStoreTest, UnsetKeysGiveTheirDefaults)
{
    // The defaults are read with each type's own getter: a boolean, an integer and a text, the
    // last being empty.
    EXPECT_TRUE(ConfigTree->User.View.AddressGrid.Banded.GetAsBoolean());
    EXPECT_EQ(ConfigTree->User.SecureComm.Port.GetAsInt32(), 22);
    EXPECT_EQ(ConfigTree->User.Locations.SystemDir.GetAsString(), "");
    EXPECT_FALSE(ConfigTree->Machine.AllTestsOK.GetAsBoolean());
}

TEST_F(ConfigStoreTest, PasswordKeysAreEncipheredAtRest)
{
    const std::string key = "SOFTWARE\\Vextorial\\Roriravidev\\Multiuser";
    ConfigTree->User.Multiuser.Password.SetAsString("pa55 w0rd");
    const std::string stored = HiveText(vxreg::RootKey::CurrentUser, key, "Password");
    // This must hold before going on, because substr(4) below cuts off the prefix "vxc:" without
    // looking at it.
    ASSERT_EQ(stored.rfind("vxc:", 0), 0u) << stored;
    EXPECT_EQ(stored.find("pa55"), std::string::npos);
    // What follows the prefix can be deciphered by a default-built TvxCrypto alone, so the store
    // and that class must keep to the same format.
    EXPECT_EQ(TvxCrypto().DecryptString(stored.substr(4)), "pa55 w0rd");
    EXPECT_EQ(ConfigTree->User.Multiuser.Password.GetAsString(), "pa55 w0rd");

    // A password stored in the clear before reads as it is; the next write enciphers it.
    WriteHive(vxreg::RootKey::CurrentUser, "SOFTWARE\\Vextorial\\Roriravidev", "Secret", "old-secret");
    // Text without the "vxc:" prefix is given back unchanged, so reading must not try to decipher
    // it.
    EXPECT_EQ(ConfigTree->User.Secret.GetAsString(), "old-secret");
    ConfigTree->User.Secret.SetAsString("new-secret");
    EXPECT_EQ(HiveText(vxreg::RootKey::CurrentUser, "SOFTWARE\\Vextorial\\Roriravidev", "Secret").rfind("vxc:", 0), 0u);
    EXPECT_EQ(ConfigTree->User.Secret.GetAsString(), "new-secret");

    // An empty password stays empty.
    ConfigTree->User.Multiuser.Password.SetAsString("");
    EXPECT_EQ(HiveText(vxreg::RootKey::CurrentUser, key, "Password"), "");
    EXPECT_EQ(ConfigTree->User.Multiuser.Password.GetAsString(), "");
}

TEST_F(ConfigStoreTest, TransientKeysReachTheHiveWhenSaved)
{
    // Until SaveTransientValues runs, the service answers with 300 by itself while the hive has no
    // such value. Without that call the setting would never reach the hive in this test.
    ConfigTree->User.PreviewWindowY.SetAsInt32(300);
    EXPECT_EQ(HiveText(vxreg::RootKey::CurrentUser, "SOFTWARE\\Vextorial\\Roriravidev", "PreviewWindowY"), "<none>");
    EXPECT_EQ(ConfigTree->User.PreviewWindowY.GetAsInt32(), 300);
    config->SaveTransientValues();
    EXPECT_EQ(HiveText(vxreg::RootKey::CurrentUser, "SOFTWARE\\Vextorial\\Roriravidev", "PreviewWindowY"), "300");
}

TEST_F(ConfigStoreTest, ListKeysNeedAnOpenListDatabase)
{
    // No list was opened by the set-up, and the key's default is not used in its place: the read
    // throws.
    try {
        (void)ConfigTree->List.Name.GetAsString();
        FAIL() << "no exception";
    } catch (const EPythonError& e) {
        EXPECT_STREQ(e.what(), "ConfigError: No list database is open for the List keys");
    }
    // The User scope is kept in the registry, and naming a database for it is refused with an
    // exception.
    EXPECT_THROW(config->ChangeDatabase("User", "/some/list.zcl", "", ""), EPythonError);
}
