// Reading the queued command line into an automation plan: one table of
// verbs (word, code, argument counts, what the verb asks for), then the
// defaults for the list file and the log file.
#include "shell/verbs/VxAutomationCommand.h"

#include "platform/crypto/Md5.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/os/Files.h"
#include "platform/os/SideFiles.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

// Bits joined in a row's flags. ApplyVerb turns vfOpenFile, vfSilentReports and vfSwitchRunMode
// into plan fields. vfSupportOnly serves the listings and the usage check; ReadVerb does not look
// at it but shuts off the whole table outside the support run modes, so clearing the bit in a row
// does not make that verb run there.
enum VerbFlags : unsigned {
    vfSupportOnly = 1u << 0,
    vfOpenFile = 1u << 1,
    vfSilentReports = 1u << 2,
    vfSwitchRunMode = 1u << 3,
    vfWordAsListFile = 1u << 4,  // a wrong argument count opens the verb word as a list
};

// One row drives the reading, the usage line and the verb listing alike. In arguments, each name
// in angle brackets before the first newline becomes an argument name in AutomationVerbs, so
// explanations that use such brackets belong after the newline.
struct VerbEntry {
    const char* word;
    int code;
    int minArgs;  // arguments after the verb
    int maxArgs;
    unsigned flags;
    TCommitPoint commit;    // where the verb's change of a list takes effect for good
    const char* arguments;  // as the usage line names them
};

// In the order the verbs are tested.
constexpr std::array<VerbEntry, 12> kVerbs{{
    {"restore-to", acRestoreTo, 2, 2, vfSupportOnly, TCommitPoint::ListRestored, "<backup file> <target folder>"},
    {"print-report", acPrintReport, 2, 5, vfSupportOnly | vfOpenFile | vfSilentReports, TCommitPoint::None,
     "<list file> <report name> [<printer name> [<advanced driver> [<output file>]]]\n"
     "  <report name>: an ID the catalog holds prints that report (0A, 1A and 2A too); \"A<ID>\" or \"<ID>A\" "
     "another ID's newest archived report; \"*\" every archived report of the last close; \"PS\" its "
     "postage statements"},
    {"close-issue", acCloseIssue, 1, 1, vfSupportOnly | vfOpenFile | vfWordAsListFile, TCommitPoint::CloseOfIssue,
     "<list file>"},
    {"service-list", acServiceList, 1, 1, vfSupportOnly | vfOpenFile | vfWordAsListFile,
     TCommitPoint::ServiceResults, "<list file>"},
    {"special-fix", acSpecialFix, 1, 1, vfSupportOnly | vfOpenFile | vfWordAsListFile, TCommitPoint::None,
     "<list file>"},
    {"undo-close-issue", acUndoCloseIssue, 2, 3, vfSupportOnly | vfOpenFile | vfWordAsListFile,
     TCommitPoint::UndoOfClose,
     "<list file> <reset date> [go-on]\n"
     "  <reset date>: mm/dd/yyyy, the close the list goes back to; go-on: undo all the same the closes made "
     "before the list kept what a close wrote, whose later work is lost"},
    {"backup-to", acBackupTo, 2, 2, vfSupportOnly | vfOpenFile, TCommitPoint::None, "<list file> <backup file>"},
    {"get-backup-list", acGetBackupList, 1, 1, vfSupportOnly, TCommitPoint::None, "<list name>"},
    {"restore-auto-backup-as", acRestoreAutoBackupAs, 2, 2, vfSupportOnly, TCommitPoint::ListRestored,
     "<backup name> <list file>"},
    {"edoc-cancel", acEDocCancel, 1, 1,
     vfSupportOnly | vfOpenFile | vfSilentReports | vfSwitchRunMode | vfWordAsListFile, TCommitPoint::MailingWithdrawn,
     "<list file>"},
    {"edoc-submit", acEDocSubmit, 1, 1,
     vfSupportOnly | vfOpenFile | vfSilentReports | vfSwitchRunMode | vfWordAsListFile, TCommitPoint::MailingSent,
     "<list file>"},
    {"edoc-test", acEDocTest, 1, 1, vfSupportOnly | vfOpenFile | vfSwitchRunMode | vfWordAsListFile, TCommitPoint::None,
     "<list file>"},
}};

