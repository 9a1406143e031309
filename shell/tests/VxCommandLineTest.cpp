// Splitting the command line and reading its switches and verbs.
#include "shell/start/VxCommandLine.h"
#include "shell/verbs/VxAutomationCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// Goes from a raw argv to the queue a plan is made from: ArgumentsOf drops the program's name,
// ParseStartupSwitches takes its switches out wherever they stand, and what is left keeps its
// order and its bytes.
TEST(CommandLine, ArgumentsStayWholeAndSwitchesAreTakenOut)
{
    // One argument holds spaces, a colon and quotes, so splitting a joined command line again
    // would break it; the last one is empty and must still count.
    const char* argv[] = {"Roriravidev", "-DEBUG", "-NORT", "/l/Issue 3: March \"final\".zcl", "-INFO", "-debug", ""};
    // The 7 is argc and has to match the entries of argv: seven less the program's name gives the
    // six expected below.
    const auto arguments = ArgumentsOf(7, argv);
    ASSERT_EQ(arguments.size(), 6u);
    auto s = ParseStartupSwitches(arguments);
    // -DEBUG comes first and -INFO later; the level must end as llInfo, so the earlier switch may
    // not win.
    EXPECT_EQ(s.logLevel, llInfo);
    // "-debug" stays queued because switches are matched in their exact case, and the empty
    // argument is kept rather than dropped.
    EXPECT_EQ(s.queued, (std::vector<std::string>{"/l/Issue 3: March \"final\".zcl", "-debug", ""}));

    // With nothing but a switch given the queue is empty, and a plan made from an empty queue asks
    // for the last list to be opened.
    auto only = ParseStartupSwitches({"-INFO"});
    EXPECT_TRUE(only.queued.empty());
    EXPECT_TRUE(PlanAutomationRun(only.queued, {}).autoOpenLast);

    // The word is looked for inside an argument, not as the whole of it, and in lower case:
    // "xdelaystartx" counts, "DelayStart" does not.
    EXPECT_TRUE(HasDelayStart({"a", "xdelaystartx"}));
    EXPECT_FALSE(HasDelayStart({"DelayStart"}));
    EXPECT_FALSE(ProgramFileName().empty());
}

// "debug" and "donotprint" count as the first or second argument only,
// exactly as written, and are no argument of a verb or list file then.
TEST(CommandLine, TheReportSwitchesAreTheFirstTwoArgumentsOnly)
{
    // The fourth row has "debug" in third place, so it stays queued as an argument of print-report
    // and sets nothing. The last row shows that another case of the same words is left in the
    // queue too.
    struct Case {
        std::vector<std::string> args;
        bool debugReports;
        bool printingEnabled;
        std::vector<std::string> queued;
    } cases[] = {
        {{"/l/News.zcl", "donotprint"}, false, false, {"/l/News.zcl"}},
        {{"debug", "donotprint", "/l/News.zcl"}, true, false, {"/l/News.zcl"}},
        {{"donotprint", "print-report", "/l/News.zcl", "02"}, false, false, {"print-report", "/l/News.zcl", "02"}},
        {{"print-report", "/l/News.zcl", "debug"}, false, true, {"print-report", "/l/News.zcl", "debug"}},
        {{"-DEBUG", "debug"}, true, true, {}},
        {{"Debug", "DONOTPRINT"}, false, true, {"Debug", "DONOTPRINT"}},
    };
    for (const auto& c : cases) {
        // Reads two arguments, so a row added above needs at least two, or this reads past the end
        // of its vector.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const TStartupSwitches s = ParseStartupSwitches(c.args);
        EXPECT_EQ(s.debugReports, c.debugReports);
        EXPECT_EQ(s.printingEnabled, c.printingEnabled);
        EXPECT_EQ(s.queued, c.queued);
    }
}

