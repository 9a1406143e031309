/*
 * Runs one gathering from start to end and hands the outcome back to the report engine.
 * GatherRecordsForReport prepares the shared ReportSort and calls GatherReportData, which resets
 * GatherRun, shows the progress dialog, packs the sort codes and dispatches on the first one.
 * FamilyDispatch goes first and SpecialDispatch second, so a special sort can replace the record
 * source and From text. The gatherers report through the result byte and through GatherRun, whose
 * record source is copied out at the end.
 */
#include "reports/gather/run/GatherReportData.h"

#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/aging/DealerAging.h"
#include "reports/gather/archive/ArchivedPostalData.h"
#include "reports/gather/audit/AuditStatistics.h"
#include "reports/gather/carriers/RouteLists.h"
#include "reports/gather/families/RecordGatherers.h"
#include "reports/gather/forms/Form3526Document.h"
#include "reports/gather/homedelivery/HomeDeliveryKeys.h"
#include "reports/gather/income/EarnedIncome.h"
#include "reports/gather/inserts/InsertReports.h"
#include "reports/gather/memos/ChurnMemos.h"
#include "reports/gather/renewals/RenewalNotices.h"
#include "reports/gather/select/SelectionSql.h"
#include "reports/gather/statements/PostageStatementData.h"
#include "reports/gather/totals/TotalsCrossTabs.h"
#include "session/seams/VxStatusProgress.h"

#include <cstring>

