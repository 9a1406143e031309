// The typed configuration tree over a real configuration service: typed
// reads and writes, defaults, time stamps, calculated keys, the tree lock
// after failures, and ConfigTree's life span.
#include <gtest/gtest.h>

#include <thread>

#include "ConfigTestSupport.h"
#include "foundation/config/TvxConfig.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/config/utConfig.h"

using namespace configtest;

namespace {

// A service with the test engine for every scope and the program's tree over it.
class ConfigTreeTest : public ::testing::Test {
protected:
    // Every scope gets a new "memory" engine with an empty dict, so each test starts with all keys
    // unset and List keys need no database.
    void SetUp() override
    {
        config = std::make_unique<TvxConfig>(Engine(), Exchange());
        config->SetSchema(SchemaFile());
        for (const char* scope : {"List", "Machine", "User"}) config->AddEngine("memory", scope, "", "");
        root = std::make_unique<TutConfigRootNode>(config.get());
        ConfigTree = root.get();
    }
    // Clears the bare pointer while the tree still exists. KeysNeedConfigTree also counts on
    // finding it null.
    void TearDown() override { ConfigTree = nullptr; }

    // What the store received for a key (its stored text).
    std::string Stored(const std::string& key) { return config->GetConfigValue(key).AsString(); }

    // The tree holds a bare pointer to this service, so the service is declared first and
    // destroyed last.
    std::unique_ptr<TvxConfig> config;
    std::unique_ptr<TutConfigRootNode> root;
};

}  // namespace

TEST_F(ConfigTreeTest, ReadsAndWritesEachKeyTypeThroughTheService)
{
    TutConfigRootNode& tree = *ConfigTree;
    tree.User.Initials.SetAsString("JQP");
    tree.User.Backup.Daily.Enabled.SetAsBoolean(false);
    // A negative number checks that the sign survives the way through the text in the store.
    tree.User.SiteID.SetAsInt32(-42);
    tree.Machine.InstalledVersion.SetAsString("1.0.3");
    tree.List.Renewal.NotifyFrequency.SetAsInt32(3);
    tree.List.Batch_Name.SetAsString("Batch 7");
    tree.List.Name.SetAsString("Gazette");

    EXPECT_EQ(tree.User.Initials.GetAsString(), "JQP");
    EXPECT_FALSE(tree.User.Backup.Daily.Enabled.GetAsBoolean());
    EXPECT_EQ(tree.User.SiteID.GetAsInt32(), -42);
    EXPECT_EQ(tree.Machine.InstalledVersion.GetAsString(), "1.0.3");
    EXPECT_EQ(tree.List.Renewal.NotifyFrequency.GetAsInt32(), 3);
    EXPECT_EQ(tree.List.Batch_Name.GetAsString(), "Batch 7");
    EXPECT_EQ(tree.List.Name.GetAsString(), "Gazette");

    // Keys with blanks, parentheses and one-capital differences reach the store as written.
    EXPECT_EQ(tree.List.Batch_Name.Key(), "List.Batch Name");
    EXPECT_EQ(tree.User.MRU_Size.Key(), "User.MRU Size");
    EXPECT_EQ(tree.List.FK.Contractor_Stats_Table.Contractor_ID_Corrected.Key(),
              "List.FK.Contractor_Stats_Table.Contractor ID (Corrected)");
    // The two names differ only in the case of one letter and sit in different branches. Setting
    // the Periodical one must leave the Standard one at its default.
    tree.List.MailXML.Periodical.UseEInduction.SetAsBoolean(true);
    EXPECT_TRUE(tree.List.MailXML.Periodical.UseEInduction.GetAsBoolean());
    EXPECT_FALSE(tree.List.MailXML.Standard.UseEinduction.GetAsBoolean());
}

