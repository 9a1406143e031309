// The roads check of verbs' outcomes: every verb of the program's table
// (shell/verbs/VxAutomationCommand.cpp) names the commit point that fixes
// its outcome, or stands below among the verbs that change no list, with
// the reason; every commit point a verb names is reached in the product
// (ReachCommitPoint), and each place that reaches one is named below with
// the commit it follows: the call right before it must be that commit, so
// nothing that could end the run (a window, a wait, a step that may fail)
// comes between the commit and the outcome it fixes. A verb added to the
// table without its commit point, a commit point reached past its commit
// or from another road, fails here with its file and line.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kVerbTable = "shell/verbs/VxAutomationCommand.cpp";

// The verbs that change no list, and why: their outcome is their end.
const vxtest::TAllowed kCommitNothing[] = {
    {kVerbTable, "\"print-report\"", "prints archived reports; its files go through the output gate"},
    {kVerbTable, "\"special-fix\"", "checks the income rows and reads only; its mark is written when the check ends"},
    {kVerbTable, "\"backup-to\"", "backs the list up; the backup goes through the output gate"},
    {kVerbTable, "\"get-backup-list\"", "asks the service for its backups of a list"},
    {kVerbTable, "\"edoc-test\"", "logs in to PostalOne! with data it must refuse; stores nothing"},
};

// Each place that reaches a commit point: the commit the call right before
// it makes, and the point.
const vxtest::TAllowed kCommitPoints[] = {
    {"closeissue/run/TCloseIssueDriver.cpp", "EndRunHold(true) -> TCommitPoint::CloseOfIssue",
     "the close's one commit, of its work and its dates (SaveIssueDates)"},
    {"closeissue/run/TCloseIssueDriverUndo.cpp", "List->ibtList.Commit() -> TCommitPoint::UndoOfClose",
     "the undo's one commit (\"Commit ALL the Changes\")"},
    {"session/list/TPdmList.cpp", "PutRestoredListInPlace(temporary, target) -> TCommitPoint::ListRestored",
     "a restored list renamed into its place"},
    {"session/list/TPdmList.cpp", "RestoreList(backupFile, restoreInto) -> TCommitPoint::ListRestored",
     "a list on a server, restored in its place"},
    {"session/backup/TPdmBackupServed.cpp", "RunServerGbak(backupFile, database, dialog) -> TCommitPoint::ListRestored",
     "a list on a server replaced in its place, while the end signals wait for the list to be whole"},
    {"online/tasks/utSecureCommTasks.cpp", "updateList(resultsFile) -> TCommitPoint::ServiceResults",
     "the servicing's results stored in the list"},
    {"edoc/submission/MailingSubmission.cpp", "tr.Commit() -> TCommitPoint::MailingSent",
     "the mailing marked sent once PostalOne! took every group"},
    {"edoc/submission/MailingCancellation.cpp", "tr.Commit() -> TCommitPoint::MailingWithdrawn",
     "the mailing marked withdrawn once PostalOne! closed every group"},
};

const std::vector<std::string> kNotTheProduct = {"bench", "build", "cmake", "db", "docs", "scripts", "testdata",
                                                 "testsupport"};

// A verb of the table: {"word", acCode, min, max, flags, TCommitPoint::X, ...
const std::regex kVerbEntry(R"re(\{\s*"([a-z][a-z-]*)"\s*,\s*ac\w+\s*,[^{}"]*?TCommitPoint::(\w+))re");

struct TScan {
    std::vector<vxtest::TRoad> Verbs;   // the verbs that name no commit point
    std::vector<vxtest::TRoad> Points;  // the places that reach one
    vxtest::TRoadsVerdict VerbVerdict, PointVerdict;
    std::vector<std::string> Unreached;  // verbs whose commit point no place reaches
    int VerbCount = 0, Committing = 0;
};

