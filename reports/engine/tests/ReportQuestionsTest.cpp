// The questions dialog under the offscreen platform: what each kind of
// question shows and writes back, the date checks, the buttons and keys.
#include "reports/engine/questions/TPdgReportQuestions.h"

#include "base/VxException.h"
#include "foundation/text/VxDateTime.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/tests/QtTestApp.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace ReportImageOffsets;

// Each test works on the engine's globals: Question writes a question into ReportImage, Ask runs
// the dialog over it, and the test then reads the answer slots and ReportExecute.RunStepMark.
// SetUp gives every test a zeroed image, a fresh ReportExecute and an empty catalog, so a test has
// to put in place whatever it relies on.
class ReportQuestionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        ReportImage.fill(0);
        ReportExecute = TReportExecute();
        // The catalog is moved aside and replaced by an empty one, so entries a test adds
        // disappear when TearDown moves the saved one back.
        savedCatalog_ = std::move(ReportCatalog);
        ReportCatalog = std::make_unique<std::vector<std::unique_ptr<ReportCtrlFlds>>>();
        // Padded date text is month/day/year, so the four characters from index 6 are the year:
        // "02/03/2026" gives 2026. The dates under test are built from this year because some
        // reports accept only recent ones.
        year_ = std::stoi(PadDateText(DateToStrUS(WorkingToday())).substr(6, 4));
    }
    void TearDown() override
    {
        // The hook is static and may hold a lambda that refers to a finished test's locals, so it
        // must be cleared here.
        TPdgReportQuestions::SetAdvancedDialog(nullptr);
        ReportCatalog = std::move(savedCatalog_);
    }

    // Question numbers start at 1. The answer slot is left alone, so a test that needs an earlier
    // answer writes it separately in the form that fits the type.
    static void Question(int n, const std::string& text, int type, int length = 20)
    {
        WriteShortText(ReportImage, QuestionString(n), text, 35);
        ReportImage[AnswerType(n)] = static_cast<std::uint8_t>(type);
        ReportImage[LengthOfAnswer(n)] = static_cast<std::uint8_t>(length);
    }
    static std::uint8_t* Slot(int n) { return ReportImage.data() + AnswerSlot(n); }
    static TPackedDate PackedAnswer(int n)
    {
        TPackedDate date = 0;
        // The slot is a byte position inside the image with no promise of alignment, so the value
        // is copied out instead of being read through a cast pointer.
        std::memcpy(&date, Slot(n), sizeof date);
        return date;
    }
    static double DoubleAnswer(int n)
    {
        double value = 0;
        std::memcpy(&value, Slot(n), sizeof value);
        return value;
    }

    // Asks with the dialog shown; `act` runs once it is up. Records whether
    // it was shown at all.
    bool Ask(const std::string& id, const std::function<void(TPdgReportQuestions&)>& act, bool showPrevious = false,
             bool defaultsMode = false, bool partial = false, const std::string& bundle = "")
    {
        TPdgReportQuestions dialog;
        shown_ = false;
        // AskQuestions does not return while the dialog is up, so the action is queued beforehand
        // and runs from the dialog's own event loop. The lambda refers to locals of this function,
        // which is sound because the dialog is the timer's context and they outlive it.
        QTimer::singleShot(0, &dialog, [&] {
            shown_ = dialog.isVisible();
            if (act)
                act(dialog);
            // An action can leave the dialog open, for instance after a refused answer. Cancelling
            // here lets AskQuestions return instead of blocking the test run.
            if (dialog.isVisible())
                dialog.bbtn_cancelClick();
        });
        const bool result =
            dialog.AskQuestions("Renewals", id, showPrevious, false, defaultsMode, partial, bundle, nullptr);
        // If the dialog was never shown, the queued action is still pending and runs here,
        // recording shown_ as false. Tests that expect no dialog therefore pass a null action.
        QCoreApplication::processEvents();
        return result;
    }

    std::unique_ptr<std::vector<std::unique_ptr<ReportCtrlFlds>>> savedCatalog_;
    int year_ = 0;
    bool shown_ = false;
};