// The two verbs of every run mode, beside the table (they take the backup
// file alone).
constexpr VerbEntry kRestore {"restore", acNone, 1, 1, 0, TCommitPoint::ListRestored, "<backup file>"};
// Marked support-only so that VerbUsageError stays silent in other run modes, where ReadVerb
// answers the same word with RefuseBackupFile whatever the argument count.
constexpr VerbEntry kDoNotRestore {"do-not-restore", acNone, 1, 1, vfSupportOnly, TCommitPoint::ListRestored,
                                   "<backup file>"};

// The readiness test bed's switch, the only argument when given.
constexpr const char* kReadinessSwitch = "-VXRT";

// The one word undo-close-issue takes after its date.
constexpr const char* kGoOn = "go-on";

// Whether two local names reach one file: the same file when both exist,
// else the same whole name.
bool SameFile(const std::string& one, const std::string& other)
{
    namespace fs = std::filesystem;
    // An empty name stands for a file the run does not have, and a remote name is no path of this
    // machine, so neither can match a local file.
    if (one.empty() || other.empty() || TVxFBDatabase::IsRemoteName(one) || TVxFBDatabase::IsRemoteName(other))
        return false;
    std::error_code ec, otherEc;
    // equivalent also sees through links, which a comparison of names would miss. It needs both
    // files to exist, hence the two tests before it.
    if (fs::exists(one, ec) && fs::exists(other, otherEc)) return fs::equivalent(one, other, ec) && !ec;
    // A file not yet made can only be compared by name: with the current folder /data,
    // "x/../News.log" and "/data/News.log" are one.
    return fs::absolute(one, ec).lexically_normal() == fs::absolute(other, otherEc).lexically_normal();
}

std::string Arg(const std::vector<std::string>& args, size_t index)
{
    // Lets optional arguments be read without a size check: print-report with two arguments gets
    // "" for printer, driver and output file.
    return index < args.size() ? args[index] : std::string();
}

// Fills the plan from a table row whose word is args[0]. The argument count is checked before
// anything else is set, and the direct reads of args[1] and args[2] below rest on that check
// together with the row's minArgs.
void ApplyVerb(const VerbEntry& verb, const std::vector<std::string>& args, const TAutomationContext& context,
               TAutomationPlan& plan)
{
    const int extra = static_cast<int>(args.size()) - 1;
    if (extra < verb.minArgs || extra > verb.maxArgs) {
        // "close-issue" alone thus asks for a list of that name, which PlanAutomationRun then
        // takes from args[0]. A verb without the flag leaves the plan as it was, and
        // VerbUsageError has the words for it.
        if (verb.flags & vfWordAsListFile) plan.openFileRequested = true;
        return;
    }
    plan.code = verb.code;
    plan.verb = verb.word;
    plan.commitPoint = verb.commit;
    plan.openFileRequested = verb.flags & vfOpenFile;
    plan.reportsSilent = verb.flags & vfSilentReports;
    plan.switchRunMode = verb.flags & vfSwitchRunMode;
    switch (verb.code) {
    case acRestoreTo:
        plan.restoreRequested = true;
        plan.backupFile = args[1];
        plan.targetDir = args[2];
        // Only the file name of the backup is kept: "/b/News.bak" gives "News.zcl". The folder
        // stays in targetDir, and later steps join the two.
        plan.listFile = ChangeFileExt(std::filesystem::path(args[1]).filename().string(), ".zcl");
        break;
    case acPrintReport:
        plan.listFile = args[1];
        plan.reportName = args[2];
        plan.printerName = Arg(args, 3);
        plan.advancedDriver = Arg(args, 4);
        plan.outputFile = Arg(args, 5);
        break;
    case acBackupTo:
        plan.listFile = args[1];
        plan.backupFile = args[2];
        break;
    case acGetBackupList:
        plan.action = TAutomationAction::GetBackupList;
        plan.backupFile = args[1];
        // Chosen here already; PlanAutomationRun fills only an empty logFile and so leaves this
        // one.
        plan.logFile = AutomationFileOf(args[1], ".log", context);
        break;
    case acRestoreAutoBackupAs:
        plan.action = TAutomationAction::RestoreAutoBackupAs;
        plan.backupFile = args[1];
        plan.listFile = args[2];
        plan.logFile = AutomationFileOf(args[2], ".log", context);
        break;
    case acCloseIssue:
    case acSpecialFix:
        plan.listFile = args[1];
        // The mark takes the list's name, "News.zcl" giving "News.ci-ok", so close-issue and
        // special-fix on one list share one mark file.
        plan.markerFile = AutomationFileOf(args[1], ".ci-ok", context);
        break;
    case acUndoCloseIssue:
        plan.listFile = args[1];
        plan.resetDate = args[2];
        plan.undoOlderCloses = Arg(args, 3) == kGoOn;
        break;
    // A new row without a case of its own lands here and needs a minArgs of at least 1, since
    // args[1] is read unchecked.
    default:
        plan.listFile = args[1];
        break;
    }
}

