// TVxDataEvents: the save-and-cancel discipline of an editing dialog over
// one database transaction. Pointed at a data module's transaction it
// follows every dataset working in it, tells the dialog when something is
// unsaved (Modified, OnChange) and carries out the dialog's moves: open the
// data, apply (post and commit), cancel (discard and roll back) and close
// (ask about unsaved changes, roll back, disconnect what it connected).
//
// The pattern of an editing dialog:
//   show      -> Open()
//   OnChange  -> Apply action enabled while Modified()
//   Apply     -> the dialog's own checks, then Apply()
//   OK        -> Apply action, then close with OK when nothing is left unsaved
//   Cancel    -> Cancel(), close with Cancel
//   closing   -> CloseQuery() (raises EAbort when the user keeps the dialog)
//
// A failed apply shows the error box, goes back to where the apply began
// (a savepoint: deleted records stay deleted, rows posted earlier stay
// posted) and keeps the user's unsaved edits in their datasets, so Modified
// stays true and the next apply writes everything the dialog shows. Only
// when the savepoint cannot be used is the transaction rolled back and
// every dataset without edits read again.
#pragma once

#include "foundation/data/TVxDataSource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TVxDataEvents;
class TVxFBDatabase;
class TVxFBTransaction;

// A controller's link to one dataset (or to its master data source).
class TEvtDataLink : public TVxDataLink {
public:
    explicit TEvtDataLink(TVxDataEvents* controller) : controller_(controller) {}

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void RecordChanged() override;

private:
    friend class TVxDataEvents;
    TVxDataEvents* controller_;
    // The dataset whose after-delete handler is this controller's hook.
    TVxFBDataSet* hooked_ = nullptr;
};

class TVxDataEvents {
public:
    using TNotifyEvent = std::function<void(TVxDataEvents&)>;

    TVxDataEvents();
    // Gives back the after-delete handlers it installed; an open controller
    // rolls back and disconnects the databases it connected.
    ~TVxDataEvents();
    TVxDataEvents(const TVxDataEvents&) = delete;
    TVxDataEvents& operator=(const TVxDataEvents&) = delete;

    TVxFBTransaction* Transaction() const { return transaction_; }
    // Links every dataset working in the transaction now, from index 0.
    void SetTransaction(TVxFBTransaction* transaction);

    // Links a dataset at `index`; raises "Invalid (nil) dataset" for none.
    void SetDataSet(int index, TVxFBDataSet* dataSet);
    // The dataset of link `index` (none for an index never written).
    TVxFBDataSet* DataSets(int index);
    int DataSetCount() const { return static_cast<int>(links_.size()); }

    TVxDataSource* MasterDataSource() const { return master_.DataSource(); }
    void SetMasterDataSource(TVxDataSource* source) { master_.SetDataSource(source); }

    bool Modified() const { return modified_; }
    bool IsOpen() const { return isOpen_; }

    // Connects the databases and opens every closed linked dataset.
    void Open();
    // Connects the transaction's databases only.
    void ConnectDatabases();
    // Posts and commits; true when saved. A failure is reported to the user
    // (error box), rolled back, and leaves the unsaved edits in place.
    bool Apply();
    // Discards the edits, rolls back and opens again.
    void Cancel();
    // The close step of the dialog: true when it may close; raises EAbort
    // when the user keeps it open (also after a failed save).
    bool CloseQuery();

    TNotifyEvent OnChange, BeforeApply, AfterApply;
    // The dialog's own last writes of an apply, in its transaction once the
    // rows are posted and before the commit: they are saved with the rest
    // or not at all. EAbort from it stops the apply as a failed one without
    // the failure box (the dialog has told the user why).
    TNotifyEvent BeforeCommit;

    static constexpr const char* UnsavedQuestion =
        "You have unsaved changes. Would you like to save them before exiting?";
    static constexpr const char* ApplyFailedMessage =
        "The change(s) you are attempting to save cannot be completed. The most common cause for this "
        "is when someone else has made changes to the same record. Please try again later.";

private:
    friend class TEvtDataLink;
    struct Link {
        std::unique_ptr<TVxDataSource> source;
        std::unique_ptr<TEvtDataLink> link;
    };
    // The unsaved row of a dataset, kept while an apply runs.
    struct PendingRow {
        TVxDataSource* source = nullptr;
        bool inserted = false;
        bool posted = false;
        std::vector<TVxFBValue> values;
    };

    Link& LinkAt(int index);
    void Fire(const TNotifyEvent& event);
    void DeleteHook();
    void UpdateDataSetState();
    void UpdateWholeState();
    void PostAndCommit(std::vector<PendingRow>& pending);
    // `marked`: the apply's savepoint was set before it posted.
    void RecoverFailedApply(std::vector<PendingRow>& pending, bool marked);
    static void RestoreRow(PendingRow& row);
    void RollbackIfActive();
    // Rolls back and disconnects the databases this controller connected.
    void Release();
    std::vector<TVxFBDatabase*> Databases() const;

    TVxFBTransaction* transaction_ = nullptr;
    std::vector<Link> links_;
    TEvtDataLink master_{this};
    std::vector<bool> wasConnected_;
    // Datasets a record was deleted from since the last apply or cancel.
    std::vector<TVxFBDataSet*> deletedFrom_;
    bool modified_ = false;
    bool isOpen_ = false;
    // Where the master link's dataset stands (not first, not last,
    // editable), worked out with every whole-state update.
    bool masterNotFirst_ = false, masterNotLast_ = false, masterEditable_ = false;
};
