// report-tool print.
#include "tools/report-tool/PrintCommand.h"

#include "platform/os/Paths.h"
#include "platform/os/StandardOutput.h"
#include "platform/ui/MessageBox.h"
#include "printing/module/TPdmPrinting.h"

#include <unistd.h>

#include <cstdio>
#include <exception>

namespace {

// Turns the command line into one print job and runs it on one of the printing module's three
// engines. The arguments are checked before the module is created; the chosen engine is then
// configured, opened, fed by a parser and closed. Failure travels as text, where an empty string
// means success, and that text decides both the result line and the exit status.
struct TPrintArguments {
    std::string Job, Engine, Printer, Driver, Output;
    bool Fo = false;
};

// Scanning starts at 1, past the command word. An option given last without its value matches no
// branch and gives false, as does a second bare word. A value is taken as it stands, even if it
// begins with a dash, and a repeated option keeps its last value. Driver and output may stay
// empty.
bool ParsePrint(const std::vector<std::string>& args, TPrintArguments& print)
{
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--engine" && hasValue)
            print.Engine = args[++i];
        else if (arg == "--printer" && hasValue)
            print.Printer = args[++i];
        else if (arg == "--driver" && hasValue)
            print.Driver = args[++i];
        else if (arg == "--output" && hasValue)
            print.Output = args[++i];
        else if (arg == "--fo")
            print.Fo = true;
        else if (!arg.empty() && arg[0] != '-' && print.Job.empty())
            print.Job = arg;
        else
            return false;
    }
    return !print.Job.empty() && !print.Printer.empty() &&
           (print.Engine == "report" || print.Engine == "label" || print.Engine == "renewal");
}

// Any name other than the two tested gives the report engine, so ParsePrint must have checked the
// name first. The engine belongs to the module and must not outlive it.
TPrintEngine& EngineOf(TPdmPrinting& printing, const std::string& name)
{
    return name == "label" ? printing.LabelPrintEngine1
           : name == "renewal" ? printing.RenewalPrintEngine1
                               : printing.ReportPrintEngine1;
}

// Runs the job in the report runner's order; the failure text, empty on
// success.
std::string RunJob(TPdmPrinting& printing, TPrintEngine& engine, const TPrintArguments& print)
{
    // When opening fails, nothing is parsed and EndDocument is not called.
    if (!engine.OpenPrinter())
        return "The output file " + print.Output + " cannot be replaced.";
    std::string failure;
    // A driver error skips the parsing but still reaches EndDocument below.
    if (engine.LastError != 0) {
        failure = "The printer driver \"" + engine.PrinterDriver + "\" cannot be selected (" +
                  std::to_string(engine.LastError) + ").";
    } else {
        // The cast gives both branches one base type, so the reference binds to the module's own
        // parser.
        TvxParser& parser = print.Fo ? static_cast<TvxParser&>(printing.FoParser1) : printing.XMLParser1;
        try {
            parser.SetPrintEngine(&engine);
            engine.SetDocumentName(print.Job);
            parser.ParseFile(print.Job);
        } catch (const EvxPrintEngineException& e) {
            failure = e.what();
        }
    }
    try {
        engine.EndDocument();
    } catch (const EvxPrintEngineException& e) {
        // The first failure wins: an error while closing is reported only if parsing raised none.
        if (failure.empty())
            failure = e.what();
    }
    return failure;
}

}  // namespace

void ConfigurePrintEngine(TPrintEngine& engine, bool pageReports, const std::string& printer, const std::string& driver,
                          const std::string& output)
{
    engine.RawPrinter->PrinterName = printer;
    // Only "--engine report" gives 2 here; label and renewal give 1.
    engine.PageLayoutKind = pageReports ? 2 : 1;
    engine.SetPrintFile(output);
    engine.PrinterDriver = driver.empty() ? std::string("gdi") : driver;
    engine.Preview = false;
    engine.PopUpErrors = false;
}

int RunPrintCommand(const std::vector<std::string>& args)
{
    TPrintArguments print;
    if (!ParsePrint(args, print))
        return 2;
    // No one to answer boxes: warnings go to standard error, questions get No.
    vxui::ScopedMessageBoxAnswer answer([](const vxui::MessageBoxRequest& box) {
        std::fprintf(stderr, "report-tool: %s\n", box.text.c_str());
        return (box.buttons & vxui::mbNo) ? int(vxui::mrNo) : box.defaultResult;
    });
    // The library writes its own notes to standard output: they go to
    // standard error, the result line alone to standard output.
    std::FILE* results = vxos::StandardOutputAside();
    // Created after the box handler and so destroyed before it: boxes raised during its teardown
    // are still answered.
    TPdmPrinting printing;
    printing.DataModuleCreate(vxos::ProgramDir());
    printing.SetPopUpErrors(false);
    TPrintEngine& engine = EngineOf(printing, print.Engine);
    ConfigurePrintEngine(engine, print.Engine == "report", print.Printer, print.Driver, print.Output);
    const std::string failure = RunJob(printing, engine, print);
    std::fprintf(results, "%s\n", failure.empty() ? "SUCCESS." : failure.c_str());
    return failure.empty() ? 0 : 1;
}