namespace {

using namespace ReportImageOffsets;

// How a table row treats GatherRun.FromText: leave it, add to what is there already, or replace
// it.
enum class TFrom { Unchanged, Append, Set };

// What a special sort symbol gathers.
enum class TGathering {
    None,         // nothing is gathered here
    Duplicates,   // the duplicate address keys
    FormPave,     // a form's empty data document
    FormCass,
    Elsewhere,    // a gatherer of its own that this build does not have yet
};

// One row of the special sort table. The From text and the record source are applied before the
// archive test, so a row skipped by UnlessArchive still tells the runner which records to read. A
// RecordSource of -1 keeps what FamilyDispatch left, which is 0 when no family matched.
struct TSpecialSort {
    const char* Name;
    TFrom From;
    const char* FromText;
    int RecordSource;  // -1: unchanged
    TGathering Gathering;
    bool UnlessArchive;  // skipped when the report prints from the archive
    void (*Gatherer)(std::uint8_t& result) = nullptr;  // for Elsewhere: the gatherer, when built
};

// Rows are found by comparing the whole name, case included, so "Home_delv_srt" does not catch
// "Home_delv_srt_n". The spelling here must equal the symbol's name exactly, odd or not.
const TSpecialSort kSpecialSorts[] = {
    {"3541_sort", TFrom::Unchanged, "", 36, TGathering::Elsewhere, false, MarkPeriodicalBundleRotations},
    {"3602_sort", TFrom::Unchanged, "", 41, TGathering::Elsewhere, false, MarkMarketingBundleRotations},
    {"3541_rprt", TFrom::Unchanged, "", 38, TGathering::Elsewhere, false, GatherPeriodicalStatement},
    {"Broutes", TFrom::Unchanged, "", 19, TGathering::Elsewhere, false, GatherBundleRoutes},
    {"2_scan_srt", TFrom::Unchanged, "", 39, TGathering::None, false},
    {"3541_scan_sort", TFrom::Unchanged, "", 35, TGathering::None, false},
    {"3602_scan_sort", TFrom::Unchanged, "", 40, TGathering::None, false},
    {"Bundle_srt_np", TFrom::Unchanged, "", 13, TGathering::Elsewhere, true, GatherNewspaperRouteLists},
    {"Bundle_srt_tmc", TFrom::Append, "From TBL_ADDRESS, TBL_MEMO, TBL_PAYMENT", 14, TGathering::Elsewhere, true,
     GatherShopperRouteLists},
    {"Contractor_srt", TFrom::Set, "From TBL_CONTRACTOR, TBL_CONTRACTOR_STATS", 16, TGathering::Elsewhere, true,
     GatherContractorBills},
    {"3541_scn_fl_rd", TFrom::Unchanged, "", 37, TGathering::None, false},
    {"Statistics_srt", TFrom::Unchanged, "", -1, TGathering::None, false},
    {"Renewal_sort", TFrom::Append, "From TBL_ADDRESS", 17, TGathering::Elsewhere, true, GatherRenewalNotices},
    {"Duplicate_sort", TFrom::Append, "From TBL_ADDRESS", 18, TGathering::Duplicates, true},
    {"Insert_sort", TFrom::Unchanged, "", 20, TGathering::Elsewhere, true, GatherInsertCoverage},
    {"3602_scn_fl_rd", TFrom::Unchanged, "", 42, TGathering::None, false},
    {"Tct_sort", TFrom::Unchanged, "", 22, TGathering::Elsewhere, true, GatherTotalsCrossTabs},
    {"Sampling", TFrom::Unchanged, "", 23, TGathering::Elsewhere, false, GatherSmartSamplingRoutes},
    {"3602_rprt", TFrom::Unchanged, "", 43, TGathering::Elsewhere, false, GatherMarketingStatement},
    {"Insert-zips", TFrom::Unchanged, "", 25, TGathering::Elsewhere, true, GatherInsertLists},
    {"No-sort", TFrom::Unchanged, "", 26, TGathering::None, false},
    {"Cass-records", TFrom::Unchanged, "", -1, TGathering::None, false},
    {"Tip_sort", TFrom::Set, "From TBL_ADDRESS, TBL_PAYMENT", 28, TGathering::Elsewhere, true, GatherContractorTips},
    {"3553_report", TFrom::Unchanged, "", 29, TGathering::Elsewhere, false, GatherPs3553Text},
    {"I_cass_report", TFrom::Unchanged, "", 30, TGathering::None, false},
    {"Press_run", TFrom::Set, "From TBL_DELIVERY_ROUTE_STATS, TBL_AGENT_STATS, TBL_RACK_STATS", 9,
     TGathering::Elsewhere, true, GatherPressRun},
    {"Home_delv_srt_n", TFrom::Set, "From TBL_ADDRESS, TBL_PAYMENT, TBL_MEMO", 31, TGathering::Elsewhere, true,
     GatherHomeDeliveryNPKeys},
    {"Home_delv_srt_s", TFrom::Set, "From TBL_ADDRESS, TBL_PAYMENT, TBL_MEMO", 32, TGathering::Elsewhere, true,
     GatherHomeDeliveryShopperKeys},
    {"3_scan_srt", TFrom::Unchanged, "", 44, TGathering::None, false},
    {"Abc_counts_new", TFrom::Set, "From TBL_DELIVERY_ROUTE_STATS, TBL_AGENT_STATS, TBL_RACK_STATS", 33,
     TGathering::Elsewhere, true, GatherAbcCounts},
    {"Earned_income", TFrom::Set, "From TBL_ADDRESS, TBL_INCOME_TRANSACTION", 34, TGathering::Elsewhere, true,
     GatherEarnedIncome},
    {"Agent_aging", TFrom::Set, "From TBL_AGENT, TBL_AGENT_STATS", 7, TGathering::Elsewhere, true,
     GatherDealerAging},
    {"Last_payment", TFrom::Unchanged, "", 45, TGathering::Elsewhere, true, GatherLastPayments},
    {"Home_delv_srt", TFrom::Set, "From TBL_ADDRESS, TBL_PAYMENT, TBL_MEMO", 31, TGathering::Elsewhere, true,
     GatherHomeDeliveryKeys},
    {"3526_sort", TFrom::Unchanged, "", 46, TGathering::Elsewhere, false, BuildForm3526Document},
    {"Pave_sort", TFrom::Unchanged, "", 47, TGathering::FormPave, false},
    {"Cass_sort", TFrom::Unchanged, "", 48, TGathering::FormCass, false},
    {"Churn_sort", TFrom::Unchanged, "", 49, TGathering::Elsewhere, false, GatherChurnMemos},
    {"Jobid_sort", TFrom::Unchanged, "", 50, TGathering::Elsewhere, false, GatherMailingJobInfo},
    {"Contengency_sor", TFrom::Unchanged, "", 51, TGathering::Elsewhere, false, MarkContingencyReasons},
};

std::string SymbolName(TSymbolCode code)
{
    ReportSymbolInfo info;
    GetReportSymbolByCode(code, 0, info, false);
    return info.Name;
}

// The kind of the first of the 2nd to 7th codes whose kind is not `kind`
// (or of the 7th).
int NextOtherKind(const TSortCodes& codes, int kind)
{
    for (std::size_t i = 1; i < codes.size(); ++i)
        if (SymbolKind(codes[i]) != kind)
            return SymbolKind(codes[i]);
    // Reached when the 2nd to 7th codes are all of the given kind, so this returns that same kind.
    // The callers' tests for 4 or 10 then fail and they take their plain source, 3 or 7.
    return SymbolKind(codes[6]);
}

// Chooses gatherer and record source by the kind of the first code. The tests are separate ifs,
// not a chain, so a later match overwrites the source of an earlier one. For example a first code
// of kind 7 whose next different kind is 4 gives source 4 and GatherAuxRecords; otherwise it gives
// source 3 and GatherAddresses.
void FamilyDispatch(TSymbolCode first, const TSortCodes& codes, TReportExecute& engine, std::uint8_t& result)
{
    TReportSort& state = *GatherRun.State;
    const int kind = SymbolKind(first);
    if (kind == 7 || (engine.TemplateFilesUsed[7] && SymbolNumber(first) == 48)) {
        GatherRun.RecordSource = NextOtherKind(codes, 7) == 4 ? 4 : 3;
        // Printing from the archive skips the gatherer but keeps the record source, which the
        // runner still receives.
        if (!state.PrintFromArchive)
            (GatherRun.RecordSource == 4 ? GatherAuxRecords : GatherAddresses)(result, codes);
    }
    if (kind == 4) {
        GatherRun.FromText = "From TBL_PAYMENT, TBL_ADDRESS";
        GatherRun.RecordSource = 6;
        if (!state.PrintFromArchive)
            GatherPaymentRecords(result, codes);
    }
    if (kind == 9) {
        GatherRun.RecordSource = NextOtherKind(codes, 9) == 10 ? 8 : 7;
        if (!state.PrintFromArchive)
            (GatherRun.RecordSource == 8 ? GatherCarrierStats : GatherCarriers)(result, codes);
    }
    if (kind == 10)
        GatherRun.RecordSource = 9;
    if (kind == 35) {
        GatherRun.FromText = "From TBL_ADDRESS, TBL_INCOME_TRANSACTION";
        GatherRun.RecordSource = 34;
    }
}

// Leaves a three-line document in the engine without touching the result byte, so the run goes on.
// GatherRecordsForReport does not move it out, because sources 47 and 48 are not among the two it
// takes lines from.
void FormDocument(TReportExecute& engine, const char* form)
{
    engine.FormDataLines = TVxLines {form, "<data>", "</data>"};
}

// Looks up the first code among the special sorts. A code of another kind, or a sort symbol
// without a row, leaves the result, the record source and the From text as they were.
void SpecialDispatch(TSymbolCode first, TReportExecute& engine, std::uint8_t& result)
{
    if (SymbolKind(first) != kKindSort)
        return;
    const std::string name = SymbolName(first);
    if (name == "Abc_counts") {
        GatherInformation("Old sort. Not used any more.\r\n\r\nReport Cancelled");
        result = kGatherNothing;
        return;
    }
    for (const TSpecialSort& sort : kSpecialSorts) {
        if (name != sort.Name)
            continue;
        if (sort.From == TFrom::Append)
            GatherRun.FromText += sort.FromText;
        else if (sort.From == TFrom::Set)
            GatherRun.FromText = sort.FromText;
        if (sort.RecordSource >= 0)
            GatherRun.RecordSource = static_cast<std::uint8_t>(sort.RecordSource);
        // Returning here leaves the result at 0, so the report goes on with its archived data.
        if (sort.UnlessArchive && GatherRun.State->PrintFromArchive)
            return;
        switch (sort.Gathering) {
        case TGathering::None: break;
        case TGathering::Duplicates: BuildDuplicateKeys(result); break;
        case TGathering::FormPave: FormDocument(engine, "Pave - 000101"); break;
        case TGathering::FormCass: FormDocument(engine, "Cass - 000101"); break;
        case TGathering::Elsewhere:
            if (sort.Gatherer) {
                sort.Gatherer(result);
                break;
            }
            LogGather("The gathering of " + name + " is not part of this program yet; the report is not printed");
            result = kGatherNothing;
            break;
        }
        return;
    }
}

}  // namespace

