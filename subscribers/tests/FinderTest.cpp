// The subscriber search on a real list: what a query finds, the saved
// filters with the last close date, and where the finder's focus lands.
#include "SubscriberTestSupport.h"

#include "platform/ui/MessageBox.h"
#include "subscribers/finder/TPdgAddressFinder.h"
#include "subscribers/finder/TPdmFindAddress.h"
#include "subscribers/finder/TPfrFindAddress.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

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
