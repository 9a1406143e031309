// The roads check of a run's own files: every place in the product sources
// that appends to a file (a log: fopen "a", an fstream with ios::app,
// open() with O_APPEND or flags the code does not spell out, a QFile
// opened to append, Python's open 'a' and its logging's file handlers)
// goes through the side-file writer (vxos::AppendToSideFile and the calls
// built on it), which refuses a list as the file, or is named below with
// the reason its file can be no list's. The close's mark is written and
// removed through the same writer; every other write of a file meets the
// output roads check. An append added past the writer fails here with its
// file, line and call.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<vxtest::TAllowedGroup> kExceptions = {
    {"platform/os/SideFiles.cpp", "the side-file writer itself",
     {"::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | NoFollowWhereShared(file) | flags, 0666)"}},
    {"platform/os/SharedFolders.cpp", "the program's notes, lock files and leftovers, regular files of its own, "
     "never a run's log beside a list",
     {"::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600)"}},
    {"shell/start/VxProgramEntry.cpp", "the program's own log, roriravidev.log in its temporary folder",
     {"std::ofstream(folder + \"/roriravidev.log\", std::ios::app)"}},
    {"runtime/lib/vxLogging/Python/vx_logger.py", "the program's own logs in its temporary folder",
     {"RotatingFileHandler("}},
    {"printing/engine/TvxParser.cpp", "the code trace, CodeTrace.txt in the program's temporary folder",
     {"std::ofstream out(file, firstLine ? std::ios::trunc : std::ios::app)"}},
    {"runtime/lib/auditlist/auditlist.py", "the list audit's own log, a new file in the program's temporary folder",
     {"open(self.path, 'a', encoding='cp1252', errors='replace')"}},
    {"runtime/lib/listservice.py",
     "the list service's log beside the servicing's work file, which the program names in its temporary folder",
     {"open(self.path, 'a', encoding='cp1252', errors='replace')"}},
    {"import/driver/TConversionLog.cpp",
     "the import tool's conversion log (no verb's): the file it made itself, renamed to \"<list>_cnv.log\"",
     {"open(fileName, std::ios::binary | std::ios::app)"}},
};

const std::vector<std::string> kNotTheProduct = {"bench", "build", "cmake", "db", "docs", "scripts", "testdata",
                                                 "testsupport"};

// The writer's names: a road through it.
const char* const kThroughTheWriter[] = {"AppendToSideFile", "WriteSideFile", "RemoveSideFile", "AppendStringsToFile"};

bool Unknown(const std::string& value) { return vxtest::HasUnknownPiece(value); }

// Flags of open() that append, or that the code does not spell out (a
// choice between spelled-out flags is spelled out).
bool AppendFlags(const std::string& flags)
{
    static const std::regex known(R"(^[A-Z0-9_|:\s]+$)");
    const std::size_t choice = flags.find('?');
    return flags.find("O_APPEND") != std::string::npos ||
           !std::regex_match(flags.substr(choice == std::string::npos ? 0 : choice + 1), known);
}

bool AppendMode(const std::string& value) { return Unknown(value) || value.find('a') != std::string::npos; }

const std::regex kStreamAppend(R"(\b(ios|ios_base)::app\b)");
const std::regex kQtAppend(R"(\b(QIODevice|QIODeviceBase|QFile)::Append\b)");

// What a call does that appends to a file, or "".
std::string CppShape(const vxtest::TCall& call)
{
    const std::string base = vxtest::BaseName(call.Name);
    const bool member = !call.Receiver.empty();
    const std::size_t args = call.Arguments.size();
    const auto anyArgument = [&](const std::regex& pattern) {
        for (const std::string& argument : call.Arguments)
            if (std::regex_search(argument, pattern)) return true;
        return false;
    };
    if (anyArgument(kStreamAppend)) return "a stream opened to append";
    if (anyArgument(kQtAppend)) return "a QFile opened to append";
    if (member || call.Construction) return "";
    if ((base == "fopen" || base == "freopen") && args > 1 && AppendMode(call.ArgumentValues[1]))
        return "fopen to append";
    if (base == "open" && args > 1 && Unknown(call.ArgumentValues[1]) && AppendFlags(call.Arguments[1]))
        return "open to append";
    if (base == "openat" && args > 2 && AppendFlags(call.Arguments[2])) return "open to append";
    return "";
}

