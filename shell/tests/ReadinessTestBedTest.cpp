// The readiness test bed against the service stand-in: a run whose tests all
// pass sends test.log and records User.AllTestsOK; a failed check or a test
// that raises counts as failed and keeps it false even when the log is sent;
// a cancel refuses the later tests and sends nothing; a refused upload only
// changes the results line. The self-tests of the validation rules, the
// dates and the URI parser run for real.
#include "online/http/TVxHttpUtilUnitTest.h"
#include "online/tasks/TVxOnlineService.h"

#include "base/VxException.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxUserData.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/testbed/TMyStatusListener.h"
#include "shell/testbed/TPfmTestBed.h"
#include "shell/testbed/TVxDataValidationUnitTest.h"
#include "shell/testbed/TVxDateTimeUnitTest.h"

#include "online/tests/ServiceStandIn.h"
#include "session/tests/SessionListSupport.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

// Seven tests in the place of the bed's list tests; `body` decides the
// fourth (the servicing's place).
class TListStepsCase : public TTestCase {
public:
    // Publishes seven tests in a fixed order: three empty ones, then `body`, then three more empty
    // ones. With the three tests the other suite members add, a run counts 10. What `body` does
    // can therefore still affect three later tests.
    explicit TListStepsCase(std::function<void()> body) : TTestCase("TfmTestBedUnitTest")
    {
        for (const char* name : {"RestoreListTest", "OpenListTest", "AutoBackupTest"}) Publish(name, [] {});
        Publish("ServiceListTest", std::move(body));
        for (const char* name : {"CloseIssueTest", "SendListTest", "CloseListTest"}) Publish(name, [] {});
    }
};

class ReadinessTestBedTest : public ::testing::Test {
protected:
    QApplication& app = App();
    ListModules modules;
    AnsweredBoxes boxes;
    onlinetest::TServiceStandIn service{modules.home / "service"};
    std::unique_ptr<TVxOnlineService> online;
    std::unique_ptr<TPfmTestBed> bed;

    void SetUp() override
    {
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
        service.Configure();
        online = std::make_unique<TVxOnlineService>(nullptr);
        // Only a raw pointer is handed out; `online` keeps ownership, so TearDown must clear this
        // before the object goes.
        NeighbourServices().online = online.get();
        // A static hook that outlives the fixture, which is why TearDown empties it again.
        TPfmTestBed::MakeHttpUtilUnitTest = [] { return std::make_unique<TVxHttpUtilUnitTest>(); };
        bed = std::make_unique<TPfmTestBed>();
    }
    void TearDown() override
    {
        // The bed goes first, while the hook and the online service it was built with still exist.
        bed.reset();
        TPfmTestBed::MakeHttpUtilUnitTest = {};
        NeighbourServices().online = nullptr;
        online.reset();
        ClearRegisteredTests();
    }

