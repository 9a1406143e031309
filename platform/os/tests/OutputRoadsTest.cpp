// The roads check of the system's outputs: every place in the product
// sources that creates, replaces or removes a file, or hands a job to a
// print queue, goes through the staged writer (vxos::StagedOutput,
// vxspool::QueueJob) or is named, file and call, among the exceptions
// below with its reason; every program that writes to standard output
// checks it to its end. A road added past the writer fails here with its
// file, line and call.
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
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The raw calls that are the mechanism or are exempt, and why: each names
// its file and the calls it allows, by their text (white space run
// together, as a failure prints it). A new call in one of these files fails
// like any other, and a call named here that no longer stands in its file
// fails as stale.
struct Exception {
    const char* file;
    const char* reason;
    std::vector<const char*> calls;
};

const std::vector<Exception> kExceptions = {
    // The mechanism.
    {"platform/os/StagedOutput.cpp", "the staged writer itself",
     {"::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)", "::mkostemp(pattern.data(), O_CLOEXEC)",
      "::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)", "::unlink(pattern.c_str())",
      "::rename(output->path_.c_str(), output->target_.c_str())", "::unlink(file.c_str())",
      "::unlink(path_.c_str())", "::unlink(path.c_str())"}},
    {"platform/os/OutputGate.cpp", "the output gate: removes the staged files of a run an end signal ends",
     {"::unlink(path.c_str())"}},
    {"platform/os/Files.cpp", "the writer's primitives: unique names, a rename that never replaces",
     {"mkstemps(buffer.data(), static_cast<int>(suffix.size()))",
      "renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE)", "link(from.c_str(), to.c_str())",
      "unlink(from.c_str())"}},
    {"platform/os/Files.cpp", "a held note (who holds a list): made under its lock, removed when released",
     {"open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)", "unlink(path.c_str())"}},
    {"platform/spool/QueueJob.cpp", "the queue side of the writer: one Print-Job request with the whole document",
     {"cupsSendRequest(http_, request, resource.c_str(), length)"}},
    // Logs and traces, appended or written for support.
    {"platform/crash/CrashReport.cpp", "the crash log",
     {"std::ofstream out(file, std::ios::app)", "::open(path, O_WRONLY | O_CREAT | O_APPEND, 0644)"}},
    {"shell/start/VxProgramEntry.cpp", "the program's log of a start that failed",
     {"std::ofstream(folder + \"/roriravidev.log\", std::ios::app)"}},
    {"shell/testbed/TPfmTestBed.cpp", "the readiness test bed's log",
     {"std::ofstream out(file, std::ios::binary | std::ios::trunc)"}},
    {"printing/reports/TutAutoPrint.cpp", "the automatic printing's log",
     {"std::ofstream out(LogFile, std::ios::app | std::ios::binary)"}},
    {"printing/engine/TvxParser.cpp", "the code trace of the support run modes",
     {"std::ofstream out(file, firstLine ? std::ios::trunc : std::ios::app)"}},
    {"foundation/text/VxStrUtil.cpp", "AppendStringsToFile: lines appended to a log, those already there untouched",
     {"std::fopen(fileName.c_str(), \"ab\")"}},
    {"shell/window/TPfmMainLists.cpp", "a verb's log (beside its list, or in Logs of the user's data folder), appended",
     {"AppendStringsToFile(shown, automationLogFile_)"}},
    {"foundation/forms/VxStatusDialog.cpp", "the progress window's log", {"std::fopen(path.c_str(), \"ab\")"}},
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
    {"printengine/core/PageSpool.cpp", "the page spool: a private file, unnamed at once",
     {"mkostemp(name.data(), O_CLOEXEC)", "::unlink(name.c_str())"}},
    {"printing/engine/TvxParser.cpp", "a print job's private file in the program's temporary folder, removed after it",
     {"std::filesystem::remove(name, ignored)", "std::ofstream out(name, std::ios::binary | std::ios::trunc)"}},
    {"printing/engine/TPrintEngine.cpp", "the private file a raw job prints into before it goes to its printer",
     {"::unlink(printFile_.c_str())"}},
    {"platform/os/Processes.cpp", "a started program's errors sent nowhere", {"::open(\"/dev/null\", O_WRONLY | O_CLOEXEC)"}},
    {"platform/fb/TVxFBServiceRunner.cpp", "the private pipe between gbak and the program",
     {"::mkdtemp(pattern.data())", "::rmdir(folder_.c_str())", "::unlink(path_.c_str())",
      "::open(path_.c_str(), O_WRONLY | O_NONBLOCK)"}},
    {"session/backup/VxSafeFiles.cpp", "the program's temporary files: made, held, and cleared after killed runs",
     {"::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)", "::unlink(path_.c_str())",
      "::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)",
      "fs::remove_all(it->path(), removeError)"}},
    {"session/list/TPdmList.cpp", "a private temporary copy of a list, removed after the restore",
     {"fs::remove(temporary, ignored)"}},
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
     {"fs::remove(tempFile, ignored)", "fs::remove(file, ignored)", "fs::remove(resultsFile, error)",
      "fs::remove(localFile, error)"}},
    {"online/tasks/utSecureCommTasks.cpp",
     "a list restored from the service's copy (the database's file) taking its place while no program has it open (TVxFBFileLock)",
     {"fs::rename(restorePath, listPath)", "fs::remove(restorePath, ignored)"}},
    {"online/tasks/TVxOnlineCommands.cpp", "a private upload file, removed when it was not sent", {"fs::remove(file, ignored)"}},
    {"online/tasks/TVxServiceCommands.cpp", "private upload files (log archives, list files), removed when done",
     {"fs::remove(file, ignored)", "fs::remove(runner.GetArgument(), ignored)"}},
    {"online/ptm/TPdgProcessPTM.cpp", "the private Print to Mail file, removed once sent", {"std::remove(file.c_str())"}},
    {"online/http/TPdgDownload.cpp", "downloads that failed their check or were read, removed",
     {"fs::remove(file, ignored)", "fs::remove(file + \".sig\", ignored)",
      "fs::remove(GetProgramTempDir() + \"/DownloadUpdate.zsl\", ignored)", "fs::remove(thread.OutputFile, ignored)",
      "fs::remove(thread.SavedFileName, ignored)"}},
    {"shell/window/TPfmMain.cpp", "the program update it downloaded, dropped once stale",
     {"std::filesystem::remove(file, ignored)"}},
    {"shell/window/TPfmMainLists.cpp", "a roll-back's own backup marked as used (.zcr)",
     {"fs::rename(backup, fs::path(backup).replace_extension(\".zcr\"), ignored)"}},
    // The database engine's files and the settings stores.
    {"session/backup/TPdmBackup.cpp", "its work files", {"fs::remove(path, ec)"}},
    {"session/backup/TPdmBackup.cpp", "a restored database taking its list's place while no program has it open (TVxFBFileLock)",
     {"fs::rename(restored, database)"}},
    {"session/backup/TPdmBackup.cpp", "the pruning of the program's own backups older than 90 days",
     {"fs::remove(it->path(), entryError)"}},
    {"platform/fb/VxFBEngine.cpp", "each process's private copy of the program database",
     {"fs::remove(it->path(), ignored)", "::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)",
      "fs::rename(part, copy, ec)", "fs::remove(part, ignored)", "fs::remove(copy, ignored)"}},
    {"platform/fb/VxFBLocalName.cpp", "the colon-free link of a list for the database engine",
     {"::link(path.c_str(), link.c_str())", "::unlink(link_.c_str())"}},
    {"online/workers/utUpdateList.cpp",
     "a list replaced by its backup: the database file swapped whole, moved aside only while no program has it open",
     {"fs::remove(oldCopy, ignored)", "fs::rename(listPath, oldCopy)", "fs::remove(listPath, ignored)",
      "fs::rename(oldCopy, listPath)"}},
    {"import/driver/TQP2Import.cpp",
     "the imported list, a database the engine makes, renamed into place while no program has that list open",
     {"fs::remove(workFile, ignored)", "fs::rename(workFile, listFile, ec)"}},
    {"platform/registry/HiveFile.cpp", "the registry hives, each rewritten whole under its lock",
     {"mkstemp(temp.data())", "rename(temp.c_str(), path.c_str())", "unlink(temp.c_str())",
      "open((path + \".lock\").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode)",
      "open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)", "unlink(copy.c_str())"}},
    {"foundation/system/VxIniFile.cpp", "settings rewritten whole; saved at every session's end, one ended by a signal too",
     {"std::ofstream out(temporary, std::ios::binary | std::ios::trunc)",
      "std::rename(temporary.c_str(), path_.c_str())", "std::remove(temporary.c_str())"}},
    {"shell/verbs/TPfmMainAutomation.cpp",
     "the close's .ci-ok marker: written once the close is committed, whatever signal came meanwhile",
     {"std::ofstream(plan.markerFile)", "fs::remove(plan.markerFile, ignored)"}},
};

