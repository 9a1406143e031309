// The key catalogue: the tree holds every key under its node with its class,
// the schema file in the program folder describes the same keys with the
// same types (plus the list set-up's own keys), and that file is what the
// key table generates.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ConfigTestSupport.h"
#include "foundation/config/utConfig.h"

using namespace configtest;

namespace {

struct Walk {
    std::vector<std::string> nodes;          // dotted paths in walk order
    std::vector<std::string> emptyNodes;
    std::vector<std::pair<std::string, TConfigKeyClass>> keys;
};

Walk WalkTree(const TutConfigRootNode& root)
{
    Walk walk;
    TConfigTreeVisitor visitor;
    visitor.OnNode = [&](const std::string& path, const TConfigNode& node, int children) {
        EXPECT_EQ(node.ConfigService(), root.ConfigService()) << path;
        walk.nodes.push_back(path);
        if (children == 0) walk.emptyNodes.push_back(path);
    };
    visitor.OnKey = [&](const TConfigType& key, TConfigKeyClass keyClass) {
        EXPECT_EQ(key.ConfigService(), root.ConfigService()) << key.Key();
        walk.keys.emplace_back(key.Key(), keyClass);
    };
    root.VisitChildren(visitor);
    return walk;
}

// "type calculated" of every value key of a schema file, in document order,
// read with the store's own schema reader.
std::vector<std::pair<std::string, std::string>> SchemaKeys(const std::string& file)
{
    ExecPythonScript("import vx_config", Engine());
    const std::string text = ExecPythonExpression(
        "'\\n'.join('%s|%s %s' % (k, i.type, i.calculated) for k, i in vx_config.read_schema(r'" + file +
            "').items())",
        Exchange(), Engine()).ToString();
    std::vector<std::pair<std::string, std::string>> keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto bar = line.find('|');
        keys.emplace_back(line.substr(0, bar), line.substr(bar + 1));
    }
    return keys;
}

const char* SchemaType(TConfigKeyClass keyClass)
{
    switch (keyClass) {
    case TConfigKeyClass::Boolean: return "boolean False";
    case TConfigKeyClass::Int32: return "int32 False";
    case TConfigKeyClass::String: return "string False";
    case TConfigKeyClass::Password: return "password False";
    case TConfigKeyClass::TimeStamp: return "timestamp False";
    case TConfigKeyClass::CalculatedBoolean: return "boolean True";
    case TConfigKeyClass::CalculatedInt32: return "int32 True";
    }
    return "";
}

}  // namespace

TEST(ConfigCatalogue, TreeHoldsEveryKeyAndNode)
{
    const TutConfigRootNode root(nullptr);
    const Walk walk = WalkTree(root);

    EXPECT_EQ(walk.nodes.size(), 250u);
    EXPECT_EQ(walk.keys.size(), 872u);
    std::map<TConfigKeyClass, int> perClass;
    std::map<std::string, std::pair<int, int>> perBranch;  // keys, nodes
    for (const auto& [key, keyClass] : walk.keys) {
        ++perClass[keyClass];
        ++perBranch[key.substr(0, key.find('.'))].first;
    }
    for (const auto& node : walk.nodes) ++perBranch[node.substr(0, node.find('.'))].second;
    EXPECT_EQ(perClass[TConfigKeyClass::String], 466);
    EXPECT_EQ(perClass[TConfigKeyClass::Boolean], 285);
    EXPECT_EQ(perClass[TConfigKeyClass::Int32], 108);
    EXPECT_EQ(perClass[TConfigKeyClass::CalculatedInt32], 9);
    EXPECT_EQ(perClass[TConfigKeyClass::CalculatedBoolean], 2);
    EXPECT_EQ(perClass[TConfigKeyClass::Password], 1);
    EXPECT_EQ(perClass[TConfigKeyClass::TimeStamp], 1);
    EXPECT_EQ(perBranch["List"], std::make_pair(772, 233));
    EXPECT_EQ(perBranch["User"], std::make_pair(85, 13));
    EXPECT_EQ(perBranch["Machine"], std::make_pair(15, 4));

    const std::vector<std::string> empty = {
        "List.Audit.OneTime.ChangeLog.StoredProcedure", "List.Audit.OneTime.ChangeLog.Triggers",
        "List.Audit.OneTime.Renewals", "List.Audit.OneTime.Sampling", "List.Audit.OneTime.Version_1_5",
        "List.Audit.OneTime.Version_1_6_8", "List.PostalSort.Periodical.Sampling.NonLabeled",
        "List.PostalSort.Standard.BundleRoutes.NonLabeled", "List.Publication.SubscriptionContact"};
    EXPECT_EQ(walk.emptyNodes, empty);

    // The walk is depth-first in schema order: List first, its ID first of all, User last.
    EXPECT_EQ(walk.nodes.front(), "List");
    EXPECT_EQ(walk.keys.front().first, "List.ID");
    EXPECT_EQ(walk.keys.back().first, "User.View.AddressGrid.DefaultSaved");
    // A key's name is its node's path and one last segment.
    std::set<std::string> nodes(walk.nodes.begin(), walk.nodes.end());
    for (const auto& [key, keyClass] : walk.keys)
        EXPECT_TRUE(nodes.count(key.substr(0, key.rfind('.')))) << key;
}

