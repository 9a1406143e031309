// The roads checks of the two acts that can destroy a list whole.
//
// Served restores: every place in the product sources that restores a
// backup onto a database by its own means (the server's gbak made and run,
// gbak's restore switches in a file that names gbak, a services-manager
// restore, a restore job made, Python's Firebird services restore, the
// server's gbak run past the proof) is RestoreOntoServer's own, or named
// below with the reason its target is never a list on a server. Every
// restore of the product (RestoreDatabase and the calls built on it)
// reaches a server only through RestoreOntoServer, which proves the backup
// whole first and puts the list back when its replacement fails.
//
// Compactions: a function that backs a list up and restores a backup onto
// a list rebuilds it; only CompactDatabase does so, holding the list from
// its first read to the rename, or a function named below with the reason
// its restore is no rebuild of what it backed up.
//
// The latest backup: a function that lists a folder and names backups (their
// extension, a kind of automatic backup) searches for a list's backups; only
// LatestOwnBackup does so, by the list's identity, or a function named below
// with the reason it takes none of them. A backup an earlier act of the run
// made (GetLastBackupFile) is taken only where IsOwnBackup judges it, or
// where the act that made it is named below.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vxtest::TAllowed;

namespace {

// ---- what a restore and a backup look like ---------------------------------

std::string Lower(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for the negative values
    // that bytes above 127 can have as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Without a colon rfind gives npos, and npos + 1 wraps to 0, so the whole name stays.
// "fs::directory_iterator" becomes "directory_iterator", and "RunRestore" stays as it is.
std::string BaseName(const std::string& name) { return name.substr(name.rfind(':') + 1); }

// gbak takes any unambiguous start of a switch ("-rep", "-R", "-create").
bool IsSwitchOf(const std::string& word, std::initializer_list<const char*> switches)
{
    const std::string w = Lower(word);
    // A lone "-" is refused here, since the empty text after it would count as the start of each
    // switch.
    if (w.size() < 2 || w[0] != '-') return false;
    // rfind with position 0 is a test for a prefix: "-REP" is lowered and cut to "rep", with which
    // "replace_database" starts. A word longer than the full switch matches nothing.
    for (const char* full : switches)
        if (std::string(full).rfind(w.substr(1), 0) == 0) return true;
    return false;
}

bool IsRestoreSwitch(const std::string& word)
{
    // One letter is enough: "-c" starts create_database and "-r" starts both replace_database and
    // recreate_database. Words this short also occur in other command lines, so callers ask
    // NamesGbak about the file first.
    return IsSwitchOf(word, {"replace_database", "create_database", "recreate_database"});
}

bool IsBackupSwitch(const std::string& word) { return IsSwitchOf(word, {"backup_database"}); }

// The words of a string as a command line would split them.
std::vector<std::string> Words(const std::string& text)
{
    // Splits at white space only, so quotes stay part of a word. "gbak -c " gives "gbak" and "-c".
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool NamesGbak(const vxtest::TVxSource& source)
{
    // One string anywhere in the file is enough, in any letter case and inside a longer text such
    // as "/usr/bin/gbak". The program and its switch may therefore stand in separate strings, as
    // in an argument list.
    for (const vxtest::TJoinedString& s : source.Strings())
        if (Lower(s.Value).find("gbak") != std::string::npos) return true;
    return false;
}

// One thing a file does to a database's backup, where it stands.
struct TStep {
    // Offset into the source's code text, on the same scale as TSpan, so a step can be placed in a
    // function.
    std::size_t At = 0;
    int Line = 0;
    std::string Text;
    std::string What;
};

// The restores a file makes by its own means, not through TPdmBackup.
std::vector<TStep> RawRestores(const vxtest::TVxSource& source)
{
    // Filled by three passes, over tokens, strings and calls, so the steps are not in source
    // order. ScanCompactions sorts them for that reason.
    std::vector<TStep> steps;
    const auto& tokens = source.Tokens();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const vxtest::TToken& t = tokens[i];
        if (t.Kind != vxtest::TToken::Word) continue;
        if (t.Text == "isc_action_svc_restore")
            steps.push_back({t.At, source.LineOf(t.At), t.Text, "a services-manager restore"});
        // A restore job made, not one asked about (== or !=).
        const bool asked = i > 0 && (tokens[i - 1].Text == "==" || tokens[i - 1].Text == "!=");
        // Only the token just before decides: `job.Operation = TVxBackupJob::Restore` makes a job
        // and is reported, while `job.Operation == TVxBackupJob::Restore` asks about one and is
        // not.
        if (t.Text == "TVxBackupJob::Restore" && !asked)
            steps.push_back({t.At, source.LineOf(t.At), t.Text, "a restore job made"});
    }
    // The switches count only in a file that names gbak; otherwise a "-r" or "-c" meant for some
    // other program would be reported as a restore.
    if (NamesGbak(source))
        for (const vxtest::TJoinedString& s : source.Strings())
            for (const std::string& word : Words(s.Value))
                if (IsRestoreSwitch(word)) {
                    // The whole string is kept as the step's text, because the entries of the
                    // allowed tables name a road by its text; the switch itself goes into the
                    // description.
                    steps.push_back({s.At, source.LineOf(s.At), s.Value, "gbak's restore switch " + word});
                    // One step for a string is enough, even if it holds two restore switches.
                    break;
                }
    // The runner's own source is passed over by its file stem, yet its "-rep" argument is still
    // found by the string pass above. The Python names restore and local_restore are common words,
    // so they count only when called on some object, as in
    // `services.connect(host=host).restore(...)`.
    for (const vxtest::TCall& call : source.Calls()) {
        const std::string base = BaseName(call.Name);
        if (base == "TVxGbakRunner" && (call.Construction || call.Receiver.empty()) &&
            fs::path(source.File()).stem() != "TVxGbakRunner")
            steps.push_back({call.At, call.Line, call.Text, "the server's gbak made"});
        else if (!source.Python() && base == "RunServerGbak" && call.Receiver.empty())
            steps.push_back({call.At, call.Line, call.Text, "the server's gbak run"});
        else if (source.Python() && !call.Receiver.empty() && (base == "restore" || base == "local_restore"))
            steps.push_back({call.At, call.Line, call.Text, "a Firebird services restore"});
    }
    return steps;
}

// Every restore a file asks for, through TPdmBackup or by its own means.
const std::set<std::string> kRestoreCalls = {"RestoreDatabase", "RestoreListFrom", "RestoreList", "RunRestore",
                                             "RestoreStreamed", "RestoreOntoServer"};
// Compared with the last part of a call's name, so the object or class it is called on plays no
// part. A new call that makes a backup has to be added here before ScanCompactions can see it.
const std::set<std::string> kBackupCalls = {"BackupDatabase", "BackupCompressed", "BackupList",
                                            "RunBackup",      "BackupListTo",     "BackupStreamed"};

std::vector<TStep> Restores(const vxtest::TVxSource& source)
{
    // Adds the calls that go through TPdmBackup to the raw restores. ScanServedRestores judges the
    // raw ones alone, while a rebuild of a list may use either kind.
    std::vector<TStep> steps = RawRestores(source);
    for (const vxtest::TCall& call : source.Calls())
        if (!call.Construction && kRestoreCalls.count(BaseName(call.Name)))
            steps.push_back({call.At, call.Line, call.Text, "a restore"});
    return steps;
}

std::vector<TStep> Backups(const vxtest::TVxSource& source)
{
    // Mirrors RawRestores for the other half of a rebuild, with one difference: a comparison with
    // TVxBackupJob::Backup counts as well, so a function that handles both kinds of job is seen as
    // backing up.
    std::vector<TStep> steps;
    for (const vxtest::TToken& t : source.Tokens())
        if (t.Kind == vxtest::TToken::Word && (t.Text == "isc_action_svc_backup" || t.Text == "TVxBackupJob::Backup"))
            steps.push_back({t.At, source.LineOf(t.At), t.Text, "a backup"});
    if (NamesGbak(source))
        for (const vxtest::TJoinedString& s : source.Strings())
            for (const std::string& word : Words(s.Value))
                if (IsBackupSwitch(word)) {
                    steps.push_back({s.At, source.LineOf(s.At), s.Value, "a backup"});
                    break;
                }
    for (const vxtest::TCall& call : source.Calls())
        if (!call.Construction && kBackupCalls.count(BaseName(call.Name)))
            steps.push_back({call.At, call.Line, call.Text, "a backup"});
    return steps;
}

// ---- functions -------------------------------------------------------------

struct TSpan {
    // Half-open offsets into the code text: From belongs to the body and To is the first position
    // after it.
    std::size_t From = 0, To = 0;
};

// The bodies of the file's functions, outermost only (a lambda is part of
// the function it stands in): a C++ body opens after ")" or a specifier, a
// Python one is a "def" and the lines indented below it.
std::vector<TSpan> Functions(const vxtest::TVxSource& source)
{
    std::vector<TSpan> spans;
    if (source.Python()) {
        const std::string& code = source.Code();
        // npos in defAt means that no def is open; defIndent has a meaning only while one is.
        std::size_t defAt = std::string::npos, defIndent = 0;
        for (std::size_t line = 0; line < code.size();) {
            // The last line may lack a line break; find then gives npos and the end of the text is
            // taken instead.
            const std::size_t end = std::min(code.find('\n', line), code.size());
            const std::size_t first = code.find_first_not_of(" \t", line);
            // On a blank line the first character that is not a space or tab is the line break
            // itself or lies beyond it, so the line is skipped and does not end the open def.
            if (first < end) {
                const std::size_t indent = first - line;
                // Closing comes before opening, because the line that ends one def may start the
                // next. With a def at indent 4, a following def at indent 4 closes it and opens
                // its own span, while one at indent 8 is inside it and opens none.
                if (defAt != std::string::npos && indent <= defIndent) {
                    spans.push_back({defAt, line});
                    defAt = std::string::npos;
                }
                if (defAt == std::string::npos && code.compare(first, 4, "def ") == 0) {
                    defAt = first;
                    defIndent = indent;
                }
            }
            // After the last line this lies past the size of the text, which ends the loop.
            line = end + 1;
        }
        // A def that runs to the end of the file has no later line to close it.
        if (defAt != std::string::npos) spans.push_back({defAt, code.size()});
        return spans;
    }
    // The token before "{" tells a function body from a namespace, a class or an initialiser,
    // where a name, a keyword or "=" usually stands. An `if (...) {` also follows ")", but it
    // stands inside a body, where no new one is opened.
    static const std::set<std::string> kAfterHead = {")", "const", "override", "noexcept", "final", "mutable"};
    const auto& tokens = source.Tokens();
    // bodyDepth is the brace depth at which the current body opened, or -1 outside a function.
    int depth = 0, bodyDepth = -1;
    std::size_t bodyAt = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].Kind != vxtest::TToken::Punct) continue;
        if (tokens[i].Text == "{") {
            if (bodyDepth < 0 && i > 0 && kAfterHead.count(tokens[i - 1].Text)) {
                // Taken before depth is raised, so that the matching "}" brings depth back to this
                // value. In `namespace { void f() { if (a) { } } }` the body opens with bodyDepth
                // 1, depth goes to 2, 3 and back to 2, and the brace that makes it 1 closes the
                // body.
                bodyDepth = depth;
                bodyAt = tokens[i].At;
            }
            ++depth;
        } else if (tokens[i].Text == "}") {
            --depth;
            if (depth == bodyDepth) {
                // The + 1 takes the closing brace into the half-open span.
                spans.push_back({bodyAt, tokens[i].At + 1});
                bodyDepth = -1;
            }
        }
    }
    return spans;
}