// VerbUsageError answers with the usage text when a known verb's arguments do not fit, and with ""
// both when they fit and when the first word is no verb in this run mode. A caller therefore
// cannot take "" to mean that a verb was given.
TEST(CommandLine, AVerbWithWrongArgumentsGetsItsUsageLine)
{
    // Two rows expect this same text: one argument too few, and a third argument other than
    // "go-on".
    const std::string kUndoUsage =
        "usage: Roriravidev undo-close-issue <list file> <reset date> [go-on]\n  <reset date>: mm/dd/yyyy, the close "
        "the list goes back to; go-on: undo all the same the closes made before the list kept what a close wrote, "
        "whose later work is lost";
    // An empty argument is refused like a missing one: backup-to with "" as its backup file gets
    // the usage line although the count is right. restore is checked outside the support run modes
    // as well, while close-issue and do-not-restore are not faulted there.
    struct Case {
        std::vector<std::string> args;
        bool support;
        std::string usage;  // "" when the arguments fit or are no verb here
    } cases[] = {
        {{"backup-to", "/l/a.zcl"}, true, "usage: Roriravidev backup-to <list file> <backup file>"},
        {{"backup-to", "/l/a.zcl", ""}, true, "usage: Roriravidev backup-to <list file> <backup file>"},
        {{"backup-to", "/l/a.zcl", "/b/a.zcb"}, true, ""},
        {{"restore", "a.zcb", "b.zcb"}, false, "usage: Roriravidev restore <backup file>"},
        {{"restore", "a.zcb"}, false, ""},
        {{"restore-to", "a.zcb"}, true, "usage: Roriravidev restore-to <backup file> <target folder>"},
        {{"print-report", "a", "b", "c", "d", "e", "f"}, true,
         "usage: Roriravidev print-report <list file> <report name> [<printer name> [<advanced driver> "
         "[<output file>]]]\n  <report name>: an ID the catalog holds prints that report (0A, 1A and 2A too); "
         "\"A<ID>\" or \"<ID>A\" another ID's newest archived report; \"*\" every archived report of the last "
         "close; \"PS\" its postage statements"},
        {{"print-report", "--help"}, true,
         "usage: Roriravidev print-report <list file> <report name> [<printer name> [<advanced driver> "
         "[<output file>]]]\n  <report name>: an ID the catalog holds prints that report (0A, 1A and 2A too); "
         "\"A<ID>\" or \"<ID>A\" another ID's newest archived report; \"*\" every archived report of the last "
         "close; \"PS\" its postage statements"},
        {{"do-not-restore"}, true, "usage: Roriravidev do-not-restore <backup file>"},
        {{"undo-close-issue", "/l/a.zcl", "07/01/2026", "yes"}, true, kUndoUsage},
        {{"undo-close-issue", "/l/a.zcl"}, true, kUndoUsage},
        {{"undo-close-issue", "/l/a.zcl", "07/01/2026", "go-on"}, true, ""},
        // Outside the support run modes these words are list files.
        {{"close-issue"}, false, ""},
        {{"do-not-restore"}, false, ""},
        {{"News.zcl", "x", "y"}, true, ""},
        {{}, true, ""},
    };
    for (const auto& c : cases) {
        // One row has no arguments at all, so args[0] may be read only after this check.
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        EXPECT_EQ(VerbUsageError(c.args, c.support), c.usage);
    }
}