// Needs at least one argument; PlanAutomationRun sees to that. The two restore words are tested
// first because they have a meaning in every run mode, then the table in the support modes, and
// whatever is left is taken as a list to open.
void ReadVerb(const std::vector<std::string>& args, const TAutomationContext& context, TAutomationPlan& plan)
{
    const std::string& first = args[0];
    if (first == "do-not-restore") {
        // The run mode is tested before the count, so outside the support modes the backup is
        // refused even when the arguments are wrong.
        if (!context.supportMode)
            plan.action = TAutomationAction::RefuseBackupFile;
        else if (args.size() == 2) {
            plan.verb = kDoNotRestore.word;
            plan.commitPoint = kDoNotRestore.commit;
            plan.restoreRequested = true;
            plan.backupFile = args[1];
            plan.targetDir = context.dataDir;
        }
        return;
    }
    if (first == "restore") {
        // With another count the plan stays empty: the word "restore" is not opened as a list.
        if (args.size() == 2) {
            plan.verb = kRestore.word;
            plan.commitPoint = kRestore.commit;
            plan.restoreRequested = true;
            plan.backupFile = args[1];
            plan.targetDir = context.dataDir;
        }
        return;
    }
    if (context.supportMode) {
        for (const auto& verb : kVerbs)
            if (first == verb.word) return ApplyVerb(verb, args, context, plan);
    }
    // Reached by words that are no verb, and by table verbs outside the support run modes.
    // listFile stays empty here as the sign for PlanAutomationRun to use args[0].
    plan.openFileRequested = true;
}

}  // namespace

// A const at namespace scope is local to its source file unless declared extern before; the
// header's declaration gives this one external linkage, so the include must stay.
const char* const kBackupFileRefusal =
    "The file that you attempted to open is an Vextorial Roriravidev List Backup, rather than an "
    "Vextorial Roriravidev List. Due to the risk of accidentally overwriting your list with old data, "
    "you must specifically request to restore a List Backup. You may use the File | Restore List... "
    "menu item or right-click on the List Backup and then choose Restore List from the context menu.";

// Searches the table alone. restore and do-not-restore carry acNone and are not found by code;
// their words reach the plan through ReadVerb. The text returned is static, so the caller must not
// free it.
const char* AutomationVerbOf(int code)
{
    for (const auto& verb : kVerbs)
        if (verb.code == code) return verb.word;
    return "";
}