    // The readiness suite with the list tests replaced by `listSteps`.
    void RegisterSuite(std::function<void()> listSteps)
    {
        // Called once per case in the failure test, under the same name each time; the totals
        // there stay at 10, so a second registration does not add to the first.
        auto suite = std::make_unique<TTestSuite>(TPfmTestBed::kSuiteName);
        suite->Add(std::make_unique<TVxDataValidationUnitTest>());
        suite->Add(std::make_unique<TVxDateTimeUnitTest>());
        suite->Add(std::make_unique<TVxHttpUtilUnitTest>());
        // Added last: the three self-tests have already run when the list steps begin, which the
        // counts after a cancel rely on.
        suite->Add(std::make_unique<TListStepsCase>(std::move(listSteps)));
        RegisterTest(TPfmTestBed::kRegisteredName, std::move(suite));
    }
    // Shows the bed; its run starts by itself and ends with a results line.
    void Run()
    {
        bed->show();
        // The turn limit makes a run that never reaches its results line fail below, showing the
        // label's text, instead of looping forever. The assertion leaves only this helper; the
        // calling test continues with its own checks.
        for (int turn = 0; turn < 200000 && !Ended(); ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        ASSERT_TRUE(Ended()) << Text("lblResults");
    }
    bool Ended() const
    {
        // The run has ended once the line is neither empty, nor starts with "Running", nor is the
        // exact sending message. A new interim message in the bed must be added here, or Run would
        // return too early.
        const std::string results = Text("lblResults");
        return results.rfind("Running", 0) != 0 && results != "Sending the test results to Vextorial..." &&
               !results.empty();
    }
    std::string Text(const char* label) const
    {
        // `label` is the Qt object name; it must match a QLabel inside the bed, as the result is
        // dereferenced directly.
        return bed->findChild<QLabel*>(label)->text().toStdString();
    }
    bool FinishEnabled() const { return bed->findChild<QPushButton*>("btnFinish")->isEnabled(); }
    bool FailedInRed() const
    {
        return bed->findChild<QLabel*>("lblFailed")->palette().color(QPalette::WindowText) == QColor(Qt::red);
    }
    std::string TestLog() const { return ReadFile(modules.home / "lists/test.log"); }
    std::string SentLogs() const
    {
        // The folder may not exist when nothing was sent, so that case gives an empty string,
        // which the cancel test compares against.
        const std::string folder = service.dir + "/spool/5/support";
        return fs::exists(folder) ? Listing(folder) : std::string();
    }
};

TEST_F(ReadinessTestBedTest, ARunWhereEveryTestPassesSendsTheLogAndRecordsIt)
{
    // Set to true beforehand so that the false expected after the run can only come from the run.
    SetConfigBool("User.Update.Update on Exit", true);
    RegisterSuite([] {});
    Run();
    EXPECT_EQ(Text("lblPassed"), "10 of 10 tests passed");
    EXPECT_EQ(Text("lblFailed"), "0 tests failed");
    EXPECT_FALSE(FailedInRed());
    EXPECT_EQ(Text("lblSkipped"), "0 tests skipped");
    EXPECT_EQ(Text("lblResults"), "The test results have been sent to Vextorial.");
    EXPECT_EQ(Text("lblFinalResults"), "All Tests Passed Successfully");
    EXPECT_TRUE(GetConfigBool("User.AllTestsOK"));
    // What the start after "-VXRT" reads to keep the program open.
    EXPECT_TRUE(GetConfigBool("User.AllTestsPassed"));
    EXPECT_FALSE(GetConfigBool("User.Update.Update on Exit"));
    EXPECT_TRUE(FinishEnabled());
    EXPECT_NE(SentLogs().find("test.log"), std::string::npos) << SentLogs();

    const std::string log = TestLog();
    // Position 0 means the log begins with this line, so nothing from before the run precedes it.
    EXPECT_EQ(log.rfind("Started tests...\n", 0), 0u) << log;
    EXPECT_NE(log.find("ParseURITests started...\nPassed\nParseURITests ended\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Done with tests.\n"), std::string::npos);
}

TEST_F(ReadinessTestBedTest, AFailedCheckOrARaisingTestCountsAsFailedAndKeepsAllTestsOKFalse)
{
    struct Case {
        std::function<void()> body;
        std::string logLine;
    };
    const Case cases[] = {
        {[] { TTestCase::Check(false, "Failed to service test list"); }, "Failed to service test list"},
        {[] { throw EVxException("The list is gone."); }, "EVxException: The list is gone."},
    };
    for (const Case& c : cases) {
        // Reset on each pass, as the case before left it false; the false checked below then shows
        // that this run wrote it.
        SetConfigBool("User.AllTestsOK", true);
        RegisterSuite(c.body);
        Run();
        // Three self-tests and six empty list tests pass, 3 + 6 = 9; only the body fails.
        EXPECT_EQ(Text("lblPassed"), "9 of 10 tests passed");
        EXPECT_EQ(Text("lblFailed"), "1 test failed");
        EXPECT_TRUE(FailedInRed());
        EXPECT_EQ(Text("lblSkipped"), "0 tests skipped");
        // Sent, but the run did not pass.
        EXPECT_EQ(Text("lblResults"), "The test results have been sent to Vextorial.");
        EXPECT_EQ(Text("lblFinalResults"), "...");
        EXPECT_FALSE(GetConfigBool("User.AllTestsOK"));
        EXPECT_FALSE(GetConfigBool("User.AllTestsPassed"));
        EXPECT_FALSE(bed->Listener()->TestOK());
        // The two failures are logged differently: a failed check gives its bare message, a raised
        // exception has its class name in front. No "Passed" line may stand between start and end.
        EXPECT_NE(TestLog().find("ServiceListTest started...\n" + c.logLine + "\nServiceListTest ended\n"),
                  std::string::npos)
            << TestLog();
        bed->hide();
        // A bed runs when it is shown, so each case gets a new one with fresh counts.
        bed = std::make_unique<TPfmTestBed>();
    }
}

TEST_F(ReadinessTestBedTest, ACancelRefusesTheLaterTestsAndSendsNothing)
{
    // The cancel comes from inside the fourth list test, which then returns normally and still
    // counts as passed: 3 self-tests + 3 empty tests + this one = 7, leaving 3 skipped.
    RegisterSuite([this] { bed->StatusDialog().SetIsCancelled(true); });
    Run();
    EXPECT_EQ(Text("lblResults"), "You canceled the tests.");
    EXPECT_EQ(Text("lblPassed"), "7 of 10 tests passed");
    EXPECT_EQ(Text("lblSkipped"), "3 tests skipped");
    // No test failed here, yet skipped tests are enough to keep the value false.
    EXPECT_FALSE(GetConfigBool("User.AllTestsOK"));
    EXPECT_FALSE(FinishEnabled());
    EXPECT_EQ(SentLogs(), "");
    EXPECT_NE(TestLog().find("Done with tests."), std::string::npos);
}

TEST_F(ReadinessTestBedTest, ARefusedUploadOnlyChangesTheResultsLine)
{
    // Written before Run, because the upload follows the tests without further action.
    service.Write("answers/pre_send_support", "REFUSED\n");
    RegisterSuite([] {});
    Run();
    EXPECT_EQ(Text("lblResults"), "Unable to send the test results to Vextorial.");
    EXPECT_EQ(Text("lblPassed"), "10 of 10 tests passed");
    // The success text needs both a full pass and a sent log; here the second is missing, in the
    // failure test the first.
    EXPECT_EQ(Text("lblFinalResults"), "...");
    // The value of the run itself stays.
    EXPECT_TRUE(GetConfigBool("User.AllTestsOK"));
    EXPECT_TRUE(FinishEnabled());
}

}  // namespace
