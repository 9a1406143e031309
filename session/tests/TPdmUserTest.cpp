// The user data module: the data folder on a first start and when it has
// gone, its sub-folders, the lists found in it, and the database login.
#include "session/list/TPdmUser.h"

#include "foundation/system/VxRegistry.h"

#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"

#include <gtest/gtest.h>

using namespace sessiontest;

// Each test builds a temporary home, then a configuration, then the user module, so the module is
// destroyed first and the home last. The tests call the module's getters and compare the results
// with the disk and the configuration tree. Reading a folder can also create it: a first start
// makes the default one unasked, while a missing folder that was set before is made only after a
// yes in a message box, whose answer the test supplies.
TEST(TPdmUserTest, FirstStartMakesAndStoresTheDefaultDataFolder)
{
    TempHome home;
    TestConfig config;
    TPdmUser user;
    EXPECT_EQ(dmUser, &user);
    const std::string expected = home / "data/My Roriravidev";
    EXPECT_EQ(user.GetDataDir(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    // This holds only after the GetDataDir call above, which writes the chosen path into the
    // configuration.
    EXPECT_EQ(ConfigTree->User.Locations.DataDir.GetAsString(), expected);

    EXPECT_EQ(user.GetBackupDir(), expected + "/Backups");
    EXPECT_EQ(user.GetTaskDir(), expected + "/Tasks");
    EXPECT_TRUE(std::filesystem::is_directory(expected + "/Backups"));
    EXPECT_TRUE(std::filesystem::is_directory(expected + "/Tasks"));
}

TEST(TPdmUserTest, AGoneDataFolderIsMadeAgainOnlyWithTheUsersWord)
{
    TempHome home;
    TestConfig config;
    TPdmUser user;
    const std::string gone = home / "gone/Lists";
    // Only the parent is made, so the data folder itself is missing when the getter looks for it.
    std::filesystem::create_directories(home / "gone");
    user.SetDataDir(gone);

    AnsweredBoxes boxes;
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrNo); };
    // A refusal still returns the configured path, so callers can receive a folder that does not
    // exist.
    EXPECT_EQ(user.GetDataDir(), gone);
    // ASSERT stops the test here if no box came up, since the next lines index the first entry.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Your data directory, " + gone + ", no longer exists. Do you wish to re-create it?");
    EXPECT_EQ(boxes.Shown()[0].type, vxui::MsgDlgType::mtConfirmation);
    EXPECT_FALSE(Exists(gone));
    // Its sub-folders are not made in a folder that is not there.
    EXPECT_EQ(user.GetBackupDir(), gone + "/Backups");
    EXPECT_FALSE(Exists(gone + "/Backups"));

    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    EXPECT_EQ(user.GetDataDir(), gone);
    EXPECT_TRUE(std::filesystem::is_directory(gone));
}

TEST(TPdmUserTest, ListsAreTheFilesWithTheExactListExtension)
{
    TempHome home;
    TestConfig config;
    TPdmUser user;
    user.SetDataDir(home / "lists");
    // LIST.ZCL fails on case and Daily.zcl.bak on its ending, which leaves two of the five names.
    for (const char* name : {"Weekly.zcl", "LIST.ZCL", "Daily.zcl.bak", "notes.txt", "Monthly.zcl"})
        home.Write(std::string("lists/") + name, "x");
    std::vector<std::string> lists = user.GetLists();
    // Sorting keeps the comparison independent of the order in which the files are found.
    std::sort(lists.begin(), lists.end());
    EXPECT_EQ(lists, (std::vector<std::string> {home / "lists/Monthly.zcl", home / "lists/Weekly.zcl"}));
    std::filesystem::remove(home / "lists/Weekly.zcl");
    EXPECT_EQ(user.GetLists().size(), 1u);  // refilled
}

TEST(TPdmUserTest, DatabaseLoginComesFromTheMultiuserSettings)
{
    TempHome home;
    TestConfig config;
    TPdmUser user;
    // Not configured: the fallback login, whose defaults are the former
    // built-in values, set for the installation in the machine hive.
    EXPECT_EQ(user.GetDBConnectionParams(), TPdmUser::DefaultConnectionParams());
    // The literal defaults are compared only when neither environment variable is set, as either
    // could change the fallback login.
    if (!std::getenv("ISC_USER") && !std::getenv("ISC_PASSWORD")) {
        EXPECT_EQ(user.GetDBConnectionParams(), (std::vector<std::string> {"user_name=SYSDBA", "password=ploverdun"}));
    }
    const char* key = "SOFTWARE\\Vextorial\\Roriravidev";
    TVxRegString(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackUser", key).SetValue("OFFICE");
    TVxRegString(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackPassword", key).SetValue("pw2");
    EXPECT_EQ(user.GetDBConnectionParams(), (std::vector<std::string> {"user_name=OFFICE", "password=pw2"}));
    // The fallback values stay in the registry, so this shows that the multiuser settings win over
    // them.
    ConfigTree->User.Multiuser.User.SetAsString("CLERK");
    ConfigTree->User.Multiuser.Password.SetAsString("s3cret");
    EXPECT_EQ(user.GetDBConnectionParams(), (std::vector<std::string> {"user_name=CLERK", "password=s3cret"}));
    EXPECT_EQ(user.GetRegistryRoot(), "SOFTWARE\\Vextorial\\Roriravidev\\");
    EXPECT_FALSE(user.GetUserName().empty());
}
