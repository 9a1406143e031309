// Serial numbers kept with a real list made from the build's template:
// first serials from the stored ones, room for issues closed without
// serials, the need counted on the list's addresses, schedule changes.
#include <gtest/gtest.h>

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "presort/serials/VxIntelligentMailSerials.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "testsupport/VxTestDatabase.h"

using namespace sessiontest;

namespace {

class SerialsTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the temporary home goes last, after the list kept
    // under it.
    TempHome home;
    TestConfig config;
    TPdmProgram program;
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    AnsweredBoxes boxes;

    // A new list of 1,001 delivered addresses, open.
    void SetUp() override {
        program.SetProgramFolder(VX_PROGRAM_DIR);
        user.SetDataDir(home / "lists");
        std::filesystem::create_directories(home / "lists");
        list.OpenList(RestoreTestList(home / "lists/Serials.zcl"));
        AddAddresses(1001);
        ConfigTree->List.PostalSort.Periodical.AddressSelectOption.SetAsInt32(2);
    }

    void AddAddresses(int count) {
        // Only np_status_id is given. The rows must come out of the insert with np_delivered_by_id
        // 1 and a STOP_FLAG that is neither 'T' nor NULL, or address selection option 2 would not
        // count them.
        ExecTestSql(list.dbcList, "execute block as declare i integer = 0; begin while (i < " + std::to_string(count) +
                                      ") do begin insert into tbl_address (np_status_id) values (1); i = i + 1; end end");
    }

    TVxSerialStore Store() { return {list.dbcList, list.ibtList}; }
    static auto& Periodical() { return ConfigTree->List.MailXML.Periodical; }
    static void MailerId(const std::string& id) { ConfigTree->List.PostalSort.Periodical.IntelligentMail.MailerID.SetAsString(id); }
    // Leaves the other five days as they are; the tests that expect two issues a week need them
    // off.
    static void WeeklyOnMondayAndThursday() {
        auto& schedule = ConfigTree->List.Newspaper.Schedule;
        schedule.Frequency.SetAsString("W");
        schedule.Days.Monday.SetAsBoolean(true);
        schedule.Days.Thursday.SetAsBoolean(true);
    }
};

struct FirstCase {
    const char* MailerId;
    TVxSerialKind Kind;
    bool Shared;
    std::int32_t Rank;
    const char* Stored;
    const char* First;
};

TEST_F(SerialsTest, FirstSerialsFollowTheStoredOnes) {
    // These serials hold only while the list has no newspaper close later than the family's last
    // one, since a gap would add the estimated need. Rank is ignored where Shared is false.
    const FirstCase cases[] = {
        {"123456", vxMailPiece, false, 0, "000000041", "000000042"},
        {"123456", vxMailPiece, false, 0, "41", "000000042"},          // read as if zeros stood in front
        {"123456789", vxTrayTag, false, 0, "99999", "00000"},         // 100,000 loses 10^5 once
        {"123456", vxMailPiece, true, 3, "312345678", "312345679"},   // the count behind rank 3
        {"123456", vxPalletPlacard, false, 0, "", "000000000001"},
        {"123456", vxPalletPlacard, false, 0, "104294967296", "104294967297"},  // beyond 32 bits, whole
        {"123456", vxPalletPlacard, false, 0, "999999999998", "999999999999"},
        {"123456", vxMailPiece, true, 10, "312345678", "_BAD_"},
        {"1234567", vxMailPiece, false, 0, "41", "_BAD_"},
    };
    for (const FirstCase& c : cases) {
        MailerId(c.MailerId);
        Periodical().SharedMailerID.SetAsBoolean(c.Shared);
        Periodical().SerialRank.SetAsInt32(c.Rank);
        const TStringConfigNode* stored[] = {&Periodical().SerialNumber.MailPiece, &Periodical().SerialNumber.SackTray,
                                             &Periodical().SerialNumber.Pallet};
        // Indexed by kind, in the same order as FamilyKeys::StoredSerials. Each case writes the
        // key it then reads, so what earlier cases stored there does not matter.
        stored[c.Kind]->SetAsString(c.Stored);
        EXPECT_EQ(GetFirstSerial(Store(), c.Kind, vxPeriodicalPostalSort, 0, nullptr), c.First) << c.MailerId << " " << c.Stored;
    }
}

