// The roads check of the system's outputs: every place in the product
// sources that creates, replaces or removes a file, or hands a job to a
// print queue, goes through the staged writer (vxos::StagedOutput,
// vxspool::QueueJob) or is named, file and call, among the exceptions
// below with its reason; so every output meets the writer's refusal of a
// list or the standard error as its target. Every program opens its
// standard descriptors first, and every program that writes to standard
// output checks it to its end. A road is found by what the call does, on
// any object and with its mode in a variable too; a road added past the
// writer fails here with its file, line and call.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The raw calls that are the mechanism or are exempt, and why: each names
// its file and the calls it allows, by their text (white space run
// together, as a failure prints it). A new call in one of these files fails
// like any other, and a call named here that no longer stands in its file
// fails as stale.
const std::vector<vxtest::TAllowedGroup> kExceptions = {
    // The mechanism.
    {"platform/os/StagedOutput.cpp", "the staged writer itself",
     {"::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)", "::mkostemp(pattern.data(), O_CLOEXEC)", "::mkostemp(pattern.data(), O_CLOEXEC)",
      "::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)", "::unlink(pattern.c_str())",
      "::rename(output->path_.c_str(), output->target_.c_str())", "::unlink(file.c_str())",
      "::unlink(path_.c_str())", "::unlink(path.c_str())"}},
    {"platform/os/StagedOutput.cpp", "a folder's lock file in the user's private folder, removed by its last holder",
     {"::unlink(path_.c_str())"}},
    {"platform/os/SharedFolders.cpp", "notes, lock files and leftovers, opened as regular files only, never through a link",
     {"::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600)"}},
    {"platform/os/Paths.cpp", "the program's private temporary folder, made anew when others hold its names",
     {"mkdtemp(pattern.data())", "rmdir(pattern.c_str())"}},
    {"platform/os/SideFiles.cpp", "the side-file writer: a run's logs and marks, appended or written, never onto a list",
     {"::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | NoFollowWhereShared(file) | flags, 0666)", "::unlink(file.c_str())"}},
    {"platform/os/StandardOutput.cpp", "a standard descriptor the run was started without, opened on /dev/null",
     {"::open(\"/dev/null\", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY)"}},
    {"platform/os/OutputGate.cpp",
     "the output gate: removes the staged files of a run an end signal ends (RemoveStagedFiles, and the signal's own "
     "handler)",
     {"::unlink(path.c_str())", "::unlink(path.c_str())"}},
    {"platform/os/Files.cpp", "the writer's primitives: unique names, a rename that never replaces",
     {"mkstemps(buffer.data(), static_cast<int>(suffix.size()))",
      "renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE)", "link(from.c_str(), to.c_str())",
      "unlink(from.c_str())"}},
    {"platform/os/Files.cpp", "a held note (who holds a list): removed when released", {"unlink(path.c_str())"}},
    {"platform/spool/QueueJob.cpp", "the queue side of the writer: one Print-Job request with the whole document",
     {"cupsSendRequest(http_, request, resource.c_str(), length)"}},
    // Logs and traces, appended or written for support.
    {"platform/crash/CrashReport.cpp", "the crash log, made anew for its report, readable by its owner alone",
     {"::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)",
      "::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)"}},
    {"shell/start/VxProgramEntry.cpp", "the program's log of a start that failed",
     {"std::ofstream(folder + \"/roriravidev.log\", std::ios::app)"}},
    {"shell/testbed/TPfmTestBed.cpp", "the readiness test bed's log",
     {"std::ofstream out(file, std::ios::binary | std::ios::trunc)"}},
    {"printing/engine/TvxParser.cpp", "the code trace of the support run modes",
     {"std::ofstream out(file, firstLine ? std::ios::trunc : std::ios::app)"}},
    {"shell/window/TPfmMainLists.cpp", "a verb's log (beside its list, or in Logs of the user's data folder), appended",
     {"AppendStringsToFile(shown, automationLogFile_)"}},
    {"import/driver/TConversionLog.h", "the import's conversion log", {"std::ofstream out_"}},
    {"import/driver/TConversionLog.cpp", "the import's conversion log, renamed when the list's name is known",
     {"std::filesystem::rename(fileName_, fileName, ec)", "std::filesystem::remove(fileName_, ignored)"}},
    {"edoc/periodicals/PeriodicalRun.cpp", "the eDoc run's command log",
     {"std::ofstream out(LogFolder + CommandLogFileName, std::ios::binary | std::ios::trunc)"}},
    {"edoc/submission/MailingSubmission.cpp", "the postage table an eDoc submission logs for support",
     {"std::ofstream out(d_.LogFolder + \"bfr_pstltbl1_wrd.txt\", std::ios::binary | std::ios::trunc)"}},
    {"reports/gather/run/GatherState.cpp", "a gathering's traces, only into the report debug folder",
     {"std::ofstream out(ReportDebugFolder + name, std::ios::binary | std::ios::trunc)"}},
    {"reports/gather/statements/PostageStatementData.cpp", "a statement run's trace, only into the report debug folder",
     {"std::ofstream freeze"}},
    {"runtime/lib/auditlist/auditlist.py", "the list audit's log",
     {"open(self.path, 'a', encoding='cp1252', errors='replace')"}},
    {"runtime/lib/listservice.py", "the list service's log", {"open(self.path, 'a', encoding='cp1252', errors='replace')"}},
    {"runtime/lib/listservice.py", "the list service's export: a private work file the service uploads",
     {"open(filePath, 'w', encoding='cp1252', errors='replace', newline='')"}},
    {"session/python/VxListAudit.cpp", "the list audit's own log in the program's temporary folder, removed after it",
     {"std::filesystem::remove(file, ignored)"}},
    {"online/tasks/utSecureComm.cpp", "the secure channel's status log, started afresh", {"std::remove(StatusLogFile.c_str())"}},
    // Private temporary files.
    {"base/VxRecordFile.cpp", "the rest of a piped input spooled to a private file, unnamed at once",
     {"::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)", "::mkostemp(pattern.data(), O_CLOEXEC)",
      "::unlink(pattern.c_str())"}},
    {"printengine/core/PageSpool.cpp", "the page spool: a private file, unnamed at once",
     {"mkostemp(name.data(), O_CLOEXEC)", "::unlink(name.c_str())"}},
    {"printing/engine/TvxParser.cpp", "a print job's private file in the program's temporary folder, removed after it",
     {"std::filesystem::remove(name, ignored)", "std::ofstream out(name, std::ios::binary | std::ios::trunc)"}},
    {"printing/engine/TPrintEngine.cpp", "the private file a raw job prints into before it goes to its printer",
     {"::unlink(printFile_.c_str())"}},
    {"platform/os/Processes.cpp", "a started program's errors sent nowhere", {"::open(\"/dev/null\", O_WRONLY | O_CLOEXEC)"}},
    {"platform/fb/TVxFBServiceRunner.cpp", "the private pipe between gbak and the program",
     {"::mkdtemp(pattern.data())", "::rmdir(folder_.c_str())", "::rmdir(folder_.c_str())", "::unlink(path_.c_str())",
      "::open(path_.c_str(), O_WRONLY | O_NONBLOCK)"}},
    {"session/backup/VxSafeFiles.cpp", "the program's temporary files: made, held, and cleared after killed runs",
     {"::unlink(path_.c_str())", "::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)",
      "fs::remove_all(it->path(), removeError)"}},
    {"session/list/TPdmList.cpp", "a private temporary copy of a list, removed after the restore",
     {"fs::remove(temporary, ignored)"}},
    {"session/list/TPdmList.cpp", "a restored list's copy beside its list, removed when it did not take the list's place",
     {"fs::remove(beside, ignored)"}},
    {"shell/dialogs/TPdgChangeLog.cpp", "the private page the change log's browser shows",
     {"std::ofstream(pageFile_, std::ios::binary)", "std::remove(pageFile_.c_str())"}},
    {"shell/testbed/TfmTestBedUnitTest.cpp", "the test bed's scratch list",
     {"std::filesystem::remove(RestoredListFile(), ignored)"}},
    {"foundation/system/VxFileUtil.cpp",
     "ValidateFileName: a printer file the user chose, made empty when missing to show it can be written",
     {"open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)"}},
    {"tools/print-job/main.cpp", "private job files (the stamp job, each raw job's file) and their leftovers",
     {"mkstemp(name)", "unlink(name)", "::unlink(path_.c_str())", "::unlink(entry.path().c_str())",
      "unlink(job.c_str())"}},
    {"online/tasks/utMessages.cpp", "a private message file, removed once read", {"fs::remove(file, ignored)"}},
    {"online/tasks/utSecureCommTasks.cpp", "private transfer files of the service, removed when done or before a new one",
     {"fs::remove(tempFile, ignored)", "fs::remove(tempFile, ignored)", "fs::remove(file, ignored)", "fs::remove(resultsFile, error)",
      "fs::remove(localFile, error)"}},
    {"online/tasks/utSecureCommTasks.cpp", "the service's copy restored beside its list, removed when it did not take its place",
     {"fs::remove(restorePath, ignored)"}},
    {"online/tasks/TVxOnlineCommands.cpp", "a private upload file, removed when it was not sent", {"fs::remove(file, ignored)"}},
    {"online/tasks/TVxServiceCommands.cpp",
     "private upload files, removed: a log-files archive once sent or when its send failed, a list's backup the "
     "servicing did not take",
     {"fs::remove(file, ignored)", "fs::remove(file, ignored)", "fs::remove(runner.GetArgument(), ignored)"}},
    {"online/ptm/TPdgProcessPTM.cpp", "the private Print to Mail file, removed once sent, or when the send failed",
     {"std::remove(file.c_str())", "std::remove(file.c_str())"}},
    {"online/http/TPdgDownload.cpp", "downloads that failed their check or were read, removed",
     {"fs::remove(file, ignored)", "fs::remove(file + \".sig\", ignored)",
      "fs::remove(GetProgramTempDir() + \"/DownloadUpdate.zsl\", ignored)", "fs::remove(thread.OutputFile, ignored)",
      "fs::remove(thread.SavedFileName, ignored)"}},
    {"shell/window/TPfmMain.cpp", "the program update it downloaded, dropped once stale",
     {"std::filesystem::remove(file, ignored)"}},
    {"shell/dialogs/VxListExport.cpp", "the workbook library writes the export into its staged file by that file's name",
     {"workbook_new_opt(output_.Path().c_str(), &options)"}},
    {"shell/window/TPfmMainLists.cpp", "a roll-back's own backup marked as used (.zcr)",
     {"fs::rename(backup, fs::path(backup).replace_extension(\".zcr\"), ignored)"}},
    // The database engine's files and the settings stores.
    {"session/backup/TPdmBackup.cpp", "its work files", {"fs::remove(path, ec)"}},
    {"session/backup/TPdmBackupServed.cpp",
     "the work file a served list's own backup is unpacked into to be put back, whatever end signal came: the list "
     "must be whole before the run ends",
     {"::open(work.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC)"}},
    {"session/backup/VxListBackups.cpp", "the note of a restore under way, removed once its list is whole",
     {"fs::remove(note, ignored)"}},
    {"session/backup/TPdmBackup.cpp", "the pruning of the program's own backups older than 90 days",
     {"fs::remove(it->path(), entryError)"}},
    {"platform/fb/VxFBEngine.cpp", "each process's private copy of the program database",
     {"fs::remove(it->path(), ignored)", "::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)",
      "fs::rename(part, copy, ec)", "fs::remove(part, ignored)", "fs::remove(copy, ignored)"}},
    {"platform/fb/VxListFileReplace.cpp", "the one road by which a list's file is replaced, under the engine's lock",
     {"std::rename(replacement.c_str(), listFile.c_str())"}},
    {"platform/fb/VxFBLocalName.cpp", "the colon-free link of a list for the database engine",
     {"::link(path.c_str(), link.c_str())", "::unlink(link_.c_str())"}},
    {"import/driver/TQP2Import.cpp", "the imported list's work file, removed when the import did not finish",
     {"fs::remove(workFile, ignored)"}},
    {"platform/registry/HiveFile.cpp", "the registry hives, each rewritten whole under its lock",
     {"mkstemp(temp.data())", "rename(temp.c_str(), path.c_str())", "unlink(temp.c_str())",
      "open((path + \".lock\").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode)",
      "open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)", "unlink(copy.c_str())"}},
    {"foundation/system/VxIniFile.cpp", "settings rewritten whole; saved at every session's end, one ended by a signal too",
     {"std::ofstream out(temporary, std::ios::binary | std::ios::trunc)",
      "std::rename(temporary.c_str(), path_.c_str())", "std::remove(temporary.c_str())"}},
};