// Files and folders of the tree that are no part of the product, and why:
// the scan passes them by.
const std::map<std::string, std::string> kNotTheProduct = {
    {"bench", "benchmarks"},
    {"build", "the build tree"},
    {"cmake", "build steps"},
    {"db", "the database's schema sources"},
    {"docs", "documentation"},
    {"scripts", "install and test scripts"},
    {"testdata", "test data"},
    {"testsupport", "the tests' own helpers"},
    {"tools/communicator-stand-in", "a test stand-in"},
    {"tools/https-stand-in", "a test stand-in"},
    {"tools/ui-script", "drives the program in tests and demos"},
    {"tools/form-demo", "a demo of the dialog base, for screenshots"},
    {"tools/make-close-fixture", "a fixture generator"},
    {"tools/make-postal-tables", "a fixture generator"},
    {"tools/make-qpv2-folder", "a fixture generator"},
    {"tools/close-sort-input", "writes the close's sort input as a fixture"},
    {"tools/make-sample-list", "makes the sample list of `make run`: a database the engine makes"},
    {"tools/time-list-backup", "a benchmark"},
    {"tools/config-keys", "a build step: generates the configuration key sources"},
    {"tools/make-form-package", "a build step: packs the form packages the program folder holds"},
    {"statements/forms/draw-forms.py", "a build step: draws the statement forms' pages"},
};

