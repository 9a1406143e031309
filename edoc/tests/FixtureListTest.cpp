// make-edoc-fixture's lists as the eDoc tests and the demo start from them:
// one real close whose postage statement the program printed, and the Form
// 3526 report that cannot ask for its statement without a user.
#include "ProgramRun.h"

#include "foundation/system/VxUserData.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/tests/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using edoctest::RunProgram;
using edoctest::TRun;

class FixtureList : public ::testing::Test {
protected:
    sessiontest::TempHome home;
    std::string list = home / "lists/Edoc.zcl";

    void SetUp() override
    {
        std::filesystem::create_directories(home / "lists");
        // The verbs run as a calling tool runs them: no box waits for an answer.
        TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    }

    static std::string PdfText(const std::string& pdf)
    {
        std::string text;
        if (FILE* pipe = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                text.append(buffer, n);
            pclose(pipe);
        }
        return text;
    }

    // How many archive rows of `reportID` the list holds, and how many are printed.
    std::pair<int, int> ArchiveRows(const std::string& reportID) const
    {
        TVxFBDatabase db;
        db.DatabaseName = list;
        db.Connect();
        TVxFBTransaction tr(db);
        TVxFBQuery q(db, tr);
        q.SetSQL("select count(*), count(PRINTED_DATE) from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = :ID");
        q.ParamByName("ID").SetAsString(reportID);
        q.ExecQuery();
        const std::pair<int, int> rows {q.Fields(0).AsInteger(), q.Fields(1).AsInteger()};
        q.Close();
        tr.Commit();
        db.Disconnect();
        return rows;
    }
};

TEST_F(FixtureList, EndsWithItsMailingAndThePrintedStatement)
{
    const TRun made = RunProgram("make-edoc-fixture", {QString::fromStdString(list), "--entry-points", "1"});
    ASSERT_EQ(made.Exit, 0) << made.Output << sessiontest::ReadFile(home / "lists/Edoc.log");
    const std::string statement = home / "lists/Edoc-statement.pdf";
    ASSERT_TRUE(sessiontest::Exists(statement)) << made.Output;
    EXPECT_NE(PdfText(statement).find("PS Form 3541"), std::string::npos);
    EXPECT_EQ(ArchiveRows("ZX").first, 1);
    EXPECT_EQ(ArchiveRows("0K"), std::make_pair(1, 1));

    // The Form 3526 report asks in its dialog: unattended it stops, saying why.
    const std::string pdf = home / "out/3S.pdf";
    const TRun form = RunProgram("Roriravidev", {"print-report", QString::fromStdString(list), "3S",
                                          QString::fromStdString("file:" + pdf)});
    EXPECT_EQ(form.Exit, 1) << form.Output;
    EXPECT_NE(form.Output.find("Report 3S was not printed: The PS Form 3526 report takes its statement from the Form "
                               "3526 dialog; it is not printed in an unattended run."),
              std::string::npos)
        << form.Output;
    EXPECT_FALSE(sessiontest::Exists(pdf));
}

}  // namespace