// Files and folders of the tree that are no part of the product, and why:
// the scan passes them by, with the tools the reader passes by.
const std::map<std::string, std::string> kNotTheProduct = {
    {"bench", "benchmarks"},
    {"build", "the build tree"},
    {"cmake", "build steps"},
    {"db", "the database's schema sources"},
    {"docs", "documentation"},
    {"scripts", "install and test scripts"},
    {"testdata", "test data"},
    {"testsupport", "the tests' own helpers"},
    {"statements/forms/draw-forms.py", "a build step: draws the statement forms' pages"},
};

// Gives only the paths; the reasons serve the report of stale entries. The scans for roads, for
// main() and for standard output all take this list, so they pass by the same folders.
std::vector<std::string> PassedBy()
{
    std::vector<std::string> paths;
    for (const auto& [path, reason] : kNotTheProduct) paths.push_back(path);
    return paths;
}

using vxtest::BaseName;
// Callers count a value they cannot read in full as one that writes, so a doubtful call is
// reported rather than passed over.
bool Unknown(const std::string& value) { return vxtest::HasUnknownPiece(value); }

// The flags of open(): a file written unless they are all known and none writes.
bool OpensForWriting(const std::string& flags)
{
    // Capitals, digits, underscores, bars and white space only: the look of spelled-out constants.
    // "O_RDONLY | O_CLOEXEC" is known and has no writing flag, so it gives false. A variable such
    // as "flags" is not known and gives true, as does an empty text.
    static const std::regex known(R"(^[A-Z0-9_|\s]+$)");
    // The word boundaries ask for whole flag names. One writing flag among several is enough.
    static const std::regex writing(R"(\bO_(CREAT|WRONLY|RDWR|TRUNC|TMPFILE|APPEND)\b)");
    return !std::regex_match(flags, known) || std::regex_search(flags, writing);
}

