// Small print-job and XSL-FO documents for the tests, and running print-job.
#pragma once

#include "printengine/core/tests/PdfTools.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <string>

// A report job: the settings, then the body elements as given.
inline std::string reportJob(const std::string& body, const std::string& settings =
                                                          "<pagesize height=\"11\" width=\"8.5\"/>"
                                                          "<pagemargins top=\"0.25\" bottom=\"0.25\" left=\"0.25\" right=\"0.25\"/>"
                                                          "<fixed rows=\"66\" characters=\"96\"/>")
{
    return "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<printjob><report report=\"Test report\" list=\"Demo\">"
           "<settings>" + settings + "</settings>\n" + body + "</report></printjob>\n";
}

// A stylesheet that turns <tags><tag>text</tag>...</tags> into one flow per
// tag on a 4 x 2 in page master.
inline std::string tagStylesheet(const std::string& extra = "")
{
    return R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:fo="http://www.w3.org/1999/XSL/Format" xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:template match="/">
    <fo:root>)" + extra + R"(
      <fo:layout-master-set>
        <fo:simple-page-master master-name="tag" page-width="4in" page-height="2in"><fo:region-body/></fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="tag">
        <xsl:for-each select="/tags/tag">
          <fo:flow flow-name="xsl-region-body">
            <fo:block-container top="0.1in" left="0.1in" width="3in" height="0.5in">
              <fo:block font-family="Arial" font-size="12pt"><xsl:value-of select="."/></fo:block>
            </fo:block-container>
          </fo:flow>
        </xsl:for-each>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>
</xsl:stylesheet>
)";
}

// Tags named TAG01 ... for the stylesheet href, after an optional DOCTYPE.
inline std::string tagDocument(const std::string& href, int count, const std::string& doctype = "",
                               const std::string& firstTag = "")
{
    std::string xml = "<?xml version=\"1.0\"?>\n" + doctype + "<?xml-stylesheet type=\"text/xsl\" href=\"" + href +
                      "\"?>\n<tags><report name=\"Tray tags\" list=\"Demo\"/>";
    for (int i = 1; i <= count; ++i) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "TAG%02d", i);
        xml += "<tag>" + (i == 1 && !firstTag.empty() ? firstTag : std::string(tag)) + "</tag>";
    }
    return xml + "</tags>\n";
}

struct RunResult {
    int status = -1;
    std::string out;
};

// Runs a command line through the shell; its standard output and exit status.
inline RunResult runTool(const std::string& command)
{
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

inline std::string printJobTool() { return std::string(VX_PROGRAM_DIR) + "/print-job"; }

// The top-left corner (points) of each word of a PDF page, by its text.
struct Word {
    double x, y;
};
inline std::map<std::string, Word> wordsOnPage(const std::string& pdf, int page)
{
    const std::string xhtml = runCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                         " '" + pdf + "' - 2>/dev/null");
    std::map<std::string, Word> words;
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (std::sregex_iterator it(xhtml.begin(), xhtml.end(), word), end; it != end; ++it)
        words[(*it)[3]] = {std::stod((*it)[1]), std::stod((*it)[2])};
    return words;
}
