// TPdgEditReports: the support tool for report definition files, behind
// the Reports dialog's "Edit Report". It lists the older product's
// definitions ("qprprt<ID>.rpt") of the reports folder; Edit shows a chosen
// report's definition file, or the text converted from its ".rpt" file when
// it has none yet; Save writes that text as "qprprt<ID>.xml"; Verify
// compares the compiled file with the ".rpt" file and writes the
// differences into "qprprt<ID>.err". The memo is a view: typing into it
// changes nothing that is saved.
//
//   ShowEditReports(parent);   // made on first use, kept for the program's run
//
// The steps sit in plain methods that tests call under the offscreen
// platform; the buttons show a failing step's message.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
struct TReportExecute;

class TPdgEditReports : public QDialog {
public:
    explicit TPdgEditReports(QWidget* parent = nullptr);
    ~TPdgEditReports() override;

    // Lists the reports, then shows the form modally.
    int Execute();

    void ListReportFiles();
    void LoadForEdit(const std::string& alphaReportID);
    void SaveDefinition(const std::string& alphaReportID);
    // The differences Verify found (empty when none); raises as VerifyReportFile.
    std::string VerifyChosen();
    // Takes the name and ID from the memo's selected list line.
    void ChooseSelected();

    void Button1Click();  // Save
    void Button2Click();  // Cancel
    void Button3Click();  // Verify
    void Button4Click();  // Edit
    void Button5Click();  // Reload Report Names

    const std::string& ChosenName() const { return chosenName_; }
    const std::string& ChosenID() const { return chosenID_; }

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Report_mm = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;

private:
    void ShowLines(const std::string& text);
    template <class Step>
    void Guarded(Step step);

    std::string reportsFolder_;
    std::string chosenName_;
    std::string chosenID_;
};

// The program's one editor, made on first use with the parent given then.
void ShowEditReports(QWidget* parent);