// A C mode ("wb", "a+") that writes, or one the code does not spell out.
bool WritingMode(const std::string& value)
{
    // The four characters are a set, not a word: "rb" holds none of them and only reads, while
    // "r+" holds the plus and writes.
    return Unknown(value) || value.find_first_of("wax+") != std::string::npos;
}

// Searched for inside an argument's text, so a mode joined with others, such as
// QIODevice::WriteOnly | QIODevice::Text, is found too.
const std::regex kQtWriting(R"(\b(QIODevice|QIODeviceBase|QFile)::(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b)");
// Matched against the whole bare name, as are the two patterns after it. A new function of the
// same kind must be added here before the scan can see it.
const std::regex kTemporary(R"(mkstemps?|mkostemps?|mkdtemp|tmpfile)");
// Libraries that take a file name and write the file themselves, so no open() shows in the
// product's own code. The open endings cover variants: workbook_new\w* matches workbook_new_opt
// too.
const std::regex kLibraryWriter(
    R"(cairo_(pdf|ps|svg)_surface_create|cairo_surface_write_to_png|workbook_new\w*|zipOpen\w*|gzopen|xmlSaveFile\w*|)"
    R"(xsltSaveResultToFilename)");
// The CUPS calls that hand over a job or its data. PrintFiles?2? covers cupsPrintFile,
// cupsPrintFile2 and cupsPrintFiles.
const std::regex kQueue(R"(cups(CreateJob|StartDocument|PrintFiles?2?|DoFileRequest|DoIORequest|SendRequest))");

