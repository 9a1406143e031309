#include "reports/gather/statements/PostageStatementData.h"

#include "closeissue/counts/InsertsPerRoute.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "presort/core/VxPostalSort.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/engine/values/ReportText.h"
#include "reports/gather/archive/ArchiveRows.h"
#include "reports/gather/prompts/TPdgWeights2c.h"
#include "reports/gather/prompts/TPdgWeights3c.h"
#include "reports/gather/prompts/WeightTexts.h"
#include "reports/gather/run/GatherSettings.h"
#include "reports/gather/run/GatherState.h"
#include "reports/gather/statements/JobIdList.h"
#include "reports/gather/statements/StatementInfoLines.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <cstdio>
#include <fstream>

std::function<std::shared_ptr<TVxPostageStatementWriter>()> MakePostageStatementWriter;
std::string StatementPostalDataFolder;

namespace {

struct TBranch {
    bool Periodical;
    const char* StatementID;  // the statement report
    const char* InfoID;       // its Postage Info
    char InfoLine;            // the statement information line
    std::size_t MarkerFrom;
    const char* Marker;       // the close's sample values
    const char* QualType;
};

const TBranch kPeriodicals {true, "0K", "ZX", '8', 9, "T451258", "PERQUALRPRT"};
const TBranch kMarketing {false, "0U", "ZY", '9', 25, "R8458", "STDQUALRPRT"};

const char* const kVersions[] = {
    "VXE 1.4.A.R.2017.01.22", "VXE 1.4.B.R.2018.01.21", "VXE 1.4.B.R.2019.01.28", "VXE 1.4.B.S.2020.01.26",
    "VXE 1.4.B.S.2021.01.24", "VXE 1.4.B.S.2021.08.29", "VXE 1.4.B.S.2022.01.09", "VXE 1.4.B.S.2022.07.10",
    "VXE 1.4.B.S.2023.01.22", "VXE 1.4.B.S.2023.07.09", "VXE 1.4.B.S.2024.01.21", "VXE 1.4.B.S.2024.07.14",
    "VXE 1.4.B.S.2025.01.19", "VXE 1.4.B.S.2025.07.13", "VXE 1.4.B.S.2026.01.18", "VXE 1.4.B.S.2026.07.12"};
constexpr int kFirstVersionCode = 22;
constexpr int kFirstPeriodicalCode = 24;

std::string Col(const std::string& line, std::size_t from, std::size_t to) { return Columns(line, from, to); }
char At(const std::string& line, std::size_t column) { return column - 1 < line.size() ? line[column - 1] : ' '; }

void SetColumns(std::string& line, std::size_t from, const std::string& text)
{
    if (line.size() < from - 1 + text.size())
        line.resize(from - 1 + text.size(), ' ');
    line.replace(from - 1, text.size(), text);
}

double Number(const std::string& text)
{
    double value = 0;
    return ReadNumber(text, value) ? value : 0;
}

std::string LeftPad(const std::string& text, char fill)
{
    return text.size() >= 6 ? text : std::string(6 - text.size(), fill) + text;
}

std::string CatalogType(const TBranch& branch, bool statement)
{
    if (!ReportCatalog)
        return "";
    for (const auto& entry : *ReportCatalog) {
        if (!entry->FirstSubDivision)
            continue;
        if (statement && entry->AlphaReportID == branch.StatementID)
            return Trim(entry->ArchiveFileName);
        if (!statement && entry->CurrentReportID == branch.InfoID)
            return Trim(entry->CurrentReportAFN);
    }
    return "";
}

// The lines of one engine iterator up to "[Done]": empty lines become " ",
// bracketed lines are left out but for the kept page markers.
TVxLines EngineLines(const std::function<const char*()>& next, bool keepPageMarkers)
{
    TVxLines lines;
    for (std::string line = next(); line != "[Done]"; line = next()) {
        if (line.empty())
            line = " ";
        else if (line[0] == '[' && !(keepPageMarkers && (line == "[LANDSCAPE]" || line == "[PORTRAIT]")))
            continue;
        lines.push_back(line);
    }
    return lines;
}

// The prompts; an unattended run takes the list's defaults without a dialog.
bool AskPeriodicalWeights(std::string& record, const std::string& caption, bool printed, bool baseWeightOnly)
{
    if (GatherRun.Unattended) {
        record = TPdgWeights2c::UnattendedRecord();
        return true;
    }
    return Weights2c().Execute(record, caption, false, printed, baseWeightOnly);
}

bool AskMarketingWeights(std::string& record, const std::string& caption, bool showExtras, bool weightEditable,
                         const std::string& fixedWeight, bool printed, std::string& promotion,
                         const std::string& statementDate)
{
    if (GatherRun.Unattended) {
        record = TPdgWeights3c::UnattendedRecord();
        promotion = TPdgWeights3c::PromotionInForce(statementDate, promotion);
        return true;
    }
    return Weights3c().Execute(record, caption, showExtras, false, weightEditable, fixedWeight, printed, promotion,
                               statementDate);
}

class TStatementRun {
public:
    TStatementRun(const TBranch& branch, std::uint8_t& result)
        : b_(branch), result_(result), state_(*GatherRun.State)
    {
    }
    void Run();

private:
    bool FindRows();
    void Walk();
    void CompleteInfoLine(std::string& line);
    void SortingFlags(std::string& line);
    void CompleteWeightRecord(std::string& line);
    void CarryTrueWeights(std::string& line);
    void PieceWeight(std::string& line);
    void PeriodicalWeights(std::string& record);
    void MarketingWeights(std::string& record);
    void AssignInserts(const std::string& record);
    double CombinationWeight(const std::string& record) const;
    void WriteOutputs();
    void WritePostageInfo(std::int64_t id);
    bool Stopped() const { return result_ == kGatherNothing; }