// NoVerbRefusal judges the first word against the verbs of the run mode and leaves the arguments
// after it to VerbUsageError. An empty first word reads as no verb given, the same as an empty
// queue.
TEST(CommandLine, WithNoScreenAWordThatIsNoVerbIsRefusedWithTheVerbsOfTheRunMode)
{
    // The words stand in the order of the verb table, restore-to first and do-not-restore last, so
    // adding or moving a verb changes this text as well as the count and places checked in
    // TheVerbsTableNamesEveryArgumentOfItsVerbs.
    const std::string kSupportVerbs =
        "the verbs are restore-to, print-report, close-issue, service-list, special-fix, undo-close-issue, "
        "backup-to, get-backup-list, restore-auto-backup-as, edoc-cancel, edoc-submit, edoc-test, restore, "
        "do-not-restore. With no display Roriravidev runs a verb and ends: nothing was done.";
    const std::string kOtherVerbs =
        "the verbs are restore, do-not-restore. With no display Roriravidev runs a verb and ends: nothing was done.";
    // The same close-issue line is refused with support off and accepted with it on. "-VXRT"
    // passes alone with support off and is refused with a list file and support on; those two rows
    // differ in both respects, so they do not show which one decides.
    struct Case {
        std::vector<std::string> args;  // as queued: the switches taken out
        bool support;
        std::string refusal;  // "" when the first argument is a verb of the run mode
    } cases[] = {
        {{"close-isue", "/l/L.zcl"}, true, "close-isue is not a verb; " + kSupportVerbs},
        {{"/l/L.zcl"}, true, "/l/L.zcl is not a verb; " + kSupportVerbs},
        {{"L.zcl"}, false, "L.zcl is not a verb; " + kOtherVerbs},
        {{}, true, "No verb was given; " + kSupportVerbs},
        {{""}, false, "No verb was given; " + kOtherVerbs},
        // -DEBUG -INFO donotprint print-report ...: the switch came third.
        {{"donotprint", "print-report", "/l/L.zcl", "02"}, true,
         "donotprint is not a verb (the report switches debug and donotprint come first or second); " +
             kSupportVerbs},
        {{"Close-Issue", "/l/L.zcl"}, true, "Close-Issue is not a verb; " + kSupportVerbs},
        {{"close-issue", "/l/L.zcl"}, false, "close-issue is not a verb; " + kOtherVerbs},
        {{"close-issue", "/l/L.zcl"}, true, ""},
        {{"restore", "/b/L.zcb"}, false, ""},
        {{"do-not-restore", "/b/L.zcb"}, false, ""},
        {{"-VXRT"}, false, ""},
        {{"-VXRT", "/l/L.zcl"}, true, "-VXRT is not a verb; " + kSupportVerbs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        EXPECT_EQ(NoVerbRefusal(c.args, c.support), c.refusal);
    }
}

// The table of verbs as the test table of every verb reads it: each verb
// takes its named arguments and no more, the first `required` of them at least.
TEST(CommandLine, TheVerbsTableNamesEveryArgumentOfItsVerbs)
{
    // The checks below go by position, so the order of the table is part of what is tested.
    const std::vector<TAutomationVerb> verbs = AutomationVerbs();
    // An ASSERT, so that front(), back() and verbs[1] below are not reached with a table of
    // another size.
    ASSERT_EQ(verbs.size(), 14u);
    for (const TAutomationVerb& verb : verbs) {
        SCOPED_TRACE(verb.word);
        ASSERT_LE(verb.required, static_cast<int>(verb.arguments.size()));
        // The verb's word comes first and the loop adds one argument at a time, so the usage check
        // is tried at each count from one up to all the named arguments.
        std::vector<std::string> args = {verb.word};
        for (const std::string& name : verb.arguments) {
            EXPECT_FALSE(name.empty());
            // The value is "x" whatever the argument's name, so VerbUsageError may not look at the
            // form of a path or a date here. A slot that takes one fixed word, as go-on does,
            // would fail this loop if the table named it.
            args.push_back("x");
            // The verb's own word is taken off the count. For print-report, with 2 required of 5
            // named, one "x" gives 1 >= 2 and a usage line, and two to five fit.
            const bool fits = static_cast<int>(args.size()) - 1 >= verb.required;
            EXPECT_EQ(VerbUsageError(args, true).empty(), fits) << args.size();
        }
        // One argument more than the table names must be refused; for print-report that is the
        // sixth.
        args.push_back("x");
        EXPECT_FALSE(VerbUsageError(args, true).empty());
    }
    EXPECT_EQ(verbs.front().word, "restore-to");
    EXPECT_EQ(verbs.back().word, "do-not-restore");
    EXPECT_EQ(verbs[1].arguments, (std::vector<std::string> {"list file", "report name", "printer name",
                                                              "advanced driver", "output file"}));
    EXPECT_EQ(verbs[1].required, 2);
}

// A context for the support run modes with fixed answers, so that plans come out the same on any
// machine. canWriteFolder and localFilesDir are left unset here; plans made from it as it stands
// keep a list's log beside the list. Tests about the local folder set both themselves.
TAutomationContext Support()
{
    TAutomationContext c;
    c.supportMode = true;
    c.dataDir = "/data";
    c.uniqueTempLogFile = [] { return std::string("/tmp/vx1.log"); };
    return c;
}

// Differs from Support() in supportMode alone, so a plan that comes out differently does so
// because of the run mode.
TAutomationContext Off()
{
    TAutomationContext c = Support();
    c.supportMode = false;
    return c;
}

// Checks the whole plan of a command line: the verb's code, whether a list is opened or a backup
// restored, and the list and log that go with it. No file is needed, as the paths are only worked
// on as text.
TEST(AutomationPlan, VerbsInTheSupportRunModes)
{
    // restore-to takes the list's name from the backup and the folder from its target: /b/News.zcb
    // into /t gives News.zcl and /t/News.log. A wrong count always gives acNone, but close-issue
    // and edoc-submit then become the list to open, while backup-to, print-report and restore open
    // nothing. A plain list gets no log here.
    struct Case {
        std::vector<std::string> args;
        int code;
        bool open;
        bool restore;
        std::string listFile;
        std::string logFile;
    } cases[] = {
        {{"close-issue", "/l/News.zcl"}, acCloseIssue, true, false, "/l/News.zcl", "/l/News.log"},
        {{"special-fix", "/l/News.zcl"}, acSpecialFix, true, false, "/l/News.zcl", "/l/News.log"},
        // A relative list file keeps its log beside it, as the list opens from there.
        {{"service-list", "News.zcl"}, acServiceList, true, false, "News.zcl", "News.log"},
        {{"backup-to", "/l/News.zcl", "/b/x.zcb"}, acBackupTo, true, false, "/l/News.zcl", "/l/News.log"},
        {{"restore-to", "/b/News.zcb", "/t"}, acRestoreTo, false, true, "News.zcl", "/t/News.log"},
        {{"edoc-test", "/l/News.zcl"}, acEDocTest, true, false, "/l/News.zcl", "/l/News.log"},
        {{"get-backup-list", "/s/News"}, acGetBackupList, false, false, "", "/s/News.log"},
        {{"restore-auto-backup-as", "auto", "/l/N.zcl"}, acRestoreAutoBackupAs, false, false, "/l/N.zcl", "/l/N.log"},
        // Wrong argument counts: no code; some verbs then read as a list file.
        {{"close-issue"}, acNone, true, false, "close-issue", ""},
        {{"edoc-submit", "a", "b"}, acNone, true, false, "edoc-submit", ""},
        {{"backup-to", "/l/News.zcl"}, acNone, false, false, "", ""},
        {{"print-report", "/l/News.zcl"}, acNone, false, false, "", ""},
        {{"print-report", "a", "b", "c", "d", "e", "f"}, acNone, false, false, "", ""},
        {{"restore", "a.zcb", "b.zcb"}, acNone, false, false, "", ""},
        // Anything else is a list to open.
        {{"News.zcl"}, acNone, true, false, "News.zcl", ""},
        {{"Close-Issue", "x"}, acNone, true, false, "Close-Issue", ""},
    };
    for (const auto& c : cases) {
        auto plan = PlanAutomationRun(c.args, Support());
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(plan.code, c.code);
        EXPECT_EQ(plan.openFileRequested, c.open);
        EXPECT_EQ(plan.restoreRequested, c.restore);
        EXPECT_EQ(plan.listFile, c.listFile);
        EXPECT_EQ(plan.logFile, c.logFile);
    }
}

// The undo goes on over closes made before the list kept what a close
// wrote only when its last argument says so.
TEST(AutomationPlan, UndoCloseIssueGoesOnOverOlderClosesOnlyWhenTold)
{
    // Leaving out go-on still plans the undo, with undoOlderCloses false; leaving out the date
    // plans no undo at all.
    const struct {
        std::vector<std::string> args;
        int code;
        bool goOn;
    } cases[] = {
        {{"undo-close-issue", "/l/News.zcl", "07/01/2026"}, acUndoCloseIssue, false},
        {{"undo-close-issue", "/l/News.zcl", "07/01/2026", "go-on"}, acUndoCloseIssue, true},
        {{"undo-close-issue", "/l/News.zcl"}, acNone, false},
    };
    for (const auto& c : cases) {
        // The verb is the same in all three rows, so the count of arguments (3, 4 or 2) tells them
        // apart.
        SCOPED_TRACE(c.args.size());
        const TAutomationPlan plan = PlanAutomationRun(c.args, Support());
        EXPECT_EQ(plan.code, c.code);
        EXPECT_EQ(plan.undoOlderCloses, c.goOn);
        // Without the verb's code there is no undo whose list, date and log could be compared.
        if (c.code == acNone) continue;
        EXPECT_EQ(plan.listFile, "/l/News.zcl");
        EXPECT_EQ(plan.resetDate, "07/01/2026");
        EXPECT_EQ(plan.logFile, "/l/News.log");
    }
}

// A list on a server, or in a folder this user cannot write, keeps its log
// and the close's mark in the user's local folder, named after the whole
// name; a list in a folder the user can write keeps them beside it.
TEST(AutomationPlan, TheFilesOfAListElsewhereGoToTheUsersLocalFolder)
{
    // Adds the two answers that Support() leaves unset: which folders can be written, and where
    // files go when the list's own folder cannot.
    TAutomationContext c = Support();
    bool currentWritable = true;
    // Holds currentWritable by reference, so the change near the end of the test reaches this same
    // context. A name without a folder is asked about as ".", which is why get-backup-list Weekly
    // gets a plain Weekly.log at first.
    c.canWriteFolder = [&](const std::string& folder) {
        return folder == "/l" || folder == "/t" || (folder == "." && currentWritable);
    };
    c.localFilesDir = [] { return std::string("/data/Logs"); };
    // The flat name turns "/" into "_" and writes "_", ":", "\" and "%" as %5F, %3A, %5C and %25,
    // so different paths cannot run together: /ro/a_b/L.zcl gives _ro_a%5Fb_L and /ro/a/b_L.zcl
    // gives _ro_a_b%5FL. Doubled slashes and "." folders go first, so two spellings of one path
    // share a name. An empty markerFile means the verb leaves no mark; close-issue and special-fix
    // have one.
    struct Case {
        std::vector<std::string> args;
        std::string logFile;
        std::string markerFile;
    } cases[] = {
        {{"close-issue", "/l/News.zcl"}, "/l/News.log", "/l/News.ci-ok"},
        {{"close-issue", "127.0.0.1/3050:/srv/lists/News.zcl"}, "/data/Logs/127.0.0.1_3050%3A_srv_lists_News.log",
         "/data/Logs/127.0.0.1_3050%3A_srv_lists_News.ci-ok"},
        {{"special-fix", "/ro/News.zcl"}, "/data/Logs/_ro_News.log", "/data/Logs/_ro_News.ci-ok"},
        {{"backup-to", "server:C:\\lists\\News.zcl", "/b/N.zcb"}, "/data/Logs/server%3AC%3A%5Clists%5CNews.log", ""},
        {{"service-list", "/ro/Issue 3: March.zcl"}, "/data/Logs/_ro_Issue 3%3A March.log", ""},
        {{"service-list", "/ro//a/./News.zcl"}, "/data/Logs/_ro_a_News.log", ""},
        {{"restore-to", "/b/News.zcb", "/t"}, "/t/News.log", ""},
        {{"restore-to", "/b/News.zcb", "/ro"}, "/data/Logs/_ro_News.log", ""},
        {{"restore-auto-backup-as", "auto", "/ro/N.zcl"}, "/data/Logs/_ro_N.log", ""},
        {{"get-backup-list", "Weekly"}, "Weekly.log", ""},
        // Names that differ only where a folder ends or a "_", ":" or "%" stands.
        {{"close-issue", "/ro/a_b/L.zcl"}, "/data/Logs/_ro_a%5Fb_L.log", "/data/Logs/_ro_a%5Fb_L.ci-ok"},
        {{"close-issue", "/ro/a/b_L.zcl"}, "/data/Logs/_ro_a_b%5FL.log", "/data/Logs/_ro_a_b%5FL.ci-ok"},
        {{"close-issue", "/ro/a/_/L.zcl"}, "/data/Logs/_ro_a_%5F_L.log", "/data/Logs/_ro_a_%5F_L.ci-ok"},
        {{"close-issue", "/ro/a_/_L.zcl"}, "/data/Logs/_ro_a%5F_%5FL.log", "/data/Logs/_ro_a%5F_%5FL.ci-ok"},
        {{"close-issue", "/srv:/L.zcl"}, "/data/Logs/_srv%3A_L.log", "/data/Logs/_srv%3A_L.ci-ok"},
        {{"close-issue", "srv:/L.zcl"}, "/data/Logs/srv%3A_L.log", "/data/Logs/srv%3A_L.ci-ok"},
        {{"close-issue", "/ro/a%5FL.zcl"}, "/data/Logs/_ro_a%255FL.log", "/data/Logs/_ro_a%255FL.ci-ok"},
    };
    // No two lists share a log in the local folder (restore-to into /ro
    // makes the list of special-fix's row).
    std::set<std::string> given;
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.args[1]);
        const auto plan = PlanAutomationRun(c2.args, c);
        EXPECT_EQ(plan.logFile, c2.logFile);
        EXPECT_EQ(plan.markerFile, c2.markerFile);
        // rfind from position 0 is a test for the prefix. restore-to is left out because its row
        // for /ro names the list /ro/News.zcl, the same as special-fix's, and rightly gets the
        // same log.
        if (plan.logFile.rfind("/data/Logs/", 0) == 0 && c2.args[0] != "restore-to") {
            EXPECT_TRUE(given.insert(plan.logFile).second) << plan.logFile;
        }
    }
    // Run from a current folder this user cannot write.
    currentWritable = false;
    // The current folder depends on where the tests are run, so the expected name is built from
    // it. Run in /work/x, the log would be _work_x_Weekly.log.
    const std::string here = FlatFileName(std::filesystem::current_path().string());
    EXPECT_EQ(PlanAutomationRun({"get-backup-list", "Weekly"}, c).logFile, "/data/Logs/" + here + "_Weekly.log");
}

