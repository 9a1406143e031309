#include "shell/testbed/VxPrintTestJobs.h"

const char* const kNotXmlTestLine = "This is not XML and will throw an exception...";

namespace {

std::string Line(const std::string& text) { return "<line>" + text + "</line>"; }

// Cells of a report line, tab-separated.
std::string Cells(const std::vector<std::string>& cells)
{
    std::string text;
    for (const std::string& cell : cells) text += (text.empty() ? "" : "\t") + cell;
    return text;
}

// The label's break attribute and barcode, by its number (1 to 27).
void LabelMarks(int n, std::string& breakValue, std::string& barcode)
{
    const std::string number = std::to_string(n);
    if (n == 1) breakValue = "false";
    if (n == 6 || n == 20) breakValue = "yes";
    if (n == 10) breakValue = "true";
    if (n == 27) breakValue = "no";
    if (n <= 5)
        barcode = "12345123" + number;
    else if (n <= 9)
        barcode = "1234512" + std::to_string(n + 30) + "12";
    else if (n == 10)
        barcode = "123451240";
    else if (n <= 19)
        barcode = "12345124" + std::to_string(n - 10) + "12";
    else if (n == 20)
        barcode = "12345125012";
    else
        barcode = "12345123412";
}

}  // namespace

std::vector<std::string> LabelTestJob()
{
    std::vector<std::string> job = {
        "<printjob>",
        "<labels>",
        "<settings>",
        "<print direction=\"east\" span=\"no\"/>",
        "<pagesize height=\"11.0\" width=\"3.75\"/>",
        "<pagemargins top=\"0.25\" bottom=\"0.25\" left=\"1.0\" right=\"0.25\"/>",
        "<labelsize width=\"3.25\" height=\"0.9375\"/>",
        "<labelspacing width=\"3.25\" height=\"0.9375\"/>",
        "</settings>",
    };
    for (int n = 1; n <= 27; ++n) {
        std::string breakValue, barcode;
        LabelMarks(n, breakValue, barcode);
        job.push_back(breakValue.empty() ? "<addresslabel>" : "<addresslabel break=\"" + breakValue + "\">");
        job.push_back(Line("KEY " + std::to_string(n)));
        job.push_back(Line("LINE 3"));
        job.push_back(Line("LINE 4"));
        job.push_back(Line("LINE 5"));
        job.push_back("<postnet barcode=\"" + barcode + "\"/>");
        job.push_back("</addresslabel>");
    }
    job.push_back("</labels>");
    job.push_back("</printjob>");
    return job;
}

std::vector<std::string> ReportTestJob()
{
    std::vector<std::string> job = {
        "<printjob>",
        "<report>",
        "<settings>",
        "<pagesize height=\"3.66\" width=\"8.5\"/>",
        "<pagemargins top=\"0.25\" bottom=\"0.25\" left=\"0.25\" right=\"0.25\"/>",
        "<columns count=\"2\" gutter=\"0.5\"/>",
        "<fixed rows=\"18\" characters=\"80\"/>",
        "<header left=\"Left Header\" center=\"Center Header\" right=\"Right Header\" all=\"false\" rule=\"0\"/>",
        "<footer left=\"Left Footer\" center=\"Page%2p\" right=\"Right Footer\" all=\"true\" rule=\"yes\"/>",
        "</settings>",
        "<tabs first=\"0.75\" last=\"3.75\" interval=\"0.75\"/>",
        "<heading>" + Cells({"1", "2A", "3A1", "4A1A"}) + "</heading>",
        "<heading>" + Cells({"-", "--", "---", "----"}) + "</heading>",
    };
    for (int n = 1; n <= 25; ++n) job.push_back(Line("T" + std::to_string(n)));
    for (const char* text : {"Te", "Tex", "Text"}) job.push_back(Line(text));
    job.push_back("<line/>");
    job.push_back("<heading>" + Cells({"N", "Ne", "New", "New4", "New5A"}) + "</heading>");
    job.push_back("<heading>" + Cells({"-", "--", "---", "----", "----B"}) + "</heading>");
    for (int n = 1; n <= 25; ++n) job.push_back(Line("Text5" + std::to_string(n)));
    for (const char* text : {"Text6", "Text7", "Text8", "Text9"}) job.push_back(Line(text));
    job.push_back("</report>");
    job.push_back("</printjob>");
    return job;
}
