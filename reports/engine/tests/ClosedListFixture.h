// A list the program itself closed, for the suites that check what a close
// leaves and prints: a list made by a tool, `Roriravidev close-issue` in the
// Burn Test run mode, then `report-tool run-all` with the shipped
// definitions. The close is the slow part, so a suite makes one in its
// SetUpTestSuite and all its cases share it.
#pragma once

#include "testsupport/VxTempFolder.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace reporttest {

class ClosedListFixture {
public:
    // Points the temporary, settings, data and machine folders into a fresh
    // folder and sets the Burn Test run mode; `name` names the list file.
    explicit ClosedListFixture(const std::string& name);
    // Puts the environment back before the folder goes.
    ~ClosedListFixture();
    ClosedListFixture(const ClosedListFixture&) = delete;
    ClosedListFixture& operator=(const ClosedListFixture&) = delete;

    // The list made by tools/make-sample-list with that many subscribers.
    bool MakeSampleList(int subscribers);
    // The list made by tools/make-close-fixture.
    bool MakeCloseFixture();
    void Execute(const std::string& sql) const;
    void SetConfig(const std::string& key, const std::string& value) const;
    // The close of the list's issue; true when it exits well and leaves its
    // ok marker. The close's own log is kept as File("close.log"): the list's
    // log begins again with each program that opens the list.
    bool Close();
    // A program-folder tool run with `arguments`; its output goes to
    // File(output), or with no output named to the log, its errors to the
    // log. True when it exits with 0.
    bool RunTool(const std::string& arguments, const std::string& output = "") const;
    // report-tool run-all over the list, run from a folder other than the
    // program folder; its outcomes kept by report ID.
    void RunAll();
    // run-all ended with exit status 0.
    bool RunAllSucceeded() const { return runAllSucceeded_; }

    const std::string& ListFile() const { return list_; }
    std::string File(const std::string& name) const { return folder_.File(name); }
    // What the tools wrote to their error output, and the make and close output.
    std::string Log() const;
    // The first column of the query's rows, one a line.
    std::string Query(const std::string& sql) const;
    // run-all's outcome of the report: "printed\t1", "no records", "error ...".
    std::string Outcome(const std::string& id) const;
    // The text of run-all's PDF of the report (pdftotext -layout).
    std::string PdfText(const std::string& id) const { return PdfFileText(Output(id + ".pdf")); }
    // The text of a PDF (pdftotext -layout); empty when there is none.
    std::string PdfFileText(const std::string& pdf) const;
    // A file run-all wrote.
    std::string Output(const std::string& name) const { return folder_.File("out/" + name); }

private:
    VxTempFolder folder_;
    std::string list_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::map<std::string, std::string> outcomes_;
    bool runAllSucceeded_ = false;
};

// The pages of a PDF's text (pdftotext ends each with a form feed), blank
// ones left out.
std::vector<std::string> PdfPages(const std::string& text);

}  // namespace reporttest
