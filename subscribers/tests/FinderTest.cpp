// The subscriber search on a real list: what a query finds, the saved
// filters with the last close date, where the finder's focus lands, and
// the one search of a list's opening.
#include "SubscriberTestSupport.h"

#include "platform/ui/MessageBox.h"
#include "subscribers/finder/TPdgAddressFinder.h"
#include "subscribers/finder/TPdmFindAddress.h"
#include "subscribers/finder/TPfrFindAddress.h"
#include "subscribers/finder/TVxSubscriberService.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <utility>

using subscribertest::ListFixture;

namespace {

class FinderTest : public ListFixture {
protected:
    TPdmFindAddress finder{&list};

    void SetUp() override
    {
        ListFixture::SetUp();
        Exec({"insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NAME_FIRST, ADDR1, CITY, ZIP, RENEWAL_DATE, "
              "NP_STATUS_ID) values (5, 'Miller', 'Ann', '123 Oak Ave', 'Salem', '97301', '2024-05-17', 1)",
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NAME_FIRST, ADDR1, CITY, ZIP, RENEWAL_DATE, "
              "NP_STATUS_ID) values (77, 'Smith', 'Bob', '9 Elm St', 'Salem', '97302', '2024-06-02', 1)",
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_COMPANY, NAME_TYPE_ID, ADDR1, CITY, ZIP, RENEWAL_DATE, "
              "NP_STATUS_ID) values (123, 'Acme Feed', 2, '4 Mill Rd', 'Dayton', '45402', '2025-01-31', 1)",
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, ADDR1, CITY, ZIP, RENEWAL_DATE, NP_STATUS_ID, "
              "DELETE_FLAG) values (124, 'Gone', '123 Lost Ln', 'Dayton', '45402', '2024-05-01', 1, 'T')",
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NAME_FIRST, ADDR1, CITY, ZIP, RENEWAL_DATE, "
              "NP_STATUS_ID, PHONE) values (200, 'Young', 'Cy', '8 Ash Ct', 'Salem', '97301', '2024-05-31', 2, "
              "'5035551234')"});
    }

    std::vector<int> Ids(const std::string& query, int filter = 1)
    {
        finder.Search(query, filter);
        std::vector<int> ids;
        for (int row = 0; row < finder.fds.RecordCount(); ++row) ids.push_back(finder.fds.AddressId(row));
        return ids;
    }
};

TEST_F(FinderTest, QueryMatchesIdNameAddressDateAndPhoneButNotDeletedRows)
{
    const struct {
        const char* query;
        std::vector<int> ids;
    } cases[] = {
        {"123", {5, 123, 200}},      // id 123, "123 Oak Ave", the phone 503-555-1234; never the deleted 124
        {"smith", {77}},             // names in any case
        {"acme", {123}},             // the company
        {"2024-05", {5, 200}},       // expiration dates of May 2024, as the database writes dates
        {"503555", {200}},           // the phone as stored
        {"", {5, 77, 123, 200}},     // an empty query finds every row the filter passes
        {"%", {5, 77, 123, 200}},    // the user's "%" is a wildcard
    };
    for (const auto& c : cases) EXPECT_EQ(Ids(c.query), c.ids) << c.query;
    EXPECT_EQ(finder.fds.Text(finder.fds.RowOf(123), "NAME"), "ACME FEED");
    EXPECT_EQ(finder.fds.Text(finder.fds.RowOf(5), "NAME"), "MILLER, ANN");
    EXPECT_EQ(finder.fds.Text(finder.fds.RowOf(5), "RENEWAL_DATE"), "05/17/2024");
}

TEST_F(FinderTest, LastCloseDateIsBoundIntoTheFilter)
{
    // Filter 4 of the program database: active and expired before the last close.
    SetConfigString("List.LastCloseIssueDate", "");
    EXPECT_EQ(Ids("", 4), std::vector<int>{});  // no close yet: nobody has expired
    SetConfigString("List.LastCloseIssueDate", "2024-06-01 10:30");
    EXPECT_EQ(Ids("", 4), (std::vector<int>{5}));  // 200 is not active; 77 expires after
    EXPECT_EQ(TPdmFindAddress::LastCloseIssueDateText("  2024-06-01 10:30"), "2024-06-");
    // The statement binds the date; the text never appears in it.
    EXPECT_EQ(TPdmFindAddress::SearchSql("(TBL.RENEWAL_DATE < '$LAST_CLOSE_ISSUE_DATE')").find("$LAST"),
              std::string::npos);
}

TEST_F(FinderTest, FrameFocusesTheTypedNumberAndTheRowAfterADeletedOne)
{
    TPfrFindAddress frame;
    frame.ListIsOpen = [] { return true; };
    frame.SetDataModule(&finder);
    frame.Initialize("");
    auto* query = frame.findChild<QLineEdit*>("teQuery");
    query->setText("123");
    frame.actFilterExecute();
    EXPECT_EQ(frame.FocusedAddressId(), 123);
    EXPECT_EQ(frame.GetResultCount(), 3);

    query->clear();
    frame.actFilterExecute();
    ASSERT_TRUE(frame.GoToAddress(77));
    // The subscriber screen deletes 77 and answers mrAbort.
    frame.EditSubscriber = [this](int id) {
        Exec({"delete from TBL_ADDRESS where ADDRESS_ID = " + std::to_string(id)});
        return int(vxui::mrAbort);
    };
    frame.actEditExecute();
    EXPECT_EQ(frame.FocusedAddressId(), 123);
    EXPECT_EQ(frame.GetResultCount(), 3);  // 5, 123, 200 are left
}

}  // namespace

