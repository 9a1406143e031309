// The definition editor under the offscreen platform: the list of ".rpt"
// files, Edit of a converted and of an existing definition, Save, Verify
// and Cancel.
#include "reports/engine/editor/TPdgEditReports.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/tests/QtTestApp.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportDefinitionConverter.h"
#include "reports/engine/tests/LegacyReportFiles.h"

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

class EditReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        SetReportsFolder(reports_.Path());
        previous_ = vxui::SetMessageBoxAnswer([this](const vxui::MessageBoxRequest& request) {
            messages_ += request.text + "\n";
            return static_cast<int>(vxui::mrOk);
        });
    }
    void TearDown() override
    {
        vxui::SetMessageBoxAnswer(previous_);
        SetReportsFolder("");
        DefinitionText.reset();
    }

    void WriteRpt(const std::string& id, const std::string& name)
    {
        reporttest::WriteLegacyReport(reports_, id, name,
                                      "<Template><Item String=\"Heading\"/></Template>"
                                      "<Logic><Command Line=\"Print 1.\"/></Logic>");
    }

    // Selects the memo's list line of the ID, as a user drags over it.
    void SelectLine(TPdgEditReports& editor, int line)
    {
        QTextCursor cursor(editor.Report_mm->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        editor.Report_mm->setTextCursor(cursor);
    }

    VxTempFolder reports_;
    vxui::MessageBoxAnswer previous_;
    std::string messages_;
};

TEST_F(EditReportsTest, ListsTheRptFilesAndEditsSavesAndVerifiesAConvertedOne)
{
    WriteRpt("1A", "Contractor Pay List");
    WriteRpt("0E", "Carrier List");
    TPdgEditReports editor;
    editor.ListReportFiles();
    EXPECT_EQ(editor.Report_mm->toPlainText().toStdString(),
              "Carrier List                   0E      \nContractor Pay List            1A      \n");
    EXPECT_EQ(editor.Label1->text().toStdString(), "Choose a Report");

    SelectLine(editor, 1);
    editor.Button4Click();
    EXPECT_EQ(editor.ChosenID(), "1A");
    EXPECT_EQ(editor.Label1->text().toStdString(), "Contractor Pay List");
    const std::string shown = editor.Report_mm->toPlainText().toStdString();
    EXPECT_NE(shown.find("    CallingRoutine=\"BC_RT\""), std::string::npos);
    EXPECT_NE(shown.find("    <Command Line=\"Print 1.\"/>"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(reports_.File("qprprt1A.xml")));
    // VX_DEMO_SHOTS keeps a picture of the form in a folder of one's own.
    if (const char* shots = std::getenv("VX_DEMO_SHOTS"))
        editor.grab().save(QString::fromStdString(std::string(shots) + "/issue-61-edit-report.png"));

    editor.Report_mm->appendPlainText("typed by the user");
    editor.Button1Click();
    ASSERT_TRUE(std::filesystem::exists(reports_.File("qprprt1A.xml")));
    EXPECT_FALSE(DefinitionText);
    std::ifstream saved(reports_.File("qprprt1A.xml"));
    const std::string file((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_EQ(file.find("typed by the user"), std::string::npos);
    EXPECT_EQ(editor.Label1->text().toStdString(), "Choose a Report");

    editor.Button3Click();
    EXPECT_FALSE(std::filesystem::exists(reports_.File("qprprt1A.err")));
    EXPECT_NE(messages_.find("agrees"), std::string::npos);
    EXPECT_TRUE(messages_.find("Error") == std::string::npos) << messages_;
}

TEST_F(EditReportsTest, EditOfAnExistingDefinitionShowsItsLinesUnchanged)
{
    WriteRpt("0E", "Carrier List");
    reports_.Write("qprprt0E.xml", "<Report Name=\"Carriers\"\n  AlphaReportID=\"0E\">\n</Report>\n");
    TPdgEditReports editor;
    editor.ListReportFiles();
    SelectLine(editor, 0);
    editor.Button4Click();
    EXPECT_EQ(editor.Report_mm->toPlainText().toStdString(),
              "<Report Name=\"Carriers\"\n  AlphaReportID=\"0E\">\n</Report>\n");
    editor.Button2Click();
    EXPECT_FALSE(DefinitionText);
    EXPECT_EQ(editor.result(), QDialog::Rejected);
}

TEST_F(EditReportsTest, AnEmptyFolderListsNothingAndAnEmptySelectionChoosesNothing)
{
    TPdgEditReports editor;
    editor.ListReportFiles();
    EXPECT_TRUE(editor.Report_mm->toPlainText().isEmpty());
    editor.Button4Click();
    EXPECT_EQ(editor.ChosenID(), "");
    EXPECT_EQ(editor.ChosenName(), "");
    EXPECT_NE(messages_.find("Cannot read the report file"), std::string::npos);
    editor.Button1Click();  // nothing edited: nothing written
    EXPECT_TRUE(std::filesystem::is_empty(reports_.Path()));
}

}  // namespace
