// The backup chooser: listings with and without separators, universal time
// shown as local time, the hidden test list, the search and the sorting by
// the header clicks, and OK without a choice.
#include "online/dialogs/TPdgChooseBackup.h"

#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"

#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace sessiontest;

namespace {

// The local time zone for one test; "EST5" is five hours behind UTC all year.
class TimeZone {
public:
    // Sets TZ for the whole process, so the object has to outlive each conversion that relies on
    // it; the destructor puts the earlier state back for the tests that follow.
    explicit TimeZone(const char* zone)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // hadOne_ tells a TZ that was set to an empty text from one that was not set.
        if (const char* old = std::getenv("TZ")) previous_ = old, hadOne_ = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone()
    {
        // A TZ that was absent is removed, not set to "", because an empty TZ means UTC while an
        // absent one means the system's own zone.
        if (hadOne_) ::setenv("TZ", previous_.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string previous_;
    bool hadOne_ = false;
};

// Keeps the order of the rows, so one comparison of names checks both the filter and the sorting.
std::vector<std::string> Names(const std::vector<TPdgChooseBackup::TBackupRow>& rows)
{
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.name);
    return names;
}

// Unsorted, and each line differs in form: a "./" in front, a tab or a bar before the date,
// seconds with or without a fraction, and the test list's name in mixed case.
const std::vector<std::string> kListing = {
    "./Paper close-issue 2024-03-02 1.zcb\t2024-03-02 18:05:09.123",
    "Weekly rollback 2024-01-10 1.zcb|2024-01-10 09:00:00",
    "apple issue 3.zcb\t2024-02-01 12:00:00",
    "TestList.ZCB\t2024-03-03 10:00:00",
};

}  // namespace

TEST(TPdgChooseBackup, UniversalTimeIsShownAsLocalTimeOnTheTwelveHourClock)
{
    TimeZone zone("EST5");
    // With five hours taken off, 18:05:09 becomes 13:05:09, shown as 1 PM; 17:30 becomes 12:30 and
    // stays 12 PM; 05:15 becomes 00:15, shown with hour 0 and not 12; 04:00 falls on 23:00 of the
    // day before, so the date changes too.
    const struct {
        const char* utc;
        const char* shown;
    } cases[] = {
        {"2024-03-02 18:05:09", "03/02/2024 1:05:09 PM"},
        {"2024-03-02 17:30:00", "03/02/2024 12:30:00 PM"},
        {"2024-03-02 05:15:00", "03/02/2024 0:15:00 AM"},
        {"2024-03-02 04:00:00", "03/01/2024 11:00:00 PM"},
    };
    for (const auto& c : cases) EXPECT_EQ(TPdgChooseBackup::ShownDate(c.utc), c.shown) << c.utc;

    const auto rows = TPdgChooseBackup::ListingRows(kListing, "", 0);
    ASSERT_EQ(rows.size(), 3u);  // the test list is never shown
    // Mode 0 sorts names without regard to case: by byte values "Paper" and "Weekly" would come
    // before "apple". The "./" is gone from the name.
    EXPECT_EQ(Names(rows), (std::vector<std::string> {"apple issue 3.zcb", "Paper close-issue 2024-03-02 1.zcb",
                                                      "Weekly rollback 2024-01-10 1.zcb"}));
    EXPECT_EQ(rows[1].shownDate, "03/02/2024 1:05:09 PM");
    // dateText stays in universal time without the fraction; just shownDate is converted.
    EXPECT_EQ(rows[1].dateText, "2024-03-02 18:05:09");
}

TEST(TPdgChooseBackup, FilterAndSortModes)
{
    EXPECT_TRUE(TPdgChooseBackup::ListingRows({}, "", 0).empty());
    // A line without a separator and an empty line give no row.
    EXPECT_TRUE(TPdgChooseBackup::ListingRows({"no separator here", ""}, "", 0).empty());
    EXPECT_EQ(Names(TPdgChooseBackup::ListingRows(kListing, "ISSUE", 0)),
              (std::vector<std::string> {"apple issue 3.zcb", "Paper close-issue 2024-03-02 1.zcb"}));
    // Mode 1 is mode 0 reversed.
    EXPECT_EQ(Names(TPdgChooseBackup::ListingRows(kListing, "", 1)),
              (std::vector<std::string> {"Weekly rollback 2024-01-10 1.zcb", "Paper close-issue 2024-03-02 1.zcb",
                                         "apple issue 3.zcb"}));
    // Modes 2 and 3 go by date, up and down: January 10, February 1, March 2 here.
    EXPECT_EQ(Names(TPdgChooseBackup::ListingRows(kListing, "", 2)),
              (std::vector<std::string> {"Weekly rollback 2024-01-10 1.zcb", "apple issue 3.zcb",
                                         "Paper close-issue 2024-03-02 1.zcb"}));
    EXPECT_EQ(Names(TPdgChooseBackup::ListingRows(kListing, "", 3)),
              (std::vector<std::string> {"Paper close-issue 2024-03-02 1.zcb", "apple issue 3.zcb",
                                         "Weekly rollback 2024-01-10 1.zcb"}));
    // Equal dates keep the listing's order either way.
    const std::vector<std::string> same = {"b.zcb\t2024-01-01 00:00:00", "a.zcb\t2024-01-01 00:00:00"};
    EXPECT_EQ(Names(TPdgChooseBackup::ListingRows(same, "", 2)), (std::vector<std::string> {"b.zcb", "a.zcb"}));
    // Reversing the ascending result would give "a.zcb" first, so the descending sort has to be
    // stable in its own right.
    EXPECT_EQ(Names(TPdgChooseBackup::ListingRows(same, "", 3)), (std::vector<std::string> {"b.zcb", "a.zcb"}));
}

TEST(TPdgChooseBackup, TheDialogSearchesSortsByHeaderAndWantsAChoice)
{
    App();
    TempHome home;
    AnsweredBoxes boxes;
    TPdgChooseBackup dialog;
    std::string listing;
    for (const auto& line : kListing) listing += line + "\r\n";
    dialog.SetBackupText(listing);
    // Four lines went in; the test list is not counted.
    EXPECT_EQ(dialog.GetCount(), 3);
    EXPECT_EQ(dialog.sgBackups->rowCount(), 3);

    dialog.HeaderClick(1);
    EXPECT_EQ(dialog.SortMode(), 1);
    dialog.HeaderClick(1);
    EXPECT_EQ(dialog.SortMode(), 0);  // twice: ascending names again
    dialog.HeaderClick(2);
    EXPECT_EQ(dialog.SortMode(), 2);  // the date header first sorts ascending
    EXPECT_EQ(dialog.sgBackups->item(0, 0)->text().toStdString(), "Weekly rollback 2024-01-10 1.zcb");
    dialog.HeaderClick(2);
    EXPECT_EQ(dialog.SortMode(), 3);
    // Coming from the date column, a click on the name header starts at ascending names, whatever
    // the name order was before.
    dialog.HeaderClick(1);
    EXPECT_EQ(dialog.SortMode(), 0);

    dialog.teQuery->setText("weekly");
    dialog.actSearchExecute();
    EXPECT_EQ(dialog.GetCount(), 1);
    // Row 0 is counted in the filtered table, where the one match is the weekly backup.
    dialog.sgBackups->setCurrentCell(0, 0);
    dialog.actOKExecute();
    EXPECT_EQ(dialog.GetListName(), "Weekly rollback 2024-01-10 1.zcb");
    EXPECT_TRUE(boxes.Shown().empty());
    dialog.actResetExecute();
    EXPECT_EQ(dialog.GetCount(), 3);

    dialog.SaveBackupList(home / "listing.txt");
    // The saved text is the listing as it was set, with its line ends and the test list, not the
    // rows on show.
    EXPECT_EQ(ReadFile(home / "listing.txt"), listing);

    dialog.SetBackupText("");
    EXPECT_EQ(dialog.GetCount(), 0);
    dialog.actOKExecute();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "You did not choose a list backup to restore.");
    EXPECT_EQ(dialog.GetListName(), "Weekly rollback 2024-01-10 1.zcb");  // kept until the next OK
}