// What the source says once its comments are blanked (newlines kept, so
// offsets keep their lines); string and character literals stay, as a file
// mode is one.
std::string WithoutComments(const std::string& text, bool python)
{
    std::string out = text;
    enum { Code, Line, Block, String, Char, Raw } state = Code;
    std::string rawEnd;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        const char next = i + 1 < out.size() ? out[i + 1] : '\0';
        switch (state) {
        case Code:
            if (python && c == '#') {
                state = Line;
                out[i] = ' ';
            } else if (!python && c == '/' && next == '/') {
                state = Line;
                out[i] = ' ';
            } else if (!python && c == '/' && next == '*') {
                state = Block;
                out[i] = out[i + 1] = ' ';
                ++i;
            } else if (!python && c == 'R' && next == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(out[i - 1])))) {
                const std::size_t open = out.find('(', i + 2);
                rawEnd = ")" + out.substr(i + 2, open - i - 2) + "\"";
                state = Raw;
                i = open;
            } else if (c == '"') {
                state = String;
            } else if (c == '\'') {
                state = Char;
            }
            break;
        case Line:
            if (c == '\n')
                state = Code;
            else
                out[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case String:
        case Char:
            if (c == '\\')
                ++i;
            else if ((state == String && c == '"') || (state == Char && c == '\'') || c == '\n')
                state = Code;
            break;
        case Raw:
            if (out.compare(i, rawEnd.size(), rawEnd) == 0) {
                i += rawEnd.size() - 1;
                state = Code;
            }
            break;
        }
    }
    return out;
}

