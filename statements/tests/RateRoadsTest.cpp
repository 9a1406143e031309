// The roads to a statement line's prices: a writer reads a price of the
// rate file only through TVxStatementLineTable::Rate, which refuses a line
// the loaded rate file does not give, so no statement is priced at zero
// from a file that lost lines. This check finds every index into a
// statement line's values (`Values[...]`) in the product: an index of 0 or
// 1 (an amount of the rate file) only in the rate file's own reader, any
// other only where the allow list below names it as a quantity, with its
// reason; every `.Rate(` call is a road through the mechanism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// (file, index) of a read or write of a statement line's values that is the
// mechanism itself or a quantity of the totals.
const std::map<std::pair<std::string, std::string>, std::string> kAllowed = {
    {{"statements/VxStatementRateFile.cpp", "0"}, "the reader stores the line's first amount"},
    {{"statements/VxStatementRateFile.cpp", "1"}, "the reader stores the line's second amount"},
    {{"statements/VxStatementRateFile.cpp", "amount == 0 ? 0 : 1"}, "Rate itself, after the line was found rated"},
    {{"statements/Vx3541StatementJul2026.cpp", "static_cast<std::size_t>(k)"},
     "the writer's quantities, Values[2] to [9]; its prices go through Rate"},
    {{"statements/Vx3602Sections.cpp", "quantity"}, "a LineQuantity, Values[2] to [7]"},
    {{"statements/Vx3602Sections.cpp", "QuantityPieces"}, "the pieces of a line, Values[2]"},
    {{"statements/VxMarketingTotalsJul2026.cpp", "quantity"}, "the totals store a Quantity, Values[2] to [7]"},
    {{"statements/VxMarketingTotalsJul2026.cpp", "Pieces"}, "the sample figures' pieces, Values[2]"},
    {{"statements/VxPeriodicalTotalsJul2026.cpp", "static_cast<std::size_t>(value)"},
     "the totals store a copy count, Values[2] to [9]"},
    {{"statements/VxPeriodicalTotalsJul2026.cpp", "2"}, "the sample figures' copies"},
    {{"statements/VxPeriodicalTotalsJul2026.cpp", "9"}, "the sample figures' addressed pieces"},
};

bool OutsideTheProduct(const fs::path& folder)
{
    const std::string name = folder.filename().string();
    return name == "tests" || name == "tools" || name == "bench" || name == "testsupport" ||
           name.rfind("build", 0) == 0 || name.rfind(".", 0) == 0;
}

// The text without comments (string literals kept), lines kept in place.
std::string WithoutComments(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            out += text[i];
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                out += text[i];
                if (text[i] == '\\' && i + 1 < text.size()) out += text[++i];
            }
            if (i < text.size()) out += text[i];
        } else if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            for (std::size_t j = i; j < std::min(end, text.size()); ++j)
                if (text[j] == '\n') out += '\n';
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(RateRoads, EveryPriceOfAStatementLineIsReadThroughRate)
{
    const fs::path source = vxtest::SourceFolder();
    const std::regex values(R"(\bValues\s*\[\s*([^\]]+?)\s*\])"), rate(R"(\.\s*Rate\s*\()");
    std::set<std::pair<std::string, std::string>> used;
    int roads = 0, throughRate = 0;
    for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && OutsideTheProduct(it->path())) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const std::string file = fs::relative(it->path(), source).generic_string();
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = WithoutComments(bytes.str());
        for (auto m = std::sregex_iterator(text.begin(), text.end(), rate); m != std::sregex_iterator(); ++m)
            ++roads, ++throughRate;
        // Only the statement line table's values: the one other `Values[`
        // of the product is a report attribute table's.
        if (file.rfind("statements/", 0) != 0) continue;
        for (auto m = std::sregex_iterator(text.begin(), text.end(), values); m != std::sregex_iterator(); ++m) {
            ++roads;
            const std::string index = (*m)[1];
            const auto key = std::make_pair(file, index);
            const std::size_t line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + m->position(), '\n')) + 1;
            if (kAllowed.count(key) == 0)
                ADD_FAILURE() << file << ":" << line << ": Values[" << index
                              << "] reads a statement line past TVxStatementLineTable::Rate: read a price through "
                                 "Rate, or name the quantity in the allow list with its reason";
            used.insert(key);
        }
    }
    for (const auto& [key, reason] : kAllowed)
        EXPECT_EQ(used.count(key), 1u) << "stale allow entry " << key.first << " Values[" << key.second << "]: " << reason;
    std::printf("statement line roads: %d found, %d through Rate\n", roads, throughRate);
    EXPECT_GT(throughRate, 0);
}

}  // namespace
