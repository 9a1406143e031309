// The Marketing Mail eDoc run against the stand-in: a whole run's command
// log against its golden file, the Full-Service pieces and their messages,
// the statement line items and what a step does when PostalOne! or the
// report lines let it down.
#include "CommunicatorStandIn.h"
#include "GoldenLog.h"
#include "MarketingFixture.h"

#include "edoc/session/TpdgMXEP.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using fixture::TMarketingLine;
using fixture::TMarketingMailing;

namespace {

const char* const kAnswers =
    "get Mailinggroupid MG0002\n"
    "get statementID 1234567890\n"
    "get totalPostageDue 12.5\n";

struct TRun {
    std::unique_ptr<TCommunicatorStandIn> standIn;
    std::unique_ptr<TpdgMXEP> d;
};

TRun RunMarketing(const TMarketingMailing& mailing, const TEDocLines& labels = {}, const std::string& scenario = kAnswers,
                  const std::function<void(TpdgMXEP&)>& prepare = {})
{
    TRun run;
    run.standIn = std::make_unique<TCommunicatorStandIn>(scenario);
    run.d = DialogFor(*run.standIn);
    TpdgMXEP& d = *run.d;
    d.MailClass = 'S';
    d.PermitNumber = "777";
    d.PermitType = "PI";
    d.PermitZip4 = "100011234";
    d.PermitHolderName = "Roriravidev Press";
    d.PostageLines = fixture::MarketingPostageLines(mailing);
    d.LabelLines = labels;
    // Runs after all the defaults are set and before anything is sent, so a test can override any
    // of them.
    if (prepare) prepare(d);
    d.SendMarketingMail();
    return run;
}

// Two groups: a sack with a container barcode and a pallet of carrier-route
// pieces in group 1, a sack without a barcode and a foreign bundle in group 2.
TMarketingMailing TwoGroups()
{
    TMarketingMailing mailing;
    mailing.Flags = {{458, "Y"}};
    mailing.Weights = {1, 2};
    // This sack and the plain Group(1, 1, 1) in the list below are two records of the same
    // container and bundle; only the first carries the barcode.
    TMarketingLine sack = fixture::Group(1, 1, 1);
    sack.Barcode = "99M901234567000000000001";
    TMarketingLine pallet = fixture::Group(1, 2, 2);
    pallet.Kind = '5';
    pallet.Rate = "CR";
    pallet.Level = "CR";
    pallet.Pieces = 4;
    // 4242 is used for nothing else in the mailing, so a container or bundle id with that number
    // in the log can only come from the foreign record.
    TMarketingLine foreign = fixture::Group(2, 4242, 4242);
    foreign.Level = "FRGN";
    mailing.Sort = {sack, fixture::Group(1, 1, 1), pallet, fixture::Group(2, 3, 3), foreign};
    return mailing;
}

// Covers the steps of a Marketing Mail run up to the statements; ContainerBundleFailed and
// CloseFailed are not looked at.
bool AnyFailed(const TpdgMXEP& d)
{
    return d.OpenFailed || d.QualificationFailed || d.BundleFailed || d.MailPieceFailed || d.StatementFailed;
}

}  // namespace