// What a C++ call does to files, or "" when it writes none.
std::string CppShape(const vxtest::TCall& call, const std::set<std::string>& qtFiles)
{
    // The order of the tests below matters. Those that look at objects and constructions come
    // first, then one line ends the matter for them, and the rest sees only free functions.
    const std::string base = BaseName(call.Name);
    const bool member = !call.Receiver.empty();
    const std::size_t args = call.Arguments.size();
    // Counts a stream whatever its arguments are: an fstream can write, and a stream declared
    // without a file can be opened later. A method that happens to have this name is left out.
    if ((call.Construction || !member) && (base == "ofstream" || base == "fstream")) return "ofstream";
    if (call.Construction && base == "QSaveFile") return "QFile for writing";
    // Looks at the arguments of any call, not just open(), so a helper that is handed the writing
    // mode is caught where it is called.
    if (std::any_of(call.Arguments.begin(), call.Arguments.end(),
                    [](const std::string& a) { return std::regex_search(a, kQtWriting); }))
        return "QFile for writing";
    // The receiver is known by its variable's name alone, gathered beforehand by ScanProduct from
    // the Qt objects made in the same source.
    if (member && qtFiles.count(call.Receiver)) {
        // Only a spelled-out ReadOnly clears the call. An open() with no argument or with a
        // variable counts as writing, so f.open(mode) is reported.
        const bool readOnly = args > 0 && call.Arguments[0].find("ReadOnly") != std::string::npos;
        if (base == "open" && !readOnly)
            return "QFile for writing";
        if (base == "remove" || base == "rmdir" || base == "rmpath" || base == "removeRecursively" || base == "copy")
            return base == "copy" ? "copy" : "remove";
    }
    // Asked of any receiver, so that an unnamed object, as in QDir(path).removeRecursively(), is
    // found although no variable was recorded for it.
    if (member && base == "removeRecursively") return "remove";
    // Without an argument there is no file name, so a plain save() of some other object is not
    // taken for a picture written to disk.
    if (member && base == "save" && args > 0) return "image saved";
    // Stands before the cut for members below. Placed after it, file.rename(to) and
    // QDir().rename(from, to) would slip through.
    if (base == "rename" || base == "renameat" || base == "renameat2") return "rename";  // on any object
    // From here on a call is a free function. An object's own open(), remove() or link() not
    // matched above is no road.
    if (member || call.Construction) return "";
    // Judged by the mode's value where the source spells it out. In fopen(path, mode) with a mode
    // passed in, the value is unknown, so the call counts as writing.
    if (base == "fopen" || base == "freopen") return args > 1 && WritingMode(call.ArgumentValues[1]) ? "fopen for writing" : "";
    // Needs no look at flags: creat() opens for writing by definition.
    if (base == "creat") return "open for writing";
    // open(2) takes flags, never a string.
    if (base == "open" && args > 1 && Unknown(call.ArgumentValues[1]))
        return OpensForWriting(call.Arguments[1]) ? "open for writing" : "";
    // The flags are the third argument here, after the folder's descriptor and the path.
    if (base == "openat" && args > 2) return OpensForWriting(call.Arguments[2]) ? "open for writing" : "";
    if (std::regex_match(base, kTemporary)) return "temporary file";
    if (std::regex_match(base, kLibraryWriter)) return "library file writer";
    // A hard link gives a file a new name in some folder, so it creates an entry there just as a
    // write would.
    if (base == "link" || base == "linkat") return "link";
    // The full name is compared for copy, because std::copy moves elements about and touches no
    // file.
    if (base == "copy_file" || call.Name == "fs::copy" || call.Name == "std::filesystem::copy" ||
        call.Name == "filesystem::copy" || call.Name == "QFile::copy")
        return "copy";
    if (base == "remove" || base == "remove_all" || base == "unlink" || base == "unlinkat" || base == "rmdir") {
        // std::remove over a range moves elements; it removes no file.
        const bool algorithm = args > 1 && call.Arguments[0].find("begin(") != std::string::npos;
        return algorithm ? "" : "remove";
    }
    // A helper of the product itself, named so that each place that calls it needs its own
    // exception.
    if (base == "AppendStringsToFile") return "log appended";
    if (std::regex_match(base, kQueue)) return "queue job";
    return "";
}