// A list deep in its folders keeps files in the local folder whose names
// fit the folder's longest file name (255 bytes where the folder cannot be
// asked): the end of the flat name with a digest of the whole. The log and
// the close's mark share the digest; each list has names of its own, the
// same run after run, whether its path differs from another's at its start
// or at its end.
TEST(AutomationPlan, ADeepListsFilesInTheLocalFolderFitItsLongestName)
{
    // No folder can be written, so the log and the mark both have to go to the local folder under
    // their flat names.
    TAutomationContext c = Support();
    c.canWriteFolder = [](const std::string&) { return false; };
    c.localFilesDir = [] { return std::string("/data/Logs"); };
    std::string deep;
    // Ten folders of 22 characters and two of 23 grow by 8 each, as their four "_" become %5F: 10
    // * 30 + 2 * 31 = 362. With /srv and /News that makes 371, well past 255 before the extension
    // is added.
    for (int i = 0; i < 12; ++i) deep += "/folder_" + std::to_string(i) + "_of_the_lists";  // "_" takes three
    const auto filesOf = [&c](const std::string& list) {
        const TAutomationPlan plan = PlanAutomationRun({"close-issue", list}, c);
        return std::pair {plan.logFile, plan.markerFile};
    };
    const auto [log, marker] = filesOf("/srv" + deep + "/News.zcl");
    const std::string name = std::filesystem::path(log).filename().string();
    EXPECT_EQ(std::filesystem::path(log).parent_path(), "/data/Logs");
    // A cut name uses the whole limit, so that as much as possible of the readable end is kept.
    EXPECT_EQ(name.size(), 255u) << name;
    ASSERT_EQ(name.size() - 4, name.rfind(".log")) << name;
    // Counted from the end: 4 for ".log", 32 for the digest, then the last 7 of what stands before
    // it. "%~" marks the cut; in the flat names above a "%" is followed by a code such as 5F, so a
    // cut name does not look like a whole one. That leaves 255 - 4 - 34 = 217 characters of the
    // path's end.
    EXPECT_EQ(name.substr(name.size() - 4 - 32 - 7, 7), "_News%~") << name;
    const std::string markerName = std::filesystem::path(marker).filename().string();
    EXPECT_EQ(markerName.size(), 255u) << markerName;
    // The 34 are "%~" and the digest. Both files carry the same ones, so the digest is of the
    // list's name without the extension; the mark keeps two characters less of the path, as
    // ".ci-ok" is two longer than ".log".
    EXPECT_EQ(markerName.substr(markerName.size() - 6 - 34), name.substr(name.size() - 4 - 34, 34) + ".ci-ok");
    // A second plan for the same list must find the same files, so nothing that changes between
    // runs may enter the digest.
    EXPECT_EQ(filesOf("/srv" + deep + "/News.zcl").first, log);
    std::set<std::string> logs = {log};
    // Newt differs in the part that is kept. /srx differs only in the start that is cut away, so
    // there the digest alone keeps the two logs apart.
    for (const std::string& other : {"/srv" + deep + "/Newt.zcl", "/srx" + deep + "/News.zcl"}) {
        const std::string otherLog = filesOf(other).first;
        EXPECT_LE(std::filesystem::path(otherLog).filename().string().size(), 255u);
        EXPECT_TRUE(logs.insert(otherLog).second) << other;
    }

    // Cut only when too long, never inside a UTF-8 letter.
    EXPECT_EQ(FittedFileName(std::string(251, 'a'), ".log", 255), std::string(251, 'a') + ".log");
    // One byte more makes 256, so the name is cut: 217 letters, "%~", 32 of digest and ".log" are
    // 255 again.
    const std::string cut = FittedFileName(std::string(252, 'a'), ".log", 255);
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_NE(cut.find("%~"), std::string::npos);
    std::string letters;
    // A letter of two bytes, 300 bytes in all, so that a cut counted in bytes can fall in the
    // middle of one.
    for (int i = 0; i < 150; ++i) letters += "\xC3\xA9";
    const std::string fitted = FittedFileName(letters, ".log", 255);
    // At most 255, not exactly: the room for the path's end is 217 bytes, an odd number, so whole
    // two-byte letters fill 216 of it and the name comes to 254.
    EXPECT_LE(fitted.size(), 255u);
    // The start is what gets cut, so the first letter shows whether the cut was moved to a whole
    // one; otherwise the name would begin with the stray byte A9.
    EXPECT_EQ(fitted.substr(0, 2), "\xC3\xA9");
}

