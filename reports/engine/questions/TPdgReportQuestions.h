// TPdgReportQuestions: the questions of the report in ReportImage, asked
// before it runs or, from the report buttons, as the list's default
// answers. Up to 30 rows, each an edit box (String, Date, Dollars, Phone,
// Numeric), a check box (YesNo) or a radio button (RadioButton); label
// reports add their label settings. Continue and Previous write the answers
// back into the image and leave ReportExecute.RunStepMark "N" or "P"; the
// caller saves the list's copy.
//
//   TPdgReportQuestions& dialog = ReportQuestionsDialog();
//   if (!dialog.AskQuestions(title, id, false, noAsk, false, partial, bundle, &choices))
//       cancel the run;
//
// The steps are plain methods that tests call under the offscreen platform.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TvxPrintChoices;
struct TReportExecute;

// mm/dd/yyyy with a valid month and day and a year within one of the
// working date's year; a part that is no number raises EConvertError.
bool IsValidRecentDate(const std::string& text);

class TPdgReportQuestions : public TPVxDialog {
public:
    static constexpr int kRows = 30;

    // The advanced sort and select dialog, which lives above the engine:
    // false cancels the questions.
    using TAdvancedDialog =
        std::function<bool(TReportExecute&, const std::string& title, bool sortAllowed, bool selectAllowed)>;
    static void SetAdvancedDialog(TAdvancedDialog dialog);

    explicit TPdgReportQuestions(QWidget* parent = nullptr);

    // True after Continue or Previous, or when nothing was to be asked;
    // false when cancelled.
    bool AskQuestions(const std::string& title, const std::string& id, bool showPrevious, bool noAsk,
                      bool defaultsMode, bool partialPrint, const std::string& bundleText, TvxPrintChoices* choices);
    // Fills the rows from the image; false when nothing is to be shown.
    bool LoadQuestions(const std::string& id);
    // Writes the rows back into the image; false when an answer is refused.
    bool ApplyAnswers();
    void SetAnswerEditor(QLineEdit* editor, int answerType, const std::string& id, int lengthOfAnswer, int question);
    void StoreAnswer(QLineEdit* editor, QCheckBox* checkBox, bool& ok, int question, int answerType,
                     QRadioButton* radioButton);

    void bbtn_continueClick();
    void bbtn_previousClick();
    void bbtn_cancelClick();
    void btnAdvancedClick();
    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    // The row (1..30) a question is shown in, 0 when not shown.
    int RowOfQuestion(int question) const { return rowOf_[static_cast<std::size_t>(question - 1)]; }

    QTabWidget* TabControl1 = nullptr;
    QGroupBox* gbLabelSettings = nullptr;
    QComboBox* cb_cpi = nullptr;
    QLineEdit* ed_cpl = nullptr;
    QLineEdit* ed_labelsacross = nullptr;
    QCheckBox* cb_eachlabeldifferent = nullptr;
    QLineEdit* ed_blanklabels = nullptr;
    QCheckBox* CheckBox31 = nullptr;
    QLabel* lblAlignmentPage = nullptr;
    QGroupBox* gbReportQuestions = nullptr;
    std::array<QLabel*, kRows> Label {};
    std::array<QLineEdit*, kRows> Edit {};
    std::array<QCheckBox*, kRows> CheckBox {};
    std::array<QRadioButton*, kRows> RadioButton {};
    QPushButton* bbtn_cancel = nullptr;
    QPushButton* bbtn_continue = nullptr;
    QPushButton* bbtn_previous = nullptr;
    QPushButton* btnAdvanced = nullptr;

private:
    bool LabelSettingsApply() const;
    void HideAutomaticQuestions();
    bool AnyQuestionToShow() const;
    void FillRows();
    void FillRow(int question, int row);
    void SetBarcodeQuestion();
    void HideRow(int row);
    void FinishNavigation(char mark);
    std::string QuestionText(int question) const;
    void RefuseDate(int question, const std::string& example);

    std::string id_;
    TvxPrintChoices* choices_ = nullptr;
    bool noAsk_ = false, defaultsMode_ = false, partialPrint_ = false;
    std::string bundleText_;
    bool advanceSort_ = false, advanceSelect_ = false;
    std::array<std::uint8_t, 2370> questionCopy_ {};
    std::array<int, kRows> rowOf_ {};
    std::string keptQuestion7_;
};

// The program's one questions dialog: the one the start-up made, else one
// made on first use (the tools).
extern TPdgReportQuestions* dgReportQuestions;
TPdgReportQuestions& ReportQuestionsDialog();
