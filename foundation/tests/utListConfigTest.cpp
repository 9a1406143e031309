// The second configuration tree: its shape against the program's tree (the
// fourteen list set-up keys and nothing else more), and values written
// through it read back through the program's tree on the same list database.
#include "ConfigTestSupport.h"

#include "foundation/config/TvxConfig.h"
#include "foundation/config/utConfig.h"
#include "foundation/config/utListConfig.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "testsupport/VxTestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

using namespace configtest;
namespace fs = std::filesystem;

namespace {

const char* const kListSetupKeys[] = {
    "List.PostalSort.Periodical.Bundle.MaxPapersAuto", "List.PostalSort.Periodical.Bundle.MaxPapersManual",
    "List.PostalSort.Periodical.Sack.MaxPapersAuto",   "List.PostalSort.Periodical.Sack.MaxPapersManual",
    "List.PostalSort.Periodical.Tub.MaxPapersAuto",    "List.PostalSort.Periodical.Tub.MaxPapersManual",
    "List.PostalSort.Periodical.Pallet.MinWeight",     "List.PostalSort.Periodical.Pallet.MaxWeight",
    "List.PostalSort.Standard.Bundle.MaxPapersAuto",   "List.PostalSort.Standard.Bundle.MaxPapersManual",
    "List.PostalSort.Standard.Sack.MaxPapersAuto",     "List.PostalSort.Standard.Sack.MaxPapersManual",
    "List.PostalSort.Standard.Pallet.MinWeight",       "List.PostalSort.Standard.Pallet.MaxWeight",
};

std::string StoredText(const std::string& list, const std::string& key)
{
    TVxFBDatabase db;
    db.DatabaseName = list;
    db.Connect();
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    q.SetSQL("select * from TBL_CONFIG where KEY_NAME = :KEY_NAME");
    q.ParamByName("KEY_NAME").SetAsString(key);
    q.ExecQuery();
    if (q.Eof()) return "<none>";
    for (int i = 0; i < q.FieldCount(); ++i) {
        if (q.Fields(i).FieldName() != "KEY_NAME" && q.Fields(i).FieldName() != "CONFIG_ID") return q.Fields(i).AsString();
    }
    return "<none>";
}

// The program's service and tree over a list, as start-up and the opening
// of a list leave them; the hives in the test's own folders.
class ListConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit().constData(), 1);
        setenv("VX_MACHINE_DIR", home.filePath("machine").toLocal8Bit().constData(), 1);
        list = RestoreTestList(home.filePath("Weekly.zcl").toStdString());
        program = std::make_unique<TvxConfig>(Engine(), Exchange());
        program->SetSchema(SchemaFile());
        program->AddEngine("winreg", "User", "HKCU", TListConfigSession::kRegistryPath);
        program->AddEngine("winreg", "Machine", "HKLM", TListConfigSession::kRegistryPath);
        program->AddEngine("fdbreg", "List", "", "");
        tree = std::make_unique<TutConfigRootNode>(program.get());
        ConfigTree = tree.get();
        program->ChangeDatabase("List", list, "", "");
    }
    void TearDown() override
    {
        program->ChangeDatabase("List", "", "", "");
        ConfigTree = nullptr;
    }

    QTemporaryDir home;
    std::string list;
    std::unique_ptr<TvxConfig> program;
    std::unique_ptr<TutConfigRootNode> tree;
};

// Every key of a tree by dotted name with its key class (as an integer).
template <class Root, class Visitor>
std::map<std::string, int> KeysOf(const Root& root)
{
    std::map<std::string, int> keys;
    Visitor visitor;
    visitor.OnKey = [&](const auto& key, auto keyClass) { keys[key.Key()] = static_cast<int>(keyClass); };
    root.VisitChildren(visitor);
    return keys;
}

}  // namespace

