// TPdgChooseBackup ("Choose List Backup to Restore"): the automatic list
// backups the service keeps for the site, one per line of a listing (name,
// a tab or "|", the time in universal time), shown with their local times,
// searchable and sorted by name or date. The listing may be handed over from
// the secure-communication worker, so the listing, its count and the chosen
// name are kept under a lock.
//
//   dialog.SetBackupText(listing);        // any thread
//   if (dialog.exec() == QDialog::Accepted) restore(dialog.GetListName());
#pragma once

#include "foundation/forms/VxDialog.h"

#include <mutex>
#include <string>
#include <vector>

class QLineEdit;
class QTableWidget;
class QTimer;

class TPdgChooseBackup : public TPVxDialog {
public:
    // One shown row.
    struct TBackupRow {
        std::string name;
        std::string dateText;   // as the listing has it, the fraction cut off
        std::string shownDate;  // local time, "mm/dd/yyyy h:nn:ss AM"
    };

    explicit TPdgChooseBackup(QWidget* parent = nullptr);

    void SetBackupText(const std::string& listing);
    int GetCount();
    void SaveBackupList(const std::string& fileName);
    std::string GetListName();
    std::string ListName() { return GetListName(); }
    void SetListName(const std::string& name);

    // The rows a listing shows for a filter (in capitals) and a sort mode.
    static std::vector<TBackupRow> ListingRows(const std::vector<std::string>& lines, const std::string& filter,
                                               int sortMode);
    // A listing's universal time "yyyy-mm-dd hh:nn:ss" as the local time shown.
    static std::string ShownDate(const std::string& isoUtc);

    void actOKExecute();
    void actCancelExecute();
    void actSearchExecute();
    void actResetExecute();
    void teQueryChange();
    void tmrKeyPauseTimer();
    // A click on the grid's header: 1 the name column, 2 the date column.
    void HeaderClick(int place);
    void FormActivate() override;
    void FormClose() override;

    int SortMode() const { return sortMode_; }
    const std::vector<TBackupRow>& Rows() const { return rows_; }

    QLineEdit* teQuery;
    QTableWidget* sgBackups;
    QTimer* tmrKeyPause;

private:
    void FillGrid();

    std::mutex lock_;
    std::vector<std::string> listing_;
    int count_ = 0;
    std::string listName_;
    int sortMode_ = 0;
    bool filling_ = false;
    bool resetting_ = false;
    std::vector<TBackupRow> rows_;
};

// The one dialog of the run (set while it lives).
extern TPdgChooseBackup* dgChooseBackup;
