// bench-close: a whole close of a generated list ready to close (10
// sublists, 20 inserts on up to 500 routes, the committed fixture's cases),
// each of its steps beside a plain SQL reference doing that step's reads
// and writes, and the sort input writers beside presort-run, in one run:
//
//   Roriravidev close-issue <list>          the whole close (Burn Test run mode); its steps from its log
//   isql-fb -q <copy> -i <step>.sql         each step's reference on a fresh copy of the list
//   isql-fb -q <copy> -i <all steps>.sql    the references in the close's order in one transaction
//   close-sort-input <copy> periodicals|shopper <input>
//                                           a writer on its sort thread, then the sort
//   presort-run --options --addresses       the sort alone, of the input the writer wrote
//
//   bench-close [subscribers=100000] [work folder=a new one under /tmp] [--daily] [--async-writes] [--rounds N]
//               [--close-only] [--served]
//
// The list is make-close-fixture's, never closed before (every subscriber's
// last-close copy differs from what the close finds); with --daily it is
// that list after the program's own close of it and a week's changes to
// one subscriber in a hundred (make-close-fixture --daily), the close a
// list meets week after week.
//
// Prints the close's time, peak memory and the bytes its process asked to
// write (/proc/<pid>/io wchar, read as it ends; not write_bytes, which
// counts a whole page-cache folio for each page written into it); the
// list's size before and after the close; its user and system seconds and
// the bytes the list's disk took meanwhile (its own count, which other
// writers on it add to); the opening of the list (a select count(*) of the
// subscribers, as the status bar counts them, in a fresh isql-fb) before
// and after the close and once more; a table of the close's steps with
// their seconds, bytes asked to write (sampled as the close logs each
// step), the engine's page writes and reads and the rows each step changed
// (the engine's figures the close logs after each step's line); then the
// whole close's reference, gbak -b of the list to nothing and isql-fb
// updating every subscriber once and selecting the sort input's columns,
// and the ratio to it; then one more close, traced by strace, with what it
// asked to write by kind (the list's pages and its growth, the backup
// stream, the packed backup, the reports, the logs, the rest), each beside
// what it must agree with: the engine's page writes times the page size,
// the list's growth, gbak's backup of the list, the sizes of the packed
// backup and report files the close left, and the process's own count of
// all. With --close-only that is all; else for each writer the program's
// run, the seconds it names for its writing and sort, presort-run's sort of
// the same records, the writer's reference in isql-fb (the select of the
// records' columns to a file and the store of their marks) and the ratios
// of the writing and sort to the sort alone and to that reference; then a
// table of the close's steps: seconds, the reference's seconds on a fresh
// copy of the list and the ratio, and the references' seconds when they
// all run in the close's order in one transaction, as the close runs its
// steps (a row the close changed once already costs the engine more to
// change again), and the ratio to those. A sort step's references include
// presort-run's sort. The references' selects go to files, as a writer's
// input does. The work folder is removed unless given. A list
// "Pristine.zcl" ("PristineDaily.zcl" with --daily) in a given work folder
// (make-close-fixture <folder>/Pristine.zcl <subscribers> 1 --variety, or
// --daily) is used instead of a new one, so runs of one list start alike.
// With --rounds N every run (the close, each reference, each writer,
// presort-run) is made N times, the close and the writers each time on a
// fresh copy of the list, and the medians are printed (the peaks are the
// highest of the rounds). The disk's time for a synchronous page write is
// printed first: with forced writes every page the close changes waits
// for it once.
//
// With --served a Firebird server is started on 127.0.0.1 for the bench and
// the same list, served by it, is closed as well: the close's backup (the
// program's packed backup of the list, in a process of its own: a local
// list by the engine inside it, a served one by the server and received
// over the connection) is timed beside the local one, and the served
// close beside the local close, with their peaks and ratios.
#include "bench/backup/BenchPipe.h"
#include "bench/close/CloseCost.h"
#include "bench/close/CloseStepReferences.h"
#include "foundation/system/VxProgramData.h"
#include "foundation/system/VxUserData.h"
#include "foundation/system/VxRegistry.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/os/StagedOutput.h"
#include "session/backup/TPdmBackup.h"
#include "testsupport/FirebirdServer.h"
#include "tools/make-close-fixture/CloseFixture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace benchpipe;

namespace {

// The input split at "[ADDRESS RECORDS]" into presort-run's two files; the
// number of address records.
long Split(const std::string& input, const std::string& options, const std::string& addresses)
{
    std::ifstream in(input);
    std::ofstream opt(options), adr(addresses);
    bool records = false;
    long count = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == "[ADDRESS RECORDS]") {
            records = true;
            continue;
        }
        (records ? adr : opt) << line << "\n";
        count += records;
    }
    return count;
}

