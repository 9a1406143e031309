// TPdgForm3526: the dialog "Form 3526 Statement of Ownership", where the user
// prepares the yearly USPS PS Form 3526 of a Periodicals publication: the
// addresses the form asks for, the filing data and the circulation totals
// of lines 15 and 16a, with estimates from the list's archived closes
// (Form3526Estimates.h). The report that prints the form shows it first
// (Execute) and, on OK, reads the List.Publication keys it stored.
//
// The values are read and written through a second configuration tree bound
// to the open list, built anew each time the dialog is shown. Nothing is
// stored before OK; the estimates reach the total edits only through Use
// Estimates.
#pragma once

#include "edoc/forms3526/Form3526Estimates.h"
#include "foundation/forms/VxDialog.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TListConfigSession;
class TPVxDBPhoneEdit;

class TPdgForm3526 : public TPVxDialog {
public:
    explicit TPdgForm3526(QWidget* parent = nullptr);
    ~TPdgForm3526() override;

    // ---- form ----
    QTabWidget *pcOuter, *pcInner;
    QComboBox* cb3526IssueDate;
    QDateEdit *dp3526FilingDate, *dp3526PubDate, *dp3526YrBeginningDate;
    TPVxDBPhoneEdit* te3526ContactTelephone;
    QCheckBox *cbNoBondHolders, *cb3526TaxStatusChanged, *cbSOPublished, *CheckBox1, *cbRqPpr;
    std::array<QLineEdit*, kForm3526LineCount> TotalCol1{}, TotalCol2{};    // teLn<L>Col1, teLn<L>Col2
    std::array<QLabel*, kForm3526LineCount> EstimateCol1{}, EstimateCol2{};  // lblLn<L>Col1, lblLn<L>Col2
    QPushButton *btnCalcTtls, *btnUseCalcTtls;
    QLabel* Label95;

    // The second configuration tree over the open list (the program's unless set: tests).
    std::function<std::unique_ptr<TListConfigSession>()> MakeSession;

    // Shows the dialog modally over the main window; true when it closed with OK.
    bool Execute();

    // ---- events ----
    void FormShow();
    void actOKExecute();
    void actCancelExecute();
    void btnCalcTtlsClick();
    void btnUseCalcTtlsClick();
    void cbSOPublishedClick();
    void dp3526YrBeginningDateChange();

    // A text edit of the form by its name (tePAName, te3536ContactName ...).
    QLineEdit* Edit(const std::string& name) const;

    // Closing takes the dialog's configuration tree down.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    QWidget* BuildAddressPage(int page);
    QWidget* BuildMiscPage();
    QWidget* BuildTotalsPage();
    std::string Key(const std::string& key) const;
    void Store(const std::string& key, const std::string& text);
    void StoreInt(const std::string& key, int value);
    void StoreBool(const std::string& key, bool value);

    std::unique_ptr<TListConfigSession> session_;
    std::map<std::string, QLineEdit*> edits_;
};

// The one dialog of the process (made at start-up); null before.
extern TPdgForm3526* dgForm3526;
