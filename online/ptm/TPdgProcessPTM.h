// TPdgProcessPTM ("Submit Print to Mail"): the archived Print-to-Mail
// outputs of the open list not yet submitted; the rows marked Process are
// sent one at a time through the secure-communication runner's Print-to-Mail
// task while its progress dialog is shown. Flag changes are written in the
// dialog's own transaction: OK commits them, Cancel rolls them back.
#pragma once

#include "foundation/forms/VxDialog.h"

#include "base/VxCalendar.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QTableWidget;
class TutSecureComm;
class TVxFBTransaction;

class TPdgProcessPTM : public TPVxDialog {
public:
    struct TPtmRow {
        int id = 0;
        std::string process;  // "T", "F" or empty (not set)
        std::string ignore;
        TDateTime closeDate = 0;
        std::string reportName;
    };
    // The widths of the Process and Ignore columns.
    static constexpr int kProcessWidth = 48;
    static constexpr int kIgnoreWidth = 40;

    explicit TPdgProcessPTM(QWidget* parent = nullptr);
    ~TPdgProcessPTM() override;

    // The main window's runner, set before the dialog is shown.
    void SetRunner(TutSecureComm* runner) { runner_ = runner; }

    void FormActivate() override;
    void FormClose() override;
    void CheckBox1Click();
    // A click at `x` pixels from the grid's left edge on row `row`.
    void MDBGrid1CellClick(int row, int x);
    void MDBGrid1KeyDown(int key);
    void actProcessExecute();
    void actIgnoreExecute();
    void actOKExecute();
    void actCancelExecute();

    const std::vector<TPtmRow>& Rows() const { return rows_; }
    void SetCurrentRow(int row) { current_ = row; }

    QCheckBox* CheckBox1 = nullptr;
    QTableWidget* MDBGrid1 = nullptr;

private:
    void OpenRows();
    void CloseRows(bool commit);
    void FillGrid();
    void WriteFlags(const TPtmRow& row, bool clearPrinted, bool setIgnoredDate);
    bool SubmitRow(TPtmRow& row);

    TutSecureComm* runner_ = nullptr;
    std::unique_ptr<TVxFBTransaction> ibtReports_;
    std::vector<TPtmRow> rows_;
    int current_ = 0;
};

extern TPdgProcessPTM* dgProcessPTM;
