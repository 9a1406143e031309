// The sort steps of the close run (see CloseSortSteps.h).
#include "closeissue/run/CloseSortSteps.h"

#include "closeissue/counts/InsertsPerRoute.h"
#include "closeissue/run/TCloseRunSteps.h"
#include "closeissue/run/TCloseRun.h"
#include "closeissue/sortinput/TPostalSortThread.h"
#include "session/seams/VxStatusProgress.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBConnectionHandOff.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/list/VxProgramVersion.h"
#include "session/seams/VxNeighbourServices.h"
#include "platform/ui/EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace closeissue {

namespace {

constexpr TCloseSort kPeriodicalSort = TCloseSort::Periodical;
constexpr TCloseSort kNewspaperMarketingSort = TCloseSort::NewspaperMarketing;
constexpr TCloseSort kShopperSort = TCloseSort::Shopper;

// "debug" as the first or second argument of the program.
bool DebugFilesWanted()
{
    const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    return (args.size() > 1 && args[1] == "debug") || (args.size() > 2 && args[2] == "debug");
}

bool SaveForTestBed()
{
    const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    return args.size() > 1 && args[1] == "SaveForTestBed";
}

}  // namespace

std::unique_ptr<TPostalSortThread> PrepareSortThread(TCloseRun& run, TCloseSort kind)
{
    TCloseIssueCache& cache = run.Cache();
    TPdmList& list = *run.List;
    const TDateTime closeDate = run.CloseDate();
    const bool fixedSchedule = cache.frequency != "O";
    if (kind == kPeriodicalSort) {
        if (fixedSchedule) cache.periodicalMailDate.value = closeDate + cache.newspaperMailingOffset;
        cache.periodicalIssueDate.value = closeDate;
    } else if (fixedSchedule) {
        if (kind == kShopperSort) cache.marketingMailingDate.value = closeDate + cache.shopperMailingOffset;
        else if (cache.newspaperType == 2) cache.marketingMailingDate.value = closeDate + cache.newspaperMailingOffset;
    }

    auto made = std::make_unique<TPostalSortThread>(list.dbcList, list.ibtList);
    TPostalSortThread& thread = *made;
    thread.CloseIssueCache = cache;
    thread.Keys = TSortKeys::Load();
    for (int i = 0; i < 6; ++i) thread.NextSerialNumbers[i] = run.NextSerialNumbers[i];
    thread.SingleCopyWeight = kind == kPeriodicalSort ? run.PeriodicalCopyWeight : run.MarketingCopyWeight;
    thread.SecondWeight = 0;
    thread.IssueDate = CurrentIssueDate;
    thread.ListFileName = list.GetListFileName();
    thread.ProgramVersion = ProgramFileVersion();
    if (DebugFilesWanted()) thread.DebugFolder = GetProgramTempDir();
    if (SaveForTestBed()) {
        thread.TestBedPeriodicalFile = GetConfigString("User.Debug.TestBedPeriodicalFile");
        thread.TestBedStandardFile = GetConfigString("User.Debug.TestBedStandardFile");
    }
    thread.next_issue_post_date.SetValue(closeDate);
    thread.MailClass.SetValue("  ");
    thread.DoPerSort.SetValue(kind == kPeriodicalSort);
    thread.DoStdSortNP.SetValue(kind == kNewspaperMarketingSort);
    thread.DoStdSortShpr.SetValue(kind == kShopperSort);
    thread.OnWarning = [&run](const std::string& text) { run.LogWarning(text); };
    return made;
}

namespace {

int RunSort(TCloseRun& run, TCloseSort kind)
{
    TPdmList& list = *run.List;
    const char* step = kind == kPeriodicalSort ? "NP Periodical Sort" : kind == kNewspaperMarketingSort ? "NP Standard sort" : "Marketing Mail Sort";
    const char* exceptionText = kind == kPeriodicalSort         ? "Close Issue Newspaper Periodical Sort Exception:"
                                : kind == kNewspaperMarketingSort ? "Close Issue Newspaper Marketing Mail Sort Exception:"
                                                                  : "Close Issue Shopper Exception:";
    run.LogInfo(std::string("Close Issue step: ") + step);
    if (IVxStatusProgress* progress = run.RunProgress()) {
        progress->AddProgress(step);
        progress->AddInformation("");
    }
    if (!run.StepFilled("Sort archive", bool(CloseRunSteps().ArchiveSortOutput))) return -1;
    std::unique_ptr<TPostalSortThread> made = PrepareSortThread(run, kind);
    if (IReportService* reports = NeighbourServices().reports) reports->SetNewspaperSort(kind != kShopperSort);
    TPostalSortThread& thread = *made;
    thread.ArchiveOutput = CloseRunSteps().ArchiveSortOutput;
    thread.HeldValues = &run.HeldValues;
    IVxStatusProgress* progress = run.RunProgress();
    thread.OnProgressStep = [&run, progress](const std::string& text) {
        run.LogInfo("Close Issue step: " + text);
        if (!progress) return;
        progress->AddProgress(text);
        progress->AddInformation("");
    };
    if (progress) {
        thread.OnInformation = [progress](const std::string& text) { progress->AddInformation(text); };
        progress->SetThreadedCall(true);
    }

    int result = 0;
    try {
        RunPostalSortThread(thread, list.dbcList, exceptionText);
    } catch (...) {
        if (progress) progress->SetThreadedCall(false);
        throw;
    }
    if (progress) progress->SetThreadedCall(false);
    if (thread.Failures().failed) result = ReportSortFailure(run, thread, kind == kPeriodicalSort ? 0 : 1);
    for (int i = 0; i < 6; ++i) run.NextSerialNumbers[i] = thread.NextSerialNumbers[i];
    if (progress && progress->GetIsCancelled()) run.SetRunState(2);
    return run.RunState() == 2 ? -1 : result;
}

}  // namespace