    const TBranch& b_;
    std::uint8_t& result_;
    TReportSort& state_;
    std::string statementType_, infoType_, caption_;
    TDateTime closeDate_ = 0;
    std::int64_t infoRow_ = 0;
    TVxLines lines_;
    std::unique_ptr<TVxPostalSort> engine_;
    std::string specialList_ = "000000";
    bool newStatistics_ = false;
    bool refused_ = false;
    double baseWeight_ = 0;
    std::string lastWeight_, lastRideAlong_;
    std::size_t firstWeight_ = std::string::npos;
    std::string currentWeight_;
    std::string mailingDate_;  // yyyy/mm/dd of the "9" line
    bool afterOctober2010_ = false;
    bool insertsPresent_ = false;
};

void TStatementRun::Run()
{
    if (CountArchiveRows() == 0) {
        GatherInformation("No data for a Postage Statement.\r\n\r\nReport CANCELLED");
        result_ = kGatherNothing;
        return;
    }
    statementType_ = CatalogType(b_, true);
    infoType_ = CatalogType(b_, false);
    caption_ = DateToStrUS(state_.CloseDate);
    if (!FindRows())
        return;
    lines_ = ReadArchiveLines(infoRow_);
    engine_ = std::make_unique<TVxPostalSort>(StatementPostalDataFolder);
    if (MakePostageStatementWriter)
        engine_->SetPostageStatementWriter(MakePostageStatementWriter());
    for (const std::string& line : lines_)
        if (!line.empty() && line[0] == '?' && Col(line, 144, 148) > "ZZZZA") {
            specialList_ = Col(line, 3, 8);
            break;
        }
    Walk();
    if (refused_) {
        engine_.reset();
        GatherInformation("Weight was over 1.0 lbs.\r\n\r\nMarketing mail sort only allows 1 lb or less.\r\n\r\n"
                          "Report CANCELED.");
        result_ = kGatherNothing;
        return;
    }
    if (Stopped()) {
        engine_.reset();
        return;
    }
    WriteOutputs();
    GatherList().ibtList.CommitRetaining();
    engine_.reset();
}

bool TStatementRun::FindRows()
{
    const TArchiveRow info = FindArchiveRow(DateOf(state_.CloseDate), infoType_);
    if (info.Id == 0) {
        GatherInformation("No data for postage reports. \r\n\r\nReport Cancelled.");
        result_ = kGatherNothing;
        return false;
    }
    if (info.Printed)
        return false;
    closeDate_ = info.CloseDate;
    infoRow_ = info.Id;
    return true;
}

void TStatementRun::Walk()
{
    // Each line is completed where it stands: a run that stops writes nothing.
    for (std::size_t i = 0; i < lines_.size() && !Stopped(); ++i) {
        std::string& line = lines_[i];
        const char kind = line.empty() ? ' ' : line[0];
        if (kind == b_.InfoLine)
            CompleteInfoLine(line);
        else if (kind == '0')
            SortingFlags(line);
        else if (kind == '@' || kind == 'A') {
            engine_->PriceVersion = static_cast<std::uint8_t>(PriceVersionOfLine(line, b_.Periodical));
            if (b_.Periodical)
                baseWeight_ = 0;
        } else if (kind == '>') {
            if (firstWeight_ == std::string::npos) {
                firstWeight_ = i;
                currentWeight_ = std::string(150, ' ');
            }
            CompleteWeightRecord(line);
            CarryTrueWeights(line);
        } else if (kind == '?' && Col(line, 3, 8) != "999999") {
            PieceWeight(line);
        }
        if (Stopped())
            break;
        engine_->LoadStatsLine(line.c_str());
    }
}

void TStatementRun::CompleteInfoLine(std::string& line)
{
    const std::string marker = b_.Marker;
    if (Col(line, b_.MarkerFrom, b_.MarkerFrom + marker.size() - 1) == marker)
        line = b_.Periodical ? RebuildPeriodicalInfoLine(line) : RebuildMarketingInfoLine(line);
    if (!b_.Periodical) {
        const std::string date = Col(line, 87, 96);  // mm/dd/yyyy
        mailingDate_ = date.substr(6, 4) + "/" + date.substr(0, 2) + "/" + date.substr(3, 2);
        afterOctober2010_ = mailingDate_ > "2010/10/02";
    }
}

void TStatementRun::SortingFlags(std::string& line)
{
    const std::string version = Col(line, 219, 230);
    newStatistics_ = version.substr(0, 4) + version.substr(10, 2) > "2.4.13";
    const std::string fill = ConfigText("List.PostalSort.FillPostageStatementCompletely");
    if (!fill.empty())
        SetColumns(line, 497, fill.substr(0, 1));
    if (!b_.Periodical && At(line, 336) == 'Y') {
        refused_ = true;
        result_ = kGatherNothing;
    }
}

void TStatementRun::CompleteWeightRecord(std::string& line)
{
    if (Col(line, 10, 15) == specialList_ && StrToIntSafe(Trim(specialList_)) != 0 && newStatistics_)
        return;
    if (line.size() < 218) {
        line.resize(217, ' ');
        line += "T 00000";
    }
    if (line.size() < 230) {
        line.resize(229, ' ');
        line += std::string(40, ' ');
    }
    if (b_.Periodical && At(line, 218) == 'T') {
        AssignInserts(line);
        PeriodicalWeights(line);
    } else if (!b_.Periodical && At(line, 218) != 'F') {
        AssignInserts(line);
        MarketingWeights(line);
    }
}

void TStatementRun::CarryTrueWeights(std::string& line)
{
    if (At(line, 218) == 'T') {
        lastWeight_ = Col(line, 24, 29);
        lastRideAlong_ = Col(line, 33, 38);
    } else if (At(line, 218) == 'F' && !lastWeight_.empty()) {
        SetColumns(line, 24, lastWeight_);
        SetColumns(line, 33, lastRideAlong_);
    }
}

void TStatementRun::PieceWeight(std::string& line)
{
    const std::string list = Col(line, 3, 8);
    if (Col(currentWeight_, 10, 15) != list) {
        if (firstWeight_ == std::string::npos)
            return;
        std::size_t j = firstWeight_;
        while (j < lines_.size() && !(!lines_[j].empty() && lines_[j][0] == '>' && Col(lines_[j], 10, 15) == list))
            ++j;
        // A list without a weight record keeps the weight the close wrote.
        if (j == lines_.size())
            return;
        currentWeight_ = lines_[j];
    }
    double weight = Number(Col(currentWeight_, 24, 29));
    if (At(currentWeight_, 31) == 'Y')
        weight += Number(Col(currentWeight_, 33, 38));
    char text[32];
    std::snprintf(text, sizeof text, "%6.4f", weight);
    SetColumns(line, 560, std::string(text).substr(0, 6));
}

void TStatementRun::AssignInserts(const std::string& record)
{
    TPdmList& list = GatherList();
    const bool newspaper = b_.Periodical || !ConfigFlag("List.Shopper.Enabled");
    const int sublist = b_.Periodical ? StrToIntSafe(Trim(Col(record, 60, 64))) : 0;
    inserts::AssignInsertsToRoutes(list.dbcList, list.ibtList, newspaper, sublist,
                                   ConfigFlag("List.PostalSort.Standard.InsertsInAllLists"));
    insertsPresent_ = inserts::InsertAssignment().weightsValid;
    InsertWeightsByRoute = insertsPresent_;
}

double TStatementRun::CombinationWeight(const std::string& record) const
{
    const int combination = StrToIntSafe(Trim(Col(record, 17, 22)));
    const auto& weights = inserts::InsertAssignment().weights;
    return combination > 0 && combination < static_cast<int>(weights.size())
               ? weights[static_cast<std::size_t>(combination)]
               : 0;
}

void TStatementRun::PeriodicalWeights(std::string& record)
{
    const bool printed = state_.StatementPrinted;
    const auto promptText = [&](const std::string& weight) {
        return Col(record, 10, 15) + " " + weight + " " + Col(record, 33, 38) + " " + Col(record, 54, 58) + " " +
               Col(record, 72, 72) + " " + Col(record, 85, 85) + " " + Col(record, 230, 269);
    };
    const auto markNotes = [&] {
        if (At(record, 72) != 'T')
            SetColumns(record, 72, "F");
    };
    const bool combined = StrToIntSafe(Trim(Col(record, 17, 22))) != 0;
    if (insertsPresent_ && baseWeight_ == 0 && !Stopped()) {
        const std::string weight =
            combined ? ShortestDecimal(Number(Col(record, 24, 29)) - CombinationWeight(record)) : Col(record, 24, 29);
        std::string answer = promptText(LeftPad(Trim(weight), '0'));
        if (AskPeriodicalWeights(answer, caption_, printed, true)) {
            record = RewriteFromPeriodicalAnswer(record, answer);
            baseWeight_ = Number(Col(answer, 7, 12));
        } else {
            result_ = kGatherNothing;
        }
    }
    if (!Stopped()) {
        std::string weight = Col(record, 24, 29);
        if (insertsPresent_)
            weight = LeftPad(ShortestDecimal(baseWeight_ + (combined ? CombinationWeight(record) : 0)), ' ');
        markNotes();
        std::string answer = promptText(weight);
        if (AskPeriodicalWeights(answer, caption_, printed, false))
            record = RewriteFromPeriodicalAnswer(record, answer);
        else
            result_ = kGatherNothing;
    }
}

void TStatementRun::MarketingWeights(std::string& record)
{
    const bool printed = state_.StatementPrinted;
    const auto details = [&](const std::string& head, const std::string& weight) {
        return head + " " + weight + " " + Col(record, 85, 85) + " " + Col(record, 72, 72) + " " + Col(record, 230, 269);
    };
    const bool combined = StrToIntSafe(Trim(Col(record, 17, 22))) != 0;
    std::string promotion = Trim(Col(record, 87, 216));
    if (insertsPresent_ && baseWeight_ == 0 && !Stopped()) {
        const std::string weight =
            combined ? ShortestDecimal(Number(Col(record, 24, 29)) - CombinationWeight(record)) : Col(record, 24, 29);
        std::string answer = details(std::string(6, ' '), LeftPad(Trim(weight), '0'));
        if (AskMarketingWeights(answer, caption_, false, true, "", printed, promotion, mailingDate_))
            baseWeight_ = Number(Col(answer, 1, 6));
        else
            result_ = kGatherNothing;
    }
    if (insertsPresent_ && !Stopped()) {
        const std::string weight =
            LeftPad(ShortestDecimal(baseWeight_ + (combined ? CombinationWeight(record) : 0)), ' ');
        std::string answer = details(Col(record, 10, 15), weight);
        // A cancel here stops the statement as every other prompt's does.
        if (AskMarketingWeights(answer, caption_, afterOctober2010_, false, weight, printed, promotion, mailingDate_))
            record = RewriteFromMarketingAnswer(record, answer, weight, promotion);
        else
            result_ = kGatherNothing;
    }
    if (!insertsPresent_ && !Stopped()) {
        std::string answer = details(Col(record, 10, 15), Col(record, 24, 29));
        if (AskMarketingWeights(answer, caption_, afterOctober2010_, true, "", printed, promotion, mailingDate_)) {
            baseWeight_ = Number(Col(answer, 1, 6));
            record = RewriteFromMarketingAnswer(record, answer, LeftPad(ShortestDecimal(baseWeight_), ' '), promotion);
        } else {
            result_ = kGatherNothing;
        }
    }
}

void TStatementRun::WriteOutputs()
{
    if (!b_.Periodical)
        WriteArchiveLines(infoRow_, lines_);
    // The engine holds the lines from here on.
    TVxLines().swap(lines_);
    engine_->LoadStatsLine("[Done]");
    TVxPostalSort& engine = *engine_;

    const TArchiveRow qual = FindArchiveRow(closeDate_, b_.QualType);
    if (qual.Id != 0)
        WriteArchiveLines(qual.Id, EngineLines([&] { return engine.GetQualificationReportLine(); }, true));

    const TVxLines statement = EngineLines([&] { return engine.GetPostageStatementLine(); }, false);
    TArchiveRow row = FindArchiveRow(closeDate_, statementType_);
    TPdmList& list = GatherList();
    if (row.Id == 0) {
        row.Id = list.dbcList.Gen_Id("GEN_TBL_POSTAL_REP_ARCHIVE_ID");
        const std::string name = CurrentReport ? CurrentReport->Name.substr(0, 30) : std::string();
        const std::string id = CurrentAlphaReportID();
        TVxFBQuery insert(list.dbcList, list.ibtList);
        insert.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, REPORT_TYPE, "
                      "REPORT_NAME, DISPLAY_REPORT_NAME, ALPHA_REPORT_ID, DISPLAY_ALPHA_REPORT_ID, PRINTED_DATE) "
                      "values (:ID, :CLOSE_DATE, :REPORT_TYPE, :REPORT_NAME, :REPORT_NAME, :REPORT_ID, :REPORT_ID, "
                      ":PRINTED_DATE)");
        insert.ParamByName("ID").SetAsInt64(row.Id);
        insert.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate_);
        insert.ParamByName("REPORT_TYPE").SetAsString(statementType_);
        insert.ParamByName("REPORT_NAME").SetAsString(name);
        insert.ParamByName("REPORT_ID").SetAsString(id);
        insert.ParamByName("PRINTED_DATE").SetAsDateTime(WorkingToday());
        insert.ExecQuery();
        insert.Close();
    }
    WriteArchiveLines(row.Id, statement);
    if (GatherRun.Engine)
        GatherRun.Engine->CurrentArchiveRowID = static_cast<int>(row.Id);

    state_.ArchiveId = -1;
    const TArchiveRow info = FindArchiveRow(closeDate_, infoType_);
    if (info.Id != 0)
        WritePostageInfo(info.Id);
}

