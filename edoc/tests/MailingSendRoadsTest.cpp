// The roads that open or close mailing groups at PostalOne!, or delete
// a mailing's archived rows: every call of the eDoc session's group steps
// (SendPeriodicals, SendMarketingMail, CancelPeriodicals,
// CancelMarketingMail, CancelByCustomerGroup) in the product sources is one
// made under the mailing's hold (TMailingSendHold, which SubmitMailing and
// CancelMailing take before they read the mailing), and every statement
// that deletes rows of the report archive (TBL_POSTAL_REP_ARCHIVE, whose ZX
// and ZY rows are the mailings), or a Delete() of a data set of it, is
// TArchiveRowsDeletion's, which holds each mailing among the rows and
// refuses one whose groups are open at USPS (Undo Close Issue, the sort
// archive's replaced rows go through it); or one of the exceptions below,
// which touch no mailing a send may hold; each entry names the one road it
// allows and why. A send, cancel or deletion added next year that skips
// them fails here, named by file and line.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vxtest::TAllowed;

namespace {

constexpr const char* kSendUnderHold =
    "SendGroups: step 12 of SubmitMailing, reached only from it, after it took the mailing's hold";
constexpr const char* kCloseUnderHold =
    "CloseRecordedGroup: the groups a send recorded, closed by CancelSentGroups (SubmitMailing's failed send, "
    "WithdrawInterruptedGroups) or by CancelMailing, each after it took the mailing's hold";

// The group steps a mailing's send or cancel takes under its hold.
const TAllowed kUnderHold[] = {
    {"edoc/submission/MailingSubmission.cpp", "d_.SendMarketingMail()", kSendUnderHold},
    {"edoc/submission/MailingSubmission.cpp", "d_.SendPeriodicals()", kSendUnderHold},
    {"edoc/submission/MailingSubmission.cpp", "d_.CancelByCustomerGroup()", kCloseUnderHold},
    {"edoc/submission/MailingSubmission.cpp", "d_.CancelMarketingMail()", kCloseUnderHold},
    {"edoc/submission/MailingSubmission.cpp", "d_.CancelPeriodicals()", kCloseUnderHold},
};

// The group steps that touch no mailing of a list.
const TAllowed kNoMailing[] = {
    {"edoc/submission/MailingCancellation.cpp", "d_.CancelPeriodicals()",
     "ManualCancel (\"Special PostalOne! Cancel\", support modes): closes the group whose ids the user types and "
     "stores nothing in the list"},
    {"tools/edoc-send/main.cpp", "d.SendPeriodicals()",
     "edoc-send sends statistics read from files under a customer group id of its own: no list, no mailing"},
    {"tools/edoc-send/main.cpp", "d.SendMarketingMail()",
     "edoc-send sends statistics read from files under a customer group id of its own: no list, no mailing"},
};

// The archived rows deleted under the hold of the mailings among them.
const TAllowed kDeletedUnderHold[] = {
    {"session/list/TArchiveRowsDeletion.cpp", "delete from TBL_POSTAL_REP_ARCHIVE where ",
     "TArchiveRowsDeletion::Delete: the mechanism, after it held each mailing among the rows and found none with "
     "groups open at USPS"},
    {"edoc/submission/MailingCancellation.cpp", "delete from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = :ID",
     "DeleteJobIDReport: the Job ID report of a withdrawn mailing, deleted by CancelMailing under the mailing's hold"},
};

// The archived rows deleted that are no mailing a send may hold.
const TAllowed kDeletedNoMailing[] = {
    {"reports/engine/runner/ReportArchiveRows.cpp", "where POSTAL_REP_ARCHIVE_ID = :ROW_ID",
     "DeleteRow: the row a report run inserted itself, left empty by its run"},
    {"reports/engine/runner/ReportArchiveRows.cpp", "MAIL_CLASS = '  '",
     "DeleteEarlierRow: a report run's earlier row of its type, of mail class '  ', which no mailing row has"},
    {"reports/engine/runner/TPdmArchivedReports.cpp", "where POSTAL_REP_ARCHIVE_ID = :OLD_POSTAL_REP_ARCHIVE_ID",
     "the archived reports' data set: the Reports dialog shows and prints its rows and deletes none through it"},
};

// A statement that deletes archived rows.
const std::regex kArchiveDeletion("delete\\s+from\\s+tbl_postal_rep_archive\\b", std::regex::icase);
// The data sets of the archive: a file that names one deletes archived rows
// by a Delete() of a data set.
const std::regex kArchiveDataSet("\\b(ridsPostalSortFiles|idsPostalSortFiles|fdsArchivedReports)\\b");

const std::set<std::string> kGroupSteps = {"SendPeriodicals", "SendMarketingMail", "CancelPeriodicals",
                                           "CancelMarketingMail", "CancelByCustomerGroup"};

struct TScan {
    int Roads = 0, UnderHold = 0;
    int Deletions = 0;  // roads through TArchiveRowsDeletion
    vxtest::TRoadsVerdict Verdict;
};

// The deletions of archived rows: the statements of a .sql file, the
// strings of the code.
void FindDeletions(const vxtest::TVxSource& source, std::vector<vxtest::TRoad>& roads)
{
    const char* what = "deletes archived reports, the mailings among them, outside a mailing's hold";
    if (source.Sql()) {
        const std::string& code = source.Code();
        for (std::sregex_iterator it(code.begin(), code.end(), kArchiveDeletion), end; it != end; ++it) {
            const std::size_t at = static_cast<std::size_t>(it->position());
            roads.push_back({source.File(), source.LineOf(at), code.substr(at, code.find(';', at) - at), what});
        }
        return;
    }
    for (const vxtest::TJoinedString& text : source.Strings())
        if (std::regex_search(text.Value, kArchiveDeletion))
            roads.push_back({source.File(), source.LineOf(text.At), text.Value, what});
    if (source.Python()) return;
    bool namesTheArchive = std::regex_search(source.Code(), kArchiveDataSet);
    for (const vxtest::TJoinedString& text : source.Strings())
        namesTheArchive = namesTheArchive || std::regex_search(text.Value, kArchiveDataSet);
    if (!namesTheArchive) return;
    for (const vxtest::TCall& call : source.Calls())
        if (!call.Construction && vxtest::BaseName(call.Name) == "Delete" && call.Arguments.empty())
            roads.push_back({source.File(), call.Line, call.Text, what});
}

TScan ScanGroupRoads(const fs::path& root)
{
    std::vector<vxtest::TRoad> roads;
    for (const std::string& file : vxtest::ProductSources(root)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        FindDeletions(source, roads);
        if (source.Python() || source.Sql()) continue;
        const bool header = file.size() > 2 && file.compare(file.size() - 2, 2, ".h") == 0;
        for (const vxtest::TCall& call : source.Calls()) {
            // A call on a session, or a step of the session calling another
            // (a declaration in a header is neither).
            if (call.Construction || !kGroupSteps.count(call.Name) || (call.Receiver.empty() && header)) continue;
            roads.push_back({file, call.Line, (call.Receiver.empty() ? "" : call.Receiver + ".") + call.Text,
                             "opens or closes mailing groups at PostalOne! outside a mailing's hold"});
        }
    }
    std::vector<TAllowed> underHold(std::begin(kUnderHold), std::end(kUnderHold));
    underHold.insert(underHold.end(), std::begin(kDeletedUnderHold), std::end(kDeletedUnderHold));
    std::vector<TAllowed> allowed = underHold;
    allowed.insert(allowed.end(), std::begin(kNoMailing), std::end(kNoMailing));
    allowed.insert(allowed.end(), std::begin(kDeletedNoMailing), std::end(kDeletedNoMailing));
    TScan scan;
    for (const std::string& file : vxtest::ProductSources(root))
        scan.Deletions += static_cast<int>(vxtest::ReadSource(root, file).Constructions("TArchiveRowsDeletion").size());
    scan.Roads = static_cast<int>(roads.size());
    scan.Verdict = vxtest::JudgeRoads(roads, allowed);
    scan.UnderHold = vxtest::JudgeRoads(roads, underHold).Allowed;
    return scan;
}

}  // namespace

