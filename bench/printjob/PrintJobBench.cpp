// Times print-job on two large jobs, each run a process of its own so that
// its peak memory is its own:
//   - a 100,000-line fixed report printed whole to a PDF file, then only its
//     pages 1000-1010;
//   - 2,000 tray tags (XML with a stylesheet) printed through the XSL-FO front
//     end, beside xsltproc transforming the same document alone;
//   - a 500-page report written as dot-matrix printer bytes to a file, beside
//     the same report printed to a PDF file.
// Prints one line per run: seconds of wall time and peak resident megabytes.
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
    const std::string report = folder.Write("report.xml", reportJob(100000));
    const std::string sheet = folder.Write("tags.xsl", tagStylesheet());
    const std::string tags = folder.Write("tags.xml", tagDocument(sheet, 2000));
    const std::string printJob = programDir + "/print-job";
    const std::string log = folder.File("log.txt");

    timed("print-job: 100,000-line report, all pages", {printJob, "--output", "file:" + folder.File("r.pdf"), report}, log);
    timed("print-job: 100,000-line report, pages 1000-1010",
          {printJob, "--pages", "1000-1010", "--output", "file:" + folder.File("p.pdf"), report}, log);
    timed("print-job --fo: 2,000 tray tags", {printJob, "--fo", "--output", "file:" + folder.File("t.pdf"), tags}, log);
    timed("xsltproc alone: the same 2,000 tray tags", {"/usr/bin/xsltproc", sheet, tags}, folder.File("tags.fo"));

    // 62 lines a page under the header and footer: 500 pages.
    const std::string pages500 = folder.Write("report500.xml", reportJob(31000));
    timed("print-job: 500-page report, dot-matrix bytes",
          {printJob, "--driver", "24-Pin Dot Matrix Printer", "--output", folder.File("r.bin"), pages500}, log);
    timed("print-job: the same 500 pages to PDF", {printJob, "--output", "file:" + folder.File("r500.pdf"), pages500}, log);
    return 0;
}