void TStatementRun::WritePostageInfo(std::int64_t id)
{
    state_.ArchiveId = static_cast<int>(id);
    state_.JobIdFound = false;
    TVxLines lines;
    // The trace of a Marketing Mail regeneration: the lines so far, kept
    // as they come, so a line that stops the engine can be found.
    std::ofstream freeze;
    if (!b_.Periodical && !ReportDebugFolder.empty())
        freeze.open(ReportDebugFolder + "freeze.txt", std::ios::binary | std::ios::trunc);
    for (std::string line = engine_->GetStatsFileLine(); line != "[Done]"; line = engine_->GetStatsFileLine()) {
        if (line.empty())
            line = " ";
        const std::string head = Upper(line.substr(0, 10));
        if (head.rfind("MAILXML", 0) == 0 || head == "POSTAGEDUE")
            continue;
        if (head.rfind("JOBID", 0) == 0)
            state_.JobIdFound = true;
        lines.push_back(line);
        if (freeze.is_open())
            freeze << line << "\r\n" << std::flush;
    }
    // The Job ID list is built once the lines are written: it sorts the
    // lines themselves, not a copy.
    WriteArchiveLines(id, lines, [&] {
        if (state_.JobIdFound)
            return std::string();
        BuildJobIdList(state_, lines);
        std::string jobLine = "JobID";
        for (const std::string& entry : *state_.JobIdLines)
            jobLine += entry;
        state_.JobIdLines.reset();
        return jobLine;
    });
}

}  // namespace

