// close-sort-input: the sort input the close would write for the next issue
// of a list, and its sort, without closing anything.
//
//   close-sort-input <list.zcl> periodicals|shopper <out-file> [--archive]
//   close-sort-input <list.zcl> addresses <out-file>
//
// Loads the close's settings of the next issue as the close does, writes that run's input on a postal sort thread (the list
// connection handed to it), saves the line mirror (option lines, the line
// "[ADDRESS RECORDS]", address records) to <out-file>, sorts and prints
// "Sort: <result> <text>". Everything the writer marked in the list is
// rolled back; with --archive a successful sort's outputs are archived as
// the close archives them, the marks and archive rows are committed and
// one line per archive row of the close date follows: identifier,
// REPORT_TYPE and the row's line count. The seconds the writing and the
// sort took go to stderr ("close-sort-input: written and sorted in 3.21
// s"). Exit status 0 when the sort
// succeeded, 1 when it failed, 2 on bad arguments or an error.
//
// "addresses" runs the close's carrier statistics, address close and issue
// counts of the next issue instead, writes the audit lines to <out-file>,
// prints the counts and rolls everything back (exit status 0).
#include "closeissue/run/CloseAddressSteps.h"
#include "closeissue/run/CloseSortSteps.h"
#include "closeissue/counts/InsertsPerRoute.h"
#include "closeissue/sortinput/SortArchive.h"
#include "closeissue/run/TCloseIssueDriver.h"
#include "closeissue/sortinput/TPostalSortThread.h"
#include "foundation/system/VxOsUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/os/StandardOutput.h"
#include "platform/ui/ApplicationStart.h"
#include "session/list/TPdmList.h"
#include "tools/tool-config/VxToolConfig.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

namespace {

void SaveLines(const std::string& file, const std::vector<std::string>& lines)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
    if (!out) throw EVxException("Unable to write " + file);
}

// The archive rows of a close date: identifier, REPORT_TYPE, line count.
void PrintArchiveRows(TPdmList& list, TDateTime closeDate)
{
    TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(list.dbcList, tr);
    q.SetSQL("select ALPHA_REPORT_ID, REPORT_TYPE, REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where CLOSE_DATE = :close_date "
             "order by POSTAL_REP_ARCHIVE_ID");
    q.ParamByName("close_date").SetAsDateTime(closeDate);
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        const std::string data = q.Fields(2).IsNull() ? std::string() : q.Fields(2).AsBlob();
        std::size_t lines = 0;
        for (std::size_t at = data.find("\r\n"); at != std::string::npos; at = data.find("\r\n", at + 2)) ++lines;
        std::printf("%s %s %zu\n", q.Fields(0).AsString().c_str(), q.Fields(1).AsString().c_str(), lines);
    }
    q.Close();
    tr.Commit();
}

// The carrier statistics, the address close and the counts, as the run calls them.
void RunAddressClose(TCloseRun& run, const std::string& outFile)
{
    closeissue::NewspaperCloseDate = closeissue::UsDate(run.CloseDate());
    run.Cache().issueBaseDate = run.CloseDate();
    run.SetIssueIsNewer(true, true);
    std::printf("Dealers: %d\n", closeissue::WriteAgentStats(run));
    std::printf("Racks: %d\n", closeissue::WriteRackStats(run));
    std::printf("Routes: %d\n", closeissue::WriteRouteStats(run));
    std::printf("Addresses: %d\n", closeissue::CloseAddresses(run));
    SaveLines(outFile, run.AuditLines());
}

}  // namespace

static int WriteSortInput(int argc, char** argv)
{
    const bool archive = argc == 5 && std::string(argv[4]) == "--archive";
    const std::string kind = argc == 4 || archive ? argv[2] : "";
    if (kind != "periodicals" && kind != "shopper" && !(kind == "addresses" && !archive)) {
        std::fprintf(stderr, "usage: %s <list.zcl> periodicals|shopper|addresses <out-file> [--archive]\n", argv[0]);
        return 2;
    }
    vxui::TStartedApplication<> started(argc, argv, vxui::TScreenUse::NoWindow, vxui::ToolStartEnds("close-sort-input"));
    try {
        TVxToolConfig config(GetProgramDir());
        TPdmList list;
        list.OpenList(argv[1]);
        int status = 1;
        {
            TCloseIssueDriver driver;
            TCloseRun& run = driver.Run();
            run.List = &list;
            run.SkipPrompts = true;
            run.Logger = [](TVxLogLevel, const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
            driver.LoadCloseSettings(false);
            driver.SetUpIssue();
            driver.ReadWeights();
            // As in the close, whose address step leaves them closed: an open one is fetched whole at the rollback.
            driver.CloseRunDatasets();
            closeissue::CurrentIssueDate = run.CloseDate();
            if (!list.ibtList.InTransaction()) list.ibtList.StartTransaction();
            inserts::LoadRateDeliveryDays(list.dbcList, list.ibtList,
                                          inserts::WeekdayNames()[static_cast<std::size_t>(closeissue::IsoWeekday(run.CloseDate()) - 1)]);
            if (kind == "addresses") {
                RunAddressClose(run, argv[3]);
                list.ibtList.Rollback();
                list.CloseList();
                return 0;
            }
            const closeissue::TCloseSort sort =
                kind == "shopper" ? closeissue::TCloseSort::Shopper
                : run.Cache().newspaperType == 1 ? closeissue::TCloseSort::Periodical
                                                    : closeissue::TCloseSort::NewspaperMarketing;
            std::unique_ptr<TPostalSortThread> thread = closeissue::PrepareSortThread(run, sort);
            const std::string outFile = argv[3];
            thread->OnLineMirror = [&outFile](const std::vector<std::string>& lines) { SaveLines(outFile, lines); };
            if (archive) {
                thread->ArchiveOutput = closeissue::ArchiveSortOutput;
                thread->OnWarning = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
            }
            const auto started = std::chrono::steady_clock::now();
            closeissue::RunPostalSortThread(*thread, list.dbcList, "close-sort-input: ");
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
            std::fprintf(stderr, "close-sort-input: written and sorted in %.2f s\n", took.count());
            std::printf("Sort: %d %s\n", thread->SortResult(), thread->SortResultText().c_str());
            status = thread->SortResult() > 0 ? 0 : 1;
            if (archive && status == 0) {
                list.ibtList.Commit();
                PrintArchiveRows(list, thread->next_issue_post_date.GetValue());
            }
        }
        if (list.ibtList.InTransaction()) list.ibtList.Rollback();
        list.CloseList();
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "close-sort-input: %s\n", e.what());
        return 2;
    }
}

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    PrepareEmbeddedEngine();
    return vxos::FinishStandardOutput(WriteSortInput(argc, argv));
}
