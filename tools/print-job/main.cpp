// print-job: prints print-job XML (or XSL-FO) files through libvxPrintEngine.so,
// calling its C interface in the program's order.
//
//   print-job [--driver NAME] --output DEST [--drivers DIR] [--fonts DIR]
//             [--layout label:NAME|report:NAME] [--pages RANGES] [--fo]
//             [--queue NAME] JOB...
//   print-job [--driver NAME] --output DEST [--fonts DIR] --stamp PACKAGE --data FILE [--font FACE:SIZE]
//   print-job [--drivers DIR] --list
//   print-job [--drivers DIR] --layouts label|report
//
// It lists the driver folder, selects the output (driver "gdi" with a CUPS
// queue or "file:<path>.pdf", a raw driver or label file kind with an output
// file), then for each job parses it, prints its pages (all, or RANGES)
// and closes the printer. Once the run's output is in place (or has
// failed) it writes three lines a job: the job's outcome ("SUCCESS.", the
// parser's error text, or the text of the exception that stopped the job,
// its printing, or the write of its bytes into the output, the queue or
// the output's place), "pages: N" (the job's pages; 0 for a job that
// failed, which prints nothing anywhere) and "return: TEXT"; so no job says
// "SUCCESS." whose bytes did not reach its output. A raw driver's
// output file holds the bytes of every job, one after the other; it is
// written beside its name and takes its place only when every job has
// succeeded; a failed run leaves the previous file as it was. With --queue
// those bytes also go to that CUPS queue as one raw job, first: a queue
// that refuses it fails the run, and the file keeps its previous bytes.
// With --queue and a label file driver, every label file the jobs put in
// place (each list section's, for a split output) goes to the queue as a
// raw job of its own. The output may be a pipe or a terminal by its name,
// and /dev/stdout is the standard output, which the result lines follow.
// An end signal ends the run with 128 + n and the previous outputs, unless
// they are in place already. Exit status 0 when every job says "SUCCESS.",
// 1 when one does not or the output cannot be written whole (a pipe whose
// reader left: "Broken pipe"), 2 on bad arguments, when the library or the
// output cannot be used, or when standard output cannot be written. The
// driver and font folders default to the program folder's drivers/ and
// fonts/.
// --stamp prints one form job shaped like the program's: a letter page
// without margins, the value font, the package and its data file.
#include "platform/os/Files.h"
#include "platform/os/OutputGate.h"
#include "platform/os/Paths.h"
#include "platform/os/StagedOutput.h"
#include "platform/os/StandardOutput.h"
#include "platform/spool/QueueJob.h"
#include "platform/spool/RawPrinter.h"
#include "tools/print-job/PrintLibrary.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
struct Options {
    std::string driver = "gdi";
    std::string output;
    std::string drivers = vxos::ProgramDir() + "/drivers/";
    std::string fonts = vxos::ProgramDir() + "/fonts/";
    int layoutKind = 0;
    std::string layoutName;
    std::string pages;
    std::string queue;
    bool fo = false;
    std::string stampPackage, stampData, stampFont;
    bool list = false;
    int listLayouts = 0;
    std::vector<std::string> jobs;
};

int usage()
{
    std::cerr << "usage: print-job [--driver NAME] --output DEST [--drivers DIR] [--fonts DIR]\n"
                 "                 [--layout label:NAME|report:NAME] [--pages RANGES] [--fo]\n"
                 "                 [--queue NAME] JOB...\n"
                 "       print-job [--driver NAME] --output DEST [--fonts DIR] --stamp PACKAGE --data FILE\n"
                 "                 [--font FACE:SIZE]\n"
                 "       print-job [--drivers DIR] --list\n"
                 "       print-job [--drivers DIR] --layouts label|report\n";
    return 2;
}

int layoutKindOf(const std::string& word)
{
    return word == "label" ? XML_LABEL_LAYOUTS : word == "report" ? XML_REPORT_LAYOUTS : 0;
}