// Sorts by what stands before the dot: first the built-in open and the known modules, then methods
// that any object may have.
std::string PythonShape(const vxtest::TCall& call)
{
    const std::string& name = call.Name;
    const std::string& receiver = call.Receiver;
    // The path comes first, so the mode is looked for at index 1. A mode given as a variable is
    // unknown and counts as writing.
    if (receiver.empty() && name == "open") return WritingMode(vxtest::PythonOpenMode(call, 1)) ? "open for writing" : "";
    if ((receiver == "io" || receiver == "codecs") && name == "open")
        return WritingMode(vxtest::PythonOpenMode(call, 1)) ? "open for writing" : "";
    // Here os.open counts whatever its flags are, unlike open() in C++, whose flags are read.
    if (receiver == "os" && std::regex_match(name, std::regex(R"(rename|renames|replace|remove|unlink|rmdir|removedirs|open|mkfifo)")))
        return "rename or remove";
    if (receiver == "shutil" && std::regex_match(name, std::regex(R"(move|copy\w*|rmtree)"))) return "shutil";
    // Any call into this module counts, since making temporary files is its purpose.
    if (receiver == "tempfile") return "temporary file";
    // A bare function that is not open() is done with here. What follows is judged by the method's
    // name alone, as the type of the object is not known.
    if (receiver.empty()) return "";
    if (std::regex_match(name, std::regex(R"(write_text|write_bytes|unlink|rmdir|touch|symlink_to|hardlink_to)")))
        return "path written or removed";
    // A path moved over another: Path.replace(target), Path.rename(target).
    if ((name == "replace" || name == "rename") && call.Arguments.size() == 1) return "path replaced";
    // For path.open("w") the path is the object itself, so the mode is the first argument, at
    // index 0. It comes last because the modules' own open() calls are settled above.
    if (name == "open" && WritingMode(vxtest::PythonOpenMode(call, 0))) return "open for writing";
    return "";
}

// The mechanism's own names: a road through it.
const char* const kThroughTheWriter[] = {"StagedOutput", "QueueJob", "SendFileWhole", "SaveStringsToFile"};

// What one pass over a source tree yields. The tests compare the verdict; the two counts go into
// the printed summary, and the number of files also proves that there was something to scan.
struct Scan {
    std::vector<vxtest::TRoad> roads;
    // Splits the roads into those the exceptions allow, counted, and those outside, listed, and
    // adds the exceptions that matched nothing.
    vxtest::TRoadsVerdict verdict;
    int throughTheWriter = 0;  // uses of the writer's names in product files
    int files = 0;
};

// Takes the root as a parameter, so the same scan runs over the real sources and over a changed
// copy of them. The second use is how the tests below prove that it finds what it should.
Scan ScanProduct(const fs::path& root)
{
    Scan scan;
    for (const std::string& file : vxtest::ProductSources(root, PassedBy())) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        // SQL has no calls of this kind. It is passed by before the count, so the number of files
        // is that of the sources really judged.
        if (source.Sql()) continue;
        ++scan.files;
        // A plain text search that counts each place where the name stands, declarations included.
        // The sum is only printed; no verdict depends on it.
        for (const char* word : kThroughTheWriter)
            for (std::size_t at = source.Code().find(word); at != std::string::npos; at = source.Code().find(word, at + 1))
                ++scan.throughTheWriter;
        // Gathered for the whole source before its calls are judged, as a call such as
        // f.open(mode) shows only the name "f". Started anew for each source, so a variable in one
        // does not colour another.
        std::set<std::string> qtFiles;
        for (const char* type : {"QFile", "QSaveFile", "QDir"})
            for (const vxtest::TCall& made : source.Constructions(type))
                if (!made.Variable.empty()) qtFiles.insert(made.Variable);
        for (const vxtest::TCall& call : source.Calls()) {
            const std::string shape = source.Python() ? PythonShape(call) : CppShape(call, qtFiles);
            if (shape.empty()) continue;
            // The call's text goes in beside its place because the exceptions are matched by
            // source and text. The line is for the reader of a failure, so code may move within a
            // source without touching the list.
            scan.roads.push_back({file, call.Line, call.Text, shape + " outside the staged writer"});
        }
    }
    // Judged once, after the last source. An exception is stale only when its call was found
    // nowhere in its source, which cannot be known earlier. Each entry allows one call: a second
    // fs::remove(file, ignored) in utMessages.cpp is reported although the first is allowed.
    scan.verdict = vxtest::JudgeRoads(scan.roads, vxtest::AllowedCalls(kExceptions));
    return scan;
}

// ---- the standard descriptors ----
//
// A program started without a standard descriptor (`>&-`, a daemon's
// start) must not hand its number to the first file it opens: a list, the
// signal watcher's descriptor, an output would get what is written for the
// standard output or error. Every program's main() opens them first
// (vxos::OpenStandardDescriptors), before any other call.

const std::regex kMain(R"((?:^|\n)\s*int\s+main\s*\()");

struct MainsScan {
    std::vector<std::string> late;  // "file:line: ..." of each main() that does not
    // Counts the late ones too, so the difference between this and the size of the list is the
    // number that do it right.
    int mains = 0;                  // the programs' main() found
};

