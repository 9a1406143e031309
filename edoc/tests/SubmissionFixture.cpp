#include "SubmissionFixture.h"

#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/run/TextReportRun.h"

#include <algorithm>

namespace edoctest {

const char* const kAnswers =
    "get Mailinggroupid MG0001\n"
    "get statementID 12345\n"
    "get totalPostageDue 12.5\n";

int Starting(const TEDocLines& lines, const std::string& head)
{
    // rfind from position 0 can match only at the start of the line.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& line) { return line.rfind(head, 0) == 0; }));
}

void SubmissionFixture::StartStandIn(const std::string& scenario)
{
    standIn = std::make_unique<TCommunicatorStandIn>(scenario);
    StartSide(DialogFor(*standIn), standIn->folder.Path());
}

void SubmissionFixture::StartSide(std::unique_ptr<TpdgMXEP> dialogSession, const std::string& logFolder)
{
    session = std::move(dialogSession);
    side = std::make_unique<TPrintReportsPostalOne>(*dialog, list, *session);
    side->LogFolder = logFolder + "/";
    side->AutomationLog = [this](const std::string& line) { automationLog.push_back(line); };
    side->Install();
}

void SubmissionFixture::TearDown()
{
    // The side was built on the session and the dialog, so it goes before both.
    side.reset();
    session.reset();
    PrintReportsFixture::TearDown();
}

SubmissionFixture::TRow SubmissionFixture::Row(const std::string& where)
{
    TVxFBTransaction tr(list.dbcList);
    TVxFBQuery q(list.dbcList, tr);
    q.SetSQL("select PRINTED_DATE, REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where " + where);
    q.ExecQuery();
    TRow row;
    if (!q.Eof()) {
        // No match leaves found false; a null REPORT_DATA leaves lines empty.
        row.found = true;
        row.printed = !q.FieldByName("PRINTED_DATE").IsNull();
        if (!q.FieldByName("REPORT_DATA").IsNull()) row.lines = LinesOfText(q.FieldByName("REPORT_DATA").AsString());
    }
    q.Close();
    tr.Commit();
    return row;
}

}  // namespace edoctest
