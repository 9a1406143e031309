// Times print-job on two large jobs, each run a process of its own so that
// its peak memory is its own:
//   - a 100,000-line fixed report printed whole to a PDF file, then only its
//     pages 1000-1010;
//   - 2,000 tray tags (XML with a stylesheet) printed through the XSL-FO front
//     end, beside xsltproc transforming the same document alone.
//   - postal labels written to split LB2 files, 5,000 and 50,000 of them, and
//     printed 30 to a letter sheet to a PDF file, 50,000 and 100,000 of them
//     (the peak should not grow with the count);
//   - a 300-field form package whose formulas are chained 50 deep, stamped,
//     and its values evaluated in the process (passes and time);
//   - a 500-page report written as dot-matrix printer bytes to a file, beside
//     the same report printed to a PDF file.
// Prints one line per run: seconds of wall time and peak resident megabytes.
#include "printengine/jobs/FormValue.h"
#include "testsupport/VxTempFolder.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {
const std::string programDir = VX_PROGRAM_DIR;

std::string reportJob(int lines)
{
    std::string job = "<?xml version=\"1.0\"?>\n<printjob><report report=\"Bench\"><settings>"
                      "<pagesize height=\"11\" width=\"8.5\"/>"
                      "<pagemargins top=\"0.25\" bottom=\"0.25\" left=\"0.25\" right=\"0.25\"/>"
                      "<header center=\"Bench report\"/><footer right=\"Page%2p\" all=\"yes\"/>"
                      "<fixed rows=\"66\" characters=\"96\"/></settings>\n<tabs first=\"1\" last=\"7\" interval=\"1\"/>\n";
    for (int i = 1; i <= lines; ++i)
        job += "<line><![CDATA[" + std::to_string(i) + "\tSubscriber name " + std::to_string(i % 977) +
               "\t123 Main Street\tSpringfield IL 62701]]></line>\n";
    return job + "</report></printjob>\n";
}

std::string tagStylesheet()
{
    return R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:template match="/">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="tag" page-width="4in" page-height="2in"><fo:region-body/></fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="tag">
        <xsl:for-each select="/tags/tag">
          <fo:flow flow-name="xsl-region-body">
            <fo:block-container top="0.1in" left="0.1in" width="3.5in" height="0.3in">
              <fo:block font-family="Arial" font-size="14pt"><xsl:value-of select="dest"/></fo:block>
            </fo:block-container>
            <fo:block-container top="0.5in" left="0.1in" width="3.5in" height="0.3in">
              <fo:block font-family="Arial" font-size="10pt"><xsl:value-of select="content"/></fo:block>
            </fo:block-container>
            <fo:block-container top="1.0in" left="0.1in" width="3.5in" height="0.5in">
              <fo:block font-family="Arial" font-size="10pt"><xsl:value-of select="code"/></fo:block>
            </fo:block-container>
          </fo:flow>
        </xsl:for-each>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>
</xsl:stylesheet>
)";
}

std::string tagDocument(const std::string& stylesheet, int tags)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"" + stylesheet + "\"?>\n<tags>";
    for (int i = 1; i <= tags; ++i) {
        char code[40];
        std::snprintf(code, sizeof code, "%09d %09d %06d", i, 270000 + i, i % 1000);
        xml += "<tag><dest>SCF SPRINGFIELD IL 627</dest><content>PER FLTS 5D " + std::to_string(i) +
               "</content><code>" + code + "</code></tag>\n";
    }
    return xml + "</tags>\n";
}

std::string postalLabels(int labels)
{
    std::string job;
    for (int i = 1; i <= labels; ++i) {
        const std::string n = std::to_string(i);
        job += "<postallabel automation=\"yes\"><break>#</break><subscriber>" + n + "</subscriber><expires>2027-01</expires>"
               "<package>" + std::to_string(i / 40) + "</package><sack>" + std::to_string(i / 800) + "</sack>"
               "<name>SUBSCRIBER " + n + "</name><address>" + n + " MAIN ST</address><city>SPRINGFIELD</city>"
               "<state>IL</state><zip5>62701</zip5><plus4>1234</plus4><dp>01</dp><postnet>62701123401</postnet>"
               "<imbcid>00</imbcid><imstid>270</imstid><immid>123456</immid><imsn>" + std::to_string(200000000 + i) +
               "</imsn><section>" + std::to_string(1 + i % 5) + "</section></postallabel>\n";
    }
    return job;
}

std::string postalJob(int labels)
{
    return "<?xml version=\"1.0\"?>\n<printjob><labels>\n" + postalLabels(labels) + "</labels></printjob>\n";
}

// The 30-up address sheet of 2 5/8 x 1 in labels.
std::string postalSheetJob(int labels)
{
    return "<?xml version=\"1.0\"?>\n<printjob><labels><settings><pagesize height=\"11\" width=\"8.5\"/>"
           "<pagemargins top=\"0.5\" bottom=\"0.5\" left=\"0.1875\" right=\"0.1875\"/>"
           "<labelsize width=\"2.625\" height=\"1\"/><labelspacing width=\"2.75\" height=\"1\"/>"
           "<labelmargins top=\"0.06\" bottom=\"0.04\" left=\"0.12\" right=\"0.08\"/></settings>\n" +
           postalLabels(labels) + "</labels></printjob>\n";
}