// A stored serial that is no number would start the serials again at 1 and
// repeat earlier bar codes: it is refused, naming its key.
TEST_F(SerialsTest, AStoredSerialThatIsNoNumberIsRefusedWithItsKey) {
    // A valid Mailer ID is needed here: a bad one returns "_BAD_" before the stored serial is
    // read, and nothing would be thrown.
    MailerId("123456");
    Periodical().SharedMailerID.SetAsBoolean(false);
    // A letter, a sign, and a text of digits alone that is refused for having more than 18 of
    // them.
    for (const char* stored : {"12x456789", "-5", "99999999999999999999999"}) {
        Periodical().SerialNumber.Pallet.SetAsString(stored);
        try {
            GetFirstSerial(Store(), vxPalletPlacard, vxPeriodicalPostalSort, 0, nullptr);
            ADD_FAILURE() << stored << " was taken";
        } catch (const EVxException& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("pallet placard serial number \"") + stored), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(Periodical().SerialNumber.Pallet.Key()), std::string::npos) << e.what();
        }
    }
}

TEST_F(SerialsTest, IssuesClosedWithoutSerialsLeaveRoomForTheirSerials) {
    MailerId("123456");
    Periodical().SerialNumber.MailPiece.SetAsString("000000041");
    Periodical().LastCloseIssueDate.SetAsString("06/01/2026");
    // This date lies after the family's own, which makes the gap. It has no part in the length:
    // the weeks run from the family's 06/01 to 06/22, which is 21 days.
    ConfigTree->List.LastNPCloseIssueDate.SetAsString("06/15/2026");
    WeeklyOnMondayAndThursday();
    // Three weeks of two issues, each needing the floor of 100,000 serials.
    EXPECT_EQ(GetFirstSerial(Store(), vxMailPiece, vxPeriodicalPostalSort, StrToDateLenient("06/22/2026"), nullptr), "000600042");
}

TEST_F(SerialsTest, IssuesOfAWeekComeFromTheSchedule) {
    WeeklyOnMondayAndThursday();
    EXPECT_EQ(NumberOfIssuesPerWeek(nullptr), 2);
    const TDateTime last = StrToDateLenient("06/01/2026");
    EXPECT_EQ(NumberOfIssuesMissingInCycle(last, last + 21, nullptr), 6);
    EXPECT_EQ(NumberOfIssuesMissingInCycle(last, last - 30, nullptr), 2);  // a last close after the next: one week
    // Monday and Thursday stay ticked, but a frequency other than D and W does not look at them.
    ConfigTree->List.Newspaper.Schedule.Frequency.SetAsString("M");
    EXPECT_EQ(NumberOfIssuesPerWeek(nullptr), 1);
}

TEST_F(SerialsTest, TheNeedCountsTheSelectedAddresses) {
    // 1,001 times 1.15 is 1,151.15, cut to 1,151. The two calls after it turn the floor on, which
    // is 100,000 without a rank and 10,000 with one.
    EXPECT_EQ(EstimatedSerialNumberNeed(Store(), vxMailPiece, vxPeriodicalPostalSort, false, false, nullptr), 1151);
    EXPECT_EQ(EstimatedSerialNumberNeed(Store(), vxMailPiece, vxPeriodicalPostalSort, false, true, nullptr), 100000);
    EXPECT_EQ(EstimatedSerialNumberNeed(Store(), vxMailPiece, vxPeriodicalPostalSort, true, true, nullptr), 10000);
    // Now 1,010 addresses count: a tenth is 101, and 101 times 1.15 is 116.15.
    AddAddresses(9);
    EXPECT_EQ(EstimatedSerialNumberNeed(Store(), vxTrayTag, vxPeriodicalPostalSort, false, false, nullptr), 116);
    EXPECT_EQ(EstimatedSerialNumberNeed(Store(), vxTrayTag, vxPeriodicalPostalSort, false, true, nullptr), 10000);
    // Stopped addresses are not delivered.
    ExecTestSql(list.dbcList, "update tbl_address set stop_flag = 'T' where address_id in (select first 20 address_id from tbl_address)");
    // 990 addresses are left: a tenth is 99, and 99 times 1.15 is 113.85, cut to 113.
    EXPECT_EQ(EstimatedSerialNumberNeed(Store(), vxTrayTag, vxPeriodicalPostalSort, false, false, nullptr), 113);
    // A count that gives NULL selects no address.
    EXPECT_EQ(SerialNeedForCount(std::nullopt, vxMailPiece, false, false), 0);
    EXPECT_EQ(SerialNeedForCount(std::nullopt, vxTrayTag, false, true), 10000);
}