MainsScan ScanMains(const fs::path& root)
{
    MainsScan scan;
    for (const std::string& file : vxtest::ProductSources(root, PassedBy())) {
        // Only these sources can define a program's main(); headers and scripts are not read at
        // all.
        if (fs::path(file).extension() != ".cpp")
            continue;
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        std::smatch found;
        if (!std::regex_search(source.Code(), found, kMain))
            continue;
        ++scan.mains;
        // The match ends at the opening bracket of the parameters, so the next brace is the one
        // that begins the body, past any "int argc, char** argv".
        const std::size_t body = source.Code().find('{', static_cast<std::size_t>(found.position() + found.length()));
        const std::vector<vxtest::TCall> calls = source.Calls();
        // Points into the vector above, which must therefore outlive it and stay unchanged. The
        // smallest position after the brace wins, so the order in which the reader lists the calls
        // does not matter.
        const vxtest::TCall* first = nullptr;
        for (const vxtest::TCall& call : calls)
            if (call.At > body && (!first || call.At < first->At))
                first = &call;
        // A main() with no call in or after its body leaves the pointer null and is reported as
        // well. Only the very first call counts: opening the descriptors second is already too
        // late.
        if (first && BaseName(first->Name) == "OpenStandardDescriptors")
            continue;
        // Names the line of the body's brace rather than that of the first call, as there may be
        // no such call.
        scan.late.push_back(file + ":" + std::to_string(source.LineOf(body)) +
                            ": main() does not open the standard descriptors first");
    }
    return scan;
}

}  // namespace

TEST(OutputRoads, EveryFileAndQueueWriteGoesThroughTheStagedWriter)
{
    const Scan scan = ScanProduct(VX_SOURCE_DIR);
    // Without this floor, a wrong source folder would give an empty scan with no bypass in it.
    ASSERT_GT(scan.files, 500) << "the product sources were not found under " << VX_SOURCE_DIR;
    // Gathers three kinds of outdated entry in one text: exceptions that matched no call, folders
    // passed by that are gone, and tools passed by that are gone.
    std::string stale = vxtest::Joined(scan.verdict.Stale);
    // The build tree is the one entry that may be absent, since the build can take place outside
    // the source folder.
    for (const auto& [path, reason] : kNotTheProduct)
        if (!fs::exists(fs::path(VX_SOURCE_DIR) / path) && path != "build")
            stale += path + " (not the product: " + reason + ")\n";
    for (const vxtest::TNotTheProduct& tool : vxtest::ToolsNotTheProduct())
        if (!fs::exists(fs::path(VX_SOURCE_DIR) / tool.Path))
            stale += std::string(tool.Path) + " (not the product: " + tool.Reason + ")\n";
    std::cout << "Output roads: " << scan.files << " product files; " << scan.throughTheWriter
              << " uses of the staged writer; " << scan.roads.size() << " raw file or queue calls: "
              << scan.verdict.Allowed << " named by the " << kExceptions.size() << " exceptions, "
              << scan.verdict.Bypasses.size() << " outside; " << kNotTheProduct.size() + vxtest::ToolsNotTheProduct().size()
              << " files and folders passed by as no part of the product" << std::endl;
    // Compared as text with "", so a failure prints the offending places themselves and not just
    // their number.
    EXPECT_EQ(vxtest::Joined(scan.verdict.Bypasses), "")
        << "Write outputs through vxos::StagedOutput (a queue's job through vxspool::QueueJob), or name the call "
           "among the exceptions with its reason.";
    EXPECT_EQ(stale, "") << "Exceptions that no longer match anything: take them off the list.";
}

TEST(OutputRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    // The lines go into a copy, so the real sources are never altered, whatever happens during the
    // run.
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // (file, line added at its end): each writes a file past the staged writer.
    const vxtest::TBypassLine bypasses[] = {
        {"reports/output/Bypass.cpp", "void A(QFile& file, const QString& to) { file.rename(to); }"},
        {"reports/output/Bypass.cpp", "void B(const QString& from, const QString& to) { QDir().rename(from, to); }"},
        {"reports/output/Bypass.cpp", "void C(const QString& from, const QString& to) { QFile::rename(from, to); }"},
        {"reports/output/Bypass.cpp", "FILE* D(const char* path, const char* mode) { return fopen(path, mode); }"},
        {"reports/output/Bypass.cpp", "int E(const char* path, int flags) { return ::open(path, flags, 0644); }"},
        {"reports/output/Bypass.cpp", "int F(const char* path) { return creat(path, 0644); }"},
        {"reports/output/Bypass.cpp", "void G(const std::string& p) { QFile f(QString::fromStdString(p)); f.open(mode); }"},
        {"online/http/TVxHttpThread.cpp", "void Aside(const Folder& scratch) { std::ofstream out(scratch.Path()); }"},
        {"online/tasks/utMessages.cpp", "void Again(const fs::path& file) { std::error_code ignored; fs::remove(file, ignored); }"},
        {"runtime/lib/bypass.py", "Path(work).replace(target)"},
        {"runtime/lib/bypass.py", "out = open(path, mode)"},
        {"runtime/lib/bypass.py", "os.replace(work, target)"},
    };
    // Returns the places where the lines were added, and the sets must be equal. A bypass that is
    // missed fails the test, and so does a call reported without cause.
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const Scan scan = ScanProduct(scratch.Path());
    EXPECT_EQ(vxtest::NamedPlaces(scan.verdict), expected) << vxtest::Joined(scan.verdict.Bypasses);
    // The copy still holds each excepted call, so added lines must not turn an exception stale.
    EXPECT_EQ(vxtest::Joined(scan.verdict.Stale), "");

    // Programs whose main() opens something before its standard descriptors.
    const vxtest::TBypassLine late[] = {
        {"tools/print-job/Late.cpp", "int main() { vxos::EndRunOnEndSignals(); vxos::OpenStandardDescriptors(); }"},
        {"app/Other.cpp", "int main(int argc, char** argv) { return RunRoriravidev(argc, argv); }"},
    };
    // Two ways to be late. The first main() does call the function, but second. The other hands
    // over to RunRoriravidev at once, and what that does inside does not count.
    const std::set<std::string> lateExpected = vxtest::AddBypassLines(scratch.Path(), late);
    const MainsScan mains = ScanMains(scratch.Path());
    // The late list is passed in the verdict's place for bypasses, with nothing stale and none
    // allowed, so that the same helper can pick the places out of its lines. Other programs in the
    // copy must not show up.
    EXPECT_EQ(vxtest::NamedPlaces({mains.late, {}, 0}), lateExpected) << vxtest::Joined(mains.late);
}