// ---- the checks ------------------------------------------------------------

const TAllowed kServedRestoreAllowed[] = {
    {"session/backup/TPdmBackupServed.cpp", "TVxGbakRunner runner",
     "the mechanism's own gbak, run only by RunServerGbak"},
    {"session/backup/TPdmBackupServed.cpp", "RunServerGbak(backupFile, database, dialog)",
     "RestoreOntoServer's replacement of the list it holds, once the backup restored whole here and the list's "
     "own backup is in hand"},
    {"session/backup/TPdmBackupServed.cpp", "RunServerGbak(backupFile, database, dialog)",
     "RestoreAsNewList: no list stands under the name; a failure drops what it made"},
    {"session/backup/TPdmBackupServed.cpp", "RunServerGbak(unpacked, database, dialog, true)",
     "PutListBack: the list's own backup, put back after a failed replacement"},
    {"platform/fb/TVxGbakRunner.cpp", "-rep", "the restore arguments of the server's gbak, which only "
                                              "RunServerGbak runs"},
    {"platform/fb/TVxFBServiceRunner.cpp", "isc_action_svc_restore",
     "a restore into a local file only: the runner refuses a database on a server"},
    {"session/backup/TPdmBackup.cpp", "TVxBackupJob::Restore",
     "RunGbak's job: the services manager refuses a server's database, and gbak reaches one only through "
     "RunServerGbak"},
};