// The arguments after the report's name fill printer, driver and output file in that order, and
// those not given stay empty.
TEST(AutomationPlan, PrintReportTakesItsOptionalArguments)
{
    auto two = PlanAutomationRun({"print-report", "/l/N.zcl", "Master List"}, Support());
    EXPECT_EQ(two.code, acPrintReport);
    EXPECT_TRUE(two.reportsSilent);
    EXPECT_EQ(two.reportName, "Master List");
    // The three are joined because the sum is empty only when all of them are.
    EXPECT_EQ(two.printerName + two.advancedDriver + two.outputFile, "");

    auto five = PlanAutomationRun({"print-report", "/l/N.zcl", "R", "file:/tmp/o.pdf", "drv", "/tmp/o"}, Support());
    EXPECT_EQ(five.printerName, "file:/tmp/o.pdf");
    EXPECT_EQ(five.advancedDriver, "drv");
    EXPECT_EQ(five.outputFile, "/tmp/o");

    auto edoc = PlanAutomationRun({"edoc-cancel", "/l/N.zcl"}, Support());
    EXPECT_TRUE(edoc.switchRunMode && edoc.reportsSilent);
    EXPECT_EQ(EDocRunMode(true), 3);
    EXPECT_EQ(EDocRunMode(false), 1);
}

