// A report program compiled from a small definition and run from the start
// state of a text report run, with a catalog entry of its own as the
// current report; the print job is left in ReportExecute.PrintJobLines.
#pragma once

#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/run/TextReportStart.h"
#include "reports/engine/tests/ReportTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reporttest {

// Template lines, print-field items and program lines of a definition.
inline std::string Sections(const std::vector<std::string>& templateLines, const std::string& fields,
                            const std::vector<std::string>& logic)
{
    std::string xml = "<Template>";
    for (const std::string& line : templateLines)
        xml += "<Item String=\"" + line + "\"/>";
    xml += "</Template>\n<Fields>" + fields + "</Fields>\n<Logic>";
    for (std::string line : logic) {
        for (std::size_t at = 0; (at = line.find_first_of("&<", at)) != std::string::npos; at += 4)
            line.replace(at, 1, line[at] == '&' ? "&amp;" : "&lt;");
        xml += "<Command Line=\"" + line + "\"/>";
    }
    return xml + "</Logic>\n";
}

// A print-field item: line, column, field, subscript, width, decimals, mask.
inline std::string Field(int line, int column, const std::string& field, const std::string& index, int width,
                         int decimals = 0, const std::string& mask = "")
{
    return "<Item Line=\"" + std::to_string(line) + "\" Column=\"" + std::to_string(column) + "\" Field=\"" + field +
           "\" IndexFieldOrValue=\"" + index + "\" IndexValue=\"0\" MaxLength=\"" + std::to_string(width) +
           "\" Decimals=\"" + std::to_string(decimals) + "\" EditMask=\"" + mask + "\"/>";
}

// Compiles the definition (header attributes in `extra`) as the entry's
// report into the image and prepares its program.
inline void LoadReport(const VxTempFolder& folder, const ReportCtrlFlds& entry, const std::string& sections,
                       const TAttributes& extra = {})
{
    TAttributes attributes = {{"AlphaReportID", entry.AlphaReportID}};
    attributes.insert(attributes.end(), extra.begin(), extra.end());
    CompileReportDefinition(folder.Write("qprprt.xml", DefinitionXml(attributes, sections)), ReportImage);
    PrepareReportProgram(ReportExecute, entry.AlphaReportID == "01");
}

// The printed lines of a job: those between the settings and the closing
// elements.
inline std::vector<std::string> PrintedLines(const TVxLines& job)
{
    std::vector<std::string> printed;
    bool inside = false;
    for (std::size_t i = 0; i + 2 < job.size(); ++i) {
        if (inside)
            printed.push_back(job[i]);
        inside = inside || job[i] == "</settings>";
    }
    return printed;
}

class ReportRunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReportExecute = TReportExecute();
        ReportExecute.Quiet = true;
        entry_.AlphaReportID = "3A";
        entry_.Name = "Test Report";
        entry_.Format = "LIST";
        entry_.CharactersPerInch = 12;
        entry_.LinesPerInch = 6;
        entry_.LinesPerPage = 66;
        entry_.CharactersPerLine = 80;
        CurrentReport = &entry_;
    }
    void TearDown() override { CurrentReport = nullptr; }

    // Compiles and prepares the definition; header attributes in `extra`.
    void Load(const std::string& sections, const TAttributes& extra = {}) { LoadReport(folder_, entry_, sections, extra); }

    // Runs the loaded program; gives the print job's lines between the
    // settings and the closing elements.
    std::vector<std::string> Run()
    {
        TReportExecute& x = ReportExecute;
        x.ReportTitleLine = entry_.Name;
        x.PrintJobLines = {PrintJobStartLine()};
        BeginTextReportRun(x);
        RunReportProgram(x);
        EndTextReportRun(x);
        return PrintedLines(x.PrintJobLines);
    }

    std::vector<std::string> RunProgram(const std::vector<std::string>& templateLines, const std::string& fields,
                                        const std::vector<std::string>& logic)
    {
        Load(Sections(templateLines, fields, logic));
        return Run();
    }

    // Element n (1-based) of the text array Rmf3.
    static std::string Rmf3(int n) { return ReadAreaText(MemoryFieldAddress(63, 18, n)); }
    static int Rmf4(int n) { return ReadInt16(MemoryFieldAddress(64, 20, n)); }
    static double Rmf2(int n) { return ReadDouble(MemoryFieldAddress(62, 16, n)); }

    static std::string Line(const std::string& text) { return "<line><![CDATA[" + text + "]]></line>"; }

    VxTempFolder folder_;
    ReportCtrlFlds entry_;
};

}  // namespace reporttest
