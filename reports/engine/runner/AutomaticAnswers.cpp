// Stored and automatic answers (see AutomaticAnswers.h).
#include "reports/engine/runner/AutomaticAnswers.h"

#include "base/VxCalendar.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/state/TvxPrintChoices.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/ReportText.h"
#include "session/list/TPdmList.h"

#include <array>
#include <filesystem>
#include <optional>
#include <cstring>
#include <vector>

namespace {

using namespace ReportImageOffsets;

TPdmList& List()
{
    if (!dmList || !dmList->IsListOpen())
        throw EVxException("No list open");
    return *dmList;
}

void SetDate(int n, TPackedDate date) { WriteInt32(ReportImage.data() + AnswerSlot(n), date); }
void SetText(int n, const std::string& text) { WriteShortText(ReportImage, AnswerSlot(n), text.substr(0, 40), 40); }

std::string WithSlashes(std::string text)
{
    if (text.size() > 2)
        text[2] = '/';
    if (text.size() > 5)
        text[5] = '/';
    return text;
}

TPackedDate PackedOfText(const std::string& text) { return DateTextToPacked(fmtDateMDY, text); }

TPackedDate IssueDate(const TReportExecute& exec) { return PackedOfText(WithSlashes(exec.IssueDateText)); }

TPackedDate DayAfterLastIssue(const TReportExecute& exec)
{
    const TDateTime last = StrToDateLenient(WithSlashes(exec.LastIssueDateText));
    return PackedOfText(PadDateText(DateToStrUS(last + 1)));
}

std::string SetDigit(const TReportExecute& exec)
{
    for (char digit = '1'; digit <= '5'; ++digit)
        if (exec.SetID == std::string("S-") + digit)
            return std::string(1, digit);
    return {};
}

void SetSetDigit(const TReportExecute& exec, int n)
{
    const std::string digit = SetDigit(exec);
    if (!digit.empty())
        SetText(n, digit);
}

// The first date of the column in descending order that differs from the
// newest (or the newest when all agree); 0 when the table has no dated row.
TDateTime LatestEarlierDate(const std::string& sql, bool secondDate)
{
    TPdmList& list = List();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(sql);
    q.ExecQuery();
    TDateTime found = 0;
    if (!q.Eof() && !q.Fields(0).IsNull()) {
        found = q.Fields(0).AsDateTime();
        const TDateTime first = found;
        while (secondDate && !q.Eof() && !q.Fields(0).IsNull() && q.Fields(0).AsDateTime() == first)
            q.Next();
        if (secondDate && !q.Eof() && !q.Fields(0).IsNull())
            found = q.Fields(0).AsDateTime();
    }
    q.Close();
    return found;
}

// A List. key as the list transaction sees it: a Calculate Income or a
// close writes the time span in its run's transaction before its reports
// print it. Unset when the list holds no row for the key.
std::optional<std::string> ListKeyInRun(const std::string& key)
{
    TPdmList& list = List();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select KEY_VALUE from TBL_CONFIG where KEY_NAME = :KEY_NAME");
    q.ParamByName("KEY_NAME").SetAsString(key);
    q.ExecQuery();
    std::optional<std::string> text;
    if (!q.Eof()) text = q.Fields(0).AsString();
    q.Close();
    return text;
}

std::string EarnedIncomeText(int which)
{
    static const char* const kSpanKeys[] = {"CalcualteEIBeginDate", "CalcualteEIEndDate", "ActualBeginDate",
                                            "ActualEndDate"};
    if (const auto stored = ListKeyInRun(std::string("List.Accounting.EarnedIncome.") + kSpanKeys[which]))
        return *stored;
    return ReadListText([which] {
        const auto& e = ConfigTree->List.Accounting.EarnedIncome;
        switch (which) {
        case 0: return e.CalcualteEIBeginDate.GetAsString();
        case 1: return e.CalcualteEIEndDate.GetAsString();
        case 2: return e.ActualBeginDate.GetAsString();
        default: return e.ActualEndDate.GetAsString();
        }
    });
}

void SetEarnedIncomeTexts()
{
    for (int i = 0; i < 4; ++i)
        SetText(7 + i, EarnedIncomeText(i));
}

TPackedDate PackedOf(TDateTime date)
{
    const VxDateParts d = DecodeDate(date);
    return PackDate(d.year, d.month, d.day);
}

bool AnswerIncomeReports(TReportExecute&, const std::string& id)
{
    const TDateTime income =
        LatestEarlierDate("select TRANSACTION_DATE from TBL_INCOME_TRANSACTION order by TRANSACTION_DATE desc", true);
    if (income == 0)
        return false;
    SetEarnedIncomeTexts();
    const VxDateParts d = DecodeDate(income);
    const std::string text = DateToStrUS(income);
    if (id == "11") {
        SetText(2, text.substr(0, 2) + " " + text.substr(6, 4));
        SetText(6, MonthText(text));
    } else {
        SetDate(1, PackDate(d.year, d.month, 1));
        SetDate(2, PackDate(d.year, d.month, DaysInMonth(d.year, d.month)));
        SetText(6, MonthText(text));
    }
    return true;
}

bool AnswerContractorReports(TReportExecute& exec)
{
    const TDateTime close = LatestEarlierDate(
        "select CLOSE_DATE from TBL_CONTRACTOR_STATS where (CONTRACTOR_ID = 0) or (CONTRACTOR_ID is null) "
        "order by CLOSE_DATE desc",
        false);
    if (close == 0)
        return false;
    SetDate(1, PackedOf(close));
    SetText(15, std::to_string(ReadListNumber([] { return ConfigTree->List.Dealer.Edit.DecimalPlaces.GetAsInt32(); })));
    exec.ArchiveCloseDate = close;
    return true;
}

bool AnswerOf(TReportExecute& exec, const std::string& id)
{
    const TPackedDate dayAfter = DayAfterLastIssue(exec);
    const TPackedDate issue = IssueDate(exec);
    if (id == "2J") {
        SetDate(8, issue);
    } else if (id == "2M") {
        SetDate(1, issue);
    } else if (id == "16") {
        SetDate(1, dayAfter);
        SetDate(2, issue);
    } else if (id == "0D") {
        SetSetDigit(exec, 3);
    } else if (id == "0G" || id == "0R" || id == "2T") {
        SetSetDigit(exec, 1);
        SetDate(7, dayAfter);
        SetDate(8, issue);
        SetDate(5, dayAfter);
        SetDate(6, issue);
    } else if (id == "0H" || id == "0Q" || id == "3C") {
        SetSetDigit(exec, 1);
        SetDate(4, dayAfter);
        SetDate(5, issue);
    } else if (id == "11" || id == "2I") {
        return AnswerIncomeReports(exec, id);
    } else if (id == "0I" || id == "1A") {
        return AnswerContractorReports(exec);
    }
    return true;
}

using TQuestionBlock = std::vector<std::uint8_t>;

TQuestionBlock QuestionBlockOf(TReportExecute& exec, const std::string& id)
{
    LoadListCopy(exec, id);
    // The question block: offsets 80 to 2449.
    return TQuestionBlock(ReportImage.begin() + ReportImageOffsets::QuestionBlock, ReportImage.begin() + 2450);
}

void CopyAnswers(TReportExecute& exec, const std::string& source, const std::string& target,
                 std::initializer_list<int> answers)
{
    const TQuestionBlock block = QuestionBlockOf(exec, source);
    LoadListCopy(exec, target);
    for (int n : answers) {
        const std::size_t slot = AnswerSlot(n);
        std::memcpy(ReportImage.data() + slot, block.data() + (slot - ReportImageOffsets::QuestionBlock), 41);
    }
    SaveReportDefinition(exec, "NORMAL", target);
}

}  // namespace

