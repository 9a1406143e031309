// The roads check of the system's outputs: every place in the product
// sources that creates, replaces or removes a file, or hands a job to a
// print queue, goes through the staged writer (vxos::StagedOutput,
// vxspool::QueueJob) or stands on the short list of exceptions below, each
// with its reason. A road added past the writer fails here with its file
// and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Files that are the mechanism, or are exempt, and why; an entry ending in
// "/" covers a folder.
const std::map<std::string, std::string> kExceptions = {
    // The mechanism.
    {"platform/os/StagedOutput.cpp", "the staged writer itself"},
    {"platform/os/OutputGate.cpp", "the output gate: removes the staged files of a run an end signal ends"},
    {"platform/os/Files.cpp", "the writer's primitives: unique names, a rename that never replaces, locks"},
    {"platform/spool/QueueJob.cpp", "the queue side of the writer: one Print-Job request with the whole document"},
    // Logs and traces, appended or written for support.
    {"platform/crash/CrashReport.cpp", "the crash log"},
    {"shell/start/VxProgramEntry.cpp", "the program's log of a start that failed"},
    {"shell/testbed/TPfmTestBed.cpp", "the readiness test bed's log"},
    {"printing/reports/TutAutoPrint.cpp", "the automatic printing's log"},
    {"printing/engine/TvxParser.cpp", "the code trace of the support run modes, and a print job's private temporary file"},
    {"foundation/text/VxStrUtil.cpp", "AppendStringsToFile: lines appended to a log, those already there untouched"},
    {"foundation/forms/VxStatusDialog.cpp", "the progress window's log"},
    {"import/driver/TConversionLog.cpp", "the import's conversion log"},
    {"import/driver/TConversionLog.h", "the import's conversion log"},
    {"edoc/periodicals/PeriodicalRun.cpp", "the eDoc run's command log"},
    {"edoc/submission/MailingSubmission.cpp", "the postage table an eDoc submission logs for support"},
    {"reports/gather/run/GatherState.cpp", "a gathering's traces, only into the report debug folder"},
    {"reports/gather/statements/PostageStatementData.cpp", "a statement run's trace, only into the report debug folder"},
    {"runtime/lib/auditlist/auditlist.py", "the list audit's log"},
    {"runtime/lib/listservice.py", "the list service's log, and its export: a private work file the service uploads"},
    {"session/python/VxListAudit.cpp", "the list audit's own log in the program's temporary folder, removed after it"},
    // Private temporary files.
    {"printengine/core/PageSpool.cpp", "the page spool: a private file, unnamed at once"},
    {"printing/engine/TPrintEngine.cpp", "the private file a raw job prints into before it goes to its printer"},
    {"platform/fb/TVxFBServiceRunner.cpp", "the private pipe between gbak and the program"},
    {"session/backup/VxSafeFiles.cpp", "the program's temporary files: made, held, and cleared after killed runs"},
    {"session/list/TPdmList.cpp", "a private temporary copy of a list, removed after the restore"},
    {"shell/dialogs/TPdgChangeLog.cpp", "the private page the change log's browser shows"},
    {"shell/testbed/TfmTestBedUnitTest.cpp", "the test bed's scratch list"},
    {"foundation/system/VxFileUtil.cpp", "unique temporary file names"},
    {"tools/print-job/main.cpp", "private job files (the stamp job, each raw job's file) and their leftovers"},
    {"online/tasks/utMessages.cpp", "a private message file, removed once read"},
    {"online/tasks/utSecureComm.cpp", "the secure channel's status log, started afresh"},
    {"online/tasks/utSecureCommTasks.cpp", "private transfer files of the service, and a list restored from it (the database's file)"},
    {"online/tasks/TVxOnlineCommands.cpp", "a private upload file, removed when it was not sent"},
    {"online/tasks/TVxServiceCommands.cpp", "private upload files (log archives, list files), removed when done"},
    {"online/ptm/TPdgProcessPTM.cpp", "the private Print to Mail file, removed once sent"},
    {"online/http/TPdgDownload.cpp", "downloads that failed their check, removed"},
    {"shell/window/TPfmMain.cpp", "the program update it downloaded, dropped once stale"},
    {"shell/window/TPfmMainLists.cpp", "a roll-back's own backup marked as used (.zcr)"},
    // The database engine's files and the settings stores.
    {"session/backup/TPdmBackup.cpp", "its work files, a restored database taking its list's place, and the pruning of "
                                      "the program's own backups older than 90 days"},
    {"platform/fb/VxFBEngine.cpp", "each process's private copy of the program database"},
    {"platform/fb/VxFBLocalName.cpp", "the colon-free link of a list for the database engine"},
    {"online/workers/utUpdateList.cpp", "a list replaced by the service's copy: the database file swapped whole"},
    {"import/driver/TQP2Import.cpp", "the imported list, a database the engine makes, renamed into place"},
    {"platform/registry/HiveFile.cpp", "the registry hives, each rewritten whole under its lock"},
    {"foundation/system/VxIniFile.cpp", "settings rewritten whole; saved at every session's end, one ended by a signal too"},
    {"shell/verbs/TPfmMainAutomation.cpp", "the close's .ci-ok marker: written once the close is committed, whatever "
                                           "signal came meanwhile"},
    // Test stand-ins, fixture generators, benchmarks and build steps.
    {"tools/communicator-stand-in/", "a test stand-in"},
    {"tools/https-stand-in/", "a test stand-in"},
    {"tools/ui-script/", "drives the program in tests and demos"},
    {"tools/make-close-fixture/", "a fixture generator"},
    {"tools/make-postal-tables/", "a fixture generator"},
    {"tools/make-qpv2-folder/", "a fixture generator"},
    {"tools/close-sort-input/", "writes the close's sort input as a fixture"},
    {"tools/make-sample-list/", "makes the sample list of `make run`: a database the engine makes"},
    {"tools/time-list-backup/", "a benchmark"},
    {"tools/config-keys/", "a build step: generates the configuration key sources"},
    {"tools/make-form-package/", "a build step: packs the form packages the program folder holds"},
    {"statements/forms/draw-forms.py", "a build step: draws the statement forms' pages"},
};

