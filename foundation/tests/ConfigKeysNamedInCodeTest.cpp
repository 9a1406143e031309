// Every configuration key the product names by its dotted text
// ("User.SecureComm.Host") is one the schema file defines: a key the schema
// lacks raises "Unknown configuration key" only when its road runs, which
// may be on a user's machine. A text ending in "." starts a key's name made
// at run time ("List.Newspaper.Schedule.Days." + day); some key must begin so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The dotted names of the schema's keys and nodes.
std::set<std::string> SchemaKeys(const std::string& file)
{
    static const std::regex tag(R"re(<key\s+name="([^"]*)"[^>]*?(/?)>|</key>)re");
    const std::string text = ReadAll(file);
    std::set<std::string> keys;
    std::vector<std::string> path;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), tag); m != std::sregex_iterator(); ++m) {
        if (m->str() == "</key>") {
            path.pop_back();
            continue;
        }
        std::string name;
        for (const std::string& node : path)
            name += node + ".";
        keys.insert(name + (*m)[1].str());
        if ((*m)[2].str().empty())
            path.push_back((*m)[1].str());
    }
    return keys;
}

bool Product(const fs::path& relative)
{
    static const std::set<std::string> notTheProduct = {"bench", "cmake", "db", "docs", "scripts", "testdata",
                                                        "testsupport"};
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name[0] == '.' || name == "tests" || name.rfind("build", 0) == 0 ||
            notTheProduct.count(name))
            return false;
    }
    return true;
}

}  // namespace

TEST(ConfigKeysNamedInCode, EachIsDefinedInTheSchemaFile)
{
    const std::set<std::string> keys = SchemaKeys(std::string(VX_SOURCE_DIR) + "/runtime/vxConfig.xml");
    ASSERT_GT(keys.size(), 1000u);
    // A whole text literal, not a piece joined to another ("..." + x + "...").
    static const std::regex named(R"re((?:^|[^+\s]\s*)"((?:List|User|Machine)\.[^"\\]+)"(?!\s*\+))re");
    int names = 0;
    std::string unknown;
    const fs::path root = VX_SOURCE_DIR;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (!Product(relative)) {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        const std::string extension = relative.extension().string();
        if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".py"))
            continue;
        // What comments say of keys ("List.Prune.<config>") names none.
        static const std::regex cppComment(R"(//[^\n]*|/\*[\s\S]*?\*/)"), pythonComment(R"(#[^\n]*)");
        const std::string code =
            std::regex_replace(ReadAll(it->path()), extension == ".py" ? pythonComment : cppComment, " ");
        for (auto m = std::sregex_iterator(code.begin(), code.end(), named); m != std::sregex_iterator(); ++m) {
            const std::string key = (*m)[1].str();
            ++names;
            const bool prefix = key.back() == '.';
            const auto at = keys.lower_bound(key);
            const bool defined = prefix ? at != keys.end() && at->rfind(key, 0) == 0 : keys.count(key) > 0;
            if (!defined)
                unknown += relative.generic_string() + ": " + key + "\n";
        }
    }
    std::cout << names << " configuration keys named in the product; " << keys.size() << " in the schema file"
              << std::endl;
    EXPECT_GT(names, 1000);
    EXPECT_EQ(unknown, "") << "Name a key runtime/vxConfig.xml defines (tools/config-keys/ConfigKeys.txt makes it).";
}