TEST(EDocMarketing, TwoGroupsAreTwoDetailMessagesAndTwoStatements)
{
    // Six labels at three per bundle give bundles 1 and 2, both in group 1. Bundle 3 of group 2
    // has no labels.
    TRun run = RunMarketing(TwoGroups(), fixture::MarketingLabels(6, 3), kAnswers, [](TpdgMXEP& d) {
        d.CustomerDescription = std::string(50, 'D') + "0123456789";
    });
    TpdgMXEP& d = *run.d;
    EXPECT_FALSE(AnyFailed(d));
    EXPECT_TRUE(d.FullService);
    EXPECT_EQ(d.MailingGroupID, "MG0002");
    EXPECT_EQ(d.StatementKeys, (TEDocLines{"L 1", "L 2"}));
    EXPECT_EQ(d.StatementLists, (TEDocLines{"777", "777"}));
    EXPECT_EQ(d.StatementIDs, (TEDocLines{"1234567890", "1234567890"}));
    EXPECT_EQ(d.StatementPostage, (TEDocLines{"12.50", "12.50"}));
    // 26 digits ending in a modulo 10 check digit. Weighting the other 25 by 3 and 1 in turn from
    // the right gives 85 for the leading 927579 and 85 for the id 1234567890, together 170, so the
    // check digit is 0.
    EXPECT_EQ(d.StatementNumbers, (TEDocLines{"92757900000000012345678900", "92757900000000012345678900"}));
    const TEDocLines& log = d.CommandLog;
    EXPECT_EQ(CountLogLines(log, "set customerDescription = " + std::string(50, 'D')), 1);
    EXPECT_EQ(CountLogLines(log, "0123456789"), 0);
    EXPECT_EQ(CountLogLines(log, "set TotalMessageCount = 2"), 1);
    EXPECT_EQ(CountLogLines(log, "start QualificationReportDetailCreate"), 2);
    EXPECT_EQ(CountLogLines(log, "set LastMessage = No"), 1);
    EXPECT_EQ(CountLogLines(log, "set LastMessage = Yes"), 1);
    // Only the first container has a barcode; the foreign bundle is nowhere.
    EXPECT_EQ(CountLogLines(log, "set ContainerBarcode = "), 1);
    for (const char* field : {"set containerID = 4242", "set ContainerID = 4242", "set BundleID = 4242"})
        EXPECT_EQ(CountLogLines(log, field), 0) << field;
    // The carrier-route pallet is priced as "CR2".
    EXPECT_EQ(CountLogLines(log, "set rateCategory = D"), 1);
    EXPECT_EQ(CountLogLines(log, "set FullServiceParticipationIndicator = M"), 1);
    ExpectGolden("marketing-two-groups", MaskedLog(log));
}

// With MailPieceSplit at 2 a message ends at a bundle boundary past 2,000 pieces. In bundles of
// ten that is 2010, or 201 whole bundles, so 5000 pieces give 2010, 2010 and 980. The 2500 pieces
// of the first case stay in one message, although they too exceed 2,000.
TEST(EDocMarketing, PiecesSplitIntoMessagesAtBundleBoundaries)
{
    struct Case {
        int labels;
        std::vector<std::string> records;  // TransmittedRecordCount of each message; none for one message
    };
    for (const Case& c : {Case{2500, {}}, Case{3500, {"2010", "1490"}}, Case{5000, {"2010", "2010", "980"}}}) {
        TMarketingMailing mailing;
        mailing.Flags = {{458, "Y"}};
        TRun run = RunMarketing(mailing, fixture::MarketingLabels(c.labels, 10), kAnswers,
                                [](TpdgMXEP& d) { d.MailPieceSplit = 2; });
        const TEDocLines& log = run.d->CommandLog;
        // An empty list still means one message; it only says that the fields of a split message
        // are not expected.
        const int messages = c.records.empty() ? 1 : static_cast<int>(c.records.size());
        EXPECT_FALSE(run.d->MailPieceFailed) << c.labels;
        EXPECT_EQ(CountLogLines(run.standIn->Received(), "start MailPieceCreateRequest"), messages) << c.labels;
        EXPECT_EQ(CountLogLines(log, "set MessageGroupID = CG00011"), c.records.empty() ? 0 : messages) << c.labels;
        // At least one line is asked for, not exactly one, because 2010 is the count of two
        // messages in the 5000 case.
        for (const std::string& records : c.records)
            EXPECT_GE(CountLogLines(log, "set TransmittedRecordCount = " + records), 1) << c.labels;
        if (!c.records.empty()) {
            // Each message repeats the overall totals, so these lines occur once per message,
            // while "LastMessage = No" is missing from the final one.
            EXPECT_EQ(CountLogLines(log, "set TotalMessageCount = " + std::to_string(messages)), messages);
            EXPECT_EQ(CountLogLines(log, "set LastMessage = No"), messages - 1) << c.labels;
            EXPECT_EQ(CountLogLines(log, "set TotalRecordsAcrossMessages = " + std::to_string(c.labels - 1)), messages);
        }
        // Pieces are numbered from 0, so the last of 2500 is 002499. The two fixed zeros pad to
        // six places only while the number has four digits.
        EXPECT_EQ(CountLogLines(log, "set PieceID = 00" + std::to_string(c.labels - 1)), 1) << c.labels;
    }
}

