// Default Report Values on a real list: the captions from the list's report
// names, and the answers the questions dialog stores into the list's copy.
#include "listconfig/reportdefaults/TPdgReportButtons.h"
#include "listconfig/tests/ListSetupFixture.h"

#include "platform/ui/tests/QtTestApp.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/questions/TPdgReportQuestions.h"
#include "reports/engine/runner/AutomaticAnswers.h"

#include <QPushButton>
#include <QTimer>

namespace {

using namespace ReportImageOffsets;

// Runs the default report values dialog against a real list, with the global report catalog and
// execution state replaced for each test. StoreCopy puts a report in the catalog and its image in
// the list, AnswerQuestions queues the user's reply, and StoredAnswer reads back what the dialog
// saved. StoreCopy and StoredAnswer both work through the global ReportImage, so each overwrites
// what was there before.
class ReportButtonsTest : public listconfigtest::ListFixture {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        ListFixture::SetUp();
        // The catalog owns its entries through unique_ptr and cannot be copied, so it is moved
        // aside here and moved back in TearDown.
        savedCatalog_ = std::move(ReportCatalog);
        ReportCatalog = std::make_unique<std::vector<std::unique_ptr<ReportCtrlFlds>>>();
        ReportExecute = TReportExecute();
        Exec("delete from TBL_REPORT");
    }
    void TearDown() override
    {
        // CurrentReport may point into the test's catalog, whose entries are destroyed on the next
        // line, so it is cleared first.
        CurrentReport = nullptr;
        ReportCatalog = std::move(savedCatalog_);
        ListFixture::TearDown();
    }

    // A list copy of the report with one string question.
    void StoreCopy(const std::string& id, const std::string& name, const std::string& answer)
    {
        auto entry = std::make_unique<ReportCtrlFlds>();
        entry->AlphaReportID = id;
        entry->Name = name;
        // The raw pointer is taken before the move; the entry itself stays at its heap address
        // when the vector grows.
        CurrentReport = entry.get();
        ReportCatalog->push_back(std::move(entry));
        // Zeroed so that no bytes of a previously stored report end up in this copy.
        ReportImage.fill(0);
        WriteShortText(ReportImage, Name, name, 30);
        WriteShortText(ReportImage, QuestionString(1), "Issue title", 35);
        ReportImage[AnswerType(1)] = atString;
        ReportImage[LengthOfAnswer(1)] = 30;
        WriteShortText(ReportImage, AnswerSlot(1), answer, 40);
        if (!list.ibtList.InTransaction())
            list.ibtList.StartTransaction();
        SaveReportDefinition(ReportExecute, "NORMAL", id);
        list.ibtList.Commit();
    }
    std::string StoredAnswer(const std::string& id)
    {
        if (!list.ibtList.InTransaction())
            list.ibtList.StartTransaction();
        // Loading overwrites ReportImage, so the answer returned is the list's and not one the
        // dialog left in memory.
        LoadListCopy(ReportExecute, id);
        list.ibtList.Commit();
        return ReadShortText(ReportImage, AnswerSlot(1));
    }
    // Answers the questions dialog once it shows.
    void AnswerQuestions(const std::string& text, bool confirm)
    {
        TPdgReportQuestions& questions = ReportQuestionsDialog();
        // The timer fires only once an event loop runs, so this must be called before actOKExecute
        // opens the dialog. The text is captured by value because the function has returned by
        // then.
        QTimer::singleShot(0, &questions, [&questions, text, confirm, this] {
            title_ = questions.windowTitle().toStdString();
            questions.Edit[0]->setText(QString::fromStdString(text));
            if (confirm)
                questions.bbtn_continueClick();
            else
                questions.bbtn_cancelClick();
        });
    }

    std::unique_ptr<std::vector<std::unique_ptr<ReportCtrlFlds>>> savedCatalog_;
    std::string title_;
};

TEST_F(ReportButtonsTest, CaptionsShowTheListsReportNamesLiterally)
{
    Exec("insert into TBL_REPORT (REPORT_ID, REPORT_NAME, ALPHA_REPORT_ID) values (1, 'Bills & Notes', '0D')");
    Exec("insert into TBL_REPORT (REPORT_ID, REPORT_NAME, ALPHA_REPORT_ID) values (2, 'Income', '11')");
    TPdgReportButtons dialog;
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    dialog.LoadCaptions();
    EXPECT_EQ(dialog.RadioButton[0]->text().toStdString(), "Income");
    // Qt takes a single & in a button's text as a shortcut mark; doubled, it shows as one.
    EXPECT_EQ(dialog.RadioButton[2]->text().toStdString(), "Bills && Notes");
    EXPECT_EQ(dialog.RadioButton[15]->text().toStdString(), "N/A");
    dialog.RadioButton[2]->click();
    EXPECT_TRUE(dialog.btnOK->isEnabled());
}

TEST_F(ReportButtonsTest, ConfirmedAnswersAreSavedAndCarriedOverCancelSavesNothing)
{
    StoreCopy("2T", "Dealer Draw", "Old title");
    // This second call leaves CurrentReport on 0R, so the Dealer Draw title below has to come from
    // the report of the chosen button.
    StoreCopy("0R", "Dealer Bills", "");
    TPdgReportButtons dialog;
    dialog.RadioButton[3]->setChecked(true);  // 2T

    AnswerQuestions("Spring issue", true);
    dialog.actOKExecute();
    EXPECT_EQ(title_, "Report Questions - Dealer Draw");
    EXPECT_EQ(StoredAnswer("2T"), "Spring issue");
    EXPECT_EQ(StoredAnswer("0R"), "Spring issue");  // taken over from 2T
    EXPECT_FALSE(list.ibtList.InTransaction());

    AnswerQuestions("Thrown away", false);
    dialog.actOKExecute();
    EXPECT_EQ(StoredAnswer("2T"), "Spring issue");
}

TEST_F(ReportButtonsTest, AReportOutsideTheCatalogIsRefusedWithAMessage)
{
    // SetUp left the catalog empty, so report 11 cannot be found, and no reply is queued for the
    // questions dialog.
    TPdgReportButtons dialog;
    dialog.RadioButton[0]->setChecked(true);  // 11
    dialog.actOKExecute();
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Report 11 is not in the report catalog, so its default values cannot be set.");
}

}  // namespace
