// The small dialogs and modules of the shell on a real list: the about
// dialog's texts, the change log page (two sets, a tampered entry, markup in
// a logged value), the locked-list answers, the multi-user connection text
// and its checks, and the status bar's counts.
#include "session/list/VxMainConfig.h"
#include "session/seams/TPdmStatusBar.h"
#include "shell/dialogs/TPdgAbout.h"
#include "shell/dialogs/TPdgChangeLog.h"
#include "shell/dialogs/TPdgConnectList.h"
#include "shell/dialogs/TPdgContactVextorial.h"
#include "shell/dialogs/TPdgFetchList.h"
#include "shell/window/VxSystemFacts.h"

#include "session/tests/SessionListSupport.h"
#include "session/tests/NewTestList.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <map>

using namespace sessiontest;

namespace {

class ShellListTest : public ::testing::Test, protected ListModules {
protected:
    AnsweredBoxes boxes;

    std::string OpenNewList(const std::string& name, const std::vector<std::string>& statements = {})
    {
        const std::string path = home / ("lists/" + name);
        EXPECT_EQ(sessiontest::NewTestList(list, path), path);
        if (!statements.empty()) ExecSql(path, statements);
        list.OpenList(path);
        return path;
    }
};

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

// ---------------------------------------------------------------- about

TEST(TPdgAbout, ByteSizesAndUpTimes)
{
    const std::map<std::uint64_t, std::string> sizes = {
        {5000, "5000 bytes"}, {10239, "10239 bytes"}, {10240, "10 KB"},       {1048576, "1 MB"},
        {1073741824, "1 GB"}, {1610612736, "1.5 GB"}, {1234567890, "1.149 GB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(FormatByteSize(bytes), text) << bytes;

    EXPECT_EQ(TPdgAbout::UpTimeText(0), "N/A");
    EXPECT_EQ(TPdgAbout::UpTimeText(1.5), "1 day 12:00:00.000");
    EXPECT_EQ(TPdgAbout::UpTimeText(0.25), "0 days 06:00:00.000");
    EXPECT_EQ(TPdgAbout::UpTimeText(2.0 + 1.0 / 24), "2 days 01:00:00.000");
}

TEST(TPdgAbout, TheSystemIsNamedFromItsReleaseFile)
{
    TempHome home;
    const std::string release = home.Write("os-release", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    EXPECT_EQ(OperatingSystemText(release), "Debian GNU/Linux 12 (bookworm) (" + SystemVersionText() + ")");
    EXPECT_EQ(OperatingSystemText(home / "missing"), SystemVersionText());
}

TEST_F(ShellListTest, TheAboutDialogShowsAndLogsItsValues)
{
    App();
    SetConfigInt("User.SiteID", 4711);
    TPdgAbout about;
    about.PostalVersions = [] { return TPostalVersions {"7.1", "M: 2024-01; D: 2024-02; Z: 24.3"}; };
    about.FormShow();
    EXPECT_EQ(about.lblSiteNumber->text().toStdString(), "4711");
    EXPECT_EQ(about.lblPostalSortVersion->text().toStdString(), "7.1");
    EXPECT_EQ(about.lblTablesVersion->text().toStdString(), "M: 2024-01; D: 2024-02; Z: 24.3");
    EXPECT_NE(about.lblMemory->text().toStdString().find(" / "), std::string::npos);
    EXPECT_NE(about.lblUpTime->text().toStdString().find("day"), std::string::npos);
    EXPECT_EQ(about.lblProgramVersion->text().toStdString().substr(about.lblProgramVersion->text().size() - 2), " T");
}

// ---------------------------------------------------------------- change log

TEST_F(ShellListTest, TheChangeLogShowsEachSetOnceMarksTamperingAndEscapesValues)
{
    App();
    OpenNewList("Log.zcl", {
        "insert into TBL_CHANGE_LOG (TABLE_NAME, OPERATION, RECORD_ID, SET_ID, CTIME, MTIME) "
        "values ('TBL_ADDRESS', 'I', 7, 1, '2024-03-02 10:00:00', '2024-03-02 10:00:00')",
        "insert into TBL_CHANGE_LOG (TABLE_NAME, OPERATION, RECORD_ID, FIELD_NAME, OLD_VALUE, NEW_VALUE, SET_ID, "
        "CTIME) values ('TBL_ADDRESS', 'U', 7, 'NAME_LAST', 'Smith', '<b>Jones</b> & Co', 1, '2024-03-02 10:00:00')",
        "insert into TBL_CHANGE_LOG (TABLE_NAME, OPERATION, RECORD_ID, FIELD_NAME, OLD_VALUE, NEW_VALUE, SET_ID, "
        "CTIME, MTIME) values ('TBL_ADDRESS', 'U', 7, 'EMAIL', null, 'x@example.com', 2, '2024-03-05 09:30:00', "
        "'2024-04-01 08:00:00')",
        "insert into TBL_CHANGE_LOG (TABLE_NAME, OPERATION, RECORD_ID, SET_ID, CTIME) "
        "values ('TBL_ADDRESS', 'D', 8, 3, '2024-03-06 09:30:00')",
    });
    TPdgChangeLog viewer;
    viewer.AddressID = 7;
    const std::string page = viewer.PageText();
    EXPECT_NE(page.find("Change Log for Subscriber ID #7</font>"), std::string::npos) << page;
    EXPECT_NE(page.find("<title>Page Title</title>"), std::string::npos);
    EXPECT_EQ(Count(page, "Set ID"), 2u);
    EXPECT_EQ(Count(page, "Created the record."), 1u);
    EXPECT_EQ(Count(page, "Deleted the record"), 0u);  // another subscriber's
    EXPECT_EQ(Count(page, "This change log entry was tampered with on"), 1u);  // MTIME equal to CTIME is not
    EXPECT_NE(page.find("Changed field\nNAME_LAST\nfrom\nSmith\nto\n&lt;b&gt;Jones&lt;/b&gt; &amp; Co\n<br>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("Changed field\nEMAIL\nfrom\nNULL\nto\nx@example.com"), std::string::npos);
    EXPECT_EQ(page.find("<b>Jones"), std::string::npos);
    // Set 1's time is written once for its two entries.
    EXPECT_EQ(Count(page, "2024-03-02"), 1u);

    viewer.FormActivate();
    const std::string file = viewer.PageFile();
    ASSERT_TRUE(Exists(file));
    EXPECT_EQ(ReadFile(file), page);
    EXPECT_NE(viewer.Browser->toPlainText().toStdString().find("<b>Jones</b> & Co"), std::string::npos)
        << viewer.Browser->toPlainText().toStdString();
    viewer.FormClose();
    EXPECT_FALSE(Exists(file));

    viewer.AddressID = 99;
    EXPECT_NE(viewer.PageText().find("No change log records were found<br>"), std::string::npos);
    list.CloseList();
    EXPECT_EQ(viewer.PageText().find("No change log"), std::string::npos);  // no list: no log part
}

// ---------------------------------------------------------------- locked list, contact

TEST_F(ShellListTest, LockedListAnswersAndContactNumbers)
{
    App();
    TPdgFetchList fetch;
    fetch.ListName = "Weekly.zcl";
    fetch.Choice = 2;
    fetch.FormShow();
    EXPECT_EQ(fetch.Choice, 0);
    EXPECT_EQ(fetch.GroupBox1->title().toStdString(), "Weekly.zcl");

    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrNo); };
    fetch.setResult(-1);
    fetch.actCancelExecute();
    EXPECT_EQ(fetch.Choice, 0);  // No: the dialog stays, nothing chosen
    EXPECT_EQ(fetch.result(), -1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Are you sure you want to cancel your autosupport request for this list?");
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    fetch.actCancelExecute();
    EXPECT_EQ(fetch.Choice, 1);
    EXPECT_EQ(fetch.result(), QDialog::Accepted);
    fetch.actFetchExecute();
    EXPECT_EQ(fetch.Choice, 2);
    fetch.actOKExecute();
    EXPECT_EQ(fetch.Choice, 0);
    EXPECT_EQ(fetch.result(), QDialog::Rejected);

    TPdgContactVextorial contact;
    contact.ShowPhoneNumbers();
    EXPECT_EQ(contact.lblPhone->text().toStdString(), program.GetVextorialPhone());
    EXPECT_EQ(contact.lblFax->text().toStdString(), program.GetVextorialFax());
    EXPECT_EQ(TPdgContactVextorial::LinkTarget(TPdgContactVextorial::kSupplyStore),
              std::string(TPdgContactVextorial::kSupplyStore) +
                  "?utm_source=program&utm_medium=help&utm_term=supplies&utm_campaign=program_menu");
    EXPECT_EQ(TPdgContactVextorial::LinkTarget(TPdgContactVextorial::kForum), TPdgContactVextorial::kForum);
}

// ---------------------------------------------------------------- connect list

TEST(TPdgConnectList, ConnectionTextsSplitAndAreChecked)
{
    struct Split {
        const char* text;
        const char* server;
        const char* path;
        const char* name;
    } splits[] = {
        {"srv:c:/data/lists/paper.zcl", "srv", "c:/data/lists", "paper.zcl"},
        {"srv:c:\\data\\paper.zcl", "srv", "c:/data", "paper.zcl"},
        {"db1:news", "db1", "", "news"},
        {"news.zcl", "", "", "news.zcl"},
        {"", "", "", ""},
    };
    for (const auto& s : splits) {
        const auto parts = TPdgConnectList::SplitConnection(s.text);
        EXPECT_EQ(parts.server, s.server) << s.text;
        EXPECT_EQ(parts.path, s.path) << s.text;
        EXPECT_EQ(parts.name, s.name) << s.text;
    }

    struct Check {
        const char *server, *path, *name, *connection;
        std::vector<std::string> messages;
    } checks[] = {
        {"srv", "c:/data/lists", "paper.zcl", "srv:c:/data/lists/paper.zcl", {}},
        {" db1 ", "/var/db/", "news", "db1:/var/db/news", {}},
        {"db1", "", "news", "db1:news", {}},
        {"db1", "\\var\\db\\\\", "news", "db1:/var/db/news", {}},
        {"srv:3050", "/db", "", "srv:3050:/db/",
         {"You must not use a : in the Server Name", "You must provide a List Name or Alias"}},
        {"", "", "a/b:c", ":a/b:c",
         {"You must provide a Server Name", "You must not use a : in the List Name or Alias",
          "You must not use a / in the List Name or Alias"}},
        {"host/3051", "", "x", "host/3051:x", {"You must not use a / in the Server Name"}},
    };
    for (const auto& c : checks) {
        std::string connection;
        EXPECT_EQ(TPdgConnectList::CheckEntries(c.server, c.path, c.name, connection), c.messages) << c.server;
        EXPECT_EQ(connection, c.connection) << c.server;
    }
}

TEST_F(ShellListTest, TheConnectDialogStoresWhatItShowsAndSaysEveryFault)
{
    App();
    SetConfigString("User.ConnectToList", "srv:c:/data/lists/paper.zcl");
    TPdgConnectList dialog;
    dialog.FormShow();
    EXPECT_EQ(dialog.Edit1->text().toStdString(), "srv");
    EXPECT_EQ(dialog.Edit2->text().toStdString(), "c:/data/lists");
    EXPECT_EQ(dialog.Edit3->text().toStdString(), "paper.zcl");
    SetConfigString("User.ConnectToList", "");
    dialog.actOKExecute();
    EXPECT_EQ(GetConfigString("User.ConnectToList"), "srv:c:/data/lists/paper.zcl");
    EXPECT_TRUE(boxes.Shown().empty());

    dialog.Edit1->setText("a:b");
    dialog.Edit3->clear();
    dialog.actOKExecute();
    ASSERT_EQ(boxes.Shown().size(), 1u);  // both faults in one box
    EXPECT_EQ(boxes.Shown()[0].text,
              "You must not use a : in the Server Name\r\nYou must provide a List Name or Alias");
    EXPECT_EQ(GetConfigString("User.ConnectToList"), "srv:c:/data/lists/paper.zcl");
}

// ---------------------------------------------------------------- status bar

TEST(TPdmStatusBar, PanelTexts)
{
    EXPECT_EQ(TPdmStatusBar::SubscribersText(1250, 40), "1250 subscribers (40 shown)");
    EXPECT_EQ(TPdmStatusBar::SubscribersText(1250, 1250), "1250 subscribers");
    EXPECT_EQ(TPdmStatusBar::RenewalsText(0), "No Renewals");
    EXPECT_EQ(TPdmStatusBar::RenewalsText(3), "Unprinted Renewals");
}

TEST_F(ShellListTest, TheStatusBarCountsTheOpenList)
{
    OpenNewList("Counted.zcl", {"insert into TBL_ADDRESS (NAME_LAST) values ('A')",
                                "insert into TBL_ADDRESS (NAME_LAST) values ('B')",
                                "insert into TBL_ADDRESS (NAME_LAST) values ('C')",
                                "insert into TBL_POSTAL_REP_ARCHIVE (DISPLAY_ALPHA_REPORT_ID) values ('2K')"});
    std::map<int, std::string> panels;
    TPdmStatusBar bar(&list);
    bar.UpdateCounts();  // no status bar yet: nothing written, nothing fails
    EXPECT_TRUE(panels.empty());
    bar.SetStatusBar([&panels](int panel, const std::string& text) { panels[panel] = text; });
    bar.FoundCount = [] { return 2; };
    bar.Refresh();
    EXPECT_EQ(panels[2], "Unprinted Renewals");
    EXPECT_EQ(panels[3], "3 subscribers (2 shown)");
    bar.FoundCount = [] { return 3; };
    bar.RefreshOnOpen();
    EXPECT_EQ(panels[3], "3 subscribers");
    bar.SetMessage("Searching...");
    EXPECT_EQ(panels[0], "Searching...");
    EXPECT_EQ(bar.LastMessage(), "Searching...");
    bar.ClearCounts();
    EXPECT_EQ(panels[2], "");
    EXPECT_EQ(panels[3], "");
}
