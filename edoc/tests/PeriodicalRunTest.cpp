// The Periodicals eDoc run against the stand-in: the command logs of whole
// runs compared with golden files (tracking ids and the prepared date
// masked), the Full-Service rules, message splits, the date switches and
// the values read back from PostalOne!.
#include "CommunicatorStandIn.h"
#include "GoldenLog.h"
#include "PeriodicalFixture.h"

#include "edoc/session/TpdgMXEP.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using fixture::TMailing;
using fixture::TSortLine;

namespace {

const char* const kAnswers =
    "get Mailinggroupid MG0001\n"
    "get statementID 12345\n"
    "get totalPostageDue 12.5\n"
    "get combinedmailingid CM0001\n";

struct TRun {
    std::unique_ptr<TCommunicatorStandIn> standIn;
    std::unique_ptr<TpdgMXEP> d;
};

TRun RunMailing(const TMailing& mailing, const TEDocLines& labels = {}, const std::string& scenario = kAnswers,
         const std::function<void(TpdgMXEP&)>& prepare = {})
{
    TRun run;
    run.standIn = std::make_unique<TCommunicatorStandIn>(scenario);
    run.d = DialogFor(*run.standIn);
    run.d->PostageLines = fixture::PostageLines(mailing);
    run.d->LabelLines = labels;
    // The last chance to change the dialog: postage lines and labels are already loaded and
    // nothing has been sent.
    if (prepare) prepare(*run.d);
    run.d->SendPeriodicals();
    return run;
}

}  // namespace

TEST(EDocPeriodicals, OneListIsOneMessageWithItsStatement)
{
    TMailing mailing;
    // The second record differs from the default in container kind, container code and in-county
    // pieces, so that one run covers both sorts of record in the golden file.
    TSortLine pallet = fixture::At(1, 999999, 2, 2);
    pallet.Pieces = 4;
    pallet.InCountyPieces = 3;
    pallet.ContainerCode = "ADDB";
    pallet.Kind = '5';
    mailing.Sort = {TSortLine{}, pallet};
    TRun run = RunMailing(mailing);
    TpdgMXEP& d = *run.d;
    EXPECT_EQ(d.MailingGroupID, "MG0001");
    EXPECT_FALSE(d.OpenFailed || d.QualificationFailed || d.ContainerBundleFailed || d.BundleFailed ||
                 d.StatementFailed);
    EXPECT_EQ(d.StatementKeys, TEDocLines{"L 1"});
    EXPECT_EQ(d.StatementIDs, TEDocLines{"12345"});
    EXPECT_EQ(d.StatementPostage, TEDocLines{"12.50"});
    // The id 12345 is padded with zeros behind 927579 to 25 digits, then a check digit follows.
    // Weights 3 and 1 in turn from the right give 33 for the id and 85 for the prefix, together
    // 118, so the digit is 2.
    EXPECT_EQ(d.StatementNumbers, TEDocLines{"92757900000000000000123452"});
    EXPECT_EQ(CountLogLines(d.CommandLog, "set LastMessage = Yes"), 1);
    ExpectGolden("one-list", MaskedLog(d.CommandLog));
}

// A list of only foreign pieces sends no detail message: the messages
// counted are those sent, and the last of them says so.
TEST(EDocPeriodicals, AListOfOnlyForeignPiecesIsNotCountedAsAMessage)
{
    TMailing mailing;
    // All three lists have a weight line, so list 2 drops out only because its pieces are foreign.
    // It stands in the middle, which leaves list 3 to carry "LastMessage = Yes".
    mailing.Lists = {1, 2, 3};
    TSortLine foreign = fixture::At(2, 999999, 2, 2);
    foreign.Level = "FRGN";
    mailing.Sort = {fixture::At(1, 999999, 1, 1), foreign, fixture::At(3, 999999, 3, 3)};
    TRun run = RunMailing(mailing);
    const TpdgMXEP& d = *run.d;
    EXPECT_FALSE(d.QualificationFailed);
    EXPECT_EQ(CountLogLines(d.CommandLog, "start QualificationReportDetailCreate"), 2);
    EXPECT_EQ(CountLogLines(d.CommandLog, "set TotalMessageCount = 2"), 1);
    EXPECT_EQ(CountLogLines(d.CommandLog, "set LastMessage = No"), 1);
    EXPECT_EQ(CountLogLines(d.CommandLog, "set LastMessage = Yes"), 1);
}