std::string PythonShape(const vxtest::TCall& call)
{
    if (call.Name == "open" && (call.Receiver.empty() || call.Receiver == "io" || call.Receiver == "codecs"))
        return vxtest::PythonOpenMode(call, 1).find('a') != std::string::npos ? "open to append" : "";
    if (!call.Receiver.empty() && call.Name == "open")
        return vxtest::PythonOpenMode(call, 0).find('a') != std::string::npos ? "a path opened to append" : "";
    if (call.Name.find("FileHandler") != std::string::npos) return "a log handler appending to its file";
    return "";
}

struct TScan {
    std::vector<vxtest::TRoad> Roads;
    vxtest::TRoadsVerdict Verdict;
    int ThroughTheWriter = 0;
    int Files = 0;
};

TScan ScanProduct(const fs::path& root)
{
    TScan scan;
    for (const std::string& file : vxtest::ProductSources(root, kNotTheProduct)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        if (source.Sql()) continue;
        ++scan.Files;
        for (const vxtest::TCall& call : source.Calls()) {
            const std::string base = vxtest::BaseName(call.Name);
            bool through = false;
            for (const char* name : kThroughTheWriter) through = through || base == name;
            if (through) {
                ++scan.ThroughTheWriter;
                continue;
            }
            const std::string shape = source.Python() ? PythonShape(call) : CppShape(call);
            if (!shape.empty()) scan.Roads.push_back({file, call.Line, call.Text, shape + " past the side-file writer"});
        }
    }
    scan.Verdict = vxtest::JudgeRoads(scan.Roads, vxtest::AllowedCalls(kExceptions));
    return scan;
}

TEST(SideFileRoads, EveryAppendedFileGoesThroughTheSideFileWriter)
{
    const TScan scan = ScanProduct(VX_SOURCE_DIR);
    ASSERT_GT(scan.Files, 500) << "the product sources were not found under " << VX_SOURCE_DIR;
    std::cout << "Side-file roads: " << scan.Files << " product files; " << scan.ThroughTheWriter
              << " calls of the side-file writer; " << scan.Roads.size() << " appends past it: " << scan.Verdict.Allowed
              << " named by the exceptions, " << scan.Verdict.Bypasses.size() << " outside" << std::endl;
    EXPECT_GT(scan.ThroughTheWriter, 5) << "the side-file writer's calls were not found";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "Append to a run's log through vxos::AppendToSideFile (SideFiles.h), or name the call among the "
           "exceptions with the reason its file can be no list.";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "Exceptions that no longer match anything: take them off.";
}

TEST(SideFileRoads, EveryAppendADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    const vxtest::TBypassLine bypasses[] = {
        {"shell/verbs/Bypass.cpp", "void A(const std::string& list) { std::ofstream(list + \".log\", std::ios::app) << 1; }"},
        {"shell/verbs/Bypass.cpp", "FILE* B(const std::string& log) { return std::fopen(log.c_str(), \"ab\"); }"},
        {"shell/verbs/Bypass.cpp", "int C(const char* log, int how) { return ::open(log, how, 0644); }"},
        {"shell/verbs/Bypass.cpp", "void D(std::ofstream& out, const std::string& log) { out.open(log, std::ios_base::app); }"},
        {"shell/verbs/Bypass.cpp", "void E(QFile& log) { log.open(QIODevice::WriteOnly | QIODevice::Append); }"},
        {"runtime/lib/bypass.py", "out = open(list_file + '.log', 'a')"},
        {"runtime/lib/bypass.py", "handler = logging.FileHandler(list_file + '.log')"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanProduct(scratch.Path());
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}

}  // namespace