int PriceVersionOfLine(const std::string& line, bool periodical)
{
    const int first = periodical ? kFirstPeriodicalCode : kFirstVersionCode;
    for (int code = first; code < kFirstVersionCode + static_cast<int>(std::size(kVersions)); ++code)
        if (line.find(kVersions[code - kFirstVersionCode]) != std::string::npos)
            return code;
    return 1;
}

std::string RewriteFromPeriodicalAnswer(const std::string& record, const std::string& answer)
{
    const std::string rideAlong = Col(answer, 28, 33);
    std::string line = Col(record, 1, 23) + Col(answer, 7, 12) + " Y " + rideAlong + " " + Col(answer, 14, 19) + " " +
                       Col(answer, 21, 26) + " " + Col(answer, 1, 5) + " " + Col(record, 60, 70) + " " +
                       Col(answer, 35, 35) + " " + Col(record, 74, 83) + " " + Col(answer, 37, 37) + " " +
                       Col(record, 87, 216) + " " + Col(record, 218, 218) + " " + Col(record, 220, 224) + " " +
                       Col(record, 226, 226) + " " + Col(record, 228, 228) + " " + Col(answer, 39, 78);
    const bool noRideAlong = rideAlong.find_first_not_of("0.") == std::string::npos;
    line[30] = noRideAlong ? 'N' : 'Y';
    return line;
}

std::string RewriteFromMarketingAnswer(const std::string& record, const std::string& answer,
                                       const std::string& weightText, const std::string& promotion)
{
    return Col(record, 1, 23) + PadCut(weightText, 6) + " N 0.0000 0.0000 0.0000 00.00 " + Col(record, 60, 70) + " " +
           Col(answer, 10, 10) + " " + Col(record, 74, 83) + " " + Col(answer, 8, 8) + " " + PadCut(promotion, 130) +
           " " + Col(record, 218, 218) + " " + Col(record, 220, 224) + "     " + Col(answer, 12, 51);
}

void GatherPeriodicalStatement(std::uint8_t& result)
{
    if (GatherRun.Engine && GatherRun.Engine->OutputRunActive)
        return;
    TStatementRun(kPeriodicals, result).Run();
}

void GatherMarketingStatement(std::uint8_t& result)
{
    if (GatherRun.Engine && GatherRun.Engine->OutputRunActive)
        return;
    TStatementRun(kMarketing, result).Run();
}