TEST(EDocPeriodicals, TwoCombinedListsShareOneCombinedMailing)
{
    TMailing mailing;
    mailing.Flags = {{324, "Y"}};
    mailing.Lists = {1, 2};
    // Both lists name combined list 2. Container 2 holds two bundles, so list 2 has two records
    // for one container.
    mailing.Sort = {fixture::At(1, 2, 1, 1), fixture::At(2, 2, 2, 2), fixture::At(2, 2, 2, 3)};
    TRun run = RunMailing(mailing);
    TpdgMXEP& d = *run.d;
    EXPECT_FALSE(d.StatementFailed);
    EXPECT_EQ(d.StatementKeys, (TEDocLines{"L 1", "L 2"}));
    EXPECT_EQ(CountLogLines(d.CommandLog, "start BeginCombinedMailingRequest"), 1);
    EXPECT_EQ(CountLogLines(d.CommandLog, "start EndCombinedMailingRequest"), 1);
    EXPECT_EQ(CountLogLines(d.CommandLog, "set combinedmailingid = CM0001"), 3);
    // One summary for both lists: one message, two version blocks.
    EXPECT_EQ(CountLogLines(d.CommandLog, "set TotalMessageCount = 1"), 1);
    // Each of the two version blocks states the total, hence two lines with the value 2.
    EXPECT_EQ(CountLogLines(d.CommandLog, "set TotalDocVersionWithPermitBlocksCount = 2"), 2);
    ExpectGolden("two-combined", MaskedLog(d.CommandLog));
}

TEST(EDocPeriodicals, FullServicePiecesSplitIntoMessagesAtBundleBoundaries)
{
    TMailing mailing;
    mailing.Flags = {{458, "Y"}};
    mailing.Sort = {TSortLine{}};
    // The flag in column 458 is joined here by the 'T' that the fixture writes in column 818 of
    // the sort record.
    mailing.Sort[0].FullService = 'T';
    TRun run = RunMailing(mailing, fixture::FullServiceLabels(5000, 7), kAnswers, [](TpdgMXEP& d) { d.MailPieceSplit = 2; });
    TpdgMXEP& d = *run.d;
    EXPECT_TRUE(d.FullService);
    EXPECT_FALSE(d.MailPieceFailed);
    EXPECT_EQ(CountLogLines(d.CommandLog, "start MailPieceCreateRequest"), 3);
    EXPECT_EQ(CountLogLines(d.CommandLog, "set TotalMessageCount = 3"), 3);
    EXPECT_EQ(CountLogLines(d.CommandLog, "set LastMessage = No"), 2);
    // Breaks at the first bundle boundary at or after 2,000 pieces (2,002),
    // then 2,000 lines on (4,002, inside a bundle that ends before 4,004).
    EXPECT_EQ(CountLogLines(d.CommandLog, "set TransmittedRecordCount = 2002"), 2);
    EXPECT_EQ(CountLogLines(d.CommandLog, "set TransmittedRecordCount = 996"), 1);
    EXPECT_EQ(CountLogLines(d.CommandLog, "set TotalRecordsAcrossMessages = 4999"), 3);
    // Pieces are numbered from 0, so the last of 5000 labels is 004999.
    EXPECT_EQ(CountLogLines(d.CommandLog, "set PieceID = 004999"), 1);
    // The run marks the first label of each following message with an 'x' in column 14. Index 2002
    // is the first label of bundle 287 and index 4004 the first of bundle 573, as 286 and 572
    // bundles of 7 come before them.
    EXPECT_EQ(d.LabelLines[2002][13], 'x');
    EXPECT_EQ(d.LabelLines[4004][13], 'x');
    EXPECT_EQ(CountLogLines(d.CommandLog, "set FullServiceParticipationIndicator = F"), 1);  // the piece line item
}

// A line of 457 characters has no column 458, so the flag is taken from column 432; from 458
// characters on, column 458 counts and 432 is ignored. The four cases put the flag in the right
// and the wrong column on either side of that limit.
TEST(EDocPeriodicals, TheFullServiceFlagComesFromColumn432Or458ByTheLengthOfLine1)
{
    struct Case {
        std::size_t length;
        int column;
        bool fullService;
    };
    for (const Case& c : {Case{457, 432, true}, Case{457, 458, false}, Case{458, 458, true}, Case{458, 432, false}}) {
        TMailing mailing;
        mailing.FlagsLength = c.length;
        mailing.Flags = {{c.column, "Y"}};
        TRun run = RunMailing(mailing, fixture::FullServiceLabels(3, 3));
        EXPECT_EQ(run.d->FullService, c.fullService) << c.length << " " << c.column;
    }
}

TEST(EDocPeriodicals, BundleAndContainerLineItemsEndOn20260712)
{
    // The two dates are the last day with these line items and the first day without them.
    for (const auto& [date, sent] : std::vector<std::pair<std::string, bool>>{{"07/11/2026", true}, {"07/12/2026", false}}) {
        TMailing mailing;
        mailing.MailingDate = date;
        TRun run = RunMailing(mailing);
        EXPECT_EQ(CountLogLines(run.d->CommandLog, "set bundles = 1") == 1, sent) << date;
        EXPECT_EQ(CountLogLines(run.d->CommandLog, "set chargeableContainerType = SACKS") == 1, sent) << date;
        // Zone 5 after 2024-01-20 is priced as "N".
        EXPECT_EQ(CountLogLines(run.d->CommandLog, "set zone = N"), 1) << date;
    }
}