TEST(ConfigCatalogue, SchemaDescribesEveryTreeKeyWithItsType)
{
    const TutConfigRootNode root(nullptr);
    const Walk walk = WalkTree(root);
    const auto schema = SchemaKeys(SchemaFile());
    std::map<std::string, std::string> schemaTypes(schema.begin(), schema.end());

    for (const auto& [key, keyClass] : walk.keys) {
        const auto found = schemaTypes.find(key);
        ASSERT_NE(found, schemaTypes.end()) << key;
        EXPECT_EQ(found->second, SchemaType(keyClass)) << key;
    }
    // In the same order, with the list set-up's fourteen keys besides.
    std::vector<std::string> treeOrder, schemaOrder, extra;
    for (const auto& entry : walk.keys) treeOrder.push_back(entry.first);
    std::set<std::string> inTree(treeOrder.begin(), treeOrder.end());
    for (const auto& entry : schema) {
        if (inTree.count(entry.first)) schemaOrder.push_back(entry.first);
        else extra.push_back(entry.first);
    }
    EXPECT_EQ(schemaOrder, treeOrder);
    const std::vector<std::string> listSetupKeys = {
        "List.PostalSort.Periodical.Bundle.MaxPapersAuto", "List.PostalSort.Periodical.Bundle.MaxPapersManual",
        "List.PostalSort.Periodical.Pallet.MaxWeight", "List.PostalSort.Periodical.Pallet.MinWeight",
        "List.PostalSort.Periodical.Sack.MaxPapersAuto", "List.PostalSort.Periodical.Sack.MaxPapersManual",
        "List.PostalSort.Periodical.Tub.MaxPapersAuto", "List.PostalSort.Periodical.Tub.MaxPapersManual",
        "List.PostalSort.Standard.Bundle.MaxPapersAuto", "List.PostalSort.Standard.Bundle.MaxPapersManual",
        "List.PostalSort.Standard.Pallet.MaxWeight", "List.PostalSort.Standard.Pallet.MinWeight",
        "List.PostalSort.Standard.Sack.MaxPapersAuto", "List.PostalSort.Standard.Sack.MaxPapersManual"};
    EXPECT_EQ(extra, listSetupKeys);
}

TEST(ConfigCatalogue, SchemaFileIsWhatTheKeyTableGenerates)
{
    const std::string tools = std::string(VX_SOURCE_DIR) + "/tools/config-keys";
    ExecPythonScript("import sys\nif r'" + tools + "' not in sys.path: sys.path.append(r'" + tools + "')\n"
                     "_writes = sys.dont_write_bytecode\n"
                     "sys.dont_write_bytecode = True  # nothing into the source tree\n"
                     "import GenerateConfig as _gen\n"
                     "sys.dont_write_bytecode = _writes\n"
                     "_nodes, _keys = _gen.read_table(r'" + tools + "/ConfigKeys.txt')\n"
                     "_gen.check(_nodes, _keys)\n",
                     Engine());
    const std::string generated = ExecPythonExpression("_gen.schema_text(_nodes)", Exchange(), Engine()).ToString();
    std::ifstream in(SchemaFile(), std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_TRUE(file.str() == generated)
        << "runtime/vxConfig.xml differs from the key table: run tools/config-keys/GenerateConfig.py "
           "--schema runtime/vxConfig.xml";
}