TEST_F(ReportQuestionsTest, EachKindOfQuestionShowsItsAnswerAndContinueStoresTheEdits)
{
    Question(1, "Title", atString);
    WriteShortText(ReportImage, AnswerSlot(1), "Old", 40);
    Question(3, "Amount", atDollars);  // question 2 is empty: no row
    const double amount = 12.5;
    std::memcpy(Slot(3), &amount, sizeof amount);
    Question(4, "Phone", atPhone);
    // Phone and numeric answers are both stored as Real6, while dollars use a plain double. Only
    // the question type tells them apart, which is why the phone number is displayed in groups.
    StoreReal6(Slot(4), 5551234567.0L);
    Question(5, "Count", atNumeric);
    StoreReal6(Slot(5), 3.25L);
    Question(6, "Print totals?", atYesNo);
    Slot(6)[0] = 1;
    Question(7, "Sorted", atRadioButton);
    Question(8, "Start", atDate);
    const TPackedDate start = PackDate(year_, 2, 3);
    std::memcpy(Slot(8), &start, sizeof start);

    const bool asked = Ask("0D", [&](TPdgReportQuestions& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Report Questions - Renewals");
        EXPECT_FALSE(d.bbtn_previous->isVisible());
        // Rows count from 1 and 0 means the question has no row, while the control arrays count
        // from 0. Question 3 is on row 2, so its edit box is Edit[1].
        EXPECT_EQ(d.RowOfQuestion(1), 1);
        EXPECT_EQ(d.RowOfQuestion(2), 0);
        EXPECT_EQ(d.RowOfQuestion(3), 2);
        EXPECT_EQ(d.Label[0]->text().toStdString(), "Title");
        EXPECT_EQ(d.Edit[0]->text().toStdString(), "Old");
        EXPECT_EQ(d.Edit[1]->text().toStdString(), "12.5");
        EXPECT_EQ(d.Edit[2]->text().toStdString(), "555 123 4567");
        EXPECT_EQ(d.Edit[3]->text().toStdString(), "3.25");
        // The question mark of the stored text is dropped from the check box caption.
        EXPECT_EQ(d.CheckBox[4]->text().toStdString(), "Print totals");
        EXPECT_TRUE(d.CheckBox[4]->isChecked());
        EXPECT_FALSE(d.Edit[4]->isVisible());
        EXPECT_EQ(d.RadioButton[5]->text().toStdString(), "Sorted");
        EXPECT_FALSE(d.RadioButton[5]->isChecked());
        EXPECT_EQ(d.Edit[6]->text().toStdString(), "02/03/" + std::to_string(year_));
        // Seven questions have text, so the eighth row is unused and its edit box stays hidden.
        EXPECT_FALSE(d.Edit[7]->isVisible());
        // The surrounding blanks are there to be trimmed: the slot must end up holding "New".
        d.Edit[0]->setText("  New  ");
        d.Edit[1]->setText("7.25");
        d.Edit[2]->setText("555 987 6543");
        // A number left empty is stored as 0, replacing the earlier 3.25.
        d.Edit[3]->setText("");
        d.CheckBox[4]->setChecked(false);
        d.RadioButton[5]->setChecked(true);
        d.Edit[6]->setText(QString::fromStdString("3/4/" + std::to_string(year_)));
        d.bbtn_continueClick();
    });
    EXPECT_TRUE(shown_);
    EXPECT_TRUE(asked);
    EXPECT_EQ(ReportExecute.RunStepMark, 'N');
    EXPECT_EQ(ReadShortText(ReportImage, AnswerSlot(1)), "New");
    EXPECT_DOUBLE_EQ(DoubleAnswer(3), 7.25);
    EXPECT_DOUBLE_EQ(static_cast<double>(Real6ToValue(Slot(4))), 5559876543.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(Real6ToValue(Slot(5))), 0.0);
    EXPECT_EQ(Slot(6)[0], 0);
    EXPECT_EQ(Slot(7)[0], 1);
    EXPECT_EQ(PackedAnswer(8), PackDate(year_, 3, 4));
    // The interpreter reads each answer by its kind.
    const auto type = [](int n) { return MemoryDictionary()[static_cast<std::size_t>(kAnswerEntry(n))].Type; };
    EXPECT_EQ(type(1), rftText);
    EXPECT_EQ(type(3), rftDouble);
    EXPECT_EQ(type(4), rftPhone);
    EXPECT_EQ(type(5), rftReal6);
    EXPECT_EQ(type(6), rftBoolean);
    EXPECT_EQ(type(7), rftRadioButton);
    EXPECT_EQ(type(8), rftPackedDate);
}