// What one scan of the sources found, both the raw material for the printed summary and the
// verdict on it.
struct TServedScan {
    int Files = 0;
    int Restores = 0;  // restores through TPdmBackup
    // Each restore made by other means, allowed or not; Verdict sorts these against
    // kServedRestoreAllowed.
    std::vector<vxtest::TRoad> Raw;
    vxtest::TRoadsVerdict Verdict;
};

// Takes the root as a parameter so that the same scan runs over the real sources in one test and
// over a copy with planted bypasses in the other.
TServedScan ScanServedRestores(const fs::path& root)
{
    TServedScan scan;
    for (const std::string& file : vxtest::ProductSources(root)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        // SQL files are left out before the count, so Files is the number of sources really looked
        // at.
        if (source.Sql()) continue;
        ++scan.Files;
        // These calls are only counted, not judged. The number lets the test notice when the
        // reader stops recognising them.
        for (const vxtest::TCall& call : source.Calls())
            if (!call.Construction && kRestoreCalls.count(BaseName(call.Name))) ++scan.Restores;
        for (const TStep& step : RawRestores(source))
            scan.Raw.push_back({file, step.Line, step.Text, step.What + " past RestoreOntoServer"});
    }
    // RunServerGbak(backupFile, database, dialog) stands twice in the table because two functions
    // make that same call, each with a reason of its own.
    scan.Verdict = vxtest::JudgeRoads(scan.Raw, kServedRestoreAllowed);
    return scan;
}

