// The roads check of list-file replacement: every place in the product
// sources that renames, copies or links a file over or into another name
// (rename, renameat, link, copy_file, fs::copy, CopyFileOver, QFile::copy,
// QFile and QDir rename, os.replace, shutil.copy, Path.replace...) either is
// the one road, ReplaceListFile, which holds the engine's lock on the list's
// file across the replacement, or is named below, one entry a call, with
// the reason its target is never a list. A call is found by what it calls,
// on any object; a replacement added past ReplaceListFile fails here with
// its file, line and call.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vxtest::TAllowed;

namespace {

// The calls allowed outside ReplaceListFile, each with the reason its target is not a list.
const TAllowed kAllowed[] = {
    {"platform/fb/VxListFileReplace.cpp", "std::rename(replacement.c_str(), listFile.c_str())",
     "the one road itself, under the engine's lock on the list"},
    {"session/list/TPdmList.cpp", "CopyFileOver(restored, beside)",
     "a restored list copied to a fresh temporary name beside its list (TemporaryBeside), which then takes the "
     "list's place through ReplaceListFile"},
    {"platform/os/StagedOutput.cpp", "::rename(output->path_.c_str(), output->target_.c_str())",
     "the staged writer's commit: puts in its target's place only an output written through it; its copy of a "
     "file over another, CopyFileOver, is a road read here"},
    {"platform/os/Files.cpp", "renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE)",
     "RenameNoReplace: fails when its target exists, so it replaces no file"},
    {"platform/os/Files.cpp", "link(from.c_str(), to.c_str())",
     "RenameNoReplace where the file system lacks the no-replace flag: a hard link fails when its target exists"},
    {"platform/fb/VxFBLocalName.cpp", "::link(path.c_str(), link.c_str())",
     "the colon-free name the engine opens a list by: a new hard link to the list under a fresh hidden name; a "
     "link never replaces a file"},
    {"platform/fb/VxFBEngine.cpp", "fs::rename(part, copy, ec)",
     "this process's private copy of the program database, put in place in the private temporary folder"},
    {"platform/registry/HiveFile.cpp", "rename(temp.c_str(), path.c_str())",
     "ReplaceFile: a registry hive rewritten whole beside itself"},
    {"foundation/system/VxIniFile.cpp", "std::rename(temporary.c_str(), path_.c_str())",
     "the recent files' settings file (.ini), rewritten whole beside itself"},
    {"import/driver/TConversionLog.cpp", "std::filesystem::rename(fileName_, fileName, ec)",
     "the import's conversion log, moved to the name of the list it logs (_cnv.log)"},
    {"session/backup/TPdmBackup.cpp", "CopyFileOver(held->Path(), copy)",
     "compaction's copy of the list it holds, into a fresh private work file the engine backs up; the list is "
     "replaced through ReplaceListFile under the same hold"},
    {"shell/window/TPfmMainLists.cpp", "fs::rename(backup, fs::path(backup).replace_extension(\".zcr\"), ignored)",
     "a roll-back's close-issue backup, marked as used (.zcr) once restored"},
};

const std::set<std::string> kCppByName = {"rename", "renameat", "renameat2", "link", "linkat", "copy_file",
                                          "CopyFileOver"};
const std::set<std::string> kCppQualified = {"fs::copy", "filesystem::copy", "std::filesystem::copy", "QFile::copy"};
const std::set<std::string> kPythonOs = {"rename", "renames", "replace"};

std::string BaseName(const std::string& name) { return name.substr(name.rfind(':') + 1); }

// What a C++ call does to a file's name, or "" when nothing.
std::string CppShape(const vxtest::TCall& call, const std::set<std::string>& qtFiles)
{
    if (call.Construction) return "";
    const std::string base = BaseName(call.Name);
    if (!call.Receiver.empty()) {
        // QFile's and QDir's rename, on any object; a QFile's copy.
        const bool qtFile = qtFiles.count(call.Receiver) || call.Receiver.rfind("QFile(", 0) == 0;
        if (base == "rename" || (base == "copy" && qtFile)) return "a file renamed or copied";
        return "";
    }
    if (kCppByName.count(base) || kCppQualified.count(call.Name)) return "a file renamed, linked or copied";
    return "";
}

// What a Python call does to a file's name, or "" when nothing. `fromModule`
// gives the module of a name the file imports on its own ("replace": "os").
std::string PythonShape(const vxtest::TCall& call, const std::map<std::string, std::string>& fromModule)
{
    const auto imported = fromModule.find(call.Name);
    const std::string module =
        call.Receiver.empty() && imported != fromModule.end() ? imported->second : call.Receiver;
    if (module == "os" && kPythonOs.count(call.Name)) return "a file renamed";
    if (module == "shutil" && (call.Name == "move" || call.Name.rfind("copy", 0) == 0)) return "a file moved or copied";
    // A path moved over another: Path.replace(target), Path.rename(target);
    // a string's replace takes two.
    if (!call.Receiver.empty() && (call.Name == "replace" || call.Name == "rename") && call.Arguments.size() == 1)
        return "a path replaced";
    return "";
}

struct TScan {
    std::vector<vxtest::TRoad> Roads;
    vxtest::TRoadsVerdict Verdict;
    int ThroughTheRoad = 0;  // calls of ReplaceListFile
    int Files = 0;
};

TScan ScanProduct(const fs::path& root)
{
    TScan scan;
    for (const std::string& file : vxtest::ProductSources(root)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        if (source.Sql()) continue;
        ++scan.Files;
        std::set<std::string> qtFiles;
        std::map<std::string, std::string> fromModule;
        for (const vxtest::TCall& made : source.Constructions("QFile"))
            if (!made.Variable.empty()) qtFiles.insert(made.Variable);
        for (const auto& [name, at] : source.Imports())
            if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
                fromModule[name.substr(dot + 1)] = name.substr(0, dot);
        for (const vxtest::TCall& call : source.Calls()) {
            if (!call.Construction && call.Receiver.empty() && BaseName(call.Name) == "ReplaceListFile") {
                ++scan.ThroughTheRoad;
                continue;
            }
            const std::string shape = source.Python() ? PythonShape(call, fromModule) : CppShape(call, qtFiles);
            if (!shape.empty()) scan.Roads.push_back({file, call.Line, call.Text, shape + " past ReplaceListFile"});
        }
    }
    scan.Verdict = vxtest::JudgeRoads(scan.Roads, kAllowed);
    return scan;
}

}  // namespace