TEST_F(SerialsTest, EachRoutineEndsItsListTransaction) {
    EXPECT_NO_THROW(EstimatedSerialNumberNeed(Store(), vxMailPiece, vxPeriodicalPostalSort, false, false, nullptr));
    EXPECT_NO_THROW(EstimatedSerialNumberNeed(Store(), vxMailPiece, vxPeriodicalPostalSort, false, false, nullptr));
    EXPECT_FALSE(isNewspaperScheduleReduced(Store(), nullptr));
    // This check carries the test: a call that found the transaction still active would simply
    // join it and raise nothing.
    EXPECT_FALSE(list.ibtList.InTransaction());
}

TEST_F(SerialsTest, AnOpenListTransactionIsJoinedAndLeftOpen) {
    // The close of issue reads serials inside its own run: its uncommitted
    // addresses count and its transaction stays open.
    list.ibtList.StartTransaction();
    // The insert runs on the list transaction itself, so a count that joins it sees the row: 1,002
    // times 1.15 is 1,152.3.
    TVxFBQuery insert(list.dbcList, list.ibtList);
    insert.SetSQL("insert into tbl_address (np_status_id) values (1)");
    insert.ExecQuery();
    EXPECT_EQ(EstimatedSerialNumberNeed(Store(), vxMailPiece, vxPeriodicalPostalSort, false, false, nullptr), 1152);
    EXPECT_FALSE(isNewspaperScheduleReduced(Store(), nullptr));
    EXPECT_TRUE(list.ibtList.InTransaction());
    list.ibtList.Rollback();
    // With the row rolled back the count is 1,001 again. Had either routine committed the joined
    // transaction, the row would have stayed.
    EXPECT_EQ(EstimatedSerialNumberNeed(Store(), vxMailPiece, vxPeriodicalPostalSort, false, false, nullptr), 1151);
}

TEST_F(SerialsTest, ADroppedPublishingDayReducesTheSchedule) {
    // A close date far back lets the changes made during the test fall after it. Switching days on
    // is no reduction, so the first answer is still false.
    Periodical().LastCloseIssueDate.SetAsString("01/01/2020");
    WeeklyOnMondayAndThursday();
    EXPECT_FALSE(isNewspaperScheduleReduced(Store(), nullptr));
    ConfigTree->List.Newspaper.Schedule.Days.Thursday.SetAsBoolean(false);
    EXPECT_TRUE(isNewspaperScheduleReduced(Store(), nullptr));

    // One day ahead puts the last close after the logged change, so the search by ctime no longer
    // finds it. Thursday is still off: the answer comes from the log, not from the present
    // schedule.
    Periodical().LastCloseIssueDate.SetAsString(DateToStrUS(WorkingNow() + 1));
    EXPECT_FALSE(isNewspaperScheduleReduced(Store(), nullptr));  // the change came before the last close
}

TEST_F(SerialsTest, ALongerFrequencyReducesTheSchedule) {
    Periodical().LastCloseIssueDate.SetAsString("01/01/2020");
    ConfigTree->List.Newspaper.Schedule.Frequency.SetAsString("D");
    EXPECT_FALSE(isNewspaperScheduleReduced(Store(), nullptr));
    // No day changes in this test, so the first search finds nothing and the frequency search has
    // to give the answer.
    ConfigTree->List.Newspaper.Schedule.Frequency.SetAsString("M");
    EXPECT_TRUE(isNewspaperScheduleReduced(Store(), nullptr));
}

}  // namespace