TEST(MailingSendRoads, EveryGroupAMailingOpensOrClosesAndEveryDeletionOfItIsUnderItsHold)
{
    const TScan scan = ScanGroupRoads(VX_SOURCE_DIR);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "send or cancel a mailing through SubmitMailing or CancelMailing (TMailingSendHold), delete archived rows "
           "only under the hold of the mailings among them, or name the road in the allow list with its reason";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "allow entries that name nothing any more";
    std::printf("mailing roads (group steps and archive deletions): %d found, %d under the mailing's hold; %d roads "
                "delete archived rows through TArchiveRowsDeletion\n", scan.Roads, scan.UnderHold, scan.Deletions);
    EXPECT_GE(scan.Deletions, 2) << "Undo Close Issue and the sort archive delete archived rows through it";
    EXPECT_EQ(scan.Verdict.Allowed, scan.Roads);
}

TEST(MailingSendRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    const vxtest::TBypassLine bypasses[] = {
        {"edoc/submission/MailingGrid.cpp", "void SendUnheld(TpdgMXEP& d) { d.SendPeriodicals(); }"},
        {"edoc/submission/MailingGrid.cpp", "void CancelUnheld(TpdgMXEP* d) { d->CancelByCustomerGroup(); }"},
        {"shell/verbs/TPfmMainAutomation.cpp", "void CancelFromAVerb() { pdgMXEP().CancelMarketingMail(); }"},
        {"edoc/periodicals/PeriodicalRun.cpp", "void TpdgMXEP::ResendAll() { SendMarketingMail(); }"},
        {"closeissue/run/CloseTidy.cpp",
         "void DropOldMailings(TVxFBQuery& q) { q.SetSQL(\"DELETE FROM tbl_postal_rep_archive where CLOSE_DATE < :d\"); }"},
        {"printing/reports/PrintReportsActions.cpp",
         "const char* const kMailings = \"from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = 'ZX'\";\n"
         "void DropMailing(TVxFBQuery& q) { q.SetSQL(std::string(\"delete \") + kMailings); }"},
        {"db/list-procedures.sql", "DELETE FROM TBL_POSTAL_REP_ARCHIVE WHERE PRINTED_DATE IS NULL;"},
        {"closeissue/run/TCloseIssueDriverUndo.cpp",
         "std::int64_t DropUndone(TVxFBQuery& q) { q.SetSQL(std::string(\"delete from TBL_POSTAL_REP_ARCHIVE where \") + kUndoneArchive); return 0; }"},
        {"printing/reports/TPdgPrintReports.cpp", "void DropArchived(TVxFBDataSet& archived) { archived.Delete(); }"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanGroupRoads(scratch.Path());
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
}