// ScanCompactions reports a function by its first restore, so an entry carries the text of that
// call. Putting another restore ahead of it in the function changes the reported text, and the
// entry has to follow.
const TAllowed kCompactionAllowed[] = {
    {"session/backup/TPdmBackup.cpp", "RestoreDatabase(zut, database, false, intermediate, dialog, &*held)",
     "CompactDatabase, the mechanism: the list held against every engine from its copy to the rename"},
    {"session/backup/TPdmBackup.cpp", "TVxBackupJob::Restore",
     "RunGbak makes one job a call, a backup or a restore, as asked"},
    {"platform/fb/TVxFBServiceRunner.cpp", "isc_action_svc_restore",
     "the services manager's run of one job, a backup or a restore, as asked"},
    {"session/backup/TPdmBackupServed.cpp", "RunServerGbak(backupFile, database, dialog)",
     "RestoreOntoServer: its backup is the list's own, kept to put back; it restores another backup"},
    {"shell/window/TPfmMainLists.cpp", "RestoreListFrom(backup, path, intermediate, &progress)",
     "the roll-back: its backup is the safety copy; it restores the close-issue backup the user chose"},
};

struct TCompactionScan {
    int Compactions = 0;  // calls of CompactDatabase
    // At most one for each function, however many backups and restores it holds.
    std::vector<vxtest::TRoad> Rebuilds;
    vxtest::TRoadsVerdict Verdict;
};