void LoadListCopy(TReportExecute& exec, const std::string& id)
{
    ReportImage.fill(0);
    if (std::filesystem::exists(ReportDefinitionFile(id)))
        LoadReportDefinition(exec, "SYSTEM", false, false, id);
    LoadReportDefinition(exec, "LIST", false, false, id);
}

std::string MonthText(const std::string& dateText)
{
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    const int month = StrToIntSafe(dateText.substr(0, 2));
    if (month < 1 || month > 12 || dateText.size() < 10)
        return {};
    return std::string(kMonths[month - 1]) + " " + dateText.substr(6, 4);
}

std::uint8_t FillAutomaticAnswers(TReportExecute& exec, const std::string& id)
{
    static const char* const kAnswered[] = {"16", "2J", "0D", "0G", "2T", "0R", "0H",
                                            "3C", "11", "2I", "2M", "0Q", "0I", "1A"};
    bool listed = false;
    for (const char* answered : kAnswered)
        listed = listed || id == answered;
    if (!listed)
        return kRunOK;
    LoadListCopy(exec, id);
    if (!AnswerOf(exec, id))
        return kRunNoRecords;
    SaveReportDefinition(exec, "NORMAL", id);
    return kRunOK;
}

void CopyDefaultAnswersFrom3C(TReportExecute& exec)
{
    CopyAnswers(exec, "3C", "0Q", {1, 3});
    CopyAnswers(exec, "3C", "0H", {1, 2, 3});
}

void CopyDefaultAnswersFrom2T(TReportExecute& exec)
{
    CopyAnswers(exec, "2T", "0R", {1, 3, 4, 11});
    CopyAnswers(exec, "2T", "0G", {1, 2, 3, 4, 11});
}

void CopyDefaultAnswersFrom1J(TReportExecute& exec) { CopyAnswers(exec, "1J", "2Q", {1, 2}); }

void CopyDefaultAnswersFrom1I(TReportExecute& exec) { CopyAnswers(exec, "1I", "2P", {1, 2}); }