// One shape of creating, replacing or removing a file, or of sending a job:
// a line holding one of its words is matched against its pattern, from that
// line on (a call's arguments may run over a few lines).
struct Shape {
    const char* name;
    std::vector<const char*> words;
    std::regex pattern;
};

const std::vector<Shape>& CppShapes()
{
    static const std::vector<Shape> shapes = {
        {"ofstream", {"fstream"}, std::regex(R"((?:^|[^<\w])(?:std::)?o?fstream\b)")},
        {"fopen for writing", {"open"}, std::regex(R"(\bf(?:re)?open\s*\([^;]*?"[rbxe]*[wa+][rwabxe+]*")")},
        {"open for writing", {"open", "creat"}, std::regex(R"((?:^|[^\w.>])(?:::)?(?:open|openat|creat)\s*\([^;]*?\bO_(?:CREAT|WRONLY|RDWR|TRUNC|TMPFILE|APPEND)\b)")},
        {"temporary file", {"mkstemp", "mkostemp", "mkdtemp", "tmpfile"}, std::regex(R"(\b(?:mkstemps?|mkostemps?|mkdtemp|tmpfile)\s*\()")},
        {"QFile for writing", {"QSaveFile", "QIODevice", "QFile::"}, std::regex(R"(\bQSaveFile\b|\b(?:QIODevice|QIODeviceBase|QFile)::(?:WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b)")},
        {"cairo file surface", {"cairo_"}, std::regex(R"(\bcairo_(?:pdf|ps|svg)_surface_create\s*\(|\bcairo_surface_write_to_png\s*\()")},
        {"library file writer", {"workbook_new", "zipOpen", "gzopen", "xmlSaveFile", "xsltSaveResult"}, std::regex(R"(\b(?:workbook_new\w*|zipOpen\w*|gzopen|xmlSaveFile\w*|xsltSaveResultToFilename)\s*\()")},
        {"rename", {"rename"}, std::regex(R"((?:^|[^\w.>])(?:std::|::)?(?:filesystem::|fs::)?(?:rename|renameat2?)\s*\()")},
        {"link", {"link"}, std::regex(R"((?:^|[^\w.>])(?:::)?(?:link|linkat)\s*\()")},
        {"copy", {"copy"}, std::regex(R"(\bcopy_file\s*\(|\b(?:fs|filesystem|QFile)::copy\s*\()")},
        {"remove", {"remove", "unlink", "rmdir"}, std::regex(R"((?:^|[^\w.>])(?:std::|::)?(?:filesystem::|fs::)?(?:remove|remove_all|unlink|unlinkat|rmdir)\s*\((?![^;]*\bbegin\s*\()|\.removeRecursively\s*\()")},
        {"log appended", {"AppendStringsToFile"}, std::regex(R"(\bAppendStringsToFile\s*\()")},
        {"image saved", {"save"}, std::regex(R"(\.save\s*\(\s*[^)\s])")},
        {"queue job", {"cups"}, std::regex(R"(\bcups(?:CreateJob|StartDocument|PrintFiles?2?|DoFileRequest|DoIORequest|SendRequest)\s*\()")},
    };
    return shapes;
}