bool readOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--driver" && hasValue) {
            options.driver = argv[++i];
        } else if (arg == "--output" && hasValue) {
            options.output = argv[++i];
        } else if (arg == "--drivers" && hasValue) {
            options.drivers = argv[++i];
        } else if (arg == "--fonts" && hasValue) {
            options.fonts = argv[++i];
        } else if (arg == "--pages" && hasValue) {
            options.pages = argv[++i];
        } else if (arg == "--layout" && hasValue) {
            const std::string value = argv[++i];
            const size_t colon = value.find(':');
            options.layoutKind = colon == std::string::npos ? 0 : layoutKindOf(value.substr(0, colon));
            options.layoutName = colon == std::string::npos ? std::string() : value.substr(colon + 1);
            if (options.layoutKind == 0)
                return false;
        } else if (arg == "--layouts" && hasValue) {
            options.listLayouts = layoutKindOf(argv[++i]);
            if (options.listLayouts == 0)
                return false;
        } else if (arg == "--stamp" && hasValue) {
            options.stampPackage = argv[++i];
        } else if (arg == "--data" && hasValue) {
            options.stampData = argv[++i];
        } else if (arg == "--font" && hasValue) {
            options.stampFont = argv[++i];
        } else if (arg == "--queue" && hasValue) {
            options.queue = argv[++i];
        } else if (arg == "--fo") {
            options.fo = true;
        } else if (arg == "--list") {
            options.list = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            options.jobs.push_back(arg);
        }
    }
    if (!options.stampPackage.empty())
        return !options.output.empty() && !options.stampData.empty() && options.jobs.empty() && !options.fo;
    return options.list || options.listLayouts != 0 || (!options.output.empty() && !options.jobs.empty());
}

std::string xmlAttribute(const std::string& text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string(1, c);
    return escaped;
}

// The form job the program writes for one form, in a temporary file.
std::string writeStampJob(const Options& options)
{
    const size_t colon = options.stampFont.rfind(':');
    const std::string face = options.stampFont.empty() ? "Courier New Bold" : options.stampFont.substr(0, colon);
    const std::string size = colon == std::string::npos ? "6.5" : options.stampFont.substr(colon + 1);
    char name[] = "/tmp/print-job-stamp-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return {};
    const std::string job = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<printjob><form report=\"Form\">"
                            "<settings><pagesize height=\"11\" width=\"8.5\"/>"
                            "<pagemargins top=\"0\" bottom=\"0\" left=\"0\" right=\"0\"/>"
                            "<font face=\"" + xmlAttribute(face) + "\" size=\"" + xmlAttribute(size) + "\"/></settings>"
                            "<layout src=\"" + xmlAttribute(options.stampPackage) + "\"/>"
                            "<data src=\"" + xmlAttribute(options.stampData) + "\"/></form></printjob>\n";
    const bool written = write(fd, job.data(), job.size()) == static_cast<ssize_t>(job.size());
    close(fd);
    if (!written) {
        unlink(name);
        return {};
    }
    return name;
}

const PrintLibrary* library = nullptr;

// Where the result lines go: standard output, which the library's own
// diagnostic lines leave for standard error.
std::FILE* results = stdout;

// Pages as they are printed, on a terminal only.
void showProgress(int code, int value)
{
    if (code != 7 || !isatty(STDERR_FILENO))
        return;
    char text[64];
    library->xmlGetProgressText(code, value, text, sizeof text);
    std::cerr << '\r' << text << std::flush;
}

// The functions of one parser family.
struct JobParser {
    void* handle = nullptr;
    void (*parse)(void*, const char*);
    void (*setProgress)(void*, VxProgressCallback);
    void (*lastError)(void*, char*, int);
    void (*returnValues)(void*, char*, int);
    void (*free)(void*);
};

JobParser makeParser(const PrintLibrary& lib, void* engine, bool fo)
{
    JobParser p;
    if (fo) {
        lib.newFoParser(&p.handle, engine);
        p = {p.handle, lib.foParse, lib.foSetProgressCallback, lib.foGetLastErrorMessage, lib.foGetReturnValues,
             lib.delFoParser};
    } else {
        lib.newXMLParser(&p.handle, engine);
        p = {p.handle, lib.xmlParse, lib.xmlSetProgressCallback, lib.xmlGetLastErrorMessage, lib.xmlGetReturnValues,
             lib.delXMLParser};
    }
    return p;
}

