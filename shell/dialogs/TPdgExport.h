// TPdgExport ("Export to CSV File" / "Export to Excel"): exports the
// subscriber records of the open list with their last payment, all of them
// or those the finder shows, to a CSV file or an .xlsx workbook that the
// user names; the workbook is then opened with the desktop's program for it.
// The export runs behind a progress dialog whose Cancel stops it; a stopped
// or failed export leaves no file under the chosen name.
#pragma once

#include "foundation/forms/VxDialog.h"
#include "shell/dialogs/VxListExport.h"

#include <functional>
#include <optional>
#include <string>

class QRadioButton;

class TPdgExport : public TPVxDialog {
public:
    explicit TPdgExport(QWidget* parent = nullptr);

    bool CsvMode = false;
    // The finder's shown records and displayed columns.
    TExportSource Source;
    std::function<std::optional<TLastPayment>(int addressId)> LastPayment;
    // Asks for the file to write (folder, filter) when the export starts;
    // empty: cancelled. Unset, or no answer (nullopt): the desktop's file
    // dialog.
    std::function<std::optional<std::string>(const std::string& folder, const std::string& filter)> ChooseFile;
    // Opens the written workbook; unset: the desktop's program for it.
    std::function<void(const std::string&)> OpenDocument;
    // The list exported; unset: the program's open list.
    TPdmList* List = nullptr;

    void FormShow();
    int Execute();
    // 0, 1 or 2 by the checked radio button.
    int Choice() const;
    void actExportExecute();
    void actStopExportingExecute();
    bool StopRequested() const { return stop_; }
    // The file the last export wrote; empty when none was.
    const std::string& WrittenFile() const { return writtenFile_; }

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;

private:
    bool stop_ = false;
    TListExport* running_ = nullptr;
    std::string writtenFile_;
};

// The one dialog of the run (set while it lives).
extern TPdgExport* dgExport;