const std::vector<Shape>& PythonShapes()
{
    static const std::vector<Shape> shapes = {
        {"open for writing", {"open"}, std::regex(R"(\bopen\s*\([^)]*?['"][rbt]*[wax+][rwabtx+]*['"])")},
        {"rename or remove", {"os."}, std::regex(R"(\bos\.(?:rename|replace|remove|unlink|rmdir|removedirs)\s*\()")},
        {"shutil", {"shutil."}, std::regex(R"(\bshutil\.(?:move|copy\w*|rmtree)\s*\()")},
        {"os.open or a temporary file", {"os.open", "tempfile."}, std::regex(R"(\bos\.open\s*\(|\btempfile\.\w+\s*\()")},
        {"path written or removed", {"write_", "unlink", "rmdir"}, std::regex(R"(\.(?:write_text|write_bytes|unlink|rmdir)\s*\()")},
    };
    return shapes;
}

// The mechanism's own names: a road through it.
const char* const kThroughTheWriter[] = {"StagedOutput", "QueueJob", "SendFileWhole", "SaveStringsToFile"};

int Occurrences(const std::string& code, const std::string& word)
{
    int count = 0;
    for (std::size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + word.size()))
        ++count;
    return count;
}

struct Road {
    std::string file;
    int line;
    std::string shape;
    std::string call;
};

// Whether the scan passes `relative` by: a hidden file or folder, a test
// folder, a build tree, or one of kNotTheProduct.
bool NotTheProduct(const fs::path& relative)
{
    fs::path prefix;
    for (const fs::path& part : relative) {
        prefix /= part;
        const std::string name = part.string();
        if (name.empty() || name[0] == '.' || name == "tests" || name.rfind("build", 0) == 0 ||
            kNotTheProduct.count(prefix.generic_string()))
            return true;
    }
    return false;
}

bool IsSourceFile(const fs::path& relative)
{
    const std::string extension = relative.extension().string();
    return extension == ".cpp" || extension == ".h" || extension == ".py";
}

// The call a road makes, as the exceptions name it: from the called name
// to its closing parenthesis (or the end of a declaration), its white
// space run together: "fs::remove(tempFile, ignored)".
std::string CallText(const std::string& code, std::size_t position)
{
    while (position < code.size() && !(std::isalnum(static_cast<unsigned char>(code[position])) || code[position] == '_' ||
                                        code[position] == ':'))
        ++position;
    // "std::", "fs::" or "::" before the name belong to the call.
    while (position > 0 && (std::isalnum(static_cast<unsigned char>(code[position - 1])) || code[position - 1] == '_' ||
                            code[position - 1] == ':'))
        --position;
    std::size_t end = position;
    int depth = 0;
    for (; end < code.size(); ++end) {
        const char c = code[end];
        if (c == '"' || c == '\'') {
            for (++end; end < code.size() && code[end] != c; ++end)
                if (code[end] == '\\')
                    ++end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // A flag ("QIODevice::WriteOnly") ends where its argument does.
            if (depth == 0)
                break;
            if (--depth == 0) {
                ++end;
                break;
            }
        } else if (depth == 0 && (c == ';' || c == '{' || c == ',')) {
            break;
        }
    }
    std::string text;
    for (std::size_t i = position; i < end && i < code.size(); ++i) {
        const bool space = std::isspace(static_cast<unsigned char>(code[i]));
        if (!space && code[i] == ')' && !text.empty() && text.back() == ' ')
            text.back() = ')';
        else if (!space)
            text += code[i];
        else if (!text.empty() && text.back() != ' ' && text.back() != '(')
            text += ' ';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// A name declared, not called: "TVxFBQuery remove(list.dbcList, tr)".
bool IsDeclaration(const std::string& code, std::size_t position)
{
    while (position < code.size() && !(std::isalnum(static_cast<unsigned char>(code[position])) || code[position] == '_' ||
                                        code[position] == ':'))
        ++position;
    const std::size_t lineStart = code.rfind('\n', position) + 1;
    // A type's name ends in a letter, digit or ">"; "case 2:" and "default:" are labels.
    static const std::regex typeBefore(R"(([A-Za-z_][\w:<>]*[\w>]|[A-Za-z_])\s+$)");
    static const std::set<std::string> keywords = {"return", "else", "do", "case", "throw", "not", "and", "or"};
    std::smatch before;
    const std::string head = code.substr(lineStart, position - lineStart);
    return std::regex_search(head, before, typeBefore) && !keywords.count(before[1].str());
}

// A library that writes a file by its name, given the staged file's name.
bool WritesIntoAStagedFile(const std::string& code, std::size_t position)
{
    const std::size_t end = code.find(';', position);
    const std::string call = code.substr(position, end == std::string::npos ? std::string::npos : end - position);
    return call.find(".Path()") != std::string::npos && code.find("StagedOutput") != std::string::npos;
}

struct Scan {
    std::vector<Road> roads;
    int throughTheWriter = 0;  // uses of the writer's names in product files
    int files = 0;
};

Scan ScanProduct(const fs::path& root)
{
    Scan scan;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (NotTheProduct(relative)) {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory() || !it->is_regular_file() || !IsSourceFile(relative))
            continue;
        ++scan.files;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool python = relative.extension() == ".py";
        const std::string code = WithoutComments(original, python);
        for (const char* word : kThroughTheWriter)
            scan.throughTheWriter += Occurrences(code, word);
        std::vector<std::size_t> starts = {0};
        for (std::size_t at = code.find('\n'); at != std::string::npos; at = code.find('\n', at + 1))
            starts.push_back(at + 1);
        for (std::size_t line = 0; line < starts.size(); ++line) {
            const std::size_t begin = starts[line];
            const std::size_t end = line + 1 < starts.size() ? starts[line + 1] : code.size();
            const std::string_view text(code.data() + begin, end - begin);
            // The line and the few after it, for arguments that run on.
            const std::size_t windowEnd = line + 4 < starts.size() ? starts[line + 4] : code.size();
            for (const Shape& shape : python ? PythonShapes() : CppShapes()) {
                if (std::none_of(shape.words.begin(), shape.words.end(),
                                 [&](const char* word) { return text.find(word) != std::string_view::npos; }))
                    continue;
                const std::string window = code.substr(begin, windowEnd - begin);
                for (auto m = std::sregex_iterator(window.begin(), window.end(), shape.pattern);
                     m != std::sregex_iterator() && static_cast<std::size_t>(m->position()) < text.size(); ++m) {
                    const std::size_t at = begin + static_cast<std::size_t>(m->position());
                    if (!python && (IsDeclaration(code, at) || WritesIntoAStagedFile(code, at)))
                        continue;
                    scan.roads.push_back({relative.string(), static_cast<int>(line + 1), shape.name, CallText(code, at)});
                }
            }
        }
    }
    return scan;
}

}  // namespace

TEST(OutputRoads, EveryFileAndQueueWriteGoesThroughTheStagedWriter)
{
    const Scan scan = ScanProduct(VX_SOURCE_DIR);
    ASSERT_GT(scan.files, 500) << "the product sources were not found under " << VX_SOURCE_DIR;
    std::set<std::pair<std::size_t, std::size_t>> used;  // (exception, call)
    std::string bypasses;
    int allowed = 0;
    for (const Road& road : scan.roads) {
        bool named = false;
        for (std::size_t e = 0; e < kExceptions.size(); ++e) {
            if (road.file != kExceptions[e].file)
                continue;
            const std::vector<const char*>& calls = kExceptions[e].calls;
            for (std::size_t c = 0; c < calls.size(); ++c)
                if (road.call == calls[c]) {
                    used.insert({e, c});
                    named = true;
                }
        }
        if (named) {
            ++allowed;
            continue;
        }
        bypasses += road.file + ":" + std::to_string(road.line) + ": " + road.shape + " outside the staged writer: " +
                    road.call + "\n";
    }
    std::string stale;
    for (std::size_t e = 0; e < kExceptions.size(); ++e)
        for (std::size_t c = 0; c < kExceptions[e].calls.size(); ++c)
            if (!used.count({e, c}))
                stale += std::string(kExceptions[e].file) + ": " + kExceptions[e].calls[c] + " (" +
                         kExceptions[e].reason + ")\n";
    for (const auto& [path, reason] : kNotTheProduct)
        if (!fs::exists(fs::path(VX_SOURCE_DIR) / path) && path != "build")
            stale += path + " (not the product: " + reason + ")\n";
    std::cout << "Output roads: " << scan.files << " product files; " << scan.throughTheWriter
              << " uses of the staged writer; " << scan.roads.size() << " raw file or queue calls: " << allowed
              << " named by the " << kExceptions.size() << " exceptions (" << used.size() << " calls), "
              << scan.roads.size() - static_cast<std::size_t>(allowed) << " outside; " << kNotTheProduct.size()
              << " files and folders passed by as no part of the product" << std::endl;
    EXPECT_EQ(bypasses, "") << "Write outputs through vxos::StagedOutput (a queue's job through vxspool::QueueJob), "
                               "or name the call among the exceptions with its reason.";
    EXPECT_EQ(stale, "") << "Exceptions that no longer match anything: take them off the list.";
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
const std::regex kMain(R"((?:^|\n)\s*int\s+main\s*\()");

const std::map<std::string, std::string> kStandardOutputExceptions = {
    {"platform/os/StandardOutput.cpp", "the check itself"},
    {"platform/fb/TVxFBServiceRunner.cpp",
     "a server's backup sent as its service's standard output over the connection, not this program's"},
    {"printengine/jobs/XMLParser.cpp",
     "the print library's trace of its test mode; a tool that prints sets standard output aside for it"},
    {"printengine/jobs/foParser.cpp", "the print library's trace of its test mode and its parse notes"},
    {"printengine/core/ReportEngine.cpp", "the print library's trace of its test mode"},
};

std::string CodeOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return WithoutComments(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), false);
}