// Prints what the engine holds after a job; the number of pages. A failure
// to print leaves its text in failure.
int printPages(const PrintLibrary& lib, void* engine, const std::string& ranges, std::string& failure)
{
    int pages = 0;
    try {
        pages = lib.getPageCount(engine);
    } catch (const std::exception&) {
        return 0;  // a label file output has no pages
    }
    try {
        if (pages > 0 && ranges.empty())
            lib.printDoc(engine);
        else if (pages > 0)
            lib.printPageRanges(engine, ranges.c_str());
    } catch (const std::exception& e) {
        failure = std::string("Printing failed: ") + e.what();
    }
    if (pages > 0 && isatty(STDERR_FILENO))
        std::cerr << std::endl;
    return pages;
}

// The parser's last error message, or, when the parser itself recorded no
// error, the text of the exception that ended the parse: the engine's and
// the form engine's exceptions leave the parser's error code untouched.
std::string jobMessage(const JobParser& parser, const std::string& raised)
{
    char message[1024];
    parser.lastError(parser.handle, message, sizeof message);
    if (std::string(message) != "SUCCESS." || raised.empty())
        return message;
    return raised;
}

// The file a raw job prints into, named in messages by the temporary
// folder it is in: a full temporary folder is no fault of the output's.
std::string jobFilePath;

std::string naming(std::string message)
{
    const std::string where = "the job's temporary file in " + vxos::TempDir();
    for (std::size_t at; !jobFilePath.empty() && (at = message.find(jobFilePath)) != std::string::npos;)
        message.replace(at, jobFilePath.size(), where);
    return message;
}

// What one job came to: its three result lines.
struct JobOutcome {
    std::string message;
    int pages = 0;
    std::string returned;
    bool succeeded() const { return message == "SUCCESS."; }
};

// Runs one job. A job that succeeded has its bytes put into the run's
// output (`keep`): a write there that fails is the job's outcome.
JobOutcome runJob(const PrintLibrary& lib, void* engine, const JobParser& parser, const Options& options,
                  const std::string& job, const std::function<void()>& keep)
{
    parser.setProgress(parser.handle, showProgress);
    if (options.layoutKind != 0 && !options.fo)
        lib.xmlSetPageLayout(parser.handle, options.layoutKind, options.layoutName.c_str());
    std::string raised;
    try {
        parser.parse(parser.handle, job.c_str());
    } catch (const std::exception& e) {
        raised = *e.what() ? e.what() : "The job failed.";
    }
    std::string message = jobMessage(parser, raised);
    parser.setProgress(parser.handle, nullptr);
    // A job that failed prints nothing anywhere: what the engine holds of
    // it is no document, and the previous output stays as it was.
    std::string printFailure;
    const int pages = message == "SUCCESS." ? printPages(lib, engine, options.pages, printFailure) : 0;
    if (message == "SUCCESS." && !printFailure.empty())
        message = printFailure;
    char returned[1024];
    parser.returnValues(parser.handle, returned, sizeof returned);
    // Closing puts a raw driver's output in place: a failure there is the job's.
    try {
        lib.closePrinter(engine);
        if (message == "SUCCESS." && keep)
            keep();
    } catch (const std::exception& e) {
        if (message == "SUCCESS.")
            message = e.what();
    }
    return {naming(message), pages, returned};
}

// The result lines of every job; a job that succeeded takes the failure of
// the run's output as its outcome, when it failed.
void writeOutcomes(const std::vector<JobOutcome>& outcomes, const std::string& outputFailure)
{
    for (JobOutcome outcome : outcomes) {
        if (outcome.succeeded() && !outputFailure.empty())
            outcome = {naming(outputFailure), 0, outcome.returned};
        std::fprintf(results, "%s\npages: %d\nreturn: %s\n", outcome.message.c_str(), outcome.pages,
                     outcome.returned.c_str());
    }
    std::fflush(results);
}