// With support off close-issue is taken as the name of a list and the path after it is not used.
// restore is still a verb, and do-not-restore has an action of its own.
TEST(AutomationPlan, OutsideTheSupportRunModesVerbsAreListFiles)
{
    auto plan = PlanAutomationRun({"close-issue", "/l/News.zcl"}, Off());
    EXPECT_EQ(plan.code, acNone);
    EXPECT_TRUE(plan.openFileRequested);
    EXPECT_EQ(plan.listFile, "close-issue");
    // No folder was named, so the target falls back to the context's dataDir.
    EXPECT_EQ(plan.targetDir, "/data");
    EXPECT_EQ(plan.logFile, "");

    EXPECT_EQ(PlanAutomationRun({"do-not-restore", "x.zcb"}, Off()).action, TAutomationAction::RefuseBackupFile);
    auto restore = PlanAutomationRun({"restore", "/b/x.zcb"}, Off());
    EXPECT_TRUE(restore.restoreRequested);
    EXPECT_EQ(restore.targetDir, "/data");

    // Changed on a copy of its own, so the plans above stay those of an attended run.
    auto unattended = Off();
    unattended.unattended = true;
    // Unattended, even a run that is no support verb gets a log: a restore's stands beside its
    // backup file, while a relative list's goes to dataDir, not to the current folder as
    // service-list's does in the support run modes.
    EXPECT_EQ(PlanAutomationRun({"restore", "/b/x.zcb"}, unattended).logFile, "/b/x.log");
    EXPECT_EQ(PlanAutomationRun({"News.zcl"}, unattended).logFile, "/data/News.log");
}

}  // namespace