// Lists the table's rows in their order, then restore and do-not-restore. NoVerbRefusal names the
// verbs to the user in this same order.
std::vector<TAutomationVerb> AutomationVerbs()
{
    std::vector<const VerbEntry*> entries;
    for (const auto& verb : kVerbs) entries.push_back(&verb);
    entries.push_back(&kRestore);
    entries.push_back(&kDoNotRestore);
    std::vector<TAutomationVerb> verbs;
    for (const VerbEntry* entry : entries) {
        TAutomationVerb verb;
        verb.word = entry->word;
        verb.required = entry->minArgs;
        verb.supportOnly = entry->flags & vfSupportOnly;
        // The names in angle brackets of the usage's first line.
        const std::string usage = entry->arguments;
        // Without a newline find gives npos and the whole text is kept. The lines after the first
        // repeat bracketed names, as print-report's do, and would add false arguments.
        const std::string line = usage.substr(0, usage.find('\n'));
        // For "<list file> <backup file>" the first "<" is at 0 and its ">" at 10, so 9 letters
        // from 1 give "list file"; the search goes on at 1 and finds the next "<" at 12. Square
        // brackets around optional names are passed over.
        for (auto open = line.find('<'); open != std::string::npos; open = line.find('<', open + 1))
            verb.arguments.push_back(line.substr(open + 1, line.find('>', open) - open - 1));
        verbs.push_back(verb);
    }
    return verbs;
}

int EDocRunMode(bool supportMode)
{
    return supportMode ? 3 /* Burn Test */ : 1 /* Unattended */;
}

std::string ChangeFileExt(const std::string& fileName, const std::string& ext)
{
    // Only the last extension is replaced: "News.old.zcl" with ".log" gives "News.old.log". A name
    // without one gets it added.
    std::filesystem::path path(fileName);
    path.replace_extension(ext);
    return path.string();
}

// Falls back in steps: beside the list if it is local and its folder is writable, else the local
// folder, else beside the list after all when no local folder is to be had. The caller therefore
// gets a name in any case, and SideFileRefusal tests later whether it can be written.
std::string AutomationFileOf(const std::string& name, const std::string& ext, const TAutomationContext& context)
{
    namespace fs = std::filesystem;
    const bool served = TVxFBDatabase::IsRemoteName(name);
    const std::string beside = ChangeFileExt(name, ext);
    if (!served) {
        const fs::path folder = fs::path(beside).parent_path();
        // A bare file name has an empty parent path, so the current folder is asked about instead.
        if (!context.canWriteFolder || context.canWriteFolder(folder.empty() ? "." : folder.string())) return beside;
    }
    const std::string local = context.localFilesDir ? context.localFilesDir() : std::string();
    if (local.empty()) return beside;
    std::error_code ignored;
    // A relative local name is made whole first; otherwise "News.zcl" opened from two different
    // folders would give one flat name. A served name already carries its host and folders.
    const std::string whole = served ? beside : fs::absolute(beside, ignored).lexically_normal().string();
    const std::string flat = FlatFileName(whole);
    // The extension is split off so that shortening cannot cut it away. It matches only if
    // FlatFileName left it unchanged, as it does ".log" and ".ci-ok"; otherwise the whole flat
    // name counts as the stem.
    const bool hasExt = flat.size() >= ext.size() && flat.compare(flat.size() - ext.size(), ext.size(), ext) == 0;
    const std::string stem = hasExt ? flat.substr(0, flat.size() - ext.size()) : flat;
    return (fs::path(local) / FittedFileName(stem, hasExt ? ext : "", vxos::LongestFileName(local))).string();
}