int listLayouts(const PrintLibrary& lib, void* engine, const Options& options)
{
    void* parser = nullptr;
    if (!lib.newXMLParser(&parser, engine))
        return 2;
    const char* names = nullptr;
    lib.xmlGetPageLayouts(parser, options.drivers.c_str(), options.listLayouts, &names);
    std::fputs(names, results);
    lib.delXMLParser(parser);
    return 0;
}

// The label files (or any other files) the jobs put in place, in order.
std::vector<std::string> placedFiles;

// The queue's title of the run's raw job: its first job, or the form it stamps.
std::string jobTitle(const Options& options) { return options.jobs.empty() ? options.stampPackage : options.jobs.front(); }

std::string queueLine(const Options& options, int job)
{
    return "queue: " + options.queue + " job " + std::to_string(job) + "\n";
}

// Puts the run's output in place once every job has succeeded: a raw
// driver's bytes go to the queue as one raw job, then take the output
// file's place; the files the jobs put in place go to the queue each as a
// job of its own. The failure's text, empty when all of it is in place;
// the queue's lines added to `queued`.
std::string finishOutput(const Options& options, vxos::StagedOutput* staged, std::string& queued)
{
    try {
        if (staged) {
            if (!options.queue.empty())
                queued += queueLine(options, vxspool::SendFileWhole(options.queue, "print-job " + jobTitle(options),
                                                                    "application/vnd.cups-raw", staged->ReadBack()));
            staged->Commit();
        } else if (!options.queue.empty()) {
            if (placedFiles.empty())
                return "No file was written for the queue " + options.queue + ".";
            for (const std::string& file : placedFiles)
                queued += queueLine(options, vxspool::printRawFile(options.queue, file,
                                                                   "print-job " + std::filesystem::path(file).filename().string()));
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A raw job prints into a file of its own in the temporary folder, which
// the run's output takes on: "print-job-<pid>-XXXXXX.raw", with the
// library's staged file beside it. A run killed outright leaves them; the
// next run removes those whose process has ended.
class JobFile {
public:
    JobFile()
    {
        removeLeftovers();
        const std::string prefix = "print-job-" + std::to_string(::getpid()) + "-";
        vxos::MakeStaged(vxos::TempDir(), [&] { return path_ = vxos::CreateUniqueFile(vxos::TempDir(), prefix, ".raw"); });
        if (path_.empty())
            throw std::runtime_error("cannot make a file in " + vxos::TempDir() + ": " + std::strerror(errno));
        jobFilePath = path_;
    }
    ~JobFile()
    {
        jobFilePath.clear();
        ::unlink(path_.c_str());
        vxos::ForgetStaged(path_);
    }
    const std::string& path() const { return path_; }
    void appendTo(vxos::StagedOutput& output) const
    {
        std::ifstream in(path_, std::ios::binary);
        char buffer[65536];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
            output.Write(buffer, static_cast<std::size_t>(in.gcount()));
        if (in.bad())
            throw std::runtime_error("cannot read " + path_);
    }

private:
    static void removeLeftovers()
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(vxos::TempDir(), ec)) {
            std::string name = entry.path().filename().string();
            if (!name.empty() && name[0] == '.')
                name.erase(0, 1);
            if (name.rfind("print-job-", 0) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + 10, nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                ::unlink(entry.path().c_str());
        }
    }

    std::string path_;
};

// Whether the driver is one of the raw printer drivers of the printer list
// (the names under "Bar Code:", "Dot Matrix:" and "Text Output:").
bool isRawDriver(const char* printers, const std::string& driver)
{
    std::istringstream lines(printers ? printers : "");
    bool raw = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '\t')
            raw = line == "Bar Code:" || line == "Dot Matrix:" || line == "Text Output:";
        else if (raw && line.substr(1) == driver)
            return true;
    }
    return false;
}