// The product files that define main() in `folder` (no deeper).
std::vector<fs::path> MainsIn(const fs::path& folder)
{
    std::vector<fs::path> mains;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".cpp" &&
            std::regex_search(CodeOf(entry.path()), kMain))
            mains.push_back(entry.path());
    return mains;
}

}  // namespace

TEST(OutputRoads, EveryWriteToStandardOutputIsCheckedToItsEnd)
{
    const fs::path root = VX_SOURCE_DIR;
    std::string unchecked;
    std::set<std::string> used, checkedMains;
    int writers = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (NotTheProduct(relative)) {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || (relative.extension() != ".cpp" && relative.extension() != ".h"))
            continue;
        const std::string code = CodeOf(it->path());
        std::smatch write;
        if (!std::regex_search(code, write, kStandardOutputWrite))
            continue;
        ++writers;
        const std::string name = relative.generic_string();
        const std::string where =
            name + ":" + std::to_string(1 + std::count(code.begin(), code.begin() + write.position(), '\n'));
        if (kStandardOutputExceptions.count(name)) {
            used.insert(name);
            continue;
        }
        std::vector<fs::path> mains;
        if (std::regex_search(code, kMain))
            mains = {it->path()};
        for (fs::path folder = it->path().parent_path(); mains.empty() && folder.string().size() > root.string().size();
             folder = folder.parent_path())
            mains = MainsIn(folder);
        if (mains.empty())
            unchecked += where + ": writes to standard output in no program that checks it\n";
        for (const fs::path& main : mains) {
            const std::string mainCode = CodeOf(main);
            const bool checked = mainCode.find("FinishStandardOutput(") != std::string::npos &&
                                 (mainCode.find("CheckStandardOutput(") != std::string::npos ||
                                  mainCode.find("StandardOutputAside(") != std::string::npos);
            if (checked)
                checkedMains.insert(fs::relative(main, root).generic_string());
            else
                unchecked += where + ": writes to standard output, which " + fs::relative(main, root).generic_string() +
                             " does not check to its end\n";
        }
    }
    std::string stale;
    for (const auto& [file, reason] : kStandardOutputExceptions)
        if (!used.count(file))
            stale += file + " (" + reason + ")\n";
    std::cout << "Standard output: " << writers << " product files write to it; " << checkedMains.size()
              << " programs check it to its end; " << used.size() << " named exceptions" << std::endl;
    EXPECT_GT(checkedMains.size(), 5u) << "the tools' main() were not found";
    EXPECT_EQ(unchecked, "") << "Check standard output in main(): vxos::CheckStandardOutput() (or "
                                "StandardOutputAside()) first, vxos::FinishStandardOutput(status) last.";
    EXPECT_EQ(stale, "") << "Exceptions that no longer write to standard output: take them off the list.";
}
