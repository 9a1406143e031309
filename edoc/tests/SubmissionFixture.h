// The Reports dialog over a real list with its PostalOne! side installed
// against the communicator stand-in, and what the tests read back from the
// list's report archive after a send or a cancel.
#pragma once

#include "CommunicatorStandIn.h"

#include "edoc/session/EDocText.h"
#include "edoc/submission/TPrintReportsPostalOne.h"
#include "printing/tests/PrintReportsFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace edoctest {

// PostalOne!'s answers: one mailing group ID, one statement, 12.50 due.
extern const char* const kAnswers;

// How many of `lines` start with `head`.
int Starting(const TEDocLines& lines, const std::string& head);

class SubmissionFixture : public printingtest::PrintReportsFixture {
protected:
    std::unique_ptr<TCommunicatorStandIn> standIn;
    std::unique_ptr<TpdgMXEP> session;
    std::unique_ptr<TPrintReportsPostalOne> side;
    std::vector<std::string> automationLog;

    // The stand-in playing `scenario`, and the dialog's PostalOne! side talking to it.
    void StartStandIn(const std::string& scenario);
    // The dialog's PostalOne! side talking through `dialogSession`, its logs in `logFolder`.
    void StartSide(std::unique_ptr<TpdgMXEP> dialogSession, const std::string& logFolder);
    void TearDown() override;

    struct TRow {
        bool found = false, printed = false;
        TEDocLines lines;
    };
    // The first archive row matching `where`.
    TRow Row(const std::string& where);
    TRow Mailing(int archiveID) { return Row("POSTAL_REP_ARCHIVE_ID = " + std::to_string(archiveID)); }
    TRow Report(const std::string& reportID) { return Row("ALPHA_REPORT_ID = '" + reportID + "'"); }

    // Lines of the stand-in's record that hold `text`.
    int Received(const std::string& text) const { return CountLogLines(standIn->Received(), text); }
};

}  // namespace edoctest
