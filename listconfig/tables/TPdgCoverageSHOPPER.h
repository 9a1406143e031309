// The carrier routes a shopper covers: a 5-digit ZIP and, when the coverage
// is narrower than the ZIP, a post office route. The list dialog works on
// its own transaction and commits on OK or Apply.
#pragma once

#include "foundation/forms/VxDialog.h"
#include "listconfig/editors/TPdgListEditor.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <string>

class QLineEdit;
class TVxFBDatabase;

// What keeps a ZIP and route from being saved: "" when nothing does, else
// the whole message shown to the user.
std::string CoverageProblems(const std::string& zip, const std::string& route);

class TPdmCoverageSHOPPER {
public:
    explicit TPdmCoverageSHOPPER(TVxFBDatabase& list);

    TVxFBTransaction ibtCoverageSHOPPER;
    TVxFBDataSet fdsCoverage;
};

class TPdgEditCoverageSHOPPER : public TPVxDialog {
public:
    TPdgEditCoverageSHOPPER(TVxFBDataSet& coverage, QWidget* parent = nullptr);

    void FormActivate() override;
    // True (and the dialog closed with OK) when the row was saved.
    bool actionOKExecute();
    void actionCancelExecute();
    QLineEdit* ZIP() const { return teZIP_; }
    QLineEdit* Route() const { return teRoute_; }

protected:
    void done(int result) override;

private:
    TVxFBDataSet& coverage_;
    QLineEdit *teZIP_ = nullptr, *teRoute_ = nullptr;
    bool shown_ = false;
};

class TPdgCoverageSHOPPER : public TPdgListEditor {
public:
    TPdgCoverageSHOPPER(TVxFBDatabase& list, QWidget* parent = nullptr);

    // The edit dialog: shown modally unless a test answers it.
    std::function<bool(TPdgEditCoverageSHOPPER&)> ShowEdit;

private:
    bool ConfirmRemoval();

    TPdmCoverageSHOPPER data_;
};
