// The roads check of the engine's set-up: every program that may open a
// database (the program, its tools, the benchmarks) sets the embedded engine
// up in its main() the one way the program does: PrepareEmbeddedEngine (a
// lock folder of the user's own, not the engine's /tmp/firebird, which a
// Firebird server or the first user to come keeps to itself), or the
// program's own start, RunRoriravidev. The programs that link no engine are
// named below with their reason. A main() added without it fails here with
// its file and line.
#include "testsupport/VxProgramMains.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kSetUps = {"PrepareEmbeddedEngine", "RunRoriravidev"};

const vxtest::TAllowed kWithoutEngine[] = {
    {"tools/print-job/main.cpp", "main()", "the print library alone: links no database engine"},
    {"tools/presort-run/main.cpp", "main()", "the presort engine alone: links no database engine"},
    {"tools/presort-replay/main.cpp", "main()", "the presort engine alone: links no database engine"},
    {"tools/make-postal-tables/main.cpp", "main()", "writes postal table files: links no database engine"},
    {"tools/make-qpv2-folder/MakeQP2Folder.cpp", "main()", "writes QPv2 files: links no database engine"},
    {"tools/make-form-package/main.cpp", "main()", "a build step packing form files: links no database engine"},
    {"tools/form-demo/main.cpp", "main()", "a dialog over a record in memory: links no database engine"},
    {"bench/edoc/EDocBench.cpp", "main()", "an eDoc session with the stand-in: links no database engine"},
    {"bench/edoc-submit/EDocSubmitBench.cpp", "main()", "an eDoc submission: links no database engine"},
    {"bench/marketing-trays/MarketingTraysBench.cpp", "main()", "the presort engine alone: links no database engine"},
    {"bench/periodicals-containers/PeriodicalsContainersBench.cpp", "main()",
     "the presort engine alone: links no database engine"},
    {"bench/periodicals-labels/PeriodicalsLabelsBench.cpp", "main()",
     "the presort engine alone: links no database engine"},
    {"bench/presort/PresortRunBench.cpp", "main()", "runs presort-run: links no database engine"},
    {"bench/print/PrintBench.cpp", "main()", "the print library alone: links no database engine"},
    {"bench/printjob/PrintJobBench.cpp", "main()", "runs print-job: links no database engine"},
    {"bench/reports/RunAllBench.cpp", "main()", "runs the other benchmarks: links no database engine"},
    {"bench/securecomm/SecureCommBench.cpp", "main()", "the secure channel alone: links no database engine"},
    {"bench/statements/StatementBench.cpp", "main()", "the statement writer alone: links no database engine"},
};

struct TScan {
    int Mains = 0;
    int SetUp = 0;
    vxtest::TRoadsVerdict Verdict;
};

TScan ScanMains(const fs::path& root)
{
    TScan scan;
    std::vector<vxtest::TRoad> roads;
    for (const vxtest::TProgramMain& main : vxtest::ProgramMains(root)) {
        ++scan.Mains;
        bool setUp = false;
        for (const vxtest::TCall& call : main.Calls) setUp = setUp || kSetUps.count(vxtest::BaseName(call.Name)) > 0;
        if (setUp) {
            ++scan.SetUp;
            continue;
        }
        roads.push_back({main.File, main.Line, "main()", "a program that does not set the engine up"});
    }
    scan.Verdict = vxtest::JudgeRoads(roads, kWithoutEngine);
    return scan;
}

}  // namespace

TEST(EngineSetUpRoads, EveryProgramSetsTheEngineUpAsTheProgramDoes)
{
    const TScan scan = ScanMains(VX_SOURCE_DIR);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "call PrepareEmbeddedEngine() (platform/fb/VxFBEngine.h) in main(), before any database is opened";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "programs named as linking no engine that set it up now";
    std::cout << "Engine set-up: " << scan.Mains << " programs' main(); " << scan.SetUp << " set the engine up, "
              << scan.Verdict.Allowed << " link no engine" << std::endl;
    EXPECT_GT(scan.SetUp, 20) << "the scan found no main() that sets the engine up: it checks nothing";
}

TEST(EngineSetUpRoads, AProgramWithoutTheSetUpIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProgramSources(VX_SOURCE_DIR, scratch.Path());
    const vxtest::TBypassLine bypasses[] = {
        {"tools/new-tool/main.cpp", "int main(int argc, char** argv) { TPdmList list; list.OpenList(argv[1]); }"},
        {"bench/new/NewBench.cpp", "int main() { TVxFBDatabase db; db.Connect(); PrepareEmbeddedEngine; }"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanMains(scratch.Path());
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}
