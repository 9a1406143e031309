// The sort results into the report archive (see SortArchive.h).
#include "closeissue/sortinput/SortArchive.h"

#include "base/VxException.h"
#include "closeissue/run/TCloseRunSteps.h"
#include "closeissue/sortinput/ListPageCheckpoint.h"
#include "closeissue/sortinput/TPostalSortThread.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "presort/core/VxPostalSort.h"
#include "session/list/TArchiveRowsDeletion.h"
#include "session/list/VxMainConfig.h"

#include <charconv>
#include <fstream>

namespace closeissue {

std::function<std::string(const std::string& reportID)> ArchiveReportType;

namespace {

// One reader: the output, its progress texts and the engine's iterator
// (null while this build's engine has no such iterator).
struct TArchiveReader {
    TSortOutput output;
    const char* countText;
    const char* finalPeriodical;
    const char* finalMarketing;
    const char* (TVxPostalSort::*line)();
    bool rules;          // read between SetRulesFlag and ClearRulesFlag
    bool reportElement;  // the tag and placard documents
};

const TArchiveReader kReaders[] = {
    {TSortOutput::Stats, "Stats Report - count: ", "Stats Report - final count: ", "Stats Report - final count: ",
     &TVxPostalSort::GetStatsReportLine, false, false},
    {TSortOutput::Qual, "Qual Report - count: ", "Qual Report - final count: ", "Qual Report - final count: ",
     &TVxPostalSort::GetQualificationReportLine, false, false},
    {TSortOutput::AddressLabels, "Address Labels - count: ", "Address Labels - final count: ",
     "Address Labels - final count: ", &TVxPostalSort::GetAddressLabelLine, false, false},
    {TSortOutput::SackTags, "Sack Tags - count: ", "2 inch Sack Tags - final count: ", "Sack Tags 2 inch - final count: ",
     &TVxPostalSort::GetSackLabelLine, true, true},
    {TSortOutput::PalletPlacards, "Pallet Placards - count: ", "Pallet Placards - final count: ",
     "Pallet Placards - final count: ", &TVxPostalSort::GetPalletPlacardLine, false, true},
    {TSortOutput::PostageInfo, "Postage Info - count: ", "Postage Info - final count: ", "Postage Info - final count: ",
     &TVxPostalSort::GetStatsFileLine, false, false},
};

const TArchiveReader& ReaderOf(TSortOutput output)
{
    for (const TArchiveReader& r : kReaders)
        if (r.output == output) return r;
    throw EVxException("No archive reader for this sort output.");
}

std::int64_t SerialField(const std::string& line, std::size_t from, std::size_t to)
{
    const std::string text = line.size() >= from ? Trim(line.substr(from - 1, to - from + 1)) : std::string();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw EConvertError("'" + text + "' is not a valid serial number of the Postage Info lines.");
    return value;
}

bool YesAt(const std::string& line, std::size_t column)
{
    return line.size() >= column && (line[column - 1] == 'Y' || line[column - 1] == 'y');
}

// The class's serial numbers go back to the thread's table in its order.
void StoreSerials(TPostalSortThread& thread, bool periodical, const TPostageInfoState& s)
{
    std::int64_t* n = thread.NextSerialNumbers;
    if (periodical) {
        n[0] = s.palletSerial;
        n[1] = s.traySerial;
        n[2] = s.pieceSerial;
    } else {
        n[3] = s.pieceSerial;
        n[4] = s.palletSerial;
        n[5] = s.traySerial;
    }
}

// The close date's earlier row of the report goes; a mailing among them
// whose groups are open at USPS stops the close (TArchiveRowsDeletion).
void ReplaceArchiveRow(TPostalSortThread& thread, TDateTime closeDate, const std::string& reportType,
                       const std::string& reportID)
{
    const std::string where = reportType.empty()
                                  ? "CLOSE_DATE = :close_date and coalesce(REPORT_TYPE, '') = '' and ALPHA_REPORT_ID = :report_id"
                                  : "CLOSE_DATE = :close_date and REPORT_TYPE = :report_type";
    try {
        TArchiveRowsDeletion earlier(thread.Database(), thread.Transaction(), where,
                                     [&](TVxFBQuery& q) {
                                         q.ParamByName("close_date").SetAsDateTime(closeDate);
                                         if (reportType.empty()) q.ParamByName("report_id").SetAsString(reportID);
                                         else q.ParamByName("report_type").SetAsString(reportType);
                                     },
                                     TMailingHolder::Close);
        earlier.Delete();
    } catch (const EMailingOpenAtUsps& open) {
        throw open.Telling("the sort cannot archive its outputs over it.");
    }
}

struct TArchiveRow {
    TDateTime closeDate = 0;
    std::string reportType;
    std::string reportName;
    std::string reportID;
    std::string data;
    std::string fullService;        // empty: not set
    std::string periodicalPending;  // empty: not set
};

void InsertArchiveRow(TPostalSortThread& thread, const TArchiveRow& row)
{
    TVxFBQuery q(thread.Database(), thread.Transaction());
    q.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (CLOSE_DATE, REPORT_TYPE, REPORT_NAME, ALPHA_REPORT_ID, "
             "DISPLAY_REPORT_NAME, DISPLAY_ALPHA_REPORT_ID, PRINTED_DATE, REPORT_DATA, FULL_SERVICE, PERIODICAL_PENDING) "
             "values (:close_date, :report_type, :report_name, :report_id, :report_name, :report_id, null, :report_data, "
             ":full_service, :periodical_pending)");
    q.ParamByName("close_date").SetAsDateTime(row.closeDate);
    q.ParamByName("report_type").SetAsString(row.reportType);
    // The column holds 30 characters: the name's closing blank stays out.
    q.ParamByName("report_name").SetAsString(row.reportName.substr(0, 30));
    q.ParamByName("report_id").SetAsString(row.reportID);
    q.ParamByName("report_data").SetAsBlob(row.data);
    auto flag = [&q](const char* name, const std::string& value) {
        if (value.empty()) q.ParamByName(name).Clear();
        else q.ParamByName(name).SetAsString(value);
    };
    flag("full_service", row.fullService);
    flag("periodical_pending", row.periodicalPending);
    q.ExecQuery();
    q.Close();
}

// A copy for the debug folder: one that cannot be written leaves the close as it is.
void SaveDebugCopy(const std::string& folder, const std::string& reportID, const std::vector<std::string>& lines)
{
    try {
        SaveStringsToFile(lines, folder + "/ar" + reportID + ".txt");
    } catch (const std::exception&) {
    }
}

}  // namespace

std::string ArchiveReportID(bool periodical, TSortOutput output, bool tagStyle)
{
    switch (output) {
    case TSortOutput::Stats: return periodical ? "07" : "08";
    case TSortOutput::Qual: return periodical ? "23" : "24";
    case TSortOutput::AddressLabels: return periodical ? "04" : "03";
    case TSortOutput::SackTags: return periodical ? (tagStyle ? "37" : "2O") : (tagStyle ? "39" : "2N");
    case TSortOutput::PalletPlacards: return periodical ? (tagStyle ? "38" : "32") : (tagStyle ? "1B" : "1C");
    case TSortOutput::PostageInfo: return periodical ? "ZX" : "ZY";
    }
    return {};
}

std::string ArchiveReportName(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& reportID)
{
    if (reportID > "Z0") return {};
    TVxFBQuery q(db, tr);
    q.SetSQL("select REPORT_NAME from TBL_REPORT where ALPHA_REPORT_ID = :report_id");
    q.ParamByName("report_id").SetAsString(reportID);
    q.ExecQuery();
    // A report missing from the table has no name (never another report's).
    const bool found = !q.Eof();
    std::string name = found ? q.Fields(0).AsString() : std::string();
    q.Close();
    if (!found) return {};
    name.resize(30, ' ');
    return name + " ";
}

// Every value escaped for an attribute: ampersands and angle brackets as
// in text, then the quotes.
static std::string AttributeValue(const std::string& text) { return EscapeXmlAttribute(EscapeXmlText(text)); }

std::string ArchiveReportElement(const std::string& date, const std::string& listFile, const std::string& reportName,
                                 int siteID)
{
    return "<report date=\"" + AttributeValue(date) + "\" list=\"" + AttributeValue(listFile) + "\" report=\"" +
           AttributeValue(Trim(reportName)) + "\" site=\"" + std::to_string(siteID) + "\" />";
}

void ReadPostageInfoLine(const std::string& line, TPostageInfoState& state)
{
    if (line.empty() || line[0] != '0') return;
    state.palletSerial = SerialField(line, 400, 411);
    state.traySerial = SerialField(line, 413, 420);
    state.pieceSerial = SerialField(line, 422, 430);
    state.fullService = YesAt(line, 458);
    state.periodicalPending = YesAt(line, 489);
    state.seen = true;
}

bool KeepArchiveLine(const std::string& line, bool periodical, TSortOutput output)
{
    if (line.empty() || line[0] != '[') return true;
    return periodical && output == TSortOutput::Qual && (line == "[LANDSCAPE]" || line == "[PORTRAIT]");
}

TArchiveLines ReadArchiveLines(const std::function<std::string()>& next, const std::function<bool(const std::string&)>& keep,
                               const std::function<void(int)>& progress,
                               const std::function<void(const std::string&, std::vector<std::string>&)>& afterLine)
{
    TArchiveLines result;
    for (std::string line; line != "[Done]";) {
        ++result.count;
        if (result.count % 100 == 0 && progress) progress(result.count);
        try {
            line = next();
        } catch (...) {
            line = "[Done]";
            result.count = -1;
        }
        if (line.empty()) line = " ";
        if (line == "[Done]" || !keep(line)) continue;
        result.kept.push_back(line);
        if (afterLine) afterLine(line, result.kept);
    }
    if (result.kept.empty()) result.count = -1;
    return result;
}

int ArchiveSortOutput(TPostalSortThread& thread, TVxPostalSort& engine, TSortOutput output)
{
    const TArchiveReader& reader = ReaderOf(output);
    const bool periodical = thread.DoPerSort.GetValue();
    auto inform = [&thread](const std::string& text) {
        if (thread.OnInformation) thread.OnInformation(text);
    };
    const char* finalText = periodical ? reader.finalPeriodical : reader.finalMarketing;
    // The tag style: a Full-Service sort's tags and placards are the Intelligent Mail ones.
    const std::string reportID = ArchiveReportID(periodical, output, engine.FullService);

    TArchiveRow row;
    row.closeDate = thread.next_issue_post_date.GetValue();
    row.reportID = reportID;
    row.reportType = ArchiveReportType ? Trim(ArchiveReportType(reportID)) : std::string();
    row.reportName = ArchiveReportName(thread.Database(), thread.Transaction(), reportID);
    const std::string element = reader.reportElement
                                    ? ArchiveReportElement(DateToStrUS(WorkingNow()), thread.ListFileName, row.reportName,
                                                           GetConfigInt("User.SiteID"))
                                    : std::string();
    TPostageInfoState postage;
    const bool postageInfo = output == TSortOutput::PostageInfo;
    if (reader.rules) engine.SetRulesFlag();
    const TArchiveLines lines = ReadArchiveLines(
        [&] { return std::string((engine.*reader.line)()); },
        [&](const std::string& line) { return KeepArchiveLine(line, periodical, output); },
        [&](int count) { inform(reader.countText + std::to_string(count)); },
        [&](const std::string& line, std::vector<std::string>& kept) {
            // A serial number that is no number ends the reader without its row.
            if (postageInfo) ReadPostageInfoLine(line, postage);
            if (!element.empty() && line.find("xsi:noNamespaceSchemaLocation") != std::string::npos) kept.push_back(element);
        });
    if (reader.rules) engine.ClearRulesFlag();
    if (postage.seen) {
        StoreSerials(thread, periodical, postage);
        row.fullService = postage.fullService ? "T" : "F";
        if (periodical) row.periodicalPending = postage.periodicalPending ? "T" : "F";
    }
    if (!thread.DebugFolder.empty()) SaveDebugCopy(thread.DebugFolder, reportID, lines.kept);
    for (const std::string& line : lines.kept) row.data += line + "\r\n";
    ReplaceArchiveRow(thread, row.closeDate, row.reportType, reportID);
    InsertArchiveRow(thread, row);
    CheckpointListPages(thread.Database());
    inform(finalText + std::to_string(lines.count));
    return lines.count;
}

void RegisterSortArchive() { CloseRunSteps().ArchiveSortOutput = ArchiveSortOutput; }

}  // namespace closeissue
