#include "tools/report-tool/GatherCommand.h"

#include "closeissue/counts/InsertsPerRoute.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/gather/run/GatherReportData.h"
#include "reports/gather/statements/PostageStatementData.h"
#include "reports/gather/totals/TotalsCrossTabs.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "statements/VxPostageStatements.h"
#include "tools/tool-config/VxToolConfig.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct TGatherArgs {
    std::string Id, List, Date, Close;
    // The totals dialog's answer: row, column and date definition.
    std::vector<int> Totals;
    std::vector<std::pair<int, std::string>> Answers;
};

bool ParseArgs(const std::vector<std::string>& args, TGatherArgs& out)
{
    if (args.size() < 2)
        return false;
    out.Id = args[1];
    for (std::size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return false;
        const std::string& name = args[i];
        const std::string& value = args[i + 1];
        if (name == "--list") {
            out.List = value;
        } else if (name == "--date") {
            out.Date = value;
        } else if (name == "--totals") {
            for (const std::string& part : SplitString(value, false, ","))
                out.Totals.push_back(std::atoi(part.c_str()));
            if (out.Totals.empty() || out.Totals.size() > 3)
                return false;
            out.Totals.resize(3, 0);
        } else if (name == "--close") {
            out.Close = value;
        } else if (name == "--answer") {
            const std::size_t eq = value.find('=');
            const int n = eq == std::string::npos ? 0 : std::atoi(value.substr(0, eq).c_str());
            if (n < 1 || n > 30)
                return false;
            out.Answers.emplace_back(n, value.substr(eq + 1));
        } else {
            return false;
        }
    }
    return !out.List.empty();
}

// The key and the id of the record query's current row.
void PrintRow(TVxFBQuery& rows)
{
    std::string key, id;
    if (rows.FieldIndex("SORT_ID") >= 0) {
        key = rows.FieldByName("SORT_KEY").AsString();
        id = rows.FieldByName("SORT_ID").AsString();
    } else {
        if (rows.FieldIndex("REPORT_SORT") >= 0)
            key = rows.FieldByName("REPORT_SORT").AsString();
        for (const char* column : {"ADDRESS_ID", "RACK_ID", "AGENT_ID", "CONTRACTOR_ID", "DELIVERY_ROUTE_ID"})
            if (rows.FieldIndex(column) >= 0) {
                id = rows.FieldByName(column).AsString();
                break;
            }
    }
    std::printf("%s\t%s\n", key.c_str(), id.c_str());
}

}  // namespace

bool RunGatherCommand(const std::vector<std::string>& args)
{
    TGatherArgs a;
    if (!ParseArgs(args, a))
        return false;
    vxui::ScopedMessageBoxAnswer boxes([](const vxui::MessageBoxRequest& request) {
        std::fprintf(stderr, "%s\n", request.text.c_str());
        return vxui::DefaultResultOf(request.buttons);
    });
    if (!a.Date.empty()) {
        const TDateTime date = StrToDateLenient(a.Date);
        if (date == 0)
            throw EVxException("Not a date: " + a.Date);
        SetWorkingDate(true, date);
    }
    TDateTime closeDate = 0;
    if (!a.Close.empty() && (closeDate = StrToDateLenient(a.Close)) == 0)
        throw EVxException("Not a date: " + a.Close);
    MakePostageStatementWriter = [] { return std::make_shared<TVxPostageStatements>(); };
    // The catalog's entry when the reports folder has one (the statement
    // runs take their archive types from it); read before the list opens,
    // as the tool has no configuration of the list.
    try {
        TPdmProgram program;
        program.DataModuleCreate();
        TReportExecute catalogRun;
        LoadReportCatalog(catalogRun);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "No report catalog: %s\n", e.what());
    }
    TVxToolConfig config(GetProgramDir());
    TPdmList list;
    list.OpenList(a.List);
    // The insert route table a report run builds: the newspaper's when
    // answer 3 is given (a newspaper insert report), else the shopper's.
    bool newspaperInserts = false;
    for (const auto& [n, text] : a.Answers)
        newspaperInserts = newspaperInserts || (n == 3 && !text.empty());
    inserts::AssignInsertsToRoutes(list.dbcList, list.ibtList, newspaperInserts, 0,
                                   GetConfigBool("List.PostalSort.Standard.InsertsInAllLists"));
    if (!a.Totals.empty())
        AskTotalsCrossTabs = [&a](TTotalsChoice& choice) {
            choice.RowKind = a.Totals[0];
            choice.ColumnKind = a.Totals[1];
            choice.DateDefinition = a.Totals[2];
            choice.RowCaption = TotalsRowCaption(choice.RowKind);
            choice.ColumnCaption = TotalsColumnCaption(choice.ColumnKind);
            return true;
        };
    TReportExecute exec;
    exec.Quiet = true;
    LoadReportDefinition(exec, "SYSTEM", false, false, a.Id);
    LoadReportDefinition(exec, "LIST", false, false, a.Id);
    for (const auto& [n, text] : a.Answers)
        StoreDefaultAnswer(n, text);
    ReportCtrlFlds entry;
    entry.AlphaReportID = a.Id;
    ReportCtrlFlds* const previous = CurrentReport;
    ReportCtrlFlds* const catalogued = ReportCatalog ? FindReportByID(a.Id) : nullptr;
    CurrentReport = catalogued ? catalogued : &entry;
    TReportSort state;
    state.Silent = true;
    state.NoMessages = true;
    state.CloseDate = closeDate;
    std::uint8_t result = 0, source = 0;
    try {
        GatherReportData(state, exec, result, source, true);
    } catch (...) {
        CurrentReport = previous;
        AskTotalsCrossTabs = nullptr;
        throw;
    }
    CurrentReport = previous;
    AskTotalsCrossTabs = nullptr;
    std::printf("result %u\nsource %u\n", result, source);
    // Finished report lines (totals, insert lists) are the report's records.
    const bool textLines = source == 22 || source == 25;
    if (exec.FormDataLines && textLines)
        for (const std::string& line : *exec.FormDataLines)
            std::printf("%s\n", line.c_str());
    // A statement run leaves archive rows, not a record query.
    if (result != kGatherCancelled && result != kGatherNothing && !textLines &&
        !list.Query("ibq_RFile1").SQL().empty()) {
        TVxFBQuery& rows = list.Query("ibq_RFile1");
        for (rows.ExecQuery(); !rows.Eof(); rows.Next())
            PrintRow(rows);
        rows.Close();
    }
    list.ibtList.Commit();
    list.CloseList();
    return true;
}
