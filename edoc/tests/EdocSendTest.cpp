// tools/edoc-send against the stand-in: what it prints and its exit status.
#include "CommunicatorStandIn.h"
#include "GoldenLog.h"
#include "MarketingFixture.h"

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

TResult RunEdocSend(const std::string& arguments)
{
    TResult result;
    FILE* pipe = ::popen((std::string(VX_EDOC_SEND) + " " + arguments + " 2>/dev/null").c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.out += buffer;
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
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