TEST_F(ConfigTreeTest, UnsetKeysReadAsTheSchemaDefaults)
{
    TutConfigRootNode& tree = *ConfigTree;
    EXPECT_EQ(tree.User.MRU_Size.GetAsInt32(), 8);
    EXPECT_TRUE(tree.User.AutoSearch.GetAsBoolean());
    EXPECT_FALSE(tree.User.AutoOpenLast.GetAsBoolean());
    EXPECT_EQ(tree.User.VextorialMode.GetAsString(), "Off");
    EXPECT_EQ(tree.List.Name.GetAsString(), "");
    EXPECT_EQ(tree.List.Prune.Memos.GetAsInt32(), 84);
    // A time stamp that was never set reads as 0, so callers can't tell it from a stored moment of
    // 0.
    EXPECT_EQ(tree.List.Service.LastSuccess.GetAsTimeStamp(), 0);
}

TEST_F(ConfigTreeTest, BooleansReachTheStoreAsOneOrZero)
{
    // Replaces the method on the Python class, so calls from the C++ side pass through it too. It
    // notes the repr of each value and then calls the method it replaced.
    ExecPythonScript(
        "import vx_config\n"
        "tree_received = []\n"
        "_treeSet = vx_config.vxConfig.setConfigValue\n"
        "def _treeRecord(self, key, value):\n"
        "    tree_received.append(repr(value))\n"
        "    return _treeSet(self, key, value)\n"
        "vx_config.vxConfig.setConfigValue = _treeRecord\n",
        Engine());
    ConfigTree->User.PlaySounds.SetAsBoolean(true);
    ConfigTree->User.PlaySounds.SetAsBoolean(false);
    ConfigTree->User.SiteID.SetAsInt32(7);
    // The class is shared by the whole run, so the method is put back before the checks; otherwise
    // later tests would go on recording.
    ExecPythonScript("vx_config.vxConfig.setConfigValue = _treeSet", Engine());
    // The repr tells types apart: the integer 1 gives 1, whereas a Python boolean would give True
    // and a text would carry quotes of its own.
    EXPECT_EQ(PythonText("tree_received"), "['1', '0', '7']");
    // The service turns the 0 it received into a boolean by the key's type, so the value reads
    // back as "False".
    EXPECT_EQ(Stored("User.PlaySounds"), "False");
}

TEST_F(ConfigTreeTest, TimeStampsAreStoredAsIsoText)
{
    const TTimeStampConfigNode& key = ConfigTree->List.Service.LastSuccess;
    // The 250 milliseconds check that the stored text keeps three decimals of the second and that
    // they survive the way back.
    const TDateTime moment = EncodeDateTime(2024, 3, 5, 14, 7, 9, 250);
    key.SetAsTimeStamp(moment);
    EXPECT_EQ(Stored("List.Service.LastSuccess"), "2024-03-05T14:07:09.250");
    EXPECT_EQ(DateTimeToISO(key.GetAsTimeStamp()), "2024-03-05T14:07:09.250");

    // Text that is no time raises nothing: the getter gives 0, the same as for empty text and for
    // a key never set.
    config->SetConfigValue("List.Service.LastSuccess", TVxVariant("not a time"));
    EXPECT_EQ(key.GetAsTimeStamp(), 0);
    config->SetConfigValue("List.Service.LastSuccess", TVxVariant(""));
    EXPECT_EQ(key.GetAsTimeStamp(), 0);
}

TEST_F(ConfigTreeTest, NullAnswersRaiseTheConversionError)
{
    // Makes every read on the service answer None, which arrives in C++ as a Null variant. The
    // typed getters must refuse it and not turn it into 0, false or an empty text.
    ExecPythonScript(
        "import vx_config\n"
        "_treeGet = vx_config.vxConfig.getConfigValue\n"
        "vx_config.vxConfig.getConfigValue = lambda self, key: None\n",
        Engine());
    // Has to run on both ways out of the try block: FAIL() returns from the test at once, so the
    // call before it can't be left to the end.
    auto restore = [] { ExecPythonScript("vx_config.vxConfig.getConfigValue = _treeGet", Engine()); };
    try {
        (void)ConfigTree->List.Service.LastSuccess.GetAsTimeStamp();
        restore();
        FAIL() << "no exception";
    } catch (const EVariantTypeCastError& e) {
        // The message names String because a time stamp is fetched as text first and parsed
        // afterwards.
        EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (String)");
    }
    EXPECT_THROW((void)ConfigTree->User.AutoSearch.GetAsBoolean(), EVariantTypeCastError);
    EXPECT_THROW((void)ConfigTree->User.SiteID.GetAsInt32(), EVariantTypeCastError);
    restore();
    // The read side was given back: a write goes through.
    ConfigTree->User.SiteID.SetAsInt32(9);
    EXPECT_EQ(ConfigTree->User.SiteID.GetAsInt32(), 9);
}