TEST(OutputRoads, AnExceptionThatAllowsNothingIsNamedStale)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // The secure channel's status log no longer started afresh: its exception allows nothing.
    const fs::path path = fs::path(scratch.Path()) / "online/tasks/utSecureComm.cpp";
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Closed before the same path is opened for writing further down.
    in.close();
    const std::string call = "std::remove(StatusLogFile.c_str())";
    // A guard for the replacement that follows: replace() throws at npos. It also tells plainly
    // that the call was reworded, in which case this test needs the new text.
    ASSERT_NE(text.find(call), std::string::npos);
    // The new words hold no call that counts as a road, so the one change is a road fewer. The
    // exception for it then has nothing left to match.
    text.replace(text.find(call), call.size(), "(void)StatusLogFile");
    // The unnamed stream is closed at the end of the statement, so the scan reads the finished
    // text.
    std::ofstream(path, std::ios::binary) << text;
    const Scan scan = ScanProduct(scratch.Path());
    // Taking a road away can never make a bypass; only the list of stale entries may change.
    EXPECT_EQ(vxtest::Joined(scan.verdict.Bypasses), "");
    // The exact line a developer will see: source, call, then the exception's reason in brackets.
    // No other exception may be stale along with it.
    EXPECT_EQ(vxtest::Joined(scan.verdict.Stale),
              "online/tasks/utSecureComm.cpp: std::remove(StatusLogFile.c_str()) (the secure channel's status log, "
              "started afresh)\n");
}

namespace {

// ---- standard output ----
//
// Standard output is an output too: a program that writes to it checks it
// to its end (vxos::CheckStandardOutput or StandardOutputAside first in
// main(), FinishStandardOutput last), so a full disk, the file size limit
// or a reader that left fail the run with the reason. A product file that
// writes to it (std::cout, printf, puts, or a call naming stdout or its
// descriptor) belongs to the program whose main() is in its folder or the
// nearest one above; that main() must check it. Library code with no
// program above it is named below with its reason.

const std::regex kStandardOutputWrite(
    R"(\bstd::cout\b|(?:^|[^\w.>:])(?:std::)?(?:printf|puts|putchar|vprintf)\s*\(|\b(?:stdout|STDOUT_FILENO)\b)");

// Unlike the exceptions for roads, an entry here excuses the whole source, not a single call. The
// key is the path from the source root with forward slashes, as the test builds it.
const std::map<std::string, std::string> kStandardOutputExceptions = {
    {"platform/os/StandardOutput.cpp", "the check itself"},
    {"platform/os/OutputGate.cpp", "keeps the standard output's descriptor for outputs named /dev/stdout"},
    {"platform/os/OutputTarget.cpp",
     "an output named /dev/stdout goes there through the staged writer, checked to its end as every output"},
    {"platform/fb/TVxFBServiceRunner.cpp",
     "a server's backup sent as its service's standard output over the connection, not this program's"},
    {"printengine/jobs/XMLParser.cpp",
     "the print library's trace of its test mode; a tool that prints sets standard output aside for it"},
    {"printengine/jobs/foParser.cpp", "the print library's trace of its test mode and its parse notes"},
};

// The reader takes a folder and a name below it, so a full path is split into the two.
std::string CodeOf(const fs::path& file)
{
    return vxtest::ReadSource(file.parent_path(), file.filename().string()).Code();
}

// Whether the file at `main` calls the check of standard output to its end:
// FinishStandardOutput, after CheckStandardOutput or StandardOutputAside.
bool ChecksStandardOutput(const fs::path& main)
{
    std::set<std::string> called;
    // Cuts off the namespace: "vxos::FinishStandardOutput" is cut after its last colon. Without a
    // colon rfind gives npos, and npos plus 1 wraps to 0, so the whole name is kept.
    for (const vxtest::TCall& call : vxtest::ReadSource(main.parent_path(), main.filename().string()).Calls())
        called.insert(call.Name.substr(call.Name.rfind(':') + 1));
    // Both halves are needed. A beginning without the finish would let a full disk pass
    // unreported, and a finish alone does not count either.
    return called.count("FinishStandardOutput") &&
           (called.count("CheckStandardOutput") || called.count("StandardOutputAside"));
}

// The product files that define main() in `folder` (no deeper).
std::vector<fs::path> MainsIn(const fs::path& folder)
{
    std::vector<fs::path> mains;
    // A folder that cannot be opened gives an empty walk instead of an exception, so the result is
    // simply that no main() is there.
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".cpp" &&
            std::regex_search(CodeOf(entry.path()), kMain))
            mains.push_back(entry.path());
    return mains;
}

}  // namespace

