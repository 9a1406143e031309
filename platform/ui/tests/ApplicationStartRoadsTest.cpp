// The roads check of the application's start: every application object of
// a program that may touch a display (QApplication, QGuiApplication, or a
// kind of its own made from one) is made through the one start,
// vxui::TStartedApplication (platform/ui/ApplicationStart.h): offscreen
// where no window is needed, else the whole connection under a limit, an
// end signal during it ending the run, and the display's loss watched. One
// made past it fails here with its file, line and construction.
#include "testsupport/VxProgramMains.h"
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Nothing is exempt: an entry would name file, construction and reason.
const std::vector<vxtest::TAllowed> kAllowed;

const std::regex kKindOfApplication(R"(\bclass\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:QApplication|QGuiApplication)\b)");
const std::regex kThroughTheStart(R"(\bTStartedApplication\s*<)");

// The product's sources and the programs' (tools, benchmarks), each once.
std::vector<std::string> Sources(const fs::path& root)
{
    std::set<std::string> files;
    for (const std::string& file : vxtest::ProductSources(root)) files.insert(file);
    for (const std::string& file : vxtest::ProgramSources(root)) files.insert(file);
    return {files.begin(), files.end()};
}

struct TScan {
    int ThroughTheStart = 0;
    int Raw = 0;
    vxtest::TRoadsVerdict Verdict;
};

TScan ScanApplications(const fs::path& root)
{
    const std::vector<std::string> files = Sources(root);
    // Only the files that name an application kind are read for its constructions.
    std::vector<vxtest::TVxSource> naming;
    std::set<std::string> kinds = {"QApplication", "QGuiApplication"};
    for (const std::string& file : files) {
        vxtest::TVxSource source = vxtest::ReadSource(root, file);
        const std::string& code = source.Code();
        if (code.find("Application") == std::string::npos) continue;
        for (std::sregex_iterator it(code.begin(), code.end(), kKindOfApplication), end; it != end; ++it)
            kinds.insert((*it)[1].str());
        naming.push_back(std::move(source));
    }
    TScan scan;
    std::vector<vxtest::TRoad> raw;
    for (const vxtest::TVxSource& source : naming) {
        const std::string& code = source.Code();
        scan.ThroughTheStart += static_cast<int>(
            std::distance(std::sregex_iterator(code.begin(), code.end(), kThroughTheStart), std::sregex_iterator()));
        for (const std::string& kind : kinds)
            if (code.find(kind) != std::string::npos)
                for (const vxtest::TCall& made : source.Constructions(kind))
                    raw.push_back({source.File(), made.Line, made.Text, "makes an application object past the one start"});
    }
    scan.Raw = static_cast<int>(raw.size());
    scan.Verdict = vxtest::JudgeRoads(raw, kAllowed);
    return scan;
}

}  // namespace

TEST(ApplicationStartRoads, EveryApplicationObjectIsMadeThroughTheOneStart)
{
    const TScan scan = ScanApplications(VX_SOURCE_DIR);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "make the application object through vxui::TStartedApplication (platform/ui/ApplicationStart.h)";
    std::cout << "Application starts: " << scan.ThroughTheStart << " through the one start, " << scan.Raw
              << " made past it" << std::endl;
    EXPECT_GT(scan.ThroughTheStart, 5) << "the scan found no start: it checks nothing";
}

TEST(ApplicationStartRoads, AnApplicationMadePastTheStartIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    vxtest::CopyProgramSources(VX_SOURCE_DIR, scratch.Path());
    const vxtest::TBypassLine bypasses[] = {
        {"tools/new-tool/main.cpp", "int main(int argc, char** argv) { QApplication app(argc, argv); }"},
        {"bench/new/NewBench.cpp", "int Run(int& argc, char** argv) { auto app = std::make_unique<QGuiApplication>(argc, argv); }"},
        {"shell/start/Other.cpp", "class TOwnApplication : public QApplication { using QApplication::QApplication; };\n"
                                  "int Start(int& argc, char** argv) { TOwnApplication application(argc, argv); }"},
        {"import/driver/Other.cpp", "void Show(int& argc, char** argv) { new QApplication(argc, argv); }"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanApplications(scratch.Path());
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
}