// Works in two stages: a file must hold both a backup and a restore to be looked at further, and
// then the two must meet within one function body. A file that backs up in one function and
// restores in another gives no road.
TCompactionScan ScanCompactions(const fs::path& root)
{
    TCompactionScan scan;
    for (const std::string& file : vxtest::ProductSources(root)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        if (source.Sql()) continue;
        for (const vxtest::TCall& call : source.Calls())
            if (!call.Construction && BaseName(call.Name) == "CompactDatabase") ++scan.Compactions;
        std::vector<TStep> restores = Restores(source);
        const std::vector<TStep> backups = Backups(source);
        if (restores.empty() || backups.empty()) continue;
        // The steps arrive grouped by the pass that found them. Sorting by offset makes the search
        // below yield the first restore in the function, so the reported line and text do not
        // depend on the order of the passes.
        std::sort(restores.begin(), restores.end(), [](const TStep& a, const TStep& b) { return a.At < b.At; });
        for (const TSpan& body : Functions(source)) {
            // Steps and bodies are compared by offset. A lambda lies within the span of the
            // function around it, so a backup and a restore inside one are found too.
            const auto in = [&](const TStep& s) { return s.At >= body.From && s.At < body.To; };
            const auto restore = std::find_if(restores.begin(), restores.end(), in);
            // The order of the two does not matter: a function that restores first and backs up
            // afterwards is reported as well.
            if (restore == restores.end() || std::none_of(backups.begin(), backups.end(), in)) continue;
            scan.Rebuilds.push_back({file, restore->Line, restore->Text,
                                     "a list backed up and a backup restored in one function, past CompactDatabase"});
        }
    }
    scan.Verdict = vxtest::JudgeRoads(scan.Rebuilds, kCompactionAllowed);
    return scan;
}

// ---- the latest backup ---------------------------------------------------

const std::set<std::string> kFolderListings = {"directory_iterator", "recursive_directory_iterator", "opendir",
                                               "scandir",           "glob",                         "listdir",
                                               "iterdir",           "entryList",                    "entryInfoList"};

// Serves for code text and for string values alike, which is why the list mixes a file extension
// and kinds of backup with the names of functions that build such names.
bool NamesBackups(const std::string& text)
{
    static const char* const kWords[] = {".zcb", "close-issue", "rollback", "send-list", "service-list",
                                         "before-restore", "ListBackupKindName", "AutoBackupName"};
    // Both sides are lowered, since the list holds mixed-case names: "AutoBackupName" is looked
    // for as "autobackupname".
    const std::string lower = Lower(text);
    for (const char* word : kWords)
        if (lower.find(Lower(word)) != std::string::npos) return true;
    return false;
}

// Apart from the pruning, which takes no backup, the entries are calls of GetLastBackupFile, and
// the reason says which act made the backup. A further such call without IsOwnBackup in its
// function needs an entry here.
const TAllowed kLatestBackupAllowed[] = {
    {"session/backup/TPdmBackup.cpp", "fs::directory_iterator it(folder, ec)",
     "PruneBackupsIn: removes backups older than 90 days; takes none"},
    {"closeissue/run/TCloseIssueDriverChecks.cpp", "GetLastBackupFile()",
     "the close's own backup, made by BackUpFirst just before"},
    {"closeissue/run/TCloseIssueDriverServicing.cpp", "GetLastBackupFile()",
     "the close's own backup, serviced before its steps"},
    {"closeissue/run/TCloseIssueDriverRun.cpp", "GetLastBackupFile()",
     "names the close's own backup in its message"},
    {"online/tasks/TVxOnlineCommands.cpp", "GetLastBackupFile()", "the send-list backup just made to be sent"},
    {"online/tasks/TVxServiceCommands.cpp", "GetLastBackupFile()",
     "the service-list backup just made to be serviced"},
    {"online/workers/utUpdateList.cpp", "GetLastBackupFile()", "the schema backup just made before the update"},
    {"shell/testbed/TfmTestBedUnitTest.cpp", "GetLastBackupFile()",
     "the readiness test's service-list backup, made by its backup test"},
    {"shell/testbed/TfmTestBedUnitTest.cpp", "GetLastBackupFile()",
     "the readiness test's send-list backup, made by its backup test"},
};

// Found counts use of the mechanism and is only a measure that the scan works; Roads holds what
// has to be judged.
struct TLatestScan {
    int Found = 0;  // searches and judgements through the mechanism
    std::vector<vxtest::TRoad> Roads;
    vxtest::TRoadsVerdict Verdict;
};