// A home of the bench's own under the work folder, in the run mode in which
// the close asks nothing.
void UseOwnHome(const std::string& folder)
{
    for (const auto& [name, sub] : {std::pair {"TMPDIR", "tmp"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                                    {"VX_MACHINE_DIR", "machine"}}) {
        fs::create_directories(folder + "/" + sub);
        ::setenv(name, (folder + "/" + sub).c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
}

// Seconds of a log line's "2026-12-14 02:59:16,897" stamp within its day.
double StampSeconds(const std::string& line)
{
    if (line.size() < 23 || line[4] != '-' || line[19] != ',') return -1;
    return std::atoi(line.substr(11, 2).c_str()) * 3600.0 + std::atoi(line.substr(14, 2).c_str()) * 60.0 +
           std::atoi(line.substr(17, 2).c_str()) + std::atoi(line.substr(20, 3).c_str()) / 1000.0;
}

// A line the close logs when it begins the step ("Close Issue step: Doing Addresses").
bool IsStepLine(std::string line, const std::string& progress)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const std::string mark = "Close Issue step: " + progress;
    return line.size() >= mark.size() && line.compare(line.size() - mark.size(), mark.size(), mark) == 0;
}

// The close's log lines from "Closing issue for" to its end.
std::vector<std::string> CloseLogLines(const std::string& logFolder)
{
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(logFolder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".log") continue;
        std::ifstream in(entry.path());
        bool inClose = false, ending = false;
        for (std::string line; std::getline(in, line);) {
            if (line.find("Closing issue for") != std::string::npos) inClose = true;
            // The close's last step line and the engine's work after it end the close.
            const bool engine = line.find("Close Issue engine: ") != std::string::npos;
            if (ending && !engine) inClose = ending = false;
            if (inClose && StampSeconds(line) >= 0) lines.push_back(line);
            if (IsStepLine(line, "Normal Exit from Close Issue") || IsStepLine(line, "Close Issue Failed")) ending = true;
        }
    }
    return lines;
}

// The index in `lines` of the line that begins each step of the table; -1
// for a step not logged.
std::vector<long> StepStartLines(const std::vector<std::string>& lines)
{
    const std::vector<TCloseStepReference>& steps = CloseStepReferences();
    std::vector<long> start(steps.size(), -1);
    std::size_t next = 0;
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (std::size_t s = next; s < steps.size(); ++s)
            if (IsStepLine(lines[l], steps[s].progress)) {
                start[s] = static_cast<long>(l);
                next = s + 1;
                break;
            }
    return start;
}

// The step of the table begun after step s (-1: none, s ends with the close).
long NextStarted(const std::vector<long>& start, std::size_t s)
{
    for (std::size_t t = s + 1; t < start.size(); ++t)
        if (start[t] >= 0) return static_cast<long>(t);
    return -1;
}

// The seconds of each step: from the line that begins it to the line that
// begins a later step of the table (or the close's last line); -1 for a
// step not logged.
std::vector<double> StepSeconds(const std::vector<std::string>& lines)
{
    const std::vector<long> start = StepStartLines(lines);
    const double end = lines.empty() ? -1 : StampSeconds(lines.back());
    std::vector<double> seconds(start.size(), -1);
    for (std::size_t s = 0; s < start.size(); ++s) {
        if (start[s] < 0) continue;
        const long next = NextStarted(start, s);
        seconds[s] = (next < 0 ? end : StampSeconds(lines[start[next]])) - StampSeconds(lines[start[s]]);
    }
    return seconds;
}

// The engine's work the close logged right after the line `at` (before the
// next step's line); false when it logged none.
bool EngineWorkAfter(const std::vector<std::string>& lines, long at, TEngineWork& work)
{
    for (std::size_t l = static_cast<std::size_t>(at) + 1; l < lines.size(); ++l) {
        if (ParseEngineWork(lines[l], work)) return true;
        if (lines[l].find("Close Issue step: ") != std::string::npos) return false;
    }
    return false;
}

// The engine's work of each step: from its line to the next step's; none
// for the last step (nothing is logged after the close ends).
std::vector<std::optional<TEngineWork>> StepEngineWork(const std::vector<std::string>& lines)
{
    const std::vector<long> start = StepStartLines(lines);
    std::vector<std::optional<TEngineWork>> steps(start.size());
    for (std::size_t s = 0; s < start.size(); ++s) {
        const long next = NextStarted(start, s);
        TEngineWork from, to;
        if (start[s] >= 0 && next >= 0 && EngineWorkAfter(lines, start[s], from) && EngineWorkAfter(lines, start[next], to))
            steps[s] = EngineDifference(to, from);
    }
    return steps;
}

// The engine's work of the whole close: the last work the close logged, as
// counted since the program opened the list.
std::optional<TEngineWork> WholeEngineWork(const std::vector<std::string>& lines)
{
    TEngineWork work;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (ParseEngineWork(*line, work)) return work;
    return std::nullopt;
}

// The bytes the process wrote in each step: from the step's line to the next
// step's (or the process's end); -1 for a step not seen.
std::vector<double> StepAskedBytes(const TWatchedRun& run)
{
    const std::vector<TCloseStepReference>& steps = CloseStepReferences();
    std::vector<long> start(steps.size(), -1);
    std::size_t next = 0;
    for (std::size_t l = 0; l < run.stepBytes.size(); ++l)
        for (std::size_t s = next; s < steps.size(); ++s)
            if (run.stepBytes[l].step == steps[s].progress) {
                start[s] = static_cast<long>(l);
                next = s + 1;
                break;
            }
    std::vector<double> bytes(steps.size(), -1);
    for (std::size_t s = 0; s < steps.size(); ++s) {
        if (start[s] < 0) continue;
        const long following = NextStarted(start, s);
        const long long until = following < 0 ? run.asked : run.stepBytes[start[following]].bytes;
        const long long from = run.stepBytes[start[s]].bytes;
        if (from >= 0 && until >= 0) bytes[s] = static_cast<double>(until - from);
    }
    return bytes;
}

// Forced writes off ("--async-writes"): every copy the bench runs on writes
// its pages without waiting for the disk, so the figures show the work and
// not the disk's latency.
bool gAsyncWrites = false;

void CopyList(const std::string& from, const std::string& to)
{
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    if (gAsyncWrites) RunPipe("gfix -write async \"$1\" > /dev/null", to, "");
}

// The disk's time for one synchronous 8 KiB page write, in milliseconds (the
// median of 50), as forced writes wait for it.
double SyncWriteMilliseconds(const std::string& folder)
{
    const std::string file = folder + "/sync-probe";
    std::vector<double> times;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return -1;
    const std::vector<char> page(8192, 'x');
    for (int i = 0; i < 50; ++i) {
        const auto start = Clock::now();
        std::fwrite(page.data(), 1, page.size(), out);
        std::fflush(out);
        ::fdatasync(::fileno(out));
        times.push_back(Seconds(start) * 1000);
    }
    std::fclose(out);
    fs::remove(file);
    return Median(times);
}

// A reference's SQL on a fresh copy of the list; its seconds and, when
// asked, the bytes isql-fb wrote.
double RunReferenceSql(const std::string& folder, const std::string& pristine, const std::string& stepSql,
                       double* asked = nullptr)
{
    const std::string copy = folder + "/Reference.zcl", script = folder + "/reference.sql", out = folder + "/reference.txt";
    CopyList(pristine, copy);
    std::string sql = stepSql + "commit;\n";
    for (std::size_t at; (at = sql.find("$OUT")) != std::string::npos;) sql.replace(at, 4, out);
    std::ofstream(script) << sql;
    const long long before = OwnAskedBytes();
    const auto start = Clock::now();
    RunPipe("isql-fb -q -bail \"$1\" -i \"$2\" > /dev/null", copy, script);
    const double seconds = Seconds(start);
    if (asked) *asked = static_cast<double>(OwnAskedBytes() - before);
    fs::remove(copy);
    fs::remove(out);
    return seconds;
}

double RunReference(const std::string& folder, const std::string& pristine, const TCloseStepReference& step)
{
    return RunReferenceSql(folder, pristine, step.sql);
}

// The seconds within its day of a "VX_STEP <n> 2026-12-15 21:30:01.1230"
// line isql-fb printed; -1 for another line.
double MarkSeconds(const std::string& line, std::size_t& step)
{
    const std::size_t at = line.find("VX_STEP ");
    if (at == std::string::npos) return -1;
    step = std::strtoul(line.c_str() + at + 8, nullptr, 10);
    const std::size_t time = line.find(':', at);
    if (time == std::string::npos || time < 2) return -1;
    return std::atoi(line.substr(time - 2, 2).c_str()) * 3600.0 + std::atoi(line.substr(time + 1, 2).c_str()) * 60.0 +
           std::atof(line.substr(time + 4).c_str());
}

// Every step's reference on one fresh copy of the list, in the close's
// order and in one transaction, each begun by a line with the time: each
// step's seconds (-1 for a step without reference).
std::vector<double> RunReferencesInOneTransaction(const std::string& folder, const std::string& pristine)
{
    const std::vector<TCloseStepReference>& steps = CloseStepReferences();
    const std::string copy = folder + "/Reference.zcl", script = folder + "/references.sql",
                      out = folder + "/reference.txt", marks = script + ".marks";  // isql-fb's output
    const auto mark = [](std::size_t step) {
        return "select 'VX_STEP " + std::to_string(step) + " ' || cast(cast('NOW' as timestamp) as varchar(30)) from rdb$database;\n";
    };
    std::string sql = "set heading off;\n";
    for (std::size_t s = 0; s < steps.size(); ++s)
        if (!steps[s].sql.empty()) sql += mark(s) + steps[s].sql;
    sql += mark(steps.size()) + "commit;\n";
    for (std::size_t at; (at = sql.find("$OUT")) != std::string::npos;) sql.replace(at, 4, out);
    CopyList(pristine, copy);
    std::ofstream(script) << sql;
    RunPipe("isql-fb -q -bail \"$1\" -i \"$2\" > \"$2\".marks", copy, script);
    std::vector<std::pair<std::size_t, double>> begun;
    std::ifstream in(marks);
    for (std::string line; std::getline(in, line);) {
        std::size_t step = 0;
        if (const double at = MarkSeconds(line, step); at >= 0) begun.emplace_back(step, at);
    }
    std::vector<double> seconds(steps.size(), -1);
    for (std::size_t i = 0; i + 1 < begun.size(); ++i) {
        double took = begun[i + 1].second - begun[i].second;
        if (took < 0) took += 24 * 3600.0;  // past midnight
        if (begun[i].first < steps.size()) seconds[begun[i].first] = took;
    }
    fs::remove(copy);
    fs::remove(out);
    fs::remove(marks);
    return seconds;
}

// The seconds close-sort-input names for its writing and sort ("written and
// sorted in 3.21 s" on stderr); -1 when it names none.
double WrittenAndSorted(const std::string& errors)
{
    std::ifstream in(errors);
    const std::string mark = "written and sorted in ";
    for (std::string line; std::getline(in, line);)
        if (const std::size_t at = line.find(mark); at != std::string::npos) return std::atof(line.c_str() + at + mark.size());
    return -1;
}

// How many times each run is made ("--rounds N"); the figures printed are
// the medians of the rounds.
int gRounds = 1;

// The median of a run made gRounds times.
template <class Run>
double MedianOf(Run run)
{
    std::vector<double> seconds;
    for (int round = 0; round < gRounds; ++round) seconds.push_back(run());
    return Median(seconds);
}

// The median of each step's seconds over the rounds that logged it; -1 for
// a step none logged.
std::vector<double> MedianSteps(const std::vector<std::vector<double>>& rounds, std::size_t steps)
{
    std::vector<double> medians(steps, -1);
    for (std::size_t s = 0; s < steps; ++s) {
        std::vector<double> logged;
        for (const std::vector<double>& round : rounds)
            if (round[s] >= 0) logged.push_back(round[s]);
        if (!logged.empty()) medians[s] = Median(logged);
    }
    return medians;
}

constexpr double kMiB = 1024.0 * 1024.0;

// The program's opening of a list, as the status bar counts its
// subscribers, in a fresh process: its seconds and the bytes it wrote (the
// engine tidying old row versions as it reads).
struct TOpening {
    double seconds = 0;
    double asked = 0;
};

TOpening OpenOnce(const std::string& folder, const std::string& list)
{
    const std::string script = folder + "/open.sql";
    std::ofstream(script) << "select count(*) as c from TBL_ADDRESS;\ncommit;\n";
    TOpening opening;
    const long long before = OwnAskedBytes();
    const auto start = Clock::now();
    RunPipe("isql-fb -q -bail \"$1\" -i \"$2\" > /dev/null", list, script);
    opening.seconds = Seconds(start);
    opening.asked = static_cast<double>(OwnAskedBytes() - before);
    return opening;
}

// One close of a fresh copy of the pristine list, opened before and after.
struct TCloseRound {
    double seconds = 0;
    long kib = 0;
    bool closed = false;
    double asked = 0;  // bytes the process asked to write
    double cpuSeconds = 0;
    double diskWritten = -1;  // bytes, the disk's own count
    double listBytes = 0, listAfterBytes = 0;  // the list before and after the close
    double startSeconds = -1, startAsked = -1;  // from the program's start to the first step: opening, backup
    std::vector<double> steps;
    std::vector<double> stepAsked;
    std::vector<std::optional<TEngineWork>> stepEngine;
    std::optional<TEngineWork> engine;
    TOpening before, after, again;
};

// A fresh copy of the pristine list to close, with the program's temporary
// folder emptied; gives the copy.
std::string FreshCloseCopy(const std::string& folder, const std::string& pristine)
{
    const std::string list = folder + "/Close.zcl";
    CopyList(pristine, list);
    fs::remove(fs::path(list).replace_extension(".ci-ok"));
    fs::remove_all(folder + "/tmp");
    fs::create_directories(folder + "/tmp");
    return list;
}

TCloseRound CloseOnce(const std::string& program, const std::string& folder, const std::string& pristine)
{
    const std::string list = FreshCloseCopy(folder, pristine);
    TCloseRound round;
    round.listBytes = static_cast<double>(fs::file_size(list));
    round.before = OpenOnce(folder, list);
    // The program turns the run mode off as it ends: each round asks for it again.
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    const TWatchedRun run = RunWatched({program + "/Roriravidev", "close-issue", list}, folder + "/tmp");
    round.seconds = run.seconds;
    round.kib = run.kib;
    round.asked = static_cast<double>(run.asked);
    round.cpuSeconds = run.cpuSeconds;
    round.diskWritten = static_cast<double>(run.diskWritten);
    round.closed = run.exitedNormally && fs::exists(fs::path(list).replace_extension(".ci-ok"));
    const std::vector<std::string> lines = CloseLogLines(folder + "/tmp");
    round.steps = StepSeconds(lines);
    round.stepAsked = StepAskedBytes(run);
    if (!run.stepBytes.empty()) {
        round.startSeconds = run.stepBytes.front().seconds;
        round.startAsked = static_cast<double>(run.stepBytes.front().bytes);
        // The last step lasts to the program's end.
        for (std::size_t s = round.steps.size(); s-- > 0;)
            if (round.steps[s] >= 0) {
                for (const TWatchedRun::TStepSample& sample : run.stepBytes)
                    if (sample.step == CloseStepReferences()[s].progress) round.steps[s] = run.seconds - sample.seconds;
                break;
            }
    }
    round.stepEngine = StepEngineWork(lines);
    round.engine = WholeEngineWork(lines);
    round.listAfterBytes = static_cast<double>(fs::file_size(list));
    round.after = OpenOnce(folder, list);
    round.again = OpenOnce(folder, list);
    fs::remove(list);
    return round;
}

// The median of a figure of the rounds.
template <class Figure>
double MedianOfRounds(const std::vector<TCloseRound>& rounds, Figure figure)
{
    std::vector<double> values;
    for (const TCloseRound& round : rounds) values.push_back(figure(round));
    return Median(values);
}

// A step's engine figure: the median over the rounds that logged it; -1 for none.
template <class Figure>
double MedianEngine(const std::vector<TCloseRound>& rounds, std::size_t step, Figure figure)
{
    std::vector<double> values;
    for (const TCloseRound& round : rounds)
        if (round.stepEngine[step]) values.push_back(static_cast<double>(figure(*round.stepEngine[step])));
    return values.empty() ? -1 : Median(values);
}

std::string Figure(double value, const char* format)
{
    if (value < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Each step's seconds, bytes asked to write, the engine's page writes and reads
// and the rows it changed.
void PrintStepCosts(const std::vector<TCloseRound>& rounds)
{
    const std::vector<TCloseStepReference>& references = CloseStepReferences();
    std::vector<std::vector<double>> seconds, asked;
    for (const TCloseRound& round : rounds) {
        seconds.push_back(round.steps);
        asked.push_back(round.stepAsked);
    }
    const std::vector<double> stepSeconds = MedianSteps(seconds, references.size());
    const std::vector<double> stepAsked = MedianSteps(asked, references.size());
    std::printf("%-28s %9s %12s %12s %12s %12s  %s\n", "step", "close s", "asked MiB", "page writes", "page reads",
                "rows changed", "rows by table (inserted, updated, deleted, collected)");
    std::printf("%-28s %9.2f %12.1f\n", "program start, backup", MedianOfRounds(rounds, [](const TCloseRound& r) { return r.startSeconds; }),
                MedianOfRounds(rounds, [](const TCloseRound& r) { return r.startAsked; }) / kMiB);
    for (std::size_t s = 0; s < references.size(); ++s) {
        if (stepSeconds[s] < 0) continue;
        const std::optional<TEngineWork>& first = rounds.front().stepEngine[s];
        std::printf("%-28s %9.2f %12s %12s %12s %12s  %s\n", references[s].name.c_str(), stepSeconds[s],
                    Figure(stepAsked[s] < 0 ? -1 : stepAsked[s] / kMiB, "%.1f").c_str(),
                    Figure(MedianEngine(rounds, s, [](const TEngineWork& w) { return w.writes; }), "%.0f").c_str(),
                    Figure(MedianEngine(rounds, s, [](const TEngineWork& w) { return w.reads; }), "%.0f").c_str(),
                    Figure(MedianEngine(rounds, s, [](const TEngineWork& w) { return RowsChanged(w); }), "%.0f").c_str(),
                    first ? TableChanges(*first).c_str() : "");
    }
    const auto whole = [&](auto figure) {
        std::vector<double> values;
        for (const TCloseRound& round : rounds)
            if (round.engine) values.push_back(static_cast<double>(figure(*round.engine)));
        return values.empty() ? -1 : Median(values);
    };
    std::printf("%-28s %9.2f %12.1f %12s %12s %12s  (the engine's figures since the program opened the list)\n",
                "whole close", MedianOfRounds(rounds, [](const TCloseRound& r) { return r.seconds; }),
                MedianOfRounds(rounds, [](const TCloseRound& r) { return r.asked; }) / kMiB,
                Figure(whole([](const TEngineWork& w) { return w.writes; }), "%.0f").c_str(),
                Figure(whole([](const TEngineWork& w) { return w.reads; }), "%.0f").c_str(),
                Figure(whole([](const TEngineWork& w) { return RowsChanged(w); }), "%.0f").c_str());
}

// The close's rounds: the whole-close line, the openings before and after
// and the cost of each step; gives the rounds.
std::vector<TCloseRound> BenchWholeClose(const std::string& program, const std::string& folder, const std::string& pristine)
{
    std::vector<TCloseRound> rounds;
    long kib = 0;
    int closed = 0;
    for (int r = 0; r < gRounds; ++r) {
        rounds.push_back(CloseOnce(program, folder, pristine));
        kib = std::max(kib, rounds.back().kib);
        closed += rounds.back().closed;
    }
    const auto median = [&](auto figure) { return MedianOfRounds(rounds, figure); };
    std::printf("close-issue  %.2f s  peak %.1f MiB  asked to write %.1f MiB  %s\n",
                median([](const TCloseRound& r) { return r.seconds; }), kib / 1024.0,
                median([](const TCloseRound& r) { return r.asked; }) / kMiB,
                closed == gRounds ? "closed" : "NOT closed in every round (see the logs)");
    const double before = median([](const TCloseRound& r) { return r.listBytes; });
    const double after = median([](const TCloseRound& r) { return r.listAfterBytes; });
    std::printf("list         %.1f MiB before the close, %.1f MiB after it (%+.1f MiB)\n", before / kMiB, after / kMiB,
                (after - before) / kMiB);
    std::printf("cpu, disk    %.2f s user and system  disk %.1f MiB written meanwhile (the disk's own count, every writer)\n",
                median([](const TCloseRound& r) { return r.cpuSeconds; }),
                median([](const TCloseRound& r) { return r.diskWritten; }) / kMiB);
    std::printf("opening      before %.2f s  after %.2f s  again %.2f s  (select count(*) of the subscribers in a fresh "
                "isql-fb; asked to write %.1f, %.1f, %.1f MiB)\n",
                median([](const TCloseRound& r) { return r.before.seconds; }),
                median([](const TCloseRound& r) { return r.after.seconds; }),
                median([](const TCloseRound& r) { return r.again.seconds; }),
                median([](const TCloseRound& r) { return r.before.asked; }) / kMiB,
                median([](const TCloseRound& r) { return r.after.asked; }) / kMiB,
                median([](const TCloseRound& r) { return r.again.asked; }) / kMiB);
    PrintStepCosts(rounds);
    return rounds;
}

// What a close writes, by kind, in the order printed.
enum TWriteKind { wkListPages, wkListGrowth, wkBackupStream, wkBackupFile, wkReports, wkLogs, wkOther, wkKinds };
const char* const kWriteKindNames[wkKinds] = {"list pages",  "list growth", "backup stream", "backup file",
                                              "reports",     "logs",        "other"};

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The name of the file a write goes to in the end: an output is written
// beside its target (".<name>.part-XXXXXX") and put in place whole.
std::string TargetName(const std::string& file)
{
    const std::string name = fs::path(file).filename().string();
    return vxos::IsStagedFileName(name) ? name.substr(1, name.rfind(".part-") - 1) : name;
}

// The kind of a file the close wrote to other than the list.
TWriteKind KindOf(const std::string& file)
{
    const std::string name = TargetName(file);
    // The named pipe the engine writes the backup into, read and packed by the program.
    if (name == "backup.fbk" && file.find("-pipe-") != std::string::npos) return wkBackupStream;
    // The packed backup.
    if (EndsWith(name, ".zcb")) return wkBackupFile;
    // The report runs' print jobs (xmlfile<ID>.txt).
    if (name.rfind("xmlfile", 0) == 0) return wkReports;
    if (EndsWith(name, ".log")) return wkLogs;
    return wkOther;
}

// The bytes of the regular files under a folder whose names pass `take`, and how many there are.
std::pair<double, int> FileSizes(const std::string& folder, bool (*take)(const std::string& name))
{
    double bytes = 0;
    int files = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && take(it->path().filename().string())) {
            bytes += static_cast<double>(it->file_size());
            ++files;
        }
    return {bytes, files};
}

// The list's page size, as the engine reads it.
long ListPageSize(const std::string& folder, const std::string& list)
{
    const std::string script = folder + "/page-size.sql", out = folder + "/page-size.txt";
    std::ofstream(script) << "set heading off;\nselect mon$page_size from mon$database;\n";
    RunPipe("isql-fb -q -bail \"$1\" -i \"$2\" > \"$2\".txt", list, script);
    std::ifstream in(script + ".txt");
    long size = 0;
    in >> size;
    fs::remove(script);
    fs::remove(script + ".txt");
    return size;
}

// The bytes of gbak's backup of the list (what the close's backup streams).
double GbakBytes(const std::string& folder, const std::string& list)
{
    const std::string out = folder + "/gbak-bytes.txt";
    RunPipe("gbak -b \"$1\" stdout | wc -c > \"$2\"", list, out);
    std::ifstream in(out);
    double bytes = 0;
    in >> bytes;
    fs::remove(out);
    return bytes;
}

// One more close of a fresh copy, its write calls traced by strace (so its
// seconds count nowhere): what it asked to write, by kind, each beside
// what it must agree with: the engine's page writes times the page size;
// gbak's backup of the list; the sizes of the packed backup and the
// report files the close left; and the process's own count of all.
void PrintAskedByKind(const std::string& program, const std::string& folder, const std::string& pristine)
{
    const std::string list = FreshCloseCopy(folder, pristine), trace = folder + "/writes.trace";
    const std::vector<std::string> traced = TracedCommand({program + "/Roriravidev", "close-issue", list}, trace);
    if (traced.empty()) {
        std::printf("by kind      not counted: bench-close was built without strace\n");
        return;
    }
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    const TWatchedRun run = RunWatched(traced, folder + "/tmp");
    const long pageSize = ListPageSize(folder, list);
    std::array<TFileWrites, wkKinds> kinds {};
    TFileWrites all;
    const auto add = [&](TWriteKind kind, long long bytes, long long calls) {
        kinds[kind].bytes += bytes;
        kinds[kind].calls += calls;
        all.bytes += bytes;
        all.calls += calls;
    };
    for (const auto& [file, writes] : ParseWriteTrace(trace)) {
        if (file != list) {
            add(KindOf(file), writes.bytes, writes.calls);
            continue;
        }
        // The engine writes a page at a time, and zeros ahead of the file's end as the list grows.
        for (const auto& [size, calls] : writes.callsOfSize)
            add(size == pageSize ? wkListPages : wkListGrowth, size * calls, calls);
    }
    // strace's own writes are its trace file.
    const double process = static_cast<double>(run.asked) - static_cast<double>(fs::file_size(trace));
    fs::remove(trace);
    const std::optional<TEngineWork> engine = WholeEngineWork(CloseLogLines(folder + "/tmp"));
    const auto [backupBytes, backups] = FileSizes(folder + "/tmp", [](const std::string& name) { return EndsWith(name, ".zcb"); });
    const auto [reportBytes, reports] = FileSizes(folder + "/tmp", [](const std::string& name) {
        return name.rfind("xmlfile", 0) == 0 && EndsWith(name, ".txt");
    });
    std::array<std::string, wkKinds> beside;
    char text[200];
    if (engine) {
        std::snprintf(text, sizeof text, "the engine's page writes: %lld x %ld bytes = %.1f MiB", engine->writes, pageSize,
                      static_cast<double>(engine->writes) * static_cast<double>(pageSize) / kMiB);
        beside[wkListPages] = text;
    }
    std::snprintf(text, sizeof text, "the list grew by %.1f MiB",
                  (static_cast<double>(fs::file_size(list)) - static_cast<double>(fs::file_size(pristine))) / kMiB);
    beside[wkListGrowth] = text;
    std::snprintf(text, sizeof text, "gbak -b of the list: %.1f MiB", GbakBytes(folder, pristine) / kMiB);
    beside[wkBackupStream] = text;
    std::snprintf(text, sizeof text, "the packed backup left: %.1f MiB in %d file", backupBytes / kMiB, backups);
    beside[wkBackupFile] = text;
    std::snprintf(text, sizeof text, "the report files left: %.1f MiB in %d files", reportBytes / kMiB, reports);
    beside[wkReports] = text;
    beside[wkOther] = "(the program database's private copy, the event loop's wake-ups, the hives, Python's caches)";
    std::printf("by kind      one more close, traced by strace (its seconds count nowhere): what it asked to write\n");
    for (int k = 0; k < wkKinds; ++k)
        std::printf("  %-14s %10.1f MiB %9lld calls  %s\n", kWriteKindNames[k], static_cast<double>(kinds[k].bytes) / kMiB,
                    kinds[k].calls, beside[k].c_str());
    std::printf("  %-14s %10.1f MiB %9lld calls  the process's own count (wchar): %.1f MiB; %s\n", "all",
                static_cast<double>(all.bytes) / kMiB, all.calls, process / kMiB,
                run.exitedNormally ? "closed" : "NOT closed");
    fs::remove(list);
}

// The reference of the whole close, each part on a fresh copy of the list:
// gbak's backup of the list to nothing, then isql-fb updating every
// subscriber once and selecting the sort input's columns; the ratio of the
// close to it.
void PrintWholeReference(const std::string& folder, const std::string& pristine, double closeSeconds, double closeAsked)
{
    const std::string copy = folder + "/Reference.zcl";
    double gbakAsked = 0;
    const double gbak = MedianOf([&] {
        CopyList(pristine, copy);
        const long long before = OwnAskedBytes();
        const auto start = Clock::now();
        RunPipe("gbak -b \"$1\" stdout > /dev/null", copy, "");
        const double seconds = Seconds(start);
        gbakAsked = static_cast<double>(OwnAskedBytes() - before);
        fs::remove(copy);
        return seconds;
    });
    double isqlAsked = 0;
    const double isql = MedianOf([&] { return RunReferenceSql(folder, pristine, WholeCloseReference(), &isqlAsked); });
    std::printf("reference    %.2f s  asked to write %.1f MiB  (gbak -b to nothing %.2f s; isql-fb %.2f s, %.1f MiB: every "
                "subscriber updated once, the sort input's columns selected)\n",
                gbak + isql, (gbakAsked + isqlAsked) / kMiB, gbak, isql, isqlAsked / kMiB);
    std::printf("ratio        %.2f (close / reference)  asked to write %.2f (close / reference)\n",
                closeSeconds / (gbak + isql), closeAsked / (gbakAsked + isqlAsked));
}

// The table of the close's steps beside their references (see the top);
// `sortSeconds`: presort-run's seconds of each run's records.
void PrintStepTable(const std::string& folder, const std::string& pristine, const std::vector<double>& steps,
                    const std::map<std::string, double>& sortSeconds)
{
    const std::vector<TCloseStepReference>& references = CloseStepReferences();
    std::vector<std::vector<double>> rounds;
    for (int r = 0; r < gRounds; ++r) rounds.push_back(RunReferencesInOneTransaction(folder, pristine));
    const std::vector<double> inOne = MedianSteps(rounds, references.size());
    std::printf("%-28s %9s %11s %7s %13s %7s\n", "step", "close s", "isql-fb s", "ratio", "one tr. s", "ratio");
    for (std::size_t s = 0; s < references.size(); ++s) {
        const TCloseStepReference& step = references[s];
        if (steps[s] < 0) continue;
        if (step.sql.empty()) {
            std::printf("%-28s %9.2f %11s %7s %13s %7s\n", step.name.c_str(), steps[s], "-", "-", "-", "-");
            continue;
        }
        const auto sorted = sortSeconds.find(step.sortRun);
        const double sort = sorted == sortSeconds.end() ? 0 : sorted->second;
        const double fresh = MedianOf([&] { return RunReference(folder, pristine, step); }) + sort;
        std::printf("%-28s %9.2f %11.2f %7.2f", step.name.c_str(), steps[s], fresh, steps[s] / fresh);
        // A step the one-transaction run did not reach (isql-fb stopped on an error) has no figure there.
        if (inOne[s] < 0) std::printf(" %13s %7s\n", "-", "-");
        else std::printf(" %13.2f %7.2f\n", inOne[s] + sort, steps[s] / (inOne[s] + sort));
    }
}

// One run of a writer and its sort on a fresh copy of the list.
struct TWriterRound {
    double seconds = 0;  // the program
    long kib = 0;
    double written = 0;  // the writing and sort it names
};

TWriterRound WriterOnce(const std::string& program, const std::string& folder, const std::string& pristine,
                        const std::string& run)
{
    const std::string list = folder + "/Writer.zcl";
    CopyList(pristine, list);
    TWriterRound round;
    const auto start = Clock::now();
    round.kib = RunPipe("\"$1\" \"$2\" " + run + " \"$2\".txt > /dev/null 2> \"$2\".err", program + "/close-sort-input", list);
    round.seconds = Seconds(start);
    round.written = WrittenAndSorted(list + ".err");
    fs::remove(list);
    fs::remove(list + ".err");
    return round;
}

// One writer and its sort beside presort-run sorting the input it wrote;
// presort-run's seconds.
double BenchWriter(const std::string& program, const std::string& folder, const std::string& pristine, const std::string& run)
{
    const std::string input = folder + "/Writer.zcl.txt";
    std::vector<double> programSeconds, written;
    long writerKiB = 0;
    for (int r = 0; r < gRounds; ++r) {
        const TWriterRound round = WriterOnce(program, folder, pristine, run);
        programSeconds.push_back(round.seconds);
        written.push_back(round.written);
        writerKiB = std::max(writerKiB, round.kib);
    }
    const long records = Split(input, folder + "/input.options", folder + "/input.addresses");
    long sortKiB = 0;
    const double sortSeconds = MedianOf([&] {
        const auto start = Clock::now();
        sortKiB = std::max(sortKiB, RunPipe("\"$1\"/presort-run --tables \"$1\" --options \"$2\"/input.options --addresses "
                                            "\"$2\"/input.addresses --dump \"$2\"/dump.txt > /dev/null 2>&1",
                                            program, folder));
        return Seconds(start);
    });
    const double select = MedianOf([&] { return RunReferenceSql(folder, pristine, SortInputReference(run)); });
    const double writtenSeconds = Median(written);
    std::printf("%s: %ld address and dummy records\n", run.c_str(), records);
    std::printf("  close-sort-input  %.2f s  peak %.1f MiB  (the program: list opened, settings, writer and sort)\n",
                Median(programSeconds), writerKiB / 1024.0);
    std::printf("  writer and sort   %.2f s\n", writtenSeconds);
    std::printf("  presort-run       %.2f s  peak %.1f MiB  (sort alone)\n", sortSeconds, sortKiB / 1024.0);
    std::printf("  isql-fb           %.2f s  (select of the records' columns to a file, store of the marks)\n", select);
    std::printf("  ratio             %.2f (writer and sort / presort-run)\n", writtenSeconds / sortSeconds);
    std::printf("  ratio             %.2f (writer and sort / isql-fb and presort-run)\n",
                writtenSeconds / (select + sortSeconds));
    return sortSeconds;
}

// ---- --served: the close's backup and the close of a served list ----

// The index of a step of the table by its progress line; -1 when none.
long StepIndex(const std::string& progress)
{
    const std::vector<TCloseStepReference>& steps = CloseStepReferences();
    for (std::size_t s = 0; s < steps.size(); ++s)
        if (steps[s].progress == progress) return static_cast<long>(s);
    return -1;
}

// A close's or a backup's run: seconds and peak memory.
struct TTimedRun {
    double seconds = 0;
    long kib = 0;
    bool whole = false;
    double backupWait = -1;  // the close's "Finishing the Backup" step
};

// The close's backup of `database` in a process of its own (this program
// with "--backup"), as the close makes it.
TTimedRun BackupOnce(const std::string& program, const std::string& folder, const std::string& database)
{
    const std::string file = folder + "/Backup.zcb";
    fs::remove(file);
    const TWatchedRun run = RunWatched({program + "/bench-close", "--backup", database, file}, folder + "/tmp");
    TTimedRun timed {run.seconds, run.kib, run.exitedNormally && fs::exists(file)};
    fs::remove(file);
    return timed;
}

// One close of a fresh copy of the pristine list served by `server`.
TTimedRun ServedCloseOnce(const std::string& program, const std::string& folder, const std::string& pristine,
                          const TFirebirdServer& server)
{
    const std::string file = server.File("Close.zcl");
    fs::copy_file(FreshCloseCopy(folder, pristine), file, fs::copy_options::overwrite_existing);
    fs::remove(folder + "/Close.zcl");
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    const TWatchedRun run = RunWatched({program + "/Roriravidev", "close-issue", server.Name(file)}, folder + "/tmp");
    const std::vector<std::string> lines = CloseLogLines(folder + "/tmp");
    TTimedRun timed {run.seconds, run.kib, false};
    for (const std::string& line : lines) timed.whole = timed.whole || IsStepLine(line, "Normal Exit from Close Issue");
    timed.whole = timed.whole && run.exitedNormally;
    if (const long wait = StepIndex("Finishing the Backup"); wait >= 0) timed.backupWait = StepSeconds(lines)[wait];
    fs::remove(file);
    return timed;
}

// The medians of a run made gRounds times, the highest peak, and whether
// every round was whole.
TTimedRun MedianRun(const std::function<TTimedRun()>& once)
{
    std::vector<double> seconds, waits;
    TTimedRun result {0, 0, true};
    for (int round = 0; round < gRounds; ++round) {
        const TTimedRun run = once();
        seconds.push_back(run.seconds);
        if (run.backupWait >= 0) waits.push_back(run.backupWait);
        result.kib = std::max(result.kib, run.kib);
        result.whole = result.whole && run.whole;
    }
    result.seconds = Median(seconds);
    if (!waits.empty()) result.backupWait = Median(waits);
    return result;
}

// The close's backup and the close itself, local and served, side by side.
void BenchServed(const std::string& program, const std::string& folder, const std::string& pristine,
                 const std::vector<TCloseRound>& localRounds)
{
    // The server's folder beside the program's temporary folder, which every
    // close round empties.
    ::setenv("TMPDIR", folder.c_str(), 1);
    TFirebirdServer server;
    ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
    // The login of the program (User.Multiuser) and the one its tools fall back on.
    const char* key = "SOFTWARE\\Vextorial\\Roriravidev";
    TVxRegString(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackUser", key).SetValue("SYSDBA");
    TVxRegString(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackPassword", key).SetValue(server.Password());
    const char* multiuser = "SOFTWARE\\Vextorial\\Roriravidev\\Multiuser";
    TVxRegString(vxreg::RootKey::CurrentUser, false, std::string(), "User", multiuser).SetValue("SYSDBA");
    TVxRegString(vxreg::RootKey::CurrentUser, false, std::string(), "Password", multiuser).SetValue(server.Password());
    const std::string served = server.File("Backup.zcl");
    fs::copy_file(pristine, served, fs::copy_options::overwrite_existing);
    const TTimedRun localBackup = MedianRun([&] { return BackupOnce(program, folder, pristine); });
    const TTimedRun servedBackup = MedianRun([&] { return BackupOnce(program, folder, server.Name(served)); });
    fs::remove(served);
    const TTimedRun servedClose = MedianRun([&] { return ServedCloseOnce(program, folder, pristine, server); });

    const double localClose = MedianOfRounds(localRounds, [](const TCloseRound& r) { return r.seconds; });
    long localKiB = 0;
    for (const TCloseRound& round : localRounds) localKiB = std::max(localKiB, round.kib);
    const long wait = StepIndex("Finishing the Backup");
    std::vector<double> localWaits;
    for (const TCloseRound& round : localRounds)
        if (wait >= 0 && round.steps[wait] >= 0) localWaits.push_back(round.steps[wait]);
    const auto whole = [](const TTimedRun& run) { return run.whole ? "" : " (NOT whole in every round)"; };
    std::printf("served       the same list on a Firebird server started on 127.0.0.1 (its own process and memory)\n");
    std::printf("backup       local %.2f s peak %.1f MiB%s  served %.2f s peak %.1f MiB%s  ratio %.2f (served / local; "
                "the close's packed backup in a process of its own)\n",
                localBackup.seconds, localBackup.kib / 1024.0, whole(localBackup), servedBackup.seconds,
                servedBackup.kib / 1024.0, whole(servedBackup), servedBackup.seconds / localBackup.seconds);
    std::printf("close-issue  local %.2f s peak %.1f MiB  served %.2f s peak %.1f MiB%s  ratio %.2f (served / local)\n",
                localClose, localKiB / 1024.0, servedClose.seconds, servedClose.kib / 1024.0, whole(servedClose),
                servedClose.seconds / localClose);
    std::printf("backup wait  local %s s  served %s s  (\"Finishing the Backup\": the close's wait for the backup made "
                "beside its steps)\n",
                Figure(localWaits.empty() ? -1 : Median(localWaits), "%.2f").c_str(),
                Figure(servedClose.backupWait, "%.2f").c_str());
}

// The close's backup of a list as the close makes it ("--backup <database>
// <file>"), for BackupOnce: exit status 0 when whole.
int BackupOnly(const std::string& database, const std::string& file)
{
    TPdmBackup backup;
    TVxPlainProgress progress;
    return backup.BackupCompressed(file, database, &progress) == bsBackupOK ? 0 : 1;
}

// The machine's load (1, 5 and 15 minutes) and its line's end.
std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f\n", one, five, fifteen);
    return text;
}

// The work folder removed unless given; the exit status.
int Finish(bool ownFolder, const std::string& folder, int rc)
{
    if (ownFolder) {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    return rc;
}

const char* const kUsage =
    "usage: bench-close [subscribers=100000] [work folder] [--daily] [--async-writes] [--rounds N] [--close-only] "
    "[--served]\n";

// The subscriber count of the first argument; nullopt when it is not a whole number of 1 or more.
std::optional<int> SubscriberCount(const std::string& text)
{
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 1) return std::nullopt;
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    if (argc == 4 && std::string(argv[1]) == "--backup") return BackupOnly(argv[2], argv[3]);
    std::vector<std::string> positional;
    bool closeOnly = false, daily = false, served = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s", kUsage);
            return 0;
        } else if (arg == "--async-writes") {
            gAsyncWrites = true;
        } else if (arg == "--close-only") {
            closeOnly = true;
        } else if (arg == "--daily") {
            daily = true;
        } else if (arg == "--served") {
            served = true;
        } else if (arg == "--rounds" && a + 1 < argc) {
            gRounds = std::atoi(argv[++a]);
            if (gRounds < 1) {
                std::fprintf(stderr, "bench-close: --rounds takes a number of rounds of 1 or more\n");
                return 2;
            }
        } else {
            positional.push_back(arg);
        }
    }
    const std::optional<int> count = positional.empty() ? std::optional<int>(100000) : SubscriberCount(positional[0]);
    if (!count) {
        std::fprintf(stderr, "bench-close: the subscribers must be a whole number of 1 or more, not \"%s\"\n%s",
                     positional[0].c_str(), kUsage);
        return 2;
    }
    const bool ownFolder = positional.size() < 2 || positional[1].empty();
    std::string folder;
    if (ownFolder) {
        std::string pattern = (fs::temp_directory_path() / "vxclose-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    } else {
        folder = positional[1];
        fs::create_directories(folder);
    }
    const std::string program = TPVxProgramData().GetProgramFolder();
    int rc = 0;
    try {
        UseOwnHome(folder);
        const std::string pristine = folder + (daily ? "/PristineDaily.zcl" : "/Pristine.zcl");
        const auto start = Clock::now();
        if (fs::exists(pristine)) {
            std::printf("list        %s\n", pristine.c_str());
        } else {
            TCloseFixtureOptions options;
            options.ListFile = pristine;
            options.TemplateFile = program + "/listmeta.zcb";
            options.Count = *count;
            options.Variety = true;
            options.Daily = daily;
            MakeCloseFixture(options);
            std::printf("list        %d subscribers%s, made in %.1f s\n", *count,
                        daily ? ", closed once by the program, a week's changes after" : "", Seconds(start));
        }
        // The fixture leaves old row versions behind, which a list in daily
        // use no longer has: the first opening removes them, once, so every
        // copy starts as such a list.
        const TOpening tidied = OpenOnce(folder, pristine);
        std::printf("list        opened once, its old row versions removed: %.2f s, %.1f MiB asked to write\n",
                    tidied.seconds, tidied.asked / kMiB);
        if (gRounds > 1) std::printf("rounds      %d, each figure the median of them\n", gRounds);
        std::printf("disk        %.2f ms a synchronous page write; forced writes %s\n", SyncWriteMilliseconds(folder),
                    gAsyncWrites ? "off (--async-writes)" : "on, as the list has them");
        std::printf("load        %s", LoadAverage().c_str());
        const std::vector<TCloseRound> rounds = BenchWholeClose(program, folder, pristine);
        PrintWholeReference(folder, pristine, MedianOfRounds(rounds, [](const TCloseRound& r) { return r.seconds; }),
                            MedianOfRounds(rounds, [](const TCloseRound& r) { return r.asked; }));
        PrintAskedByKind(program, folder, pristine);
        if (served) BenchServed(program, folder, pristine, rounds);
        std::printf("load        %s", LoadAverage().c_str());
        if (closeOnly) return Finish(ownFolder, folder, rc);
        std::vector<std::vector<double>> stepRounds;
        for (const TCloseRound& round : rounds) stepRounds.push_back(round.steps);
        const std::vector<double> steps = MedianSteps(stepRounds, CloseStepReferences().size());
        std::map<std::string, double> sortSeconds;
        for (const char* run : {"periodicals", "shopper"}) sortSeconds[run] = BenchWriter(program, folder, pristine, run);
        PrintStepTable(folder, pristine, steps, sortSeconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-close: %s\n", e.what());
        rc = 1;
    }
    return Finish(ownFolder, folder, rc);
}
