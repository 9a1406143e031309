// The print-report verb of the program, run as a calling tool runs it: a
// sample list, the Burn Test run mode (no box waits for an answer), a
// `file:` printer. What it prints is read back from the PDF; what it could
// not print is in the list's log.
#include "foundation/system/VxUserData.h"
#include "session/tests/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

class PrintReportVerb : public ::testing::Test {
protected:
    sessiontest::TempHome home;

    std::string RunProgram(const std::string& program, const QStringList& arguments)
    {
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/" + program), arguments);
        if (!run.waitForFinished(180000)) {
            run.kill();
            run.waitForFinished();
            ADD_FAILURE() << program << " did not end";
        }
        return run.readAll().toStdString();
    }

    // The text of a PDF, through pdftotext.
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

    void SetUp() override
    {
        std::filesystem::create_directories(home / "lists");
        list = home / "lists/Demo.zcl";
        RunProgram("make-sample-list", {QString::fromStdString(list), "25"});
        ASSERT_TRUE(std::filesystem::exists(list));
        TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    }

    std::string list;
};

TEST_F(PrintReportVerb, PrintsTheSubscriberListToAFilePrinter)
{
    const std::string pdf = home / "out/02.pdf";
    std::filesystem::create_directories(home / "out");
    const std::string output =
        RunProgram("Roriravidev", {"print-report", QString::fromStdString(list), "02", QString::fromStdString("file:" + pdf)});
    ASSERT_TRUE(std::filesystem::exists(pdf)) << output << sessiontest::ReadFile(home / "lists/Demo.log");
    EXPECT_NE(PdfText(pdf).find("Total subscribers:"), std::string::npos);
    const std::string log = sessiontest::ReadFile(home / "lists/Demo.log");
    EXPECT_NE(log.find("Running print-report"), std::string::npos) << log;
    EXPECT_EQ(log.find("was not printed"), std::string::npos) << log;
}

TEST_F(PrintReportVerb, AnUnknownReportPrintsNothingAndSaysSo)
{
    const std::string pdf = home / "out/9Z.pdf";
    const std::string output =
        RunProgram("Roriravidev", {"print-report", QString::fromStdString(list), "9Z", QString::fromStdString("file:" + pdf)});
    EXPECT_FALSE(std::filesystem::exists(pdf));
    const std::string log = sessiontest::ReadFile(home / "lists/Demo.log");
    EXPECT_NE(log.find("Running print-report"), std::string::npos) << output << log;
    EXPECT_NE(log.find("Report 9Z was not printed"), std::string::npos) << output << log;
}

}  // namespace