// Flag column 485 is what forces Full-Service here. Both runs use the same two labels, so a
// difference in service level comes from that flag alone.
TEST(EDocMarketing, ACarrierRoutePieceNotAskedForFullServiceIsSentAsOrdinaryUnlessForced)
{
    std::map<bool, const TEDocLines*> logs;
    std::vector<TRun> runs;
    for (const bool forced : {false, true}) {
        TMarketingMailing mailing;
        mailing.Flags = {{458, "Y"}};
        if (forced) mailing.Flags.push_back({485, "Y"});
        TEDocLines labels = fixture::MarketingLabels(2, 2);
        // Index 21 is column 22, where the fixture wrote "5D    ". The replacement must also be
        // six characters long, or the barcode columns behind it would shift.
        labels[1].replace(21, 6, "CAR-RT");
        labels[1][7] = 'N';
        runs.push_back(RunMarketing(mailing, labels));
        // The pointer stays valid when the vector grows: a TRun is moved then, but the dialog that
        // owns the log stays where it is on the heap.
        logs[forced] = &runs.back().d->CommandLog;
    }
    // The container detail says "F" in both runs; the piece line 1 is "O", or "F" when forced.
    EXPECT_EQ(CountLogLines(*logs[false], "set ServiceLevelIndicator = O"), 1);
    EXPECT_EQ(CountLogLines(*logs[true], "set ServiceLevelIndicator = O"), 0);
    // The one piece that was "O" without the flag is now "F", hence exactly one more line.
    EXPECT_EQ(CountLogLines(*logs[true], "set ServiceLevelIndicator = F"),
              CountLogLines(*logs[false], "set ServiceLevelIndicator = F") + 1);
}

// The first case is refused by the service, the second is accepted but returns an id with a letter
// in it, from which no statement number can be made. Both must end the step at list 1.
TEST(EDocMarketing, AStatementPostalOneDoesNotAcceptFailsTheStepAndRecordsNothing)
{
    struct Case {
        const char* scenario;
        const char* logged;
    };
    const Case cases[] = {
        {"response PostageStatementCreateRequest#1 ERROR statement refused\n", "The statement of list 1 was answered with an error."},
        {"get statementID 12A45\n", "Statement id 12A45 is no number: no statement number."},
    };
    for (const Case& c : cases) {
        // The scenario is appended after the normal answers, so the second case relies on the
        // later "get statementID" line taking effect over the earlier one. One operand has to be a
        // std::string for + to join the texts.
        TRun run = RunMarketing(TwoGroups(), {}, kAnswers + std::string(c.scenario));
        const TpdgMXEP& d = *run.d;
        EXPECT_TRUE(d.StatementFailed) << c.scenario;
        EXPECT_EQ(CountLogLines(d.CommandLog, c.logged), 1) << c.scenario;
        EXPECT_TRUE(d.StatementIDs.empty() && d.StatementNumbers.empty() && d.StatementPostage.empty()) << c.scenario;
        // The walk ends: the second group's statement is never sent.
        EXPECT_EQ(CountLogLines(run.standIn->Received(), "start PostageStatementCreateRequest"), 1) << c.scenario;
    }
}