// The folders of the tree that hold no product code.
const std::set<std::string> kNotProduct = {"bench", "build", "cmake", "db", "docs", "scripts", "testdata", "testsupport"};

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
        {"QFile for writing", {"QSaveFile", "QIODevice::"}, std::regex(R"(\bQSaveFile\b|QIODevice::(?:WriteOnly|ReadWrite|Append|Truncate)\b)")},
        {"cairo file surface", {"cairo_"}, std::regex(R"(\bcairo_(?:pdf|ps|svg)_surface_create\s*\(|\bcairo_surface_write_to_png\s*\()")},
        {"library file writer", {"workbook_new", "zipOpen", "gzopen", "xmlSaveFile", "xsltSaveResult"}, std::regex(R"(\b(?:workbook_new\w*|zipOpen\w*|gzopen|xmlSaveFile\w*|xsltSaveResultToFilename)\s*\()")},
        {"rename", {"rename"}, std::regex(R"((?:^|[^\w.>])(?:std::|::)?(?:filesystem::|fs::)?(?:rename|renameat2?)\s*\()")},
        {"link", {"link"}, std::regex(R"((?:^|[^\w.>])(?:::)?(?:link|linkat)\s*\()")},
        {"copy", {"copy"}, std::regex(R"(\bcopy_file\s*\(|\b(?:fs|filesystem)::copy\s*\()")},
        {"remove", {"remove", "unlink", "rmdir"}, std::regex(R"((?:^|[^\w.>])(?:std::|::)?(?:filesystem::|fs::)?(?:remove|remove_all|unlink|unlinkat|rmdir)\s*\((?![^;]*\bbegin\s*\())")},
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

// The entry of the exceptions that covers a file: the file itself, or a
// folder ("tools/ui-script/") holding it.
const std::string* ExceptionFor(const std::string& file)
{
    for (const auto& [entry, reason] : kExceptions)
        if (entry == file || (entry.back() == '/' && file.rfind(entry, 0) == 0))
            return &entry;
    return nullptr;
}

struct Road {
    std::string file;
    int line;
    std::string shape;
    std::string text;
};

bool IsProductFile(const fs::path& relative)
{
    const std::string first = relative.begin()->string();
    if (kNotProduct.count(first) || first.empty() || first[0] == '.')
        return false;
    for (const fs::path& part : relative)
        if (part == "tests" || part.string().rfind("build", 0) == 0)
            return false;
    const std::string extension = relative.extension().string();
    return extension == ".cpp" || extension == ".h" || extension == ".py";
}

std::string LineText(const std::string& text, int line)
{
    std::istringstream in(text);
    std::string found;
    for (int i = 0; i < line && std::getline(in, found);)
        ++i;
    found.erase(0, found.find_first_not_of(" \t"));
    return found;
}

// A name declared, not called: "TVxFBQuery remove(list.dbcList, tr)".
bool IsDeclaration(const std::string& code, std::size_t position)
{
    while (position < code.size() && !(std::isalnum(static_cast<unsigned char>(code[position])) || code[position] == '_' ||
                                        code[position] == ':'))
        ++position;
    const std::size_t lineStart = code.rfind('\n', position) + 1;
    static const std::regex typeBefore(R"(([A-Za-z_][\w:<>]*)\s+$)");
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
        if (it->is_directory()) {
            const std::string name = it->path().filename().string();
            if (relative.begin()->string()[0] == '.' || kNotProduct.count(relative.begin()->string()) || name == "tests" ||
                name.rfind("build", 0) == 0)
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !IsProductFile(relative))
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
                    scan.roads.push_back({relative.string(), static_cast<int>(line + 1), shape.name,
                                          LineText(original, static_cast<int>(line + 1))});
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
    std::map<std::string, int> allowedRoads;
    std::string bypasses;
    for (const Road& road : scan.roads) {
        const std::string* exception = ExceptionFor(road.file);
        if (exception) {
            ++allowedRoads[*exception];
            continue;
        }
        bypasses += road.file + ":" + std::to_string(road.line) + ": " + road.shape + " outside the staged writer: " +
                    road.text + "\n";
    }
    std::string stale;
    for (const auto& [file, reason] : kExceptions)
        if (!allowedRoads.count(file))
            stale += file + " (" + reason + ")\n";
    int allowed = 0;
    for (const auto& [entry, count] : allowedRoads)
        allowed += count;
    std::cout << "Output roads: " << scan.files << " product files; " << scan.throughTheWriter
              << " uses of the staged writer; " << scan.roads.size() << " raw file or queue calls: " << allowed
              << " in the " << allowedRoads.size() << " entries of the exceptions, "
              << scan.roads.size() - static_cast<std::size_t>(allowed) << " outside" << std::endl;
    EXPECT_EQ(bypasses, "") << "Write outputs through vxos::StagedOutput (a queue's job through vxspool::QueueJob), "
                               "or add the file to the exceptions with its reason.";
    EXPECT_EQ(stale, "") << "Exceptions that no longer match anything: take them off the list.";
}