// Checks the log first, then the mark, and returns the first obstacle found. It reads the finished
// plan, so it belongs after PlanAutomationRun, which settles logFile.
std::string SideFileRefusal(const TAutomationPlan& plan)
{
    const std::string run = plan.verb.empty() ? "Opening " + plan.listFile : plan.verb;
    std::filesystem::path list = plan.listFile;
    // A bare list name is joined to the target folder, as for the log: restore-to with
    // "/b/News.bak" and "/lists" compares against "/lists/News.zcl". Without this the name would
    // be looked up in the current folder.
    if (!list.empty() && !list.has_parent_path() && !plan.targetDir.empty()) list = plan.targetDir / list;
    // The backup names of the service's verbs are names at the service, no local file.
    const bool localBackup = plan.restoreRequested || plan.code == acBackupTo;
    // Names left empty are harmless here, because SameFile matches nothing to an empty name.
    const std::pair<const char*, std::string> own[] = {
        {"list", list.string()}, {"backup", localBackup ? plan.backupFile : ""}, {"output", plan.outputFile}};
    const std::pair<const char*, const std::string*> sides[] = {{"automation log", &plan.logFile},
                                                                {"mark of success", &plan.markerFile}};
    for (const auto& [kind, file] : sides) {
        if (file->empty()) continue;
        for (const auto& [whose, name] : own)
            if (SameFile(*file, name))
                return run + " was not begun: its " + kind + " " + *file + " would be written onto its " + whose +
                       " " + name + ", which has that name. Give the " + whose + " a name of its own.";
        if (const std::string why = vxos::WhyNoSideFile(*file); !why.empty())
            return run + " was not begun: its " + kind + " " + *file + " cannot be written: " + why;
    }
    return {};
}

std::string FittedFileName(const std::string& stem, const std::string& ext, std::size_t limit)
{
    if (stem.size() + ext.size() <= limit) return stem + ext;
    vxcrypto::TMd5 md5;
    // The digest covers the whole stem, not just the part kept: two long names with the same
    // ending would otherwise become one file.
    md5.Update(stem.data(), stem.size());
    const std::string digest = "%~" + md5.HexDigest();
    const std::size_t used = digest.size() + ext.size();
    // With a limit of 255 and ".log", "%~" and 32 hex digits make 34 bytes and used is 38, so 217
    // bytes of stem remain; a stem of 300 starts at 83. The tests keep the unsigned subtractions
    // from wrapping; when limit does not exceed used, no stem is kept. The end is kept because the
    // list's own name stands there.
    std::size_t from = stem.size() - std::min(stem.size(), limit > used ? limit - used : 0);
    // Not in the middle of a UTF-8 letter.
    while (from < stem.size() && (static_cast<unsigned char>(stem[from]) & 0xC0) == 0x80) ++from;
    return stem.substr(from) + digest + ext;
}

std::string FlatFileName(const std::string& name)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string flat;
    for (char ch : name) {
        // Plain char may be signed; without the cast a byte from 0x80 up could count as below 0x20
        // and give a negative index into kHex.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '/') {
            flat += '_';
        } else if (ch == '_' || ch == '%' || ch == ':' || ch == '\\' || byte < 0x20) {
            // "_" must be escaped because it stands for "/": "a/b" gives "a_b", while "a_b" gives
            // "a%5Fb". "%" must be too, or a name already holding "%5F" would match an escaped
            // one.
            flat += '%';
            flat += kHex[byte >> 4];
            flat += kHex[byte & 0xF];
        } else {
            flat += ch;
        }
    }
    return flat;
}

std::string VerbUsageError(const std::vector<std::string>& args, bool supportMode)
{
    if (args.empty()) return {};
    const VerbEntry* verb = nullptr;
    if (args[0] == kRestore.word) verb = &kRestore;
    for (const auto& entry : kVerbs)
        if (args[0] == entry.word) verb = &entry;
    if (args[0] == kDoNotRestore.word) verb = &kDoNotRestore;
    // A support verb in another run mode is no usage error: VerbRunModeRefusal answers for the
    // table's verbs, and ReadVerb refuses do-not-restore.
    if (!verb || ((verb->flags & vfSupportOnly) && !supportMode)) return {};
    const int extra = static_cast<int>(args.size()) - 1;
    bool wrong = extra < verb->minArgs || extra > verb->maxArgs;
    // A right count is not enough: an empty argument, such as an unset variable quoted in a
    // script, would otherwise pass as a file name.
    for (size_t i = 1; i < args.size(); ++i) wrong = wrong || args[i].empty();
    wrong = wrong || (verb->code == acUndoCloseIssue && args.size() > 3 && args[3] != kGoOn);
    if (!wrong) return {};
    return std::string("usage: Roriravidev ") + verb->word + " " + verb->arguments;
}

