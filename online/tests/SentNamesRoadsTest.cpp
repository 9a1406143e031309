// The roads of what goes to the service: every task of the secure
// communication runner (the "the tasks" part of utSecureComm.h) checks the
// names and values it will send with the one check,
// TutSecureComm::CheckRemoteNames, before it first talks to the service. A
// task's send path is its body read in order, a helper of the runner it
// calls read in its place: the check must come before the first call that
// connects or sends (Connect, CommonStart, RunCommand, FileStep,
// SendVerifiedFile, ActForSite). A task added without the check fails here,
// named by file and line.
#include "testsupport/folders/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text without comments, each comment's line breaks kept; literals whole.
std::string WithoutComments(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i];
            out += text[i];
            for (++i; i < text.size() && text[i] != quote; ++i) {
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

// A member function of the runner: its file, and where its body lies.
struct TBody {
    std::string file;
    const std::string* text = nullptr;
    std::size_t begin = 0, end = 0;
};

// The end of the block whose "{" is at `open` (literals skipped).
std::size_t BlockEnd(const std::string& text, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '"' || ch == '\'') {
            for (++i; i < text.size() && text[i] != ch; ++i)
                if (text[i] == '\\') ++i;
        } else if (ch == '{') {
            ++depth;
        } else if (ch == '}' && --depth == 0) {
            return i;
        }
    }
    return text.size();
}

class TSendPaths {
public:
    std::map<std::string, TBody> bodies;

    // How the send path of `name` begins: the check first (+1), a send
    // first (-1, `where` set), or neither (0).
    int FirstStep(const std::string& name, std::string& where, std::set<std::string>& walked) const
    {
        static const std::set<std::string> sends = {"Connect",          "CommonStart", "RunCommand", "FileStep",
                                                    "SendVerifiedFile", "ActForSite"};
        const auto found = bodies.find(name);
        if (found == bodies.end() || !walked.insert(name).second) return 0;
        const TBody& body = found->second;
        static const std::regex call(R"(\b(\w+)\s*\()");
        const auto from = body.text->begin() + std::ptrdiff_t(body.begin);
        const auto to = body.text->begin() + std::ptrdiff_t(body.end);
        for (auto it = std::sregex_iterator(from, to, call); it != std::sregex_iterator(); ++it) {
            const std::string callee = it->str(1);
            if (callee == "CheckRemoteNames") return 1;
            if (sends.count(callee)) {
                const auto at = from + it->position(0);
                where = body.file + ":" + std::to_string(std::count(body.text->begin(), at, '\n') + 1) + ": " +
                        callee;
                return -1;
            }
            if (const int step = FirstStep(callee, where, walked); step != 0) return step;
        }
        return 0;
    }
};

}  // namespace

TEST(OnlineTaskRoads, EveryTaskChecksWhatItSendsBeforeItTalksToTheService)
{
    const fs::path root = vxtest::SourceFolder();
    const std::string header = WithoutComments(ReadText(root / "online/tasks/utSecureComm.h"));
    const std::size_t first = header.find("void ListCancel();"), last = header.find("private:", first);
    ASSERT_NE(first, std::string::npos) << "the tasks of utSecureComm.h were not found";
    std::vector<std::string> tasks;
    static const std::regex task(R"(void\s+(\w+)\s*\(\s*\)\s*;)");
    for (auto it = std::sregex_iterator(header.begin() + std::ptrdiff_t(first), header.begin() + std::ptrdiff_t(last),
                                        task);
         it != std::sregex_iterator(); ++it)
        tasks.push_back(it->str(1));

    // Every member function of the runner defined in the product's sources.
    std::vector<std::unique_ptr<std::string>> texts;
    TSendPaths paths;
    static const std::regex definition(R"(\bTutSecureComm::(\w+)\s*\([^;{]*\)\s*(const\s*)?\{)");
    for (const auto& entry : fs::recursive_directory_iterator(root / "online")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp" ||
            entry.path().parent_path().filename() == "tests")
            continue;
        texts.push_back(std::make_unique<std::string>(WithoutComments(ReadText(entry.path()))));
        const std::string& text = *texts.back();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), definition); it != std::sregex_iterator(); ++it) {
            const std::size_t open = std::size_t(it->position(0) + it->length(0) - 1);
            paths.bodies[it->str(1)] = {fs::relative(entry.path(), root).generic_string(), &text, open,
                                        BlockEnd(text, open)};
        }
    }

    int checked = 0;
    for (const std::string& name : tasks) {
        ASSERT_TRUE(paths.bodies.count(name)) << "the task " << name << " has no definition";
        std::string where;
        std::set<std::string> walked;
        const int step = paths.FirstStep(name, where, walked);
        if (step > 0) ++checked;
        if (step < 0)
            ADD_FAILURE() << where << ": the task " << name
                          << " talks to the service before it checks what it sends; call "
                             "TutSecureComm::CheckRemoteNames with every name and value first";
        if (step == 0) ADD_FAILURE() << "the task " << name << " was not seen to talk to the service";
    }
    std::cout << "Online tasks: " << tasks.size() << ", " << checked
              << " check what they send before they talk to the service\n";
    EXPECT_GE(tasks.size(), 12u);
}