TEST(EDocPeriodicals, TheDescriptionIsCutTo50AndAllListsCombinedCarryThePostOffice)
{
    TMailing mailing;
    // Column 567 is the last one of the default flags line, so a shorter FlagsLength would cut
    // this flag off.
    mailing.Flags = {{567, "Y"}};
    mailing.Sort[0].Combined = 3;  // becomes combined list 1
    TRun run = RunMailing(mailing, {}, kAnswers,
                   [](TpdgMXEP& d) { d.CustomerDescription = std::string(50, 'D') + "0123456789"; });
    EXPECT_EQ(CountLogLines(run.d->CommandLog, "set customerDescription = " + std::string(50, 'D')), 1);
    EXPECT_EQ(CountLogLines(run.d->CommandLog, "0123456789"), 0);
    EXPECT_EQ(CountLogLines(run.d->CommandLog, "set CustomerReferenceID = L1 POM: 10001"), 1);
}

TEST(EDocPeriodicals, FailuresStopTheRunAtTheirStep)
{
    struct Case {
        const char* scenario;
        bool TpdgMXEP::*flag;
        const char* notSent;
    };
    // A std::string copy, because kAnswers and the scenarios are both plain pointers and could not
    // be joined with +.
    const std::string answers = kAnswers;
    const Case cases[] = {
        {"reply OpenMailingGroupRequest ERROR SERVERSOAPFAULTEXCEPTION\n", &TpdgMXEP::OpenFailed,
         "QualificationReportSummaryCreate"},
        {"drop QualificationReportSummaryCreate\n", &TpdgMXEP::QualificationFailed, "ContainerBundleReportCreateRequest"},
        {"response PeriodicalStatementCreateRequest ERROR statement refused\n", &TpdgMXEP::StatementFailed,
         "get statementID"},
    };
    for (const Case& c : cases) {
        TRun run = RunMailing(TMailing{}, {}, answers + c.scenario);
        // The parentheses are needed: unique_ptr offers no ->* operator, so the dialog is
        // dereferenced first and the member pointer applied to it.
        EXPECT_TRUE((*run.d).*(c.flag)) << c.scenario;
        EXPECT_EQ(CountLogLines(run.standIn->Received(), c.notSent), 0) << c.scenario;
    }
    TRun soap = RunMailing(TMailing{}, {}, answers + cases[0].scenario);
    // The SOAP fault reply makes the run repeat the open request; it gives up after 25 tries, and
    // the error counter agrees with the requests received.
    EXPECT_EQ(CountLogLines(soap.standIn->Received(), "start OpenMailingGroupRequest"), 25);
    EXPECT_EQ(soap.d->OpenErrorCount, 25);
}

// The qualification report gets by without the version of list 2. The container and bundle report
// is the first step to need it, and its failure keeps the bundle details from being started.
TEST(EDocPeriodicals, AListWithoutAWeightLineHasNoVersionAndFailsItsStepWithALogLine)
{
    TMailing mailing;
    mailing.Lists = {1};
    mailing.Sort = {fixture::At(1, 999999, 1, 1), fixture::At(2, 999999, 2, 2)};
    TRun run = RunMailing(mailing);
    EXPECT_FALSE(run.d->QualificationFailed);
    EXPECT_TRUE(run.d->ContainerBundleFailed);
    EXPECT_EQ(CountLogLines(run.d->CommandLog, "No version record for list 2."), 1);
    EXPECT_EQ(CountLogLines(run.standIn->Received(), "start BundleDetailCreateRequest"), 0);
}

// With no group id there is nothing to close, so not one command may go out.
TEST(EDocPeriodicals, CloseWithoutAMailingGroupOnlyLogsTheAbort)
{
    TCommunicatorStandIn standIn(kAnswers);
    auto d = DialogFor(standIn);
    d->ClosePeriodicalMailingGroup();
    EXPECT_EQ(CountLogLines(d->CommandLog, "Aborted no PostalOne Group ID"), 1);
    EXPECT_TRUE(standIn.Received().empty());
    // Set by hand, since no open request has supplied an id in this test.
    d->MailingGroupID = "MG0001";
    d->CancelPeriodicals();
    EXPECT_FALSE(d->CloseFailed);
    // Received holds commands as they were sent, with no blanks around the equals sign, unlike the
    // "set name = value" form in CommandLog. A search text has to follow the list it is used on.
    EXPECT_EQ(CountLogLines(standIn.Received(), "set mailinggroupid=MG0001"), 2);
}