// Looks at the table alone, so restore and do-not-restore, which ReadVerb handles in every run
// mode, never get this refusal.
std::string VerbRunModeRefusal(const std::vector<std::string>& args, const std::string& runMode, bool supportMode)
{
    if (supportMode || args.empty()) return {};
    for (const auto& verb : kVerbs) {
        if (args[0] != verb.word) continue;
        std::error_code ec;
        // The error_code form does not throw; if the file cannot be looked up it counts as absent
        // and the verb is refused.
        if (std::filesystem::exists(args[0], ec)) return {};
        return std::string(verb.word) + " runs in the run modes On, Burn Test, Debug and Test only; this user's " +
               "run mode is " + runMode + ": nothing was done.";
    }
    return {};
}

std::string NoVerbRefusal(const std::vector<std::string>& args, bool supportMode)
{
    const std::string first = args.empty() ? std::string() : args[0];
    // The switch counts only when it stands alone; with anything after it, it is treated like an
    // unknown word.
    if (args.size() == 1 && first == kReadinessSwitch) return {};
    std::string verbs;
    // The list of verbs is gathered while searching, and is complete only when no verb matched,
    // which is the only case that uses it.
    for (const TAutomationVerb& verb : AutomationVerbs()) {
        // do-not-restore is read in every run mode, to refuse the backup elsewhere.
        if (verb.supportOnly && !supportMode && verb.word != kDoNotRestore.word) continue;
        if (first == verb.word) return {};
        verbs += (verbs.empty() ? "" : ", ") + verb.word;
    }
    std::string said = first.empty() ? "No verb was given" : first + " is not a verb";
    if (first == "debug" || first == "donotprint")
        said += " (the report switches debug and donotprint come first or second)";
    return said + "; the verbs are " + verbs + ". With no display Roriravidev runs a verb and ends: nothing was done.";
}

// The order matters: ReadVerb decides what runs, the list default builds on its open request, and
// the log name builds on the list and target folder that result.
TAutomationPlan PlanAutomationRun(const std::vector<std::string>& args, const TAutomationContext& context)
{
    TAutomationPlan plan;
    // Also guards ReadVerb, which reads args[0] unchecked. Such a plan gets no log file, even in
    // an unattended run.
    if (args.empty() || args[0].empty()) {
        plan.autoOpenLast = true;
        return plan;
    }
    ReadVerb(args, context, plan);

    if (plan.openFileRequested && plan.listFile.empty()) {
        plan.listFile = args[0];
        plan.targetDir = context.dataDir;
    }
    // restore and do-not-restore keep the code acNone, so they get a log only in an unattended
    // run, while a verb of the table gets one in any case.
    if ((context.unattended || plan.code != acNone) && plan.logFile.empty()) {
        if (!plan.listFile.empty()) {
            std::filesystem::path list = plan.listFile;
            // With the data folder "/data", "News.zcl" is logged in "/data/News.log" when that
            // folder is writable. listFile itself stays as given.
            if (!list.has_parent_path()) list = std::filesystem::path(plan.targetDir) / list;
            plan.logFile = AutomationFileOf(list.string(), ".log", context);
        } else if (!plan.backupFile.empty()) {
            plan.logFile = AutomationFileOf(plan.backupFile, ".log", context);
        } else if (context.uniqueTempLogFile) {
            // Last resort for a plan with neither list nor backup, such as a refused backup file.
            // Without the callback logFile stays empty, and SideFileRefusal skips it.
            plan.logFile = context.uniqueTempLogFile();
        }
    }
    return plan;
}