TEST(ListFileRoads, EveryFileReplacementThatCanHitAListGoesThroughReplaceListFile)
{
    const TScan scan = ScanProduct(VX_SOURCE_DIR);
    ASSERT_GT(scan.Files, 500) << "the product sources were not found under " << VX_SOURCE_DIR;
    std::cout << "List file roads: " << scan.Files << " product files; " << scan.ThroughTheRoad
              << " calls of ReplaceListFile; " << scan.Roads.size() << " renames, links and copies of a file, "
              << scan.Verdict.Allowed << " of them named with the reason their target is no list" << std::endl;
    EXPECT_GE(scan.ThroughTheRoad, 4) << "the roads through ReplaceListFile were not found";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "Replace a list's file through ReplaceListFile (platform/fb/VxListFileReplace.h), or name the call "
           "among the exceptions with the reason its target is never a list.";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "Exceptions that no longer match anything: take them off the list.";
}

TEST(ListFileRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // (file, line added at its end): each puts a file in a list's place past ReplaceListFile.
    const std::pair<const char*, const char*> bypasses[] = {
        {"session/list/ListSwap.cpp", "void A(const QString& work, const QString& listPath) { QFile::rename(work, listPath); }"},
        {"session/list/ListSwap.cpp",
         "void B(const fs::path& backup, const fs::path& list) { fs::copy_file(backup, list, fs::copy_options::overwrite_existing); }"},
        {"session/list/ListSwap.cpp",
         "void C(const std::string& work, const std::string& list) { const char* from = work.c_str(); const char* to = "
         "list.c_str(); std::rename(from, to); }"},
        {"session/list/ListSwap.cpp", "void D(const QString& backup, const QString& list) { QFile file(backup); file.copy(list); }"},
        {"session/list/ListSwap.cpp", "void E(const QString& work, const QString& list) { QDir().rename(work, list); }"},
        {"session/list/ListSwap.cpp", "int F(const char* work, const char* list) { return ::link(work, list); }"},
        {"session/list/ListSwap.cpp", "int G(int folder, const char* work, const char* list) { return renameat(folder, work, folder, list); }"},
        {"session/list/ListSwap.cpp",
         "void H(const fs::path& backup, const fs::path& list) { fs::copy(backup, list, fs::copy_options::overwrite_existing); }"},
        {"import/driver/ImportPlace.cpp", "void Put(const std::string& work, const std::string& list) { CopyFileOver(work, list); }"},
        // The one CopyFileOver its entry allows, written once more in the same file.
        {"session/list/TPdmList.cpp",
         "void Again(const std::string& restored, const std::string& beside) { CopyFileOver(restored, beside); }"},
        {"runtime/lib/listservice.py", "os.replace(work, listPath)"},
        {"runtime/lib/listservice.py", "Path(work).replace(listPath)"},
        {"runtime/lib/listservice.py", "shutil.copyfile(backup, listPath)"},
        {"runtime/lib/listplace.py", "from shutil import move; move(work, listPath)"},
    };
    std::map<std::string, std::string> texts;
    std::set<std::string> expected;
    for (const auto& [file, line] : bypasses) {
        if (!texts.count(file)) {
            std::ifstream in(fs::path(scratch.Path()) / file, std::ios::binary);
            texts[file] = std::string(std::istreambuf_iterator<char>(in), {});
            if (!texts[file].empty() && texts[file].back() != '\n') texts[file] += '\n';
        }
        std::string& text = texts[file];
        text += std::string(line) + "\n";
        expected.insert(std::string(file) + ":" + std::to_string(std::count(text.begin(), text.end(), '\n')));
    }
    for (const auto& [file, text] : texts) std::ofstream(fs::path(scratch.Path()) / file, std::ios::binary) << text;
    const TScan scan = ScanProduct(scratch.Path());
    std::set<std::string> named;
    for (const std::string& bypass : scan.Verdict.Bypasses) named.insert(bypass.substr(0, bypass.find(": ")));
    EXPECT_EQ(named, expected) << vxtest::Joined(scan.Verdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}