TSortCodes PackSortCodes()
{
    // Closes a one-byte gap: the twelve bytes after it move down by one, so that the seven
    // two-byte codes can be read at SortFields + 2 * i. The two ranges overlap, hence memmove.
    // Call this once per loaded definition, since a second call would shift the same bytes again
    // and the codes would be misread.
    std::memmove(ReportImage.data() + SortGap, ReportImage.data() + SortGap + 1, 12);
    TSortCodes codes {};
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = ReadCode(ReportImage, SortFields + 2 * i);
    return codes;
}

void GatherReportData(TReportSort& state, TReportExecute& engine, std::uint8_t& result, std::uint8_t& recordSource,
                      bool unattended)
{
    // Both pointers stay set after the run, because the cleanup clears just Progress. What they
    // point at must outlive later callers of helpers such as RunCloseDate and GatherInformation.
    GatherRun.State = &state;
    GatherRun.Engine = &engine;
    // Drops a cancel request left from an earlier run, which would otherwise bring up the question
    // at this run's first check.
    GatherRun.CancelRequested = false;
    GatherRun.Unattended = unattended;
    GatherRun.LongKeyLogged = false;
    engine.RemainingRecords = 0;

    std::unique_ptr<IVxStatusProgress> progress = MakeGatherProgress ? MakeGatherProgress() : NewStatusProgress();
    progress->SetSecondLabelVisible(true);
    // A silent run gets no cancel handler, so its dialog cannot raise the cancel question in the
    // middle of a set of reports.
    if (!state.Silent)
        progress->SetOnCancel(RequestGatherCancel);
    progress->Show();
    progress->SetTask("Gathering Data - " + ReadShortText(ReportImage, Name).substr(0, 30));
    progress->SetMax(1);
    GatherRun.Progress = progress.get();

    GatherRun.SelectHead = "Select * ";
    GatherRun.FromText.clear();
    GatherRun.OrderText.clear();
    Selection = TSelection {};
    result = kGatherContinue;
    // Runs on the normal and on the throwing path, so recordSource is filled in either way.
    // GatherRun.Progress must become null here, because the dialog it points at is owned by a
    // local variable and dies when this function returns.
    const auto cleanUp = [&] {
        Selection = TSelection {};
        recordSource = GatherRun.RecordSource;
        progress->SetOnCancel(nullptr);
        progress->Hide();
        GatherRun.Progress = nullptr;
    };
    try {
        TSortCodes codes = PackSortCodes();
        // This report is treated as a renewal sort whatever its definition says. The code is
        // replaced in the local array for the dispatch and in the image for later readers, and
        // that has to wait until PackSortCodes has put the codes in place.
        if (CurrentAlphaReportID() == "2J") {
            codes[0] = FindReportSymbolCode("Renewal_sort");
            WriteCode(ReportImage, SortFields, codes[0]);
        }
        GatherRun.RecordSource = 0;
        state.ArchiveId = -1;
        FamilyDispatch(codes[0], codes, engine, result);
        SpecialDispatch(codes[0], engine, result);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

TGatheredRecords GatherRecordsForReport(TReportExecute& engine, bool unattended)
{
    TGatheredRecords records;
    std::uint8_t source = 0;
    // A routine report reprints its archived text: nothing to gather.
    ReportSort.PrintFromArchive = engine.RoutineReport;
    // The insert lists take the side (paper or shopper) the run chose.
    ReportSort.NewspaperInserts = engine.PaperFlag;
    // A report of a set run (a close's reports) gathers silently.
    struct TSilent {
        // Takes the old value when the object is created, before the next statement can raise the
        // flag. The destructor puts it back even if the gathering throws, so one set run does not
        // silence later reports.
        bool before = ReportSort.Silent;
        ~TSilent() { ReportSort.Silent = before; }
    } silent;
    ReportSort.Silent = ReportSort.Silent || engine.SetRun;
    GatherReportData(ReportSort, engine, records.Result, source, unattended);
    records.ArchivedStatisticsID = ReportSort.ArchiveId;
    records.RecordKind = source;
    // Finished report lines (totals, insert lists) are the report's records.
    if (engine.FormDataLines && (source == 22 || source == 25)) {
        // Moves the lines out and resets the engine's holder, so the records own them alone. Other
        // sources, such as the form documents, keep their lines in the engine.
        records.TextLines = std::move(engine.FormDataLines);
        engine.FormDataLines.reset();
    }
    // GatherReportData does not reset these flags, so they say something about this report just
    // when a carrier gatherer ran for it.
    records.Racks = GatherRun.RackKind;
    records.Dealers = GatherRun.DealerKind;
    records.Contractors = GatherRun.ContractorKind;
    records.Routes = GatherRun.RouteKind;
    return records;
}