TScan ScanProduct(const fs::path& root)
{
    TScan scan;
    std::set<std::string> reached;
    for (const std::string& file : vxtest::ProductSources(root, kNotTheProduct)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        if (source.Python() || source.Sql()) continue;
        const std::vector<vxtest::TCall> calls = source.Calls();
        for (const vxtest::TCall& call : calls) {
            if (vxtest::BaseName(call.Name) != "ReachCommitPoint" || call.Construction) continue;
            const std::string point = call.Arguments.empty() ? "?" : call.Arguments[0];
            // The commit: the last call begun before this one, not one that holds it.
            const vxtest::TCall* before = nullptr;
            for (const vxtest::TCall& other : calls)
                if (other.At < call.At && other.Text.find(call.Text) == std::string::npos &&
                    (!before || other.At > before->At ||
                     (other.At == before->At && other.Text.size() > before->Text.size())))
                    before = &other;
            const std::string commit =
                !before ? "(nothing)" : before->Receiver.empty() ? before->Text : before->Receiver + "." + before->Text;
            const std::string text = commit + " -> " + point;
            scan.Points.push_back({file, call.Line, text, "a commit point reached"});
            reached.insert(point.substr(point.rfind(':') + 1));
        }
    }
    const vxtest::TVxSource table = vxtest::ReadSource(root, kVerbTable);
    std::vector<std::pair<std::string, vxtest::TRoad>> committing;
    const std::string& code = table.Code();
    for (std::sregex_iterator it(code.begin(), code.end(), kVerbEntry), end; it != end; ++it) {
        ++scan.VerbCount;
        const std::string point = (*it)[2];
        const auto at = static_cast<std::size_t>(it->position());
        const vxtest::TRoad road {kVerbTable, table.LineOf(at), vxtest::RunTogether(it->str()), ""};
        if (point == "None") {
            scan.Verbs.push_back(road);
            scan.Verbs.back().What = "a verb that names no commit point";
        } else {
            ++scan.Committing;
            if (!reached.count(point))
                scan.Unreached.push_back(road.File + ":" + std::to_string(road.Line) + ": " + (*it)[1].str() +
                                         ": its commit point " + point + " is reached nowhere");
        }
    }
    scan.VerbVerdict = vxtest::JudgeRoads(scan.Verbs, kCommitNothing);
    scan.PointVerdict = vxtest::JudgeRoads(scan.Points, kCommitPoints);
    return scan;
}

TEST(VerbOutcomeRoads, EveryVerbThatCommitsReachesItsCommitPointRightAfterItsCommit)
{
    const TScan scan = ScanProduct(VX_SOURCE_DIR);
    std::cout << "Verb outcome roads: " << scan.VerbCount << " verbs; " << scan.Committing
              << " fix their outcome at a commit point; " << scan.Verbs.size() << " change no list ("
              << scan.VerbVerdict.Allowed << " named); " << scan.Points.size() << " places reach a commit point ("
              << scan.PointVerdict.Allowed << " right after their named commit)" << std::endl;
    EXPECT_GE(scan.VerbCount, 14) << "the verb table was not read";
    EXPECT_EQ(vxtest::Joined(scan.VerbVerdict.Bypasses), "")
        << "Name the verb's commit point in the table, or name the verb here among those that change no list.";
    EXPECT_EQ(vxtest::Joined(scan.Unreached), "") << "Reach the verb's commit point right after its commit.";
    EXPECT_EQ(vxtest::Joined(scan.PointVerdict.Bypasses), "")
        << "Reach a commit point right after the commit it stands for, and name the place here.";
    EXPECT_EQ(vxtest::Joined(scan.VerbVerdict.Stale) + vxtest::Joined(scan.PointVerdict.Stale), "")
        << "Entries that no longer match anything: take them off.";
}

TEST(VerbOutcomeRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    const vxtest::TBypassLine bypasses[] = {
        // A verb that changes a list and names no commit point.
        {kVerbTable, "constexpr VerbEntry kPurge {\"purge-list\", acNone, 1, 1, 0, TCommitPoint::None, \"<list>\"};"},
        // A second road to the close's commit point.
        {"closeissue/run/Bypass.cpp",
         "void QuickClose(TCloseRun& run) { run.EndHold(true); ReachCommitPoint(TCommitPoint::CloseOfIssue); }"},
        // The close's commit point reached after a step that may end the run.
        {"closeissue/run/TCloseIssueDriver.cpp",
         "void Late(TCloseRun& run) { run.EndHold(true); ShowBox(\"Closed\", 0, 0); "
         "ReachCommitPoint(TCommitPoint::CloseOfIssue); }"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanProduct(scratch.Path());
    std::set<std::string> named = vxtest::NamedPlaces(scan.VerbVerdict);
    for (const std::string& place : vxtest::NamedPlaces(scan.PointVerdict)) named.insert(place);
    EXPECT_EQ(named, expected) << vxtest::Joined(scan.VerbVerdict.Bypasses) << vxtest::Joined(scan.PointVerdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.VerbVerdict.Stale) + vxtest::Joined(scan.PointVerdict.Stale), "");
}

}  // namespace