TEST_F(ReportQuestionsTest, DateAnswersAreCheckedByReport)
{
    // Stored is compared only when Accepted is true, so refused cases just carry 0.
    struct Case {
        const char* Id;
        std::string Text;
        bool Accepted;
        TPackedDate Stored;
    };
    const std::string y = std::to_string(year_), old = std::to_string(year_ - 7);
    // The report id decides the check. 0D wants a full recent date, 0L takes the same form seven
    // years back, and 11 and 0S take month and year, stored with day 0. An empty date is accepted
    // for 0D and stored as PackDate(1, 1, 1).
    const Case cases[] = {
        {"0D", "2/3/" + y, true, PackDate(year_, 2, 3)},
        {"0D", "02/30/" + y, false, 0},
        {"0D", "02/03/" + old, false, 0},   // not recent
        {"0L", "02/03/" + old, true, PackDate(year_ - 7, 2, 3)},
        {"0D", "", true, PackDate(1, 1, 1)},
        {"11", "12/" + y, true, PackDate(year_, 12, 0)},
        {"11", "13/" + y, false, 0},
        {"0S", "06-" + y, true, PackDate(year_, 6, 0)},
    };
    for (const Case& c : cases) {
        // Clearing the image keeps the date stored by one case from showing up as the answer in
        // the next.
        ReportImage.fill(0);
        Question(1, "Begin", atDate);
        std::vector<std::string> boxes;
        // While this object lives, message boxes are answered with OK and their text is collected,
        // so a refusal cannot block the loop.
        vxui::ScopedMessageBoxAnswer answer([&](const vxui::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return static_cast<int>(vxui::mrOk);
        });
        bool stayedOpen = false;
        const bool asked = Ask(c.Id, [&](TPdgReportQuestions& d) {
            d.Edit[0]->setText(QString::fromStdString(c.Text));
            d.bbtn_continueClick();
            // This has to be read inside the action, because Ask cancels a dialog that is still
            // open straight afterwards.
            stayedOpen = d.isVisible();
        });
        EXPECT_EQ(asked, c.Accepted) << c.Id << " " << c.Text;
        EXPECT_EQ(stayedOpen, !c.Accepted) << c.Text;
        if (c.Accepted) {
            EXPECT_EQ(PackedAnswer(1), c.Stored) << c.Text;
        } else if (std::string(c.Id) == "0D") {
            // The assertion stops the test before boxes[0] is read from an empty list.
            ASSERT_FALSE(boxes.empty()) << c.Text;
            EXPECT_EQ(boxes[0], "\"Begin\" requires a valid date (e.g., 12/31/2006).");
        }
    }
    EXPECT_TRUE(IsValidRecentDate("12/31/" + std::to_string(year_ + 1)));
    EXPECT_FALSE(IsValidRecentDate("02/29/2023"));
    // Text that is not a number raises a conversion error, whereas a numeric but impossible date
    // just gives false.
    EXPECT_THROW(IsValidRecentDate("ab/01/2026"), EConvertError);
}

TEST_F(ReportQuestionsTest, PreviousCancelAndThePageKeys)
{
    Question(1, "Title", atString);
    EXPECT_TRUE(Ask("0D", [](TPdgReportQuestions& d) {
        EXPECT_TRUE(d.bbtn_previous->isVisible());
        d.bbtn_previousClick();
    }, true));
    EXPECT_EQ(ReportExecute.RunStepMark, 'P');

    // The mark is reset so that the 'P' expected below can only come from the Page Up key.
    ReportExecute.RunStepMark = 'N';
    EXPECT_TRUE(Ask("0D", [](TPdgReportQuestions& d) {
        int key = Qt::Key_PageUp;
        d.FormKeyDown(key, Qt::NoModifier);
        // The key is passed by reference, and setting it to 0 marks it as handled.
        EXPECT_EQ(key, 0);
    }));
    EXPECT_EQ(ReportExecute.RunStepMark, 'P');
    EXPECT_TRUE(Ask("0D", [](TPdgReportQuestions& d) {
        int key = Qt::Key_PageDown;
        d.FormKeyDown(key, Qt::NoModifier);
    }));
    EXPECT_EQ(ReportExecute.RunStepMark, 'N');

    // Cancel keeps the image as the questions left it.
    WriteShortText(ReportImage, AnswerSlot(1), "Kept", 40);
    // Cancel makes Ask return false, whereas Previous returns true and is told apart from Continue
    // only by RunStepMark.
    EXPECT_FALSE(Ask("0D", [](TPdgReportQuestions& d) {
        d.Edit[0]->setText("Typed");
        d.bbtn_cancelClick();
    }));
    EXPECT_EQ(ReadShortText(ReportImage, AnswerSlot(1)), "Kept");
}

