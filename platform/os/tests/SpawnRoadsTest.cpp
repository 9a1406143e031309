// The roads check of started programs: every place in the product sources
// that starts another program goes through the one spawner (vxos::Spawn and
// the calls built on it, which close every descriptor but the standard
// three in the started program); the spawner's own call is the one raw
// start. A program started past it (QProcess, fork and exec, system, popen,
// posix_spawn, Python's subprocess) would inherit the list files and server
// connections this program holds; it fails here with its file, line and call.
#include "testsupport/VxProgramStarts.h"
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

const vxtest::TAllowed kRawStarts[] = {
    {"platform/os/Processes.cpp", "posix_spawnp(&pid, argv[0]", "the one spawner"},
};

struct TScan {
    int ThroughTheSpawner = 0;
    int Raw = 0;
    vxtest::TRoadsVerdict Verdict;
};

TScan ScanRawStarts(const std::filesystem::path& root)
{
    TScan scan;
    std::vector<vxtest::TRoad> raw;
    for (const std::string& file : vxtest::ProductSources(root))
        for (vxtest::TProgramStart& start : vxtest::ProgramStarts(vxtest::ReadSource(root, file))) {
            if (!start.Raw) {
                ++scan.ThroughTheSpawner;
                continue;
            }
            start.Road.What = "starts a program past the spawner";
            raw.push_back(std::move(start.Road));
        }
    scan.Raw = static_cast<int>(raw.size());
    scan.Verdict = vxtest::JudgeRoads(raw, kRawStarts);
    return scan;
}

}  // namespace

TEST(SpawnRoads, EveryStartedProgramGoesThroughTheOneSpawner)
{
    const TScan scan = ScanRawStarts(VX_SOURCE_DIR);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "start a program through vxos::Spawn or vxos::StartProgram (platform/os/Processes.h), which close every "
           "descriptor but the standard three";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "allowed raw starts that start nothing any more";
    std::cout << "started programs: " << scan.Raw << " raw starts (the spawner's own among them), "
              << scan.ThroughTheSpawner << " starts through the spawner\n";
    EXPECT_GT(scan.ThroughTheSpawner, 5) << "the scan found no start through the spawner: it checks nothing";
}

TEST(SpawnRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    const vxtest::TBypassLine bypasses[] = {
        {"platform/os/Bypass.cpp", "int A(const std::string& line) { return std::system(line.c_str()); }"},
        {"platform/os/Bypass.cpp", "void B(const QString& p) { QProcess run; run.start(p, {}); }"},
        {"platform/os/Bypass.cpp", "void C(QObject* o) { auto* run = new QProcess(o); run->start(\"lp\", {}); }"},
        {"platform/os/Bypass.cpp", "bool D(const QString& p) { return QProcess::startDetached(p, {}); }"},
        {"platform/os/Bypass.cpp", "int E(pid_t* pid, char** argv) { return posix_spawn(pid, argv[0], 0, 0, argv, environ); }"},
        {"platform/os/Bypass.cpp", "void F(char** argv) { if (::fork() == 0) execvp(argv[0], argv); }"},
        {"platform/os/Bypass.cpp", "FILE* G(const char* line) { return popen(line, \"r\"); }"},
        // A second raw start in the spawner's own file: its entry allows one.
        {"platform/os/Processes.cpp", "pid_t Again(pid_t* pid, char** argv) { return posix_spawnp(&pid, argv[0], 0, 0, argv, environ); }"},
        {"runtime/lib/bypass.py", "subprocess.run(['lp', path])"},
        {"runtime/lib/bypass.py", "import subprocess as sp"},
        {"runtime/lib/bypass.py", "os.system('lp ' + path)"},
        {"runtime/lib/bypass.py", "os.execvp('lp', ['lp', path])"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanRawStarts(scratch.Path());
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}