// Six chains of 50 fields; each field adds 1 to the field after it in name
// order, so every pass resolves one link of each chain.
std::vector<std::pair<std::string, std::string>> chainedFields()
{
    std::vector<std::pair<std::string, std::string>> fields;
    for (int chain = 0; chain < 6; ++chain)
        for (int link = 0; link < 50; ++link) {
            char name[16], next[16];
            std::snprintf(name, sizeof name, "c%d_%02d", chain, link);
            std::snprintf(next, sizeof next, "c%d_%02d", chain, link + 1);
            fields.emplace_back(name, link == 49 ? "1.25" : "=@ROUND(" + std::string(next) + "+1,2)");
        }
    return fields;
}

std::string formLayout()
{
    std::string layout = "<layout>";
    int row = 0;
    for (const auto& [name, expression] : chainedFields()) {
        const double top = 0.5 + 0.2 * (row % 50);
        const double left = 0.3 + 1.3 * (row / 50);
        layout += "<field name=\"" + name + "\" page=\"1\" top=\"" + std::to_string(top) + "\" bottom=\"" +
                  std::to_string(top + 0.15) + "\" left=\"" + std::to_string(left) + "\" right=\"" +
                  std::to_string(left + 1.2) + "\" value=\"" + expression + "\"/>";
        ++row;
    }
    return layout + "</layout>";
}

void evaluateChains()
{
    const auto start = std::chrono::steady_clock::now();
    ValueTable table;
    for (const auto& [name, expression] : chainedFields())
        table.insert(Value(name, expression), false);
    const bool waiting = table.evaluateAll();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    table.find("c0_00");
    std::printf("%-48s %8.3f s %5d passes  c0_00=%s%s\n", "300 fields chained 50 deep, evaluated", seconds,
                table.passCount(), table.current().getText().c_str(), waiting ? " (unfinished)" : "");
    std::fflush(stdout);  // before the next child inherits the buffer
}

// Writes a generated job file from a child process: a forked child starts
// with its parent's peak memory, so the bench itself keeps its peak small.
std::string writeInChild(const VxTempFolder& folder, const std::string& name, std::string (*generate)(int), int count)
{
    const pid_t child = fork();
    if (child == 0) {
        folder.Write(name, generate(count));
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return folder.File(name);
}

// Runs the command (argument vector, output to outFile) and prints its time
// and peak memory.
void timed(const std::string& label, const std::vector<std::string>& command, const std::string& outFile)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The result lines to a file; the library's diagnostic lines dropped.
        if (!std::freopen(outFile.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(127);
        std::vector<char*> argv;
        for (const std::string& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-48s %8.2f s %8.1f MB  exit %d\n", label.c_str(), seconds, usage.ru_maxrss / 1024.0,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::fflush(stdout);
}
}  // namespace

int main()
{
    VxTempFolder folder;
    const std::string report = writeInChild(folder, "report.xml", reportJob, 100000);
    const std::string sheet = folder.Write("tags.xsl", tagStylesheet());
    const std::string tags = folder.Write("tags.xml", tagDocument(sheet, 2000));
    const std::string printJob = programDir + "/print-job";
    const std::string log = folder.File("log.txt");

    timed("print-job: 100,000-line report, all pages", {printJob, "--output", "file:" + folder.File("r.pdf"), report}, log);
    timed("print-job: 100,000-line report, pages 1000-1010",
          {printJob, "--pages", "1000-1010", "--output", "file:" + folder.File("p.pdf"), report}, log);
    timed("print-job --fo: 2,000 tray tags", {printJob, "--fo", "--output", "file:" + folder.File("t.pdf"), tags}, log);
    timed("xsltproc alone: the same 2,000 tray tags", {"/usr/bin/xsltproc", sheet, tags}, folder.File("tags.fo"));

    for (int labels : {5000, 50000}) {
        const std::string job = writeInChild(folder, "postal.xml", postalJob, labels);
        timed("print-job LB2N: " + std::to_string(labels) + " postal labels",
              {printJob, "--driver", "LB2N", "--output", folder.File("out.lb2"), job}, log);
    }
    for (int labels : {50000, 100000}) {
        const std::string job = writeInChild(folder, "sheets.xml", postalSheetJob, labels);
        timed("print-job PDF: " + std::to_string(labels) + " postal labels, 30 a sheet",
              {printJob, "--output", "file:" + folder.File("labels.pdf"), job}, log);
    }

    folder.Write("form/layout.xml", formLayout());
    const std::string package = folder.File("chained.zcf");
    timed("make-form-package: 300 fields", {programDir + "/make-form-package", folder.File("form"), package}, log);
    const std::string data = folder.Write("data.xml", "<data><datum name=\"c0_49\">2.5</datum></data>");
    timed("print-job --stamp: 300 fields chained 50 deep",
          {printJob, "--output", "file:" + folder.File("f.pdf"), "--stamp", package, "--data", data}, log);
    evaluateChains();

    // 62 lines a page under the header and footer: 500 pages.
    const std::string pages500 = writeInChild(folder, "report500.xml", reportJob, 31000);
    timed("print-job: 500-page report, dot-matrix bytes",
          {printJob, "--driver", "24-Pin Dot Matrix Printer", "--output", folder.File("r.bin"), pages500}, log);
    timed("print-job: the same 500 pages to PDF", {printJob, "--output", "file:" + folder.File("r500.pdf"), pages500}, log);
    return 0;
}