// Looks for two kinds of road in one pass over the calls: a folder listing in a function that
// names backups, and a GetLastBackupFile with no IsOwnBackup in its function. Both depend on what
// else the function holds, so the body around each call is found first.
TLatestScan ScanLatestBackups(const fs::path& root)
{
    TLatestScan scan;
    for (const std::string& file : vxtest::ProductSources(root)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        if (source.Sql()) continue;
        // Kept in a variable because the list is walked again for each GetLastBackupFile, to look
        // for a judgement near it.
        const std::vector<vxtest::TCall> calls = source.Calls();
        const std::vector<TSpan> bodies = Functions(source);
        // A call outside the known bodies gets a span of one character, so it does not borrow the
        // names or judgements of unrelated code. A GetLastBackupFile there is therefore reported
        // as not judged.
        const auto bodyOf = [&](std::size_t at) {
            for (const TSpan& body : bodies)
                if (at >= body.From && at < body.To) return body;
            return TSpan{at, at + 1};
        };
        for (const vxtest::TCall& call : calls) {
            const std::string base = BaseName(call.Name);
            if (base == "FindLatestBackup" || base == "LatestOwnBackup" || base == "IsOwnBackup") ++scan.Found;
            const TSpan body = bodyOf(call.At);
            const std::string code = source.Code().substr(body.From, body.To - body.From);
            // "walk" is too general a name to count in C++, so it is taken as a folder listing in
            // Python alone.
            if (kFolderListings.count(base) || (source.Python() && base == "walk")) {
                // The code text shows the function names that build backup names, and the string
                // values, checked next, show extensions and kinds. Either is enough. A listing in
                // a function with neither is taken to search for something else and is not
                // reported.
                bool names = NamesBackups(code);
                for (const vxtest::TJoinedString& s : source.Strings())
                    if (s.At >= body.From && s.At < body.To && NamesBackups(s.Value)) names = true;
                if (names)
                    scan.Roads.push_back({file, call.Line, call.Text,
                                          "a folder searched for backups past LatestOwnBackup"});
            } else if (base == "GetLastBackupFile" && !call.Construction) {
                // The judgement may stand anywhere in the same function, before or after the call.
                // One made by the caller does not count, so such a function needs an entry in the
                // table.
                const bool judged = std::any_of(calls.begin(), calls.end(), [&](const vxtest::TCall& other) {
                    return BaseName(other.Name) == "IsOwnBackup" && other.At >= body.From && other.At < body.To;
                });
                if (!judged)
                    scan.Roads.push_back({file, call.Line, call.Text,
                                          "an earlier backup of the run taken past IsOwnBackup"});
            }
        }
    }
    scan.Verdict = vxtest::JudgeRoads(scan.Roads, kLatestBackupAllowed);
    return scan;
}

}  // namespace

TEST(ServedRestoreRoads, EveryRestoreOntoAServerGoesThroughRestoreOntoServer)
{
    const TServedScan scan = ScanServedRestores(VX_SOURCE_DIR);
    // An assertion, not an expectation: with a wrong root there would be next to nothing to scan,
    // and a list of bypasses that is empty for that reason must not pass for a good result.
    ASSERT_GT(scan.Files, 500) << "the product sources were not found under " << VX_SOURCE_DIR;
    // Printed on success too, so that a log shows how many roads were found and a sudden drop can
    // be noticed.
    std::cout << "Served restore roads: " << scan.Files << " product files; " << scan.Restores
              << " restores through TPdmBackup, which reach a server only through RestoreOntoServer; "
              << scan.Raw.size() << " restores by other means, " << scan.Verdict.Allowed
              << " of them the mechanism's own or named with the reason they reach no server" << std::endl;
    // A lower bound on what the scan must recognise. If calls were no longer read properly, no
    // bypass would be found either, and the check below would pass without having tested anything.
    EXPECT_GE(scan.Restores, 10) << "the restores through TPdmBackup were not found";
    // Compared as text with an empty string, so a failure prints the offending places themselves
    // and not just their number.
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "Restore a list through TPdmBackup (RestoreDatabase and the calls built on it), whose one road onto a "
           "server is RestoreOntoServer, or name the call with the reason its target is never a list on a server.";
    // An entry that matches nothing fails the test, so a reason cannot stay behind after its code
    // is gone and later excuse a new call.
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "Entries that allow nothing any more: take them off.";
}

