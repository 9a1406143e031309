// The roads check of names made from a file's name. A name's extension is
// that of the file's own name: no product code cuts one off by hand, from
// the last dot of a whole path (which may be a folder's, "v1.2/labels"),
// and in the subsystems that write outputs every name made from another
// goes through platform/os/FileNames.h (vxos::FilesBeside, WithExtension,
// WithoutExtension, ExtensionOf), which never names a file in another
// folder nor beside a pipe or a device. Each road that passes by is named
// with its file and line, or among the exceptions below with its reason.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<vxtest::TAllowedGroup> kExceptions = {
    {"foundation/text/VxStrUtil.cpp", "a field named with its table (TABLE.FIELD): no file name", {"upper.rfind('.')"}},
    {"foundation/forms/VxDialog.cpp", "a help key's parent key (a.b.c): no file name", {"working.rfind('.')"}},
    {"session/backup/TPdmBackupServed.cpp",
     "a served list's path as its server spells it, cut after its last slash or backslash first",
     {"name.rfind('.')"}},
    {"reports/gather/archive/ArchivedPostalData.cpp", "the open list's name in the archived lines: no file is named",
     {"std::filesystem::path(Engine().ListFileName).stem()"}},
};

// The subsystems that write outputs: a name made there from another is a
// file beside an output or the output renamed.
const char* const kOutputFolders[] = {"printengine/", "printing/", "presort/outputs/", "reports/", "statements/", "edoc/"};

bool InOutputFolder(const std::string& file)
{
    return std::any_of(std::begin(kOutputFolders), std::end(kOutputFolders),
                       [&](const char* folder) { return file.rfind(folder, 0) == 0; });
}

// A literal that is a dot alone ('.' or "."), or for a set of characters
// (find_last_of) one that holds a dot.
const std::regex kDot(R"(^'\.'$|^"\."$)");
const std::regex kDotInSet(R"(^'\.'$|^"[^"]*\.[^"]*"$)");

std::string CppShape(const vxtest::TCall& call, const std::string& file)
{
    const std::string base = vxtest::BaseName(call.Name);
    const std::vector<std::string>& args = call.Arguments;
    if ((base == "rfind" && !args.empty() && std::regex_match(args[0], kDot)) ||
        ((base == "find_last_of" || base == "find_last_not_of") && !args.empty() && std::regex_match(args[0], kDotInSet)) ||
        ((base == "strrchr" || base == "memrchr") && args.size() > 1 && std::regex_match(args[1], kDot)))
        return "a name cut at its last dot by hand";
    if (InOutputFolder(file) && !call.Receiver.empty() &&
        (base == "replace_extension" || base == "replace_filename" || base == "stem"))
        return "a name made from an output's name past vxos::FilesBeside";
    return "";
}

std::string PythonShape(const vxtest::TCall& call)
{
    const bool fromTheEnd = call.Name == "rfind" || call.Name == "rindex" || call.Name == "rsplit" || call.Name == "rpartition";
    return fromTheEnd && !call.Receiver.empty() && !call.Arguments.empty() &&
                   (call.Arguments[0] == "'.'" || call.Arguments[0] == "\".\"")
               ? "a name cut at its last dot by hand"
               : "";
}

struct Scan {
    int files = 0;
    int throughTheHelper = 0;
    std::vector<vxtest::TRoad> roads;
    vxtest::TRoadsVerdict verdict;
};

Scan ScanProduct(const fs::path& root)
{
    static const std::regex helper(R"(^vxos::(FilesBeside|WithExtension|WithoutExtension|ExtensionOf)$)");
    Scan scan;
    for (const std::string& file : vxtest::ProductSources(root)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        if (source.Sql())
            continue;
        ++scan.files;
        for (const vxtest::TCall& call : source.Calls()) {
            if (std::regex_match(call.Name, helper)) {
                ++scan.throughTheHelper;
                continue;
            }
            const std::string shape = source.Python() ? PythonShape(call) : CppShape(call, file);
            if (!shape.empty())
                scan.roads.push_back(
                    {file, call.Line, call.Receiver.empty() ? call.Text : call.Receiver + "." + call.Text, shape});
        }
    }
    scan.verdict = vxtest::JudgeRoads(scan.roads, vxtest::AllowedCalls(kExceptions));
    return scan;
}

}  // namespace

TEST(FileNameRoads, EveryNameMadeFromAFileNameUsesItsOwnName)
{
    const Scan scan = ScanProduct(VX_SOURCE_DIR);
    ASSERT_GT(scan.files, 500) << "the product sources were not found under " << VX_SOURCE_DIR;
    std::cout << "File name roads: " << scan.files << " product files; " << scan.throughTheHelper
              << " names made through platform/os/FileNames.h; " << scan.roads.size() << " made past it: "
              << scan.verdict.Allowed << " named by the exceptions, " << scan.verdict.Bypasses.size() << " outside"
              << std::endl;
    EXPECT_EQ(vxtest::Joined(scan.verdict.Bypasses), "")
        << "Make the name with vxos::FilesBeside, WithExtension, WithoutExtension or ExtensionOf "
           "(platform/os/FileNames.h), or name the call among the exceptions with its reason.";
    EXPECT_EQ(vxtest::Joined(scan.verdict.Stale), "") << "Exceptions that no longer match anything: take them off the list.";
}

TEST(FileNameRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    const vxtest::TBypassLine bypasses[] = {
        {"printengine/jobs/XMLParser.cpp",
         "std::string A(const std::string& out) { const size_t dot = out.rfind('.'); return out.substr(0, dot); }"},
        {"closeissue/run/CloseSortSteps.cpp",
         "std::string B(const std::string& out) { return out.substr(0, out.find_last_of(\"./\")) + \".log\"; }"},
        {"import/driver/TQP2Import.cpp", "const char* C(const char* out) { return strrchr(out, '.'); }"},
        {"printing/dialogs/TPdgChoosePrinters.cpp",
         "std::string D(std::filesystem::path p) { return p.replace_extension(\".csv\").string(); }"},
        {"reports/engine/runner/ReportArchiveRows.cpp",
         "std::string E(const fs::path& p) { return (p.parent_path() / (p.stem().string() + \"-2\")).string(); }"},
        {"runtime/lib/bypass.py", "stem = path.rsplit('.', 1)[0]"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const Scan scan = ScanProduct(scratch.Path());
    EXPECT_EQ(vxtest::NamedPlaces(scan.verdict), expected) << vxtest::Joined(scan.verdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.verdict.Stale), "");
}
