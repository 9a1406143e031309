// tools/edoc-send against the stand-in: what it prints and its exit status.
#include "CommunicatorStandIn.h"
#include "GoldenLog.h"
#include "MarketingFixture.h"

#include "session/tests/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <sys/wait.h>
#include <string>

namespace {

struct TResult {
    int status = -1;
    std::string out;
};

TResult RunProgram(const std::string& program, const std::string& arguments)
{
    TResult result;
    FILE* pipe = ::popen((program + " " + arguments + " 2>/dev/null").c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.out += buffer;
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TResult RunEdocSend(const std::string& arguments)
{
    return RunProgram(VX_EDOC_SEND, arguments);
}

std::string Tool(const std::string& name)
{
    return std::string(VX_PROGRAM_DIR) + "/" + name;
}

int CountLines(const std::string& file, char kind)
{
    std::ifstream in(file);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += !line.empty() && line[0] == kind;
    return count;
}

}  // namespace

TEST(EdocSend, SendsAMailingFromItsFilesAndPrintsTheResults)
{
    TCommunicatorStandIn standIn("get Mailinggroupid MG0001\nget statementID 777\nget totalPostageDue 12\n");
    TEDocLines lines = fixture::PostageLines(fixture::TMailing{});
    lines.pop_back();  // edoc-send appends the end line itself
    std::string stats, labels;
    for (const std::string& line : lines) stats += line + "\n";
    for (const std::string& line : fixture::FullServiceLabels(4, 2)) labels += line + "\n";
    const std::string statsFile = standIn.folder.Write("stats.txt", stats);
    const std::string labelsFile = standIn.folder.Write("address-labels.txt", labels);
    const std::string logs = standIn.folder.Path();
    const std::string common = "--class P --stats " + statsFile + " --labels " + labelsFile + " --log-folder " + logs +
                               " --set TemPort=" + std::to_string(standIn.port) + " --set ProgressPauseMs=0";

    const TResult sent = RunEdocSend(common + " --set CRID=1234567 --set PublicationNumber=0042");
    EXPECT_EQ(sent.status, 0) << sent.out;
    EXPECT_EQ(sent.out, "MailingGroupID: MG0001\nStatement: L 1 777 12.00 92757900000000000000007776\nFailed: none\n");
    EXPECT_GT(CountLogLines(standIn.Received(), "set publicationnumber = 42"), 0);
    EXPECT_EQ(CountLogLines(standIn.Received(), "0042"), 0);
    EXPECT_EQ(CountLogLines(standIn.Received(), "logfile " + logs + "/zPerJavaCommand.log"), 1);
    EXPECT_EQ(CountLogLines(standIn.Received(), "shutdown "), 1);
    EXPECT_TRUE(std::ifstream(logs + "/zPerPasCommands.log").good());

    TCommunicatorStandIn rejecting("reply OpenMailingGroupRequest REJECT\n");
    const TResult rejected = RunEdocSend("--class P --stats " + statsFile + " --labels " + labelsFile +
                                         " --log-folder " + logs + " --set TemPort=" + std::to_string(rejecting.port));
    EXPECT_EQ(rejected.status, 1);
    EXPECT_NE(rejected.out.find("Failed: OpenFailed\n"), std::string::npos) << rejected.out;

    for (const std::string& bad : {common + " --set NoSuchField=1", common + " --set RetryLimit=ten",
                                   std::string("--class M --stats x --labels y --log-folder z"), common + " --stats"})
        EXPECT_EQ(RunEdocSend(bad).status, 2) << bad;
}

// A run that opened no mailing group, or sent no statement, sent nothing a
// user could rely on: it fails.
TEST(EdocSend, ARunWithoutAGroupOrAStatementFails)
{
    TEDocLines lines = fixture::PostageLines(fixture::TMailing{});
    lines.pop_back();  // edoc-send appends the end line itself
    std::string stats, headers, labels;
    for (const std::string& line : lines) {
        stats += line + "\n";
        if (line.empty() || (line[0] != '?' && line[0] != '>')) headers += line + "\n";
    }
    for (const std::string& line : fixture::FullServiceLabels(4, 2)) labels += line + "\n";
    const struct {
        const char* name;
        const char* scenario;
        bool withRecords;
        const char* flag;
    } cases[] = {
        {"no group id came back", "get statementID 777\nget totalPostageDue 12\n", true, "NoMailingGroupID"},
        {"no list in the statistics", "get Mailinggroupid MG0001\n", false, "NothingSent"},
    };
    for (const auto& c : cases) {
        TCommunicatorStandIn standIn(c.scenario);
        const std::string statsFile = standIn.folder.Write("stats.txt", c.withRecords ? stats : headers);
        const std::string labelsFile = standIn.folder.Write("address-labels.txt", labels);
        const TResult run = RunEdocSend("--class P --stats " + statsFile + " --labels " + labelsFile + " --log-folder " +
                                        standIn.folder.Path() + " --set TemPort=" + std::to_string(standIn.port) +
                                        " --set ProgressPauseMs=0");
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.out;
        EXPECT_NE(run.out.find(c.flag), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_EQ(run.out.find("Failed: none"), std::string::npos) << c.name << "\n" << run.out;
    }
}

TEST(EdocSend, SendsAMarketingMailMailingWithClassS)
{
    TCommunicatorStandIn standIn("get Mailinggroupid MG0002\nget statementID 4711\nget totalPostageDue 12\n");
    fixture::TMarketingMailing mailing;
    mailing.Flags = {{458, "Y"}};
    TEDocLines lines = fixture::MarketingPostageLines(mailing);
    lines.pop_back();  // edoc-send appends the end line itself
    std::string stats, labels;
    for (const std::string& line : lines) stats += line + "\n";
    for (const std::string& line : fixture::MarketingLabels(4, 2)) labels += line + "\n";
    const std::string logs = standIn.folder.Path();
    const TResult sent = RunEdocSend(
        "--class S --stats " + standIn.folder.Write("stats.txt", stats) + " --labels " +
        standIn.folder.Write("address-labels.txt", labels) + " --log-folder " + logs + " --set TemPort=" +
        std::to_string(standIn.port) + " --set ProgressPauseMs=0 --set CRID=1234567 --set MailerID6=123456" +
        " --set PermitNumber=777 --set PermitType=PI --set PermitZip4=100011234 --set CustomerGroupID=CG0002");
    EXPECT_EQ(sent.status, 0) << sent.out;
    EXPECT_EQ(sent.out, "MailingGroupID: MG0002\nStatement: L 1 4711 12.00 92757900000000000000047116\nFailed: none\n");
    EXPECT_EQ(CountLogLines(standIn.Received(), "logfile " + logs + "/zStdJavaCommand.log"), 1);
    std::ifstream in(logs + "/zStdPasCommands.log");
    std::vector<std::string> log;
    for (std::string line; std::getline(in, line);) log.push_back(line);
    ExpectGolden("marketing-edoc-send", MaskedLog(log));
}

// The whole way of a shopper's Marketing Mail: a list closed by the close
// fixture, its sort input sorted by presort-run into the files the close
// archives, and those sent with edoc-send: every document version gets its
// detail message and its statement.
TEST(EdocSend, SendsTheMarketingMailOfAShopperSortedFromAList)
{
    sessiontest::TempHome home;
    const std::string list = home / "Fixture.zcl", input = home / "shopper.txt", out = home / "out";
    ASSERT_EQ(RunProgram(Tool("make-close-fixture"), list + " 80 3").status, 0);
    ASSERT_EQ(RunProgram(Tool("close-sort-input"), list + " shopper " + input).status, 0);
    std::ifstream in(input);
    std::ofstream options(home / "input.options"), addresses(home / "input.addresses");
    bool records = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "[ADDRESS RECORDS]") records = true;
        else (records ? addresses : options) << line << "\n";
    }
    options.close();
    addresses.close();
    ASSERT_EQ(RunProgram(Tool("presort-run"), "--tables " + std::string(VX_PROGRAM_DIR) + " --options " + (home / "input.options") +
                                           " --addresses " + (home / "input.addresses") + " --out " + out)
                  .status,
              0);
    const int versions = CountLines(out + "/stats.txt", '>');
    ASSERT_GT(versions, 1);

    TCommunicatorStandIn standIn("get Mailinggroupid MG0003\nget statementID 555\nget totalPostageDue 31.4\n");
    const std::string logs = standIn.folder.Path();
    const TResult sent = RunEdocSend("--class S --stats " + out + "/stats.txt --labels " + out +
                                     "/address-labels.txt --log-folder " + logs + " --set TemPort=" +
                                     std::to_string(standIn.port) + " --set ProgressPauseMs=0 --set CRID=1234567" +
                                     " --set PermitNumber=777 --set PermitType=PI --set PermitZip4=100011234");
    EXPECT_EQ(sent.status, 0) << sent.out;
    EXPECT_NE(sent.out.find("Statement: L " + std::to_string(versions) + " 555 31.40 92757900000000000000005550\n"),
              std::string::npos)
        << sent.out;
    EXPECT_NE(sent.out.find("Failed: none"), std::string::npos) << sent.out;
    const std::vector<std::string> received = standIn.Received();
    EXPECT_EQ(CountLogLines(received, "start QualificationReportSummaryCreate"), 1);
    EXPECT_EQ(CountLogLines(received, "set TotalMessageCount = " + std::to_string(versions)), 1);
    EXPECT_EQ(CountLogLines(received, "start QualificationReportDetailCreate"), versions);
    EXPECT_EQ(CountLogLines(received, "start PostageStatementCreateRequest"), versions);
    EXPECT_EQ(CountLogLines(received, "set LastMessage = Yes"), 1);
    EXPECT_EQ(CountLogLines(received, "set formType = SM"), versions);
}