// The default Weights hold only list 1. The qualification report still succeeds; the bundle step
// is the first to need the version, and its failure keeps the statements from being sent.
TEST(EDocMarketing, AGroupWithoutAVersionFailsTheStepThatNeedsIt)
{
    // Group 2 has no weight record, so the qualification report gives it no version.
    TMarketingMailing mailing;
    mailing.Sort = {fixture::Group(1, 1, 1), fixture::Group(2, 2, 2)};
    TRun run = RunMarketing(mailing);
    TpdgMXEP& d = *run.d;
    EXPECT_FALSE(d.QualificationFailed);
    EXPECT_TRUE(d.BundleFailed);
    EXPECT_EQ(CountLogLines(d.CommandLog, "No version record for list 2."), 1);
    EXPECT_EQ(CountLogLines(run.standIn->Received(), "start PostageStatementCreateRequest"), 0);

    // The statements alone, with the version records gone.
    d.VersionLines.clear();
    // Calls the statement step directly, because a full run would stop at the bundle step before
    // reaching it. With no version records left, list 1 is already the one that fails.
    d.SendMarketingPostageStatement();
    EXPECT_TRUE(d.StatementFailed);
    EXPECT_EQ(CountLogLines(d.CommandLog, "No version record for list 1."), 1);
    EXPECT_EQ(CountLogLines(run.standIn->Received(), "start PostageStatementCreateRequest"), 0);
}

// If the end of a group were seen only by a change of key, a LASTZ record with key 1 would look
// like more of group 1 and that group would never be sent. The run with the usual 999999 key
// supplies the expected request counts.
TEST(EDocMarketing, TheLastGroupIsSentAlsoWhenTheLastzRecordCarriesItsKey)
{
    TMarketingMailing apart, sameKey;
    sameKey.LastKey = fixture::Six(1);
    TRun expected = RunMarketing(apart);
    TRun run = RunMarketing(sameKey);
    EXPECT_FALSE(AnyFailed(*run.d));
    // "send " is compared as well, so that an extra or lost message of another kind shows up too.
    for (const char* request : {"start QualificationReportDetailCreate", "start BundleDetailCreateRequest",
                                "start PostageStatementCreateRequest", "send "})
        EXPECT_EQ(CountLogLines(run.standIn->Received(), request), CountLogLines(expected.standIn->Received(), request))
            << request;
    EXPECT_EQ(run.d->StatementIDs, TEDocLines{"1234567890"});
    EXPECT_EQ(run.d->StatementKeys, TEDocLines{"L 1"});
}

TEST(EDocMarketing, WithoutBarcodesOrPieceCountsTheMailingIsNotFullService)
{
    using fixture::TFields;
    struct Case {
        TFields flags;
        int count;  // sort-table records' container count (cols 568-573)
        bool barcodes;
        bool fullService;
    };
    // The first row has all that Full-Service takes. The next rows set the container count to 0,
    // make up for that with flag 485, blank the barcodes, and leave out flag 458.
    const Case cases[] = {
        {{{458, "Y"}}, 1, true, true},
        {{{458, "Y"}}, 0, true, false},
        {{{458, "Y"}, {485, "Y"}}, 0, true, true},
        {{{458, "Y"}}, 1, false, false},
        {{}, 1, true, false},
    };
    for (const Case& c : cases) {
        TMarketingMailing mailing;
        mailing.Flags = c.flags;
        // Written after the fixture's own field at column 568, so it replaces the default count of
        // 1.
        mailing.Sort[0].Extra = {{568, fixture::Six(c.count)}};
        TEDocLines labels = fixture::MarketingLabels(2, 2);
        if (!c.barcodes)
            for (std::string& label : labels) label.replace(313, 31, std::string(31, ' '));
        TRun run = RunMarketing(mailing, labels);
        EXPECT_EQ(run.d->FullService, c.fullService) << c.count << c.barcodes;
        // Piece messages belong to Full-Service: an ordinary mailing sends none, even when its
        // labels carry barcodes.
        EXPECT_EQ(CountLogLines(run.standIn->Received(), "start MailPieceCreateRequest"), c.fullService ? 1 : 0);
    }
}
