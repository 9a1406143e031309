// report-tool: the report engine from the command line.
//
//   report-tool [--reports DIR] symbols          every symbol: name, code, column, flags (qosf), caption
//   report-tool [--reports DIR] code WORD...     WORD<TAB>0xHHHH by the symbol lookup
//   report-tool [--reports DIR] image FILE OUT   the compiled image, 64,001 bytes (no OUT on failure)
//   report-tool [--reports DIR] catalog          ID, subdivision, archive file, output type, XSL-FO, name
//   report-tool [--reports DIR] save LIST ID     the definition file's settings saved as the list's copy
//   report-tool [--reports DIR] load LIST ID OUT the definition and the list's copy: bytes 0-2885
//   report-tool [--reports DIR] run ID --list LIST --out JOB.xml [--answer N=TEXT]...
//                                                the report loaded, gathered and run into a print job (no
//                                                OUT on failure; "result 26" or "result 27" and no OUT when
//                                                the run ends so)
//   report-tool fields LIST ADDRESS_ID...        each subscriber loaded: "# ID", then SYMBOL<TAB>VALUE of
//                                                every Address field and the rate (Gif16, Gif17[n]..Gif20[n])
//   report-tool [--reports DIR] gather ID --list LIST [--answer N=TEXT]... [--date MM/DD/YYYY]
//                                                one gathering run: result, source, key<TAB>id per row
//   report-tool print JOB --engine report|label|renewal --printer NAME [--driver D] [--output FILE] [--fo]
//                                                one print job through the printing data module:
//                                                "SUCCESS." or the error text (exit 0 only on success)
//
// --reports replaces the program folder's reports/. A failure prints its
// text and exits 1; wrong arguments exit 2.
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/run/ReportGathering.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/run/TextReportStart.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "shell/TPdmList.h"
#include "shell/TPdmProgram.h"
#include "platform/ui/MessageBox.h"
#include "reports/gather/run/GatherReportData.h"
#include "tools/report-tool/FieldsCommand.h"
#include "tools/report-tool/GatherCommand.h"
#include "tools/report-tool/PrintCommand.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: report-tool [--reports DIR] symbols | code WORD... | image FILE OUT | catalog | "
                         "save LIST ID | load LIST ID OUT | run ID --list LIST --out JOB.xml [--answer N=TEXT]... | "
                         "fields LIST ADDRESS_ID... | "
                         "gather ID --list LIST [--answer N=TEXT]... [--date MM/DD/YYYY] | "
                         "print JOB --engine report|label|renewal --printer NAME [--driver D] [--output FILE] "
                         "[--fo]\n");
    return 2;
}

std::string Hex(TSymbolCode code)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

// Writes the bytes to OUT only as a whole file.
void WriteBytes(const std::string& file, const std::uint8_t* bytes, std::size_t count)
{
    const std::string part = file + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
        if (!out.flush())
            throw EVxException("Cannot write " + file);
    }
    std::filesystem::rename(part, file);
}

void Symbols()
{
    for (int position = 1; position <= kReportSymbolCount; ++position) {
        const ReportSymbol& s = ReportSymbolAt(position);
        std::string flags;
        if (s.Quoted) flags += 'q';
        if (s.Offered) flags += 'o';
        if (s.Sortable) flags += 's';
        if (s.Selectable) flags += 'f';
        std::printf("%s\t%s\t%s\t%s\t%s\n", s.Name, Hex(SymbolCode(s.Kind, s.Number)).c_str(), s.Column,
                    flags.c_str(), s.Caption);
    }
}

void Catalog()
{
    TPdmProgram program;
    program.DataModuleCreate();
    TReportExecute exec;
    LoadReportCatalog(exec);
    for (const auto& e : *ReportCatalog)
        std::printf("%s\t%s\t%s\t%u\t%d\t%s\n", e->AlphaReportID.c_str(), e->CRSubDivision.c_str(),
                    e->ArchiveFileName.c_str(), e->OutputReportType, e->XslFoReport ? 1 : 0, e->Name.c_str());
}

void SaveCopy(const std::string& listFile, const std::string& id)
{
    TPdmList list;
    list.OpenList(listFile);
    TReportExecute exec;
    if (!std::filesystem::exists(ReportDefinitionFile(id)))
        throw EVxException("No definition file " + ReportDefinitionFile(id));
    LoadReportDefinition(exec, "SYSTEM", false, false, id);
    SaveReportDefinition(exec, "NORMAL", id);
    list.CloseList();
}

void LoadCopy(const std::string& listFile, const std::string& id, const std::string& out)
{
    TPdmList list;
    list.OpenList(listFile);
    TReportExecute exec;
    LoadReportDefinition(exec, "SYSTEM", false, false, id);
    LoadReportDefinition(exec, "LIST", false, false, id);
    list.CloseList();
    WriteBytes(out, ReportImage.data(), kStoredDefinitionSize);
}