void RunPostalSortThread(TPostalSortThread& thread, TVxFBDatabase& db, const std::string& exceptionText)
{
    if (!QCoreApplication::instance()) throw EVxException("The postal sort needs the program's event loop.");
    {
        TVxFBConnectionHandOff handOff(db, thread.ThreadId());
        QEventLoop loop;
        bool sorted = false;
        thread.OnCompletion = [&loop, &sorted](TVxThreadRunner&) {
            sorted = true;
            loop.quit();
        };
        thread.SetMethod([&thread] { thread.Sort(); });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The program may end every event loop meanwhile (the end of the
        // session): the connection stays with the sort all the same until the
        // sort has ended, so that no other thread ends the close's
        // transaction, or the attachment, under the sort's writes.
        vxui::ProcessEventsWhile([&sorted] { return !sorted; }, QEventLoop::ExcludeUserInputEvents);
    }
    if (thread.Error()) throw EVxException(exceptionText + thread.ExceptionMessage());
    thread.Terminate();
}

int RunNewspaperSort(TCloseRun& run)
{
    return RunSort(run, run.Cache().newspaperType == 1 ? kPeriodicalSort : kNewspaperMarketingSort);
}

int RunShopperSort(TCloseRun& run) { return RunSort(run, kShopperSort); }

TSortFailureReport SortFailureReport(const TSortFailures& f, int mailClass, bool strict, const std::string& engineText)
{
    TSortFailureReport report;
    std::string& t = report.text;
    bool& mayGoOn = report.mayGoOn;
    t = std::string("This ") + (mailClass == 0 ? "Periodical Mail" : "Marketing Mail") +
        " Postal Sort Failed for the following reason(s):\n";
    bool anyReason = false;
    auto reason = [&t, &anyReason](const char* line) {
        t += std::string(line) + "\n";
        anyReason = true;
    };
    if (f.noInput) {
        reason("There were less then 2 addresses to sort.");
        mayGoOn = true;
    }
    if (f.bundleSize) {
        reason("The automatic bundle size exceeded 5 digits, because your close issue weight was too small.");
        mayGoOn = false;
    }
    if (f.addressLabels) {
        reason("No Address Labels were returned.");
        mayGoOn = true;
    }
    if (f.stats) {
        reason("The Statistics Report failed to send back any data.");
        mayGoOn = !strict;
    }
    if (f.qual) {
        reason("The Qualification Report did not send back any data.");
        mayGoOn = !strict;
    }
    if (f.sackTags && f.palletPlacards) {
        reason("No Container tags were returned.");
        mayGoOn = !strict;
    }
    if (f.palletPlacards) reason("No Pallet tags were returned.");
    if (f.postageInfo) {
        reason("No postage statement information was returned.");
        mayGoOn = !strict;
    }
    if (f.noEcr) {
        reason("Not enough addresses for an ECR section and there are shopper routes.");
        mayGoOn = false;
    }
    const std::string engineReason = Trim(engineText);
    if (!anyReason) reason(engineReason.empty() ? "The sort engine gave no reason." : engineReason.c_str());
    t += "\n";
    if (mayGoOn)
        t += "You can click the OK button to continue the Close Issue.  \n"
             "                           OR                             \n"
             "You can click the Cancel button to cancel the Close Issue.";
    else
        t += "You must click the Cancel button to cancel the Close Issue.";
    return report;
}

int ReportSortFailure(TCloseRun& run, const TPostalSortThread& thread, int mailClass)
{
    const bool strict = GetConfigBool(mailClass == 0 ? "List.PostalSort.Periodical.UsePostalSort"
                                                     : "List.PostalSort.Standard.UsePostalSort");
    const TSortFailureReport report = SortFailureReport(thread.Failures(), mailClass, strict, thread.SortResultText());
    run.LogWarning(report.text);
    if (run.SkipPrompts) return report.mayGoOn ? 0 : -1;
    if (report.mayGoOn)
        return vxui::MessageDlg(report.text, vxui::MsgDlgType::mtError, vxui::mbOK | vxui::mbCancel, run.Owner) == vxui::mrOk ? 0 : -1;
    vxui::MessageDlg(report.text, vxui::MsgDlgType::mtError, vxui::mbCancel, run.Owner);
    return -1;
}

void RegisterCloseSortSteps()
{
    TCloseRunSteps& steps = CloseRunSteps();
    steps.RunNewspaperSort = RunNewspaperSort;
    steps.RunShopperSort = RunShopperSort;
    steps.LoadRateDeliveryDays = [](TCloseRun& run) {
        inserts::LoadRateDeliveryDays(run.List->dbcList, run.List->ibtList, run.IssueWeekdayName().substr(0, 3));
    };
}

}  // namespace closeissue