int run(const PrintLibrary& lib, void* engine, const Options& options)
{
    const char* printers = nullptr;
    lib.getAllPrinterNames(engine, options.drivers.c_str(), &printers);
    if (options.list) {
        std::fputs(printers, results);
        return 0;
    }
    if (options.listLayouts != 0)
        return listLayouts(lib, engine, options);

    lib.setFontDirectory(engine, options.fonts.c_str());
    // Raw printer bytes are written beside the output file and put in its
    // place once every job has succeeded.
    std::unique_ptr<vxos::StagedOutput> staged;
    if (isRawDriver(printers, options.driver)) {
        try {
            staged = std::make_unique<vxos::StagedOutput>(options.output, vxos::StagedOutput::Access::Private);
        } catch (const std::exception& e) {
            std::cerr << "print-job: " << e.what() << std::endl;
            return 2;
        }
    }
    auto select = [&](const std::string& output) {
        const int selected = lib.selectPrinter(engine, options.driver.c_str(), output.c_str());
        if (selected != 0)
            std::cerr << "print-job: selecting " << options.driver << " for " << options.output << " returned "
                      << selected << std::endl;
        return selected == 0;
    };
    std::unique_ptr<JobFile> jobFile = staged ? std::make_unique<JobFile>() : nullptr;
    if (!select(jobFile ? jobFile->path() : options.output))
        return 2;
    JobParser parser = makeParser(lib, engine, options.fo);
    if (!parser.handle)
        return 2;
    if (options.layoutKind != 0 && !options.fo) {
        const char* names = nullptr;
        lib.xmlGetPageLayouts(parser.handle, options.drivers.c_str(), options.layoutKind, &names);
    }
    // One job: a raw job prints into its own file, whose bytes join the
    // run's output once the job succeeded.
    std::vector<JobOutcome> outcomes;
    auto printOne = [&](const std::string& job) {
        if (jobFile && !select(jobFile->path()))
            return false;
        outcomes.push_back(runJob(lib, engine, parser, options, job,
                                  jobFile ? std::function<void()>([&] { jobFile->appendTo(*staged); }) : nullptr));
        return outcomes.back().succeeded();
    };
    bool allSucceeded = true;
    if (!options.stampPackage.empty()) {
        const std::string job = writeStampJob(options);
        allSucceeded = !job.empty() && printOne(job);
        if (!job.empty())
            unlink(job.c_str());
    }
    for (const std::string& job : options.jobs)
        allSucceeded = printOne(job) && allSucceeded;
    parser.free(parser.handle);
    std::string queued;
    const std::string failure = allSucceeded ? finishOutput(options, staged.get(), queued) : "";
    writeOutcomes(outcomes, failure);
    std::fputs(queued.c_str(), results);
    return allSucceeded && failure.empty() ? 0 : 1;
}

int printJobs(int argc, char** argv)
{
    Options options;
    if (!readOptions(argc, argv, options))
        return usage();
    PrintLibrary lib;
    std::string error;
    if (!lib.load(vxos::ProgramDir() + "/libvxPrintEngine.so", error)) {
        std::cerr << "print-job: " << error << std::endl;
        return 2;
    }
    library = &lib;
    // The library's own notes on standard output go to standard error.
    results = vxos::StandardOutputAside();
    vxos::SetPlacedOutputObserver([](const std::string& file) {
        if (std::find(placedFiles.begin(), placedFiles.end(), file) == placedFiles.end())
            placedFiles.push_back(file);
    });
    void* engine = nullptr;
    lib.newPrintEngine(&engine);
    if (!engine)
        return 2;
    int status = 2;
    try {
        status = run(lib, engine, options);
    } catch (const std::exception& e) {
        std::cerr << "print-job: " << e.what() << std::endl;
    }
    lib.delPrintEngine(&engine);
    return status;
}
}  // namespace

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::EndRunOnEndSignals();
    vxos::CheckStandardOutput();
    return vxos::ExitStatusOfRun(vxos::FinishStandardOutput(printJobs(argc, argv)));
}
