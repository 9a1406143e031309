// The roads of what goes to the service: every task of the secure
// communication runner (the "the tasks" part of utSecureComm.h) checks the
// names and values it will send with the one check,
// TutSecureComm::CheckRemoteNames, before it first talks to the service. A
// task's send path is its body read in order, a helper of the runner it
// calls read in its place: the check must come before the first call that
// connects or sends (Connect, CommonStart, RunCommand, FileStep,
// SendVerifiedFile, ActForSite). A task added without the check fails here,
// named by file and line.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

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

struct TTaskScan {
    std::size_t Tasks = 0;
    int Checked = 0;
    std::vector<std::string> Failures;
};

TTaskScan ScanTasks(const fs::path& root)
{
    TTaskScan scan;
    const std::string header = vxtest::ReadSource(root, "online/tasks/utSecureComm.h").Code();
    const std::size_t first = header.find("void ListCancel();"), last = header.find("private:", first);
    if (first == std::string::npos) {
        scan.Failures.push_back("the tasks of utSecureComm.h were not found");
        return scan;
    }
    std::vector<std::string> tasks;
    static const std::regex task(R"(void\s+(\w+)\s*\(\s*\)\s*;)");
    for (auto it = std::sregex_iterator(header.begin() + std::ptrdiff_t(first), header.begin() + std::ptrdiff_t(last),
                                        task);
         it != std::sregex_iterator(); ++it)
        tasks.push_back(it->str(1));
    scan.Tasks = tasks.size();

    // Every member function of the runner defined in the product's sources.
    std::vector<std::unique_ptr<std::string>> texts;
    TSendPaths paths;
    static const std::regex definition(R"(\bTutSecureComm::(\w+)\s*\([^;{]*\)\s*(const\s*)?\{)");
    for (const std::string& file : vxtest::ProductSources(root)) {
        if (file.rfind("online/", 0) != 0 || fs::path(file).extension() != ".cpp") continue;
        texts.push_back(std::make_unique<std::string>(vxtest::ReadSource(root, file).Code()));
        const std::string& text = *texts.back();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), definition); it != std::sregex_iterator(); ++it) {
            const std::size_t open = std::size_t(it->position(0) + it->length(0) - 1);
            paths.bodies[it->str(1)] = {file, &text, open, BlockEnd(text, open)};
        }
    }

    for (const std::string& name : tasks) {
        if (!paths.bodies.count(name)) {
            scan.Failures.push_back("the task " + name + " has no definition");
            continue;
        }
        std::string where;
        std::set<std::string> walked;
        const int step = paths.FirstStep(name, where, walked);
        if (step > 0) ++scan.Checked;
        if (step < 0)
            scan.Failures.push_back(where + ": the task " + name +
                                    " talks to the service before it checks what it sends; call "
                                    "TutSecureComm::CheckRemoteNames with every name and value first");
        if (step == 0) scan.Failures.push_back("the task " + name + " was not seen to talk to the service");
    }
    return scan;
}

}  // namespace

TEST(OnlineTaskRoads, EveryTaskChecksWhatItSendsBeforeItTalksToTheService)
{
    const TTaskScan scan = ScanTasks(VX_SOURCE_DIR);
    EXPECT_EQ(vxtest::Joined(scan.Failures), "");
    std::cout << "Online tasks: " << scan.Tasks << ", " << scan.Checked
              << " check what they send before they talk to the service\n";
    EXPECT_GE(scan.Tasks, 12u);
}

TEST(OnlineTaskRoads, ATaskThatTalksBeforeItChecksIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // ListCancel connects first and checks after; a comment naming the check does not count.
    const fs::path path = fs::path(scratch.Path()) / "online/tasks/utSecureCommTasks.cpp";
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    in.close();
    const std::string check = "            CheckRemoteNames({WithExtension(fileName, \".zcb\")});\n";
    const std::string start = "            CommonStart(\"ListCancel\", \"Connecting...\", true);\n";
    const std::size_t at = text.find(check + start);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, check.size() + start.size(), "            // CheckRemoteNames(\n" + start + check);
    std::ofstream(path, std::ios::binary) << text;
    const int line = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n')) + 1;

    const TTaskScan scan = ScanTasks(scratch.Path());
    EXPECT_EQ(vxtest::Joined(scan.Failures), "online/tasks/utSecureCommTasks.cpp:" + std::to_string(line) +
                                         ": CommonStart: the task ListCancel talks to the service before it checks "
                                         "what it sends; call TutSecureComm::CheckRemoteNames with every name and "
                                         "value first\n");
}