TEST_F(ConfigTreeTest, FailedReadReleasesTheTreeForAWriterOnAnotherThread)
{
    // Puts the text straight into the engine's dict, under the full dotted key, because a write
    // through the tree would be an integer.
    ExecPythonScript("memory_engines['User'].values['User.SiteID'] = 'not a number'", Engine());
    try {
        (void)ConfigTree->User.SiteID.GetAsInt32();
        FAIL() << "no exception";
    } catch (const EPythonError& e) {
        EXPECT_STREQ(e.what(), "ConfigError: Stored value 'not a number' of User.SiteID is not an integer");
    }
    // The write comes from another thread to show that the failed read left nothing locked. Had it
    // kept its hold on the tree, the writer would wait and join() would never return.
    std::thread writer([] { ConfigTree->User.SiteID.SetAsInt32(12); });
    writer.join();
    EXPECT_EQ(ConfigTree->User.SiteID.GetAsInt32(), 12);
}

TEST_F(ConfigTreeTest, CalculatedKeysReadWhatTheServiceComputes)
{
    TutConfigRootNode& tree = *ConfigTree;
    // Enabled is never written here: it follows Shopper.Type, giving false while that is unset and
    // true once it is 1.
    EXPECT_FALSE(tree.List.Shopper.Enabled.GetAsBoolean());
    tree.List.Shopper.Type.SetAsInt32(1);
    EXPECT_TRUE(tree.List.Shopper.Enabled.GetAsBoolean());
    EXPECT_EQ(tree.List.PostalSort.Periodical.Sack.MaxPapers.GetAsInt32(), 0);
    // Calculated from defaults alone, as nothing below PostalSort has been stored in this test.
    EXPECT_EQ(tree.List.PostalSort.Periodical.Pallet.MinWeightCalculated.GetAsInt32(), 250);
}

TEST_F(ConfigTreeTest, ManyThreadsReadAndWriteThroughOneTree)
{
    std::vector<std::thread> threads;
    // Threads 0 and 2 write while 1 and 3 read, 50 times each, so reads and writes meet in the
    // tree and in the one Python engine.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                if (t % 2 == 0)
                    ConfigTree->User.PreviewWindowW.SetAsInt32(i);
                else
                    (void)ConfigTree->User.AutoSearch.GetAsBoolean();
            }
        });
    for (auto& t : threads) t.join();
    // Both writers count from 0 to 49 and end on 49, so the last write is 49 whichever thread
    // finishes later.
    EXPECT_EQ(ConfigTree->User.PreviewWindowW.GetAsInt32(), 49);
}

// Uses no fixture, so the tree is built but ConfigTree is never set to it.
TEST(ConfigTreeLifeSpan, KeysNeedConfigTree)
{
    // This service gets neither schema nor engines, which is enough because building the tree asks
    // nothing of it.
    TvxConfig config(Engine(), Exchange());
    TutConfigRootNode root(&config);  // building asks the service for nothing
    ASSERT_EQ(ConfigTree, nullptr);
    // Nodes reach their service through their own root, even while ConfigTree is null.
    EXPECT_EQ(root.List.Name.ConfigService(), &config);
    EXPECT_EQ(root.User.ConfigService(), &config);
    try {
        (void)root.List.Name.GetAsString();
        // Reading a value, unlike asking for the service, needs ConfigTree. The error is the C++
        // EVxException with its fixed text, not an error from Python.
        FAIL() << "no exception";
    } catch (const EVxException& e) {
        EXPECT_STREQ(e.what(), "The configuration tree is not available.");
    }
}
