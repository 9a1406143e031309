// The import dialog: its list lines, Choose All/None, and an import run from
// the dialog with the results it shows.
#include "import/dialog/TPdgImportQP2cnv.h"
#include "import/tests/ImportFixture.h"

#include <QAction>
#include <QGroupBox>
#include <QListWidget>

#include <fstream>

namespace importtest {
namespace {

class ImportDialog : public ImportFixture {
protected:
    TPdgImportQP2cnv dialog;
    std::vector<std::vector<std::string>> shownResults;

    void SetUp() override
    {
        ImportFixture::SetUp();
        dialog.ChooseFolder = [this](const std::string&) { return qpFolder; };
        dialog.ShowResults = [this](const std::vector<std::string>& lines) { shownResults.push_back(lines); };
        dialog.Import().DataDir = dataDir;
        dialog.Import().MakeStatusDialog = [] { return std::make_unique<TVxPlainProgress>(); };
        dialog.actBrowse->trigger();
    }
};

TEST_F(ImportDialog, ShowsOneLinePerListAndChoosesAllOrNone)
{
    EXPECT_EQ(dialog.ListLines(), (std::vector<std::string>{"Daily Herald                    AA",
                                                            "Weekly Shopper                  AB"}));
    EXPECT_EQ(dialog.GroupBox1->title().toStdString(), ListIndexFileName(qpFolder));
    EXPECT_TRUE(dialog.actImport->isEnabled());
    dialog.actCheckAll->setText("Choose &All");
    dialog.actCheckAll->trigger();
    EXPECT_TRUE(dialog.Ticked(0) && dialog.Ticked(1));
    EXPECT_EQ(dialog.actCheckAll->text().toStdString(), "Choose &None");
    dialog.actCheckAll->trigger();
    EXPECT_FALSE(dialog.Ticked(0) || dialog.Ticked(1));
    EXPECT_EQ(dialog.actCheckAll->text().toStdString(), "Choose &All");

    dialog.ChooseFolder = [this](const std::string&) { return home / "nothing"; };
    dialog.actBrowse->trigger();
    EXPECT_TRUE(dialog.ListLines().empty());
    EXPECT_FALSE(dialog.actImport->isEnabled());
}

// An index saved as UTF-16 offers no lists: a box names the file and what
// is wrong with it.
TEST_F(ImportDialog, ADamagedIndexIsNamedAndOffersNoLists)
{
    const std::string index = ListIndexFileName(qpFolder);
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("Daily Herald                  AA")) utf16 += std::string(1, c) + '\0';
    std::ofstream(index, std::ios::binary) << utf16;
    sessiontest::AnsweredBoxes boxes;
    dialog.actBrowse->trigger();
    EXPECT_TRUE(dialog.ListLines().empty());
    EXPECT_FALSE(dialog.actImport->isEnabled());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].type, vxui::MsgDlgType::mtError);
    EXPECT_EQ(boxes.Shown()[0].text, "The file " + index + " is damaged: it starts with the byte-order mark of "
                                     "UTF-16 text (little-endian): it was saved in another encoding.");
}

TEST_F(ImportDialog, NoTickedLineCreatesNothingAndClosesWithOK)
{
    dialog.actImport->trigger();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(shownResults.empty());
    EXPECT_FALSE(std::filesystem::exists(dataDir + "/Daily Herald.zcl"));
}

TEST_F(ImportDialog, ImportsTheTickedListsAndShowsTheResults)
{
    dialog.SetTicked(1, true);
    dialog.actImport->trigger();
    ASSERT_EQ(shownResults.size(), 1u);
    EXPECT_EQ(shownResults[0],
              std::vector<std::string>{"Import for list Weekly Shopper completed, 2 records skipped (see "
                                       "Weekly Shopper_cnv.log) and the audit was successful."});
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/Weekly Shopper.zcl"));
    EXPECT_FALSE(std::filesystem::exists(dataDir + "/Daily Herald.zcl"));
    EXPECT_TRUE(dialog.actImport->isEnabled());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace importtest
