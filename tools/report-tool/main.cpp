// report-tool: the report engine from the command line.
//
//   report-tool [--reports DIR] symbols          every symbol: name, code, column, flags (qosf), caption
//   report-tool [--reports DIR] code WORD...     WORD<TAB>0xHHHH by the symbol lookup
//   report-tool [--reports DIR] image FILE OUT   the compiled image, 64,001 bytes (no OUT on failure)
//   report-tool [--reports DIR] catalog          ID, subdivision, archive file, output type, XSL-FO, name
//   report-tool [--reports DIR] save LIST ID     the definition file's settings saved as the list's copy
//   report-tool [--reports DIR] load LIST ID OUT the definition and the list's copy: bytes 0-2885
//   report-tool [--reports DIR] run ID --list LIST [--answer N=TEXT]... [--out JOB.xml]
//               [--printer NAME [--driver D] [--output FILE]] [--form-3526 OK|Cancel]
//                                                the report run as the print dialog runs it, unasked (the
//                                                answers saved to the list's copy first): printed, and/or
//                                                its job written to JOB.xml; "result -1" and no job when it
//                                                was cancelled or found no records; --form-3526 answers the
//                                                Form 3526 dialog over the statement the list holds
//   report-tool [--reports DIR] run-all --list LIST --out DIR
//                                                every catalog report unasked to DIR/<ID>.pdf (labels
//                                                .csv): ID<TAB>printed<TAB>PAGES, ID<TAB>no records,
//                                                ID<TAB>skipped<TAB>WHY (a statement without its USPS
//                                                rate file) or ID<TAB>error<TAB>MESSAGE; exit 0 only
//                                                without errors
//   report-tool [--reports DIR] series LIST ROUTINE SUBDIVISION MM/DD/YYYY [SET]
//                                                the routine series archived under the date: ID<TAB>
//                                                REPORT_TYPE<TAB>line count per archive row written
//   report-tool [--reports DIR] reprint LIST ARCHIVE_ID --printer NAME [--label SUBSCRIBER_ID]
//               [--driver D] [--output FILE]     an archive row printed again
//   report-tool fields LIST ADDRESS_ID...        each subscriber loaded: "# ID", then SYMBOL<TAB>VALUE of
//                                                every Address field and the rate (Gif16, Gif17[n]..Gif20[n])
//   report-tool [--reports DIR] gather ID --list LIST [--answer N=TEXT]... [--date MM/DD/YYYY] [--close MM/DD/YYYY]
//               [--totals ROW,COLUMN,DATEDEF]    one gathering run: result, source, key<TAB>id per row
//                                                (or the finished lines of totals and insert lists)
//   report-tool print JOB --engine report|label|renewal --printer NAME [--driver D] [--output FILE] [--fo]
//                                                one print job through the printing data module:
//                                                "SUCCESS." or the error text (exit 0 only on success)
//
// --reports replaces the program folder's reports/. A failure prints its
// text and exits 1; wrong arguments, or standard output that cannot be
// written (the reason on standard error), exit 2. Every file is written beside
// its name and put in place whole (vxos::StagedOutput); an end signal
// (SIGTERM, SIGINT, SIGHUP) ends the run with 128 + n and the previous
// outputs, or, once an output is in place, refuses the later ones.
#include "platform/fb/VxFBEngine.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "platform/os/OutputGate.h"
#include "platform/os/StagedOutput.h"
#include "platform/os/StandardOutput.h"
#include "tools/report-tool/FieldsCommand.h"
#include "tools/report-tool/GatherCommand.h"
#include "tools/report-tool/PrintCommand.h"
#include "tools/report-tool/RunCommand.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: report-tool [--reports DIR] symbols | code WORD... | image FILE OUT | catalog | "
                         "save LIST ID | load LIST ID OUT | run ID --list LIST [--answer N=TEXT]... [--out JOB.xml] "
                         "[--printer NAME [--driver D] [--output FILE]] [--form-3526 OK|Cancel] | "
                         "run-all --list LIST --out DIR | "
                         "series LIST ROUTINE SUBDIVISION MM/DD/YYYY [SET] | "
                         "reprint LIST ARCHIVE_ID --printer NAME [--label SUBSCRIBER_ID] [--driver D] [--output F] | "
                         "fields LIST ADDRESS_ID... | "
                         "gather ID --list LIST [--answer N=TEXT]... [--date MM/DD/YYYY] [--close MM/DD/YYYY] "
                         "[--totals ROW,COLUMN,DATEDEF] | "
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
    vxos::StagedOutput out(file);
    out.Write(bytes, count);
    out.Commit();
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

int RunCommand(std::vector<std::string> args)
{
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
            if (!RunRunCommand(args))
                return Usage();
        } else if (command == "run-all") {
            const int status = RunRunAllCommand(args);
            return status == 2 ? Usage() : status;
        } else if (command == "series") {
            if (!RunSeriesCommand(args))
                return Usage();
        } else if (command == "reprint") {
            if (!RunReprintCommand(args))
                return Usage();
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

}  // namespace

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    // Before any thread: no end signal reaches the database engine.
    vxos::EndRunOnEndSignals();
    vxos::CheckStandardOutput();
    PrepareEmbeddedEngine();
    return vxos::ExitStatusOfRun(vxos::FinishStandardOutput(RunCommand(std::vector<std::string>(argv + 1, argv + argc))));
}