TEST_F(ReportQuestionsTest, NothingToAskIsNotShownAndAdvancedCanCancel)
{
    EXPECT_TRUE(Ask("0D", nullptr));
    EXPECT_FALSE(shown_);

    // In the defaults mode dates do not count, and the automatic answers
    // are hidden.
    Question(1, "Begin", atDate);
    EXPECT_TRUE(Ask("0D", nullptr, false, true));
    EXPECT_FALSE(shown_);
    Question(2, "Issue", atString);
    Question(3, "Title", atString);
    EXPECT_TRUE(Ask("16", [](TPdgReportQuestions& d) {
        EXPECT_EQ(d.RowOfQuestion(2), 0);
        // Neither the date question nor the automatic one takes a row in this mode, so question 3
        // moves up to row 1.
        EXPECT_EQ(d.RowOfQuestion(3), 1);
        d.bbtn_continueClick();
    }, false, true));
    EXPECT_TRUE(shown_);
    EXPECT_EQ(ReadShortText(ReportImage, QuestionString(2)), "Issue");  // put back

    // A report with the advanced dialog is shown even without questions.
    ReportImage.fill(0);
    auto entry = std::make_unique<ReportCtrlFlds>();
    // The id must equal the one given to Ask, since that is how the dialog's report is matched to
    // its catalog entry.
    entry->AlphaReportID = "0D";
    entry->AdvanceSelect = true;
    ReportCatalog->push_back(std::move(entry));
    bool advancedAsked = false;
    // The hook receives separate sort and select flags. Only AdvanceSelect is set on the entry, so
    // select alone should be true, and returning false stands for the user cancelling.
    TPdgReportQuestions::SetAdvancedDialog([&](TReportExecute&, const std::string&, bool sort, bool select) {
        advancedAsked = !sort && select;
        return false;
    });
    EXPECT_FALSE(Ask("0D", [](TPdgReportQuestions& d) {
        EXPECT_TRUE(d.btnAdvanced->isEnabled());
        d.btnAdvancedClick();
    }));
    EXPECT_TRUE(shown_);
    EXPECT_TRUE(advancedAsked);
}

TEST_F(ReportQuestionsTest, LabelReportsTakeTheBundleOrHideTheRangeQuestion)
{
    ReportImage[Format] = 1;
    ReportImage[CharactersPerInch] = 2;
    ReportImage[CharactersPerLine] = 40;
    ReportImage[NumberOfLabelsAcross] = 3;
    Question(1, "Bundle number", atString);
    Question(2, "Copies", atNumeric);
    EXPECT_TRUE(Ask("04", [](TPdgReportQuestions& d) {
        EXPECT_TRUE(d.gbLabelSettings->isVisible());
        // The image holds a code for the pitch, here 2 for the choice "12", whereas characters per
        // line is held as the number itself.
        EXPECT_EQ(d.cb_cpi->currentText().toStdString(), "12");
        EXPECT_EQ(d.ed_cpl->text().toStdString(), "40");
        EXPECT_FALSE(d.Edit[0]->isVisible());
        d.ed_labelsacross->setText("4");
        d.bbtn_continueClick();
    }, false, false, false, "12"));
    // The bundle passed to Ask becomes the answer to question 1, whose edit box was hidden from
    // the user.
    EXPECT_EQ(ReadShortText(ReportImage, AnswerSlot(1)), "12");
    EXPECT_EQ(ReportImage[NumberOfLabelsAcross], 4);

    // An old answer is planted so that the empty text expected after the partial run shows it was
    // cleared.
    WriteShortText(ReportImage, AnswerSlot(1), "5", 40);
    EXPECT_TRUE(Ask("04", [](TPdgReportQuestions& d) { d.bbtn_continueClick(); }, false, false, true));
    EXPECT_EQ(ReadShortText(ReportImage, AnswerSlot(1)), "");
}

TEST_F(ReportQuestionsTest, RenewalNoticesTakeMessageNumbersOneToSix)
{
    Question(3, "Message number", atString);
    for (const auto& [text, accepted] : std::vector<std::pair<std::string, bool>> {{"7", false}, {"", false},
                                                                                   {"10", true}, {"6", true}}) {
        std::vector<std::string> boxes;
        vxui::ScopedMessageBoxAnswer answer([&](const vxui::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return static_cast<int>(vxui::mrOk);
        });
        const bool asked = Ask("2L", [&](TPdgReportQuestions& d) {
            // Question 3 is the only one with text, so it sits on the first row and its box is
            // Edit[0].
            d.Edit[0]->setText(QString::fromStdString(text));
            d.bbtn_continueClick();
        });
        EXPECT_EQ(asked, accepted) << text;
        // A message box must appear exactly when the answer is refused, so an accepted number has
        // to pass silently.
        EXPECT_EQ(boxes.empty(), accepted) << text;
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0], "Message numbers must be between 1 and 6 (inclusive).");
        }
    }
}

}  // namespace