// Tests the scan itself: it plants restores written in different ways in a copy of the sources and
// expects each to be named. A new way of restoring that RawRestores learns should get a line here.
TEST(ServedRestoreRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    // The whole product is copied, not just the planted lines, so the allowed table is judged
    // against the code it was written for.
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // Between them the lines reach the passes of RawRestores by different ways. In C the file
    // counts through "/usr/bin/gbak", and "-REP" becomes "rep", the start of replace_database; in
    // D the single string "gbak -c " splits into words, and "c" starts create_database. E and F
    // are found as tokens, and the last Python line as a call on an object.
    const vxtest::TBypassLine bypasses[] = {
        {"session/list/ServedPlace.cpp", "void A(const TVxBackupJob& job) { TVxGbakRunner gbak; gbak.Run(job); }"},
        {"session/list/ServedPlace.cpp", "auto B() { return std::make_unique<TVxGbakRunner>(); }"},
        {"session/list/ServedPlace.cpp",
         "int C(const std::string& f, const std::string& db) { return vxos::RunProgramAndWait({\"/usr/bin/gbak\", "
         "\"-REP\", f, db}); }"},
        {"session/list/ServedPlace.cpp",
         "std::string D(const std::string& f, const std::string& db) { return \"gbak -c \" + f + \" \" + db; }"},
        {"session/list/ServedPlace.cpp",
         "TVxBackupJob E() { TVxBackupJob job; job.Operation = TVxBackupJob::Restore; return job; }"},
        {"platform/fb/ServedRestore.cpp", "void F(TVxFBParameterBuffer& request) { request.Byte(isc_action_svc_restore); }"},
        // The server's gbak run once more in the mechanism's files, past the proof.
        {"session/backup/TPdmBackup.cpp",
         "bool TPdmBackup::Quick(const std::string& f, const std::string& db) { return RunServerGbak(f, db, nullptr).Succeeded; }"},
        {"platform/fb/TVxGbakRunner.cpp", "std::vector<std::string> Again() { return {\"-replace_database\"}; }"},
        {"runtime/lib/listrestore.py", "subprocess.run(['gbak', '-rep', backup, listPath])"},
        {"runtime/lib/listrestore.py", "os.system('gbak -r %s %s' % (backup, listPath))"},
        {"runtime/lib/listrestore.py", "services.connect(host=host).restore(backup, listPath)"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TServedScan scan = ScanServedRestores(scratch.Path());
    // The sets must be equal, so a planted line that is missed fails the test and so does a place
    // named without having been planted. For the same reason a bypass in the real sources shows up
    // here as well.
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    // The planted lines only add to the copy, so the entries must still find the roads they were
    // written for.
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}

TEST(CompactionRoads, EveryRebuildOfAListGoesThroughCompactDatabase)
{
    const TCompactionScan scan = ScanCompactions(VX_SOURCE_DIR);
    std::cout << "Compaction roads: " << scan.Rebuilds.size() << " functions that back a list up and restore a "
              << "backup, " << scan.Verdict.Allowed << " of them CompactDatabase or named with the reason theirs is "
              << "no rebuild; " << scan.Compactions << " calls of CompactDatabase" << std::endl;
    // Does the work of the file count in the served test: a scan that reads nothing finds no call
    // of CompactDatabase and fails here.
    EXPECT_GE(scan.Compactions, 1) << "no compaction through CompactDatabase was found";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "Rebuild a list through TPdmBackup::CompactDatabase, which holds it from its first read to the rename, "
           "or name the function with the reason its restore is no rebuild of what it backed up.";
    // Also fails when a named function no longer does both a backup and a restore, as it then
    // gives no road for its entry to allow.
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "Entries that allow nothing any more: take them off.";
}

TEST(CompactionRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // C hides both calls in a lambda, which Functions counts as part of the outer body. D uses one
    // job object twice and is found through the two operation names. In the Python case "-b"
    // starts backup_database and "-rep" starts replace_database, and both lines are indented below
    // the def, so they fall into one span.
    const vxtest::TBypassLine bypasses[] = {
        {"session/list/Rebuild.cpp",
         "bool A(TPdmBackup& b, const std::string& list) { std::string via; return b.BackupDatabase(\"x.zut\", list, "
         "false, nullptr) == bsBackupOK && b.RestoreDatabase(\"x.zut\", list, false, via, nullptr); }"},
        {"session/list/Rebuild.cpp",
         "void B(const std::string& list) {\n  dmList->BackupListTo(\"x.zcb\");\n"
         "  std::string via; dmBackup->RestoreListFrom(\"x.zcb\", list, via, nullptr); }"},
        {"session/list/Rebuild.cpp",
         "void C(const std::string& list) { auto again = [&] { dmBackup->RunBackup(\"x.zcb\", list, \"t\"); "
         "dmBackup->RunRestore(\"x.zcb\", list, \"t\"); }; again(); }"},
        {"platform/fb/Rebuild.cpp",
         "void D(TVxBackupJob& job) { job.Operation = TVxBackupJob::Backup; TVxFBServiceRunner().Run(job); "
         "job.Operation = TVxBackupJob::Restore; TVxFBServiceRunner().Run(job); }"},
        // A second rebuild in the mechanism's own file.
        {"session/backup/TPdmBackup.cpp",
         "bool TPdmBackup::Rebuild(const std::string& d) { std::string via; return BackupDatabase(\"x.zut\", d, false, "
         "nullptr) == bsBackupOK && RestoreDatabase(\"x.zut\", d, false, via, nullptr); }"},
        {"runtime/lib/rebuild.py",
         "def compact(path):\n    subprocess.run(['gbak', '-b', path, 'x.fbk'])\n"
         "    subprocess.run(['gbak', '-rep', 'x.fbk', path])"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TCompactionScan scan = ScanCompactions(scratch.Path());
    // Equality again: each planted function must be named and nothing else, the named functions of
    // the real sources included.
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}

TEST(LatestBackupRoads, EveryBackupTakenIsTheListsOwn)
{
    const TLatestScan scan = ScanLatestBackups(VX_SOURCE_DIR);
    std::cout << "Latest backup roads: " << scan.Found << " searches and judgements through LatestOwnBackup and "
              << "IsOwnBackup; " << scan.Roads.size() << " other searches or taken backups, " << scan.Verdict.Allowed
              << " of them the mechanism's own or named with the reason they take no other list's backup"
              << std::endl;
    // Counts calls of FindLatestBackup, LatestOwnBackup and IsOwnBackup together. Fewer than four
    // means that the scan, or the use of the mechanism, has changed.
    EXPECT_GE(scan.Found, 4) << "the searches through the mechanism were not found";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "Find a list's backups through LatestOwnBackup (TPdmList::FindLatestBackup) and judge a backup through "
           "IsOwnBackup, which go by the list's identity, or name the place with the reason it takes no other "
           "list's backup.";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "Entries that allow nothing any more: take them off.";
}

TEST(LatestBackupRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // A and the Python line are caught by ".zcb" in a string next to a folder listing, and B by "
    // close-issue", without any extension. C lists no folder: it takes the run's last backup with
    // no IsOwnBackup in the same function. The line in VxListBackups.cpp shows that standing in
    // the mechanism's own file excuses nothing.
    const vxtest::TBypassLine bypasses[] = {
        {"shell/window/Latest.cpp",
         "std::string A(const std::string& folder) { for (const auto& e : fs::directory_iterator(folder)) if "
         "(e.path().extension() == \".zcb\") return e.path(); return {}; }"},
        {"online/tasks/Latest.cpp",
         "std::string B(const std::string& d, const std::string& stem) { std::string best; for (auto& e : "
         "std::filesystem::recursive_directory_iterator(d)) if (e.path().filename().string().rfind(stem + \" "
         "close-issue\", 0) == 0) best = e.path(); return best; }"},
        {"online/tasks/Latest.cpp", "std::string C() { return dmList->GetLastBackupFile(); }"},
        // A second search in the mechanism's own file.
        {"session/backup/VxListBackups.cpp",
         "std::string Any(const std::string& f) { for (fs::directory_iterator it(f), end; it != end; ++it) if "
         "(it->path().extension() == \".zcb\") return it->path(); return {}; }"},
        {"runtime/lib/latest.py", "def latest(folder):\n    return max(glob.glob(folder + '/*.zcb'))"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TLatestScan scan = ScanLatestBackups(scratch.Path());
    // The full list of bypasses is added to the message, because a difference between two sets of
    // places does not show what was found at them.
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}