struct TRunArguments {
    std::string ID, List, Out;
    std::vector<std::pair<int, std::string>> Answers;
};

bool ParseRun(const std::vector<std::string>& args, TRunArguments& run)
{
    if (args.size() < 2)
        return false;
    run.ID = args[1];
    for (std::size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return false;
        const std::string& value = args[i + 1];
        if (args[i] == "--list") {
            run.List = value;
        } else if (args[i] == "--out") {
            run.Out = value;
        } else if (args[i] == "--answer") {
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos)
                return false;
            const int n = std::atoi(value.substr(0, equals).c_str());
            if (n < 1 || n > ReportImageOffsets::kQuestions)
                return false;
            run.Answers.emplace_back(n, value.substr(equals + 1));
        } else {
            return false;
        }
    }
    return !run.List.empty() && !run.Out.empty();
}

void WriteLines(const std::string& file, const TVxLines& lines)
{
    const std::string part = file + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << "\r\n";
        if (!out)
            throw EVxException("Cannot write " + part);
    }
    std::filesystem::rename(part, file);
}

// Loads, gathers and runs the report; a run that ends with 26 or 27 says
// so and writes no job.
void RunReport(const TRunArguments& run)
{
    vxui::ScopedMessageBoxAnswer boxes([](const vxui::MessageBoxRequest& request) {
        std::fprintf(stderr, "%s\n", request.text.c_str());
        return vxui::DefaultResultOf(request.buttons);
    });
    TPdmProgram program;
    program.DataModuleCreate();
    TReportExecute& exec = ReportExecute;
    exec.Quiet = true;
    LoadReportCatalog(exec);
    CurrentReport = FindReportByID(run.ID);
    if (!CurrentReport)
        throw EVxException("No report " + run.ID + " in the catalog");
    TPdmList list;
    list.OpenList(run.List);
    struct Closer {
        TPdmList& List;
        ~Closer() { List.CloseList(); }
    } closer {list};
    LoadReportDefinition(exec, "SYSTEM", false, false, run.ID);
    LoadReportDefinition(exec, "LIST", false, false, run.ID);
    for (const auto& [n, text] : run.Answers)
        StoreDefaultAnswer(n, text);
    PrepareReportProgram(exec, run.ID == "01");
    exec.ReportTitleLine = CurrentReport->Name;
    exec.OutputReportID = run.ID;
    exec.ListFileName = list.GetListFileName();
    exec.ListID = ReadListNumber([] { return ConfigTree->List.ID.GetAsInt32(); });
    exec.PrintJobLines = {PrintJobStartLine()};
    ReportSort.Silent = ReportSort.NoMessages = true;
    SetReportGatherer(GatherRecordsForReport);
    std::uint8_t result = GatherReportRecords(exec, true);
    TvxPrintChoices choices;
    if (result == kRunOK)
        RunTextReport(result, choices);
    list.ibtList.Commit();
    if (result == kRunCancelled || result == kRunNoRecords) {
        std::printf("result %u\n", result);
        return;
    }
    EndTextReportRun(exec);
    WriteLines(run.Out, exec.PrintJobLines);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--reports") {
        SetReportsFolder(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return Usage();
    const std::string& command = args[0];
    try {
        if (command == "symbols" && args.size() == 1) {
            Symbols();
        } else if (command == "code" && args.size() >= 2) {
            for (std::size_t i = 1; i < args.size(); ++i)
                std::printf("%s\t%s\n", args[i].c_str(), Hex(FindReportSymbolCode(args[i])).c_str());
        } else if (command == "image" && args.size() == 3) {
            auto image = std::make_unique<TReportImage>();
            CompileReportDefinition(args[1], *image);
            WriteBytes(args[2], image->data(), image->size());
        } else if (command == "catalog" && args.size() == 1) {
            Catalog();
        } else if (command == "save" && args.size() == 3) {
            SaveCopy(args[1], args[2]);
        } else if (command == "load" && args.size() == 4) {
            LoadCopy(args[1], args[2], args[3]);
        } else if (command == "run") {
            TRunArguments run;
            if (!ParseRun(args, run))
                return Usage();
            RunReport(run);
        } else if (command == "print") {
            const int status = RunPrintCommand(args);
            return status == 2 ? Usage() : status;
        } else if (command == "fields") {
            if (!RunFieldsCommand(args))
                return Usage();
        } else if (command == "gather") {
            if (!RunGatherCommand(args))
                return Usage();
        } else {
            return Usage();
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "report-tool: %s\n", e.what());
        return 1;
    }
}