TEST(OutputRoads, EveryProgramOpensItsStandardDescriptorsFirst)
{
    const MainsScan scan = ScanMains(VX_SOURCE_DIR);
    std::cout << "Standard descriptors: " << scan.mains << " programs' main(); "
              << scan.mains - static_cast<int>(scan.late.size()) << " open them first" << std::endl;
    // Guards against a pattern or a folder that finds no program, in which case the list of late
    // ones would be empty as well.
    EXPECT_GT(scan.mains, 5) << "the programs' main() were not found";
    EXPECT_EQ(vxtest::Joined(scan.late), "") << "Call vxos::OpenStandardDescriptors() first thing in main().";
}

TEST(OutputRoads, EveryWriteToStandardOutputIsCheckedToItsEnd)
{
    const fs::path root = VX_SOURCE_DIR;
    std::string unchecked;
    // Sets, because many sources can belong to one program: each main() and each exception counts
    // once in the summary.
    std::set<std::string> used, checkedMains;
    int writers = 0;
    for (const std::string& file : vxtest::ProductSources(root, PassedBy())) {
        const fs::path relative = file;
        // The pattern below is written for C++, so scripts are left out here although the list of
        // product sources has them.
        if (relative.extension() != ".cpp" && relative.extension() != ".h")
            continue;
        const fs::path path = root / relative;
        const std::string code = vxtest::ReadSource(root, file).Code();
        std::smatch write;
        // A letter, dot, arrow or colon right before printf or puts rules it out, so
        // fprintf(stderr, ...) and an object's own puts() do not match. fprintf(stdout, ...) is
        // found by its argument instead. The first match is enough, as the whole source belongs to
        // the same program.
        if (!std::regex_search(code, write, kStandardOutputWrite))
            continue;
        ++writers;
        const std::string name = relative.generic_string();
        const std::string where =
            name + ":" + std::to_string(1 + std::count(code.begin(), code.begin() + write.position(), '\n'));
        // Recorded as used before it is passed by. At the end, an entry that was never recorded is
        // stale.
        if (kStandardOutputExceptions.count(name)) {
            used.insert(name);
            continue;
        }
        // A source with a main() of its own is judged by that one alone, even when other programs
        // lie in the same folder.
        std::vector<fs::path> mains;
        if (std::regex_search(code, kMain))
            mains = {path};
        // Climbs one folder at a time and stops at the nearest that has a main(). Each parent's
        // path is shorter, so the length test ends the climb at the root, which is not searched.
        // For tools/print-job/x/a.cpp the order is tools/print-job/x, tools/print-job, tools.
        for (fs::path folder = path.parent_path(); mains.empty() && folder.string().size() > root.string().size();
             folder = folder.parent_path())
            mains = MainsIn(folder);
        // Nothing was found up to the root: library code that needs either an entry in the
        // exceptions or another way to give its text out.
        if (mains.empty())
            unchecked += where + ": writes to standard output in no program that checks it\n";
        // When several programs share the folder, the source may be part of any of them, so each
        // must do the check and each that does not is named.
        for (const fs::path& main : mains) {
            if (ChecksStandardOutput(main))
                checkedMains.insert(fs::relative(main, root).generic_string());
            else
                unchecked += where + ": writes to standard output, which " + fs::relative(main, root).generic_string() +
                             " does not check to its end\n";
        }
    }
    // An entry goes stale when its source is gone or no longer matches the pattern, since both
    // leave it out of the set of used ones.
    std::string stale;
    for (const auto& [file, reason] : kStandardOutputExceptions)
        if (!used.count(file))
            stale += file + " (" + reason + ")\n";
    std::cout << "Standard output: " << writers << " product files write to it; " << checkedMains.size()
              << " programs check it to its end; " << used.size() << " named exceptions" << std::endl;
    // Shows that the search for main() really works; with no program found, the test would say
    // little about the checks.
    EXPECT_GT(checkedMains.size(), 5u) << "the tools' main() were not found";
    // An empty text means that each writer is either excepted or belongs to programs that check
    // their output.
    EXPECT_EQ(unchecked, "") << "Check standard output in main(): vxos::CheckStandardOutput() (or "
                                "StandardOutputAside()) first, vxos::FinishStandardOutput(status) last.";
    EXPECT_EQ(stale, "") << "Exceptions that no longer write to standard output: take them off the list.";
}
