// TPdgImportQP2cnv ("Import List from QPv2"): File > Import List from QPv2.
// The user points it at the older product's folder, ticks lists of its
// list index and starts the import; each ticked list becomes a new list in
// the user's data folder (TQP2Import does the work), and the result lines
// are shown in the results dialog at the end.
//
//   dgImportQP2cnv->Execute();        // modal; true when it closed with OK
#pragma once

#include "foundation/forms/VxDialog.h"
#include "import/driver/TQP2Import.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TPdgImportQP2cnv : public TPVxDialog {
public:
    explicit TPdgImportQP2cnv(QWidget* parent = nullptr);
    ~TPdgImportQP2cnv() override;

    bool Execute();

    void FormShow();
    void LoadListNames(const std::string& folder);
    void actBrowseExecute();
    void actCheckAllExecute();
    void actImportExecute();
    void actCancelExecute();
    void DoImport(const std::string& folder);

    const std::string& Folder() const { return folder_; }
    // The lines of lb_listnames and whether each is ticked.
    std::vector<std::string> ListLines() const;
    void SetTicked(int line, bool ticked);
    bool Ticked(int line) const;

    // The folder browser; unset: the platform's ("Select QPv2 Folder").
    std::function<std::string(const std::string& start)> ChooseFolder;
    // The results dialog; unset: TPdgTextResults, modal.
    std::function<void(const std::vector<std::string>&)> ShowResults;
    TQP2Import& Import() { return import_; }

    QGroupBox* GroupBox1;
    QListWidget* lb_listnames;
    QAction *actCancel, *actCheckAll, *actBrowse, *actImport;
    QPushButton *bbt_browse, *bbtn_checkuncheckall, *bbt_Import, *btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetControlsEnabled(bool enabled);
    void lb_listnamesClick(QListWidgetItem* item);

    std::string folder_;
    TQP2Import import_;
    bool itemClicked_ = false;
};