TEST_F(ListConfigTest, HoldsTheProgramsKeysAndTheFourteenListSetupKeys)
{
    utListConfig::TutListConfigRootNode second(program.get());
    std::map<std::string, int> secondKeys = KeysOf<utListConfig::TutListConfigRootNode, utListConfig::TConfigTreeVisitor>(second);
    const std::map<std::string, int> firstKeys = KeysOf<TutConfigRootNode, TConfigTreeVisitor>(*tree);
    for (const char* key : kListSetupKeys) {
        EXPECT_EQ(firstKeys.count(key), 0u) << key;
        EXPECT_EQ(secondKeys.erase(key), 1u) << key;
    }
    // The rest key for key, class for class (both enumerations list the classes in one order).
    EXPECT_EQ(secondKeys, firstKeys);

    int nodes = 0;
    utListConfig::TConfigTreeVisitor count;
    count.OnNode = [&](const std::string&, const utListConfig::TConfigNode&, int) { ++nodes; };
    second.VisitChildren(count);
    EXPECT_EQ(nodes, 250);
    // The set-up keys stand beside the calculated ones, in order.
    EXPECT_EQ(second.List.PostalSort.Periodical.Tub.MaxPapersAuto.Key(), "List.PostalSort.Periodical.Tub.MaxPapersAuto");
    EXPECT_EQ(second.List.PostalSort.Standard.Tub.MaxPapersManual.Key(), "List.PostalSort.Standard.Tub.MaxPapersManual");
}

TEST_F(ListConfigTest, WritesThroughTheSecondTreeReadBackThroughTheFirst)
{
    {
        TListConfigSession session(Engine(), Exchange(), SchemaFile(), list);
        EXPECT_EQ(ListConfigTree, &session.Tree());
        auto& bundle = session.Tree().List.PostalSort.Periodical.Bundle;
        bundle.MaxPapersAuto.SetAsBoolean(false);
        bundle.MaxPapersManual.SetAsInt32(40);
        // The calculated key reads the stored settings through either tree.
        EXPECT_EQ(bundle.MaxPapers.GetAsInt32(), 40);
        EXPECT_EQ(ConfigTree->List.PostalSort.Periodical.Bundle.MaxPapers.GetAsInt32(), 40);
        session.Tree().List.PostalSort.Standard.Pallet.MaxWeight.SetAsInteger(1800);
        EXPECT_EQ(ConfigTree->List.PostalSort.Standard.Pallet.MaxWeightCalculated.GetAsInt32(), 1800);

        // And the other way round, on keys both trees have.
        ConfigTree->List.Name.SetAsString("Weekly Gazette");
        EXPECT_EQ(session.Tree().List.Name.GetAsString(), "Weekly Gazette");
        // The time-stamp key is its stored text here.
        session.Tree().List.Service.LastSuccess.SetAsString("2024-03-05T14:07:09.250");
        EXPECT_DOUBLE_EQ(ConfigTree->List.Service.LastSuccess.GetAsTimeStamp(),
                         EncodeDate(2024, 3, 5) + (14 * 3600 + 7 * 60 + 9.25) / 86400.0);
    }
    // The session is over: its tree is gone, the program's tree works on.
    EXPECT_EQ(ListConfigTree, nullptr);
    EXPECT_EQ(ConfigTree->List.PostalSort.Periodical.Bundle.MaxPapers.GetAsInt32(), 40);
    EXPECT_EQ(program->GetConfigValue("List.PostalSort.Periodical.Bundle.MaxPapersManual").AsInt32(), 40);
    EXPECT_EQ(StoredText(list, "List.PostalSort.Periodical.Bundle.MaxPapersManual"), "40");
    EXPECT_EQ(StoredText(list, "List.PostalSort.Periodical.Bundle.MaxPapersAuto"), "False");
}

TEST_F(ListConfigTest, ListKeysAnswerOnlyOnceTheDatabaseIsBound)
{
    TvxConfig service(Engine(), Exchange());
    service.SetSchema(SchemaFile());
    service.AddEngine("winreg", "User", "HKCU", TListConfigSession::kRegistryPath);
    service.AddEngine("winreg", "Machine", "HKLM", TListConfigSession::kRegistryPath);
    utListConfig::TutListConfigRootNode second(&service);
    ListConfigTree = &second;
    service.AddEngine("fdbreg", "List", "", "");

    ConfigTree->User.Initials.SetAsString("JQP");
    EXPECT_EQ(second.User.Initials.GetAsString(), "JQP");
    EXPECT_THROW(second.List.PostalSort.Periodical.Sack.MaxPapersManual.GetAsInt32(), EVxException);
    service.ChangeDatabase("List", list, second.User.Multiuser.User.GetAsString(), second.User.Multiuser.Password.GetAsString());
    EXPECT_EQ(second.List.PostalSort.Periodical.Sack.MaxPapersManual.GetAsInt32(), 150);

    service.ChangeDatabase("List", "", "", "");
    ListConfigTree = nullptr;
    // Without a second tree its keys have no lock to take; the first tree's keys work.
    EXPECT_THROW(second.User.Initials.GetAsString(), EVxException);
    EXPECT_EQ(ConfigTree->User.Initials.GetAsString(), "JQP");
}