namespace {

TEST_F(FinderTest, PickerNeverStoresTheMainWindowsFilter)
{
    SetConfigInt("List.Subscriber.Grid.Filter", 1);
    TPdgAddressFinder picker;
    picker.SetCaptionSuffix("Gift Giver");
    picker.SetAddressId(77);
    picker.FormShow();
    EXPECT_EQ(picker.windowTitle().toStdString(), "Address Finder - Gift Giver");
    EXPECT_EQ(picker.Finder()->FocusedAddressId(), 77);
    auto* combo = picker.Finder()->findChild<QComboBox*>("DBLookupComboBox1");
    combo->setCurrentIndex(combo->findText("Active"));
    picker.Finder()->DBLookupComboBox1Click();
    EXPECT_EQ(picker.Finder()->CurrentFilterId(), 2);
    EXPECT_EQ(GetConfigInt("List.Subscriber.Grid.Filter"), 1);
    EXPECT_FALSE(picker.Finder()->findChild<QAction*>("actAdd")->isVisible());
    picker.actOKExecute();
    EXPECT_EQ(picker.AddressId(), 5);  // the first row of the active subscribers
}

}  // namespace

namespace {

// The subscriber records this connection has read so far, as the engine counts them.
std::int64_t AddressReads(TPdmList& list)
{
    TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(list.dbcList, tr);
    q.SetSQL("select coalesce(sum(R.MON$RECORD_SEQ_READS + R.MON$RECORD_IDX_READS), 0) from MON$ATTACHMENTS A "
             "join MON$TABLE_STATS T on T.MON$STAT_ID = A.MON$STAT_ID join MON$RECORD_STATS R on "
             "R.MON$STAT_ID = T.MON$RECORD_STAT_ID where A.MON$ATTACHMENT_ID = current_connection and "
             "T.MON$TABLE_NAME = 'TBL_ADDRESS'");
    q.ExecQuery();
    const std::int64_t reads = q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    return reads;
}

TEST_F(FinderTest, OpeningAListSearchesItOnce)
{
    QWidget tab;
    TVxSubscriberService service;
    TPdmFindAddress* kept = std::exchange(PdmFindAddress, &finder);
    // What one search of the list reads.
    std::int64_t before = AddressReads(list);
    finder.Search("", GetConfigInt("List.Subscriber.Grid.Filter"));
    finder.fds.RecordCount();
    const std::int64_t oneSearch = AddressReads(list) - before;
    ASSERT_GT(oneSearch, 0);
    // The main window's opening: the finder on its tab, then the end of the opening.
    before = AddressReads(list);
    service.ResetFinder(&tab);
    service.ListOpened(list.GetListFileName());
    const std::int64_t opening = AddressReads(list) - before;
    PdmFindAddress = kept;
    ASSERT_NE(service.Finder(), nullptr);
    EXPECT_EQ(service.Finder()->GetResultCount(), 4);
    EXPECT_EQ(opening, oneSearch);
}

}  // namespace
