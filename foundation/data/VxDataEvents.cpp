// The edit controller: links, state, and the open, apply, cancel and close
// moves of an editing dialog.
#include "foundation/data/VxDataEvents.h"

#include "foundation/system/EAbort.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>

namespace {

bool IsEditing(TVxDataSetState state)
{
    return state == TVxDataSetState::dsEdit || state == TVxDataSetState::dsInsert;
}

std::string DataSetName(const TVxFBDataSet& dataSet) { return dataSet.Name.empty() ? "DataSet" : dataSet.Name; }

// The savepoint an apply sets before it posts: a failed apply goes back to
// it, so what the transaction held before (deleted records, rows posted
// earlier) is still there for the next apply.
constexpr const char* kApplySavepoint = "VX_DATA_EVENTS_APPLY";

// Runs one statement in the transaction when it is active; false when it
// is not or the statement fails.
bool RunInActiveTransaction(TVxFBTransaction* transaction, const std::string& sql)
{
    if (!transaction || !transaction->InTransaction()) return false;
    try {
        TVxFBQuery query(transaction->Database(), *transaction);
        query.SetSQL(sql);
        query.ExecQuery();
        query.Close();
        return true;
    } catch (const EVxException&) {
        return false;
    }
}

}  // namespace

// ---- TEvtDataLink ----------------------------------------------------------

void TEvtDataLink::ActiveChanged()
{
    // A freed dataset leaves its data source: forget the hook set on it.
    if (hooked_ && (!DataSource() || DataSource()->DataSet() != hooked_)) {
        if (controller_) {
            auto& deleted = controller_->deletedFrom_;
            deleted.erase(std::remove(deleted.begin(), deleted.end(), hooked_), deleted.end());
        }
        hooked_ = nullptr;
    }
    if (controller_) controller_->UpdateWholeState();
}

void TEvtDataLink::EditingChanged()
{
    if (controller_) controller_->UpdateDataSetState();
}

void TEvtDataLink::RecordChanged()
{
    if (controller_) controller_->UpdateDataSetState();
}

// ---- life --------------------------------------------------------------------

TVxDataEvents::TVxDataEvents() { modified_ = false; }

TVxDataEvents::~TVxDataEvents()
{
    master_.controller_ = nullptr;
    for (Link& link : links_) {
        if (!link.link) continue;
        link.link->controller_ = nullptr;
        if (link.link->hooked_) link.link->hooked_->AfterDelete = nullptr;
    }
    if (isOpen_) {
        try {
            Release();
        } catch (...) {
            // Nobody is left to hear of a failing rollback at destruction.
        }
    }
}

// ---- links -------------------------------------------------------------------

void TVxDataEvents::SetTransaction(TVxFBTransaction* transaction)
{
    transaction_ = transaction;
    if (!transaction_) return;
    int index = 0;
    for (TVxFBDataSet* dataSet : transaction_->DataSets()) SetDataSet(index++, dataSet);
}

TVxDataEvents::Link& TVxDataEvents::LinkAt(int index)
{
    if (index < 0) throw EVxException("List index out of bounds (" + std::to_string(index) + ")");
    if (static_cast<int>(links_.size()) <= index) links_.resize(index + 1);
    Link& link = links_[index];
    if (!link.link) link.link = std::make_unique<TEvtDataLink>(this);
    if (!link.source) {
        link.source = std::make_unique<TVxDataSource>();
        link.link->SetDataSource(link.source.get());
    }
    return link;
}

void TVxDataEvents::SetDataSet(int index, TVxFBDataSet* dataSet)
{
    if (!dataSet) throw EVxException("Invalid (nil) dataset");
    Link& link = LinkAt(index);
    TEvtDataLink& evt = *link.link;
    if (evt.hooked_ && evt.hooked_ != dataSet) {
        evt.hooked_->AfterDelete = nullptr;
        evt.hooked_ = nullptr;
    }
    link.source->SetDataSet(dataSet);
    if (evt.hooked_ != dataSet) {
        if (dataSet->AfterDelete) {
            UpdateWholeState();
            throw EVxException(DataSetName(*dataSet) + " already has an AfterDelete method, " +
                               " DataEvents transaction control will be incomplete");
        }
        dataSet->AfterDelete = [this](TVxFBDataSet& ds) {
            if (std::find(deletedFrom_.begin(), deletedFrom_.end(), &ds) == deletedFrom_.end())
                deletedFrom_.push_back(&ds);
            DeleteHook();
        };
        evt.hooked_ = dataSet;
    }
    UpdateWholeState();
}

TVxFBDataSet* TVxDataEvents::DataSets(int index) { return LinkAt(index).source->DataSet(); }

// ---- state -------------------------------------------------------------------

void TVxDataEvents::Fire(const TNotifyEvent& event)
{
    if (event) event(*this);
}

void TVxDataEvents::DeleteHook()
{
    modified_ = true;
    Fire(OnChange);
}

void TVxDataEvents::UpdateDataSetState()
{
    for (const Link& link : links_) {
        if (link.source) modified_ = modified_ || IsEditing(link.source->State());
    }
    Fire(OnChange);
}

void TVxDataEvents::UpdateWholeState()
{
    masterNotFirst_ = masterNotLast_ = masterEditable_ = false;
    if (master_.Active()) {
        TVxFBDataSet& ds = *master_.DataSource()->DataSet();
        masterNotFirst_ = !ds.Bof();
        masterNotLast_ = !ds.Eof();
        masterEditable_ = !ds.IsEmpty();
    }
    Fire(OnChange);
    UpdateDataSetState();
    Fire(OnChange);
}

// ---- databases ---------------------------------------------------------------

std::vector<TVxFBDatabase*> TVxDataEvents::Databases() const
{
    if (!transaction_) return {};
    return transaction_->Databases();
}

void TVxDataEvents::ConnectDatabases()
{
    const std::vector<TVxFBDatabase*> databases = Databases();
    wasConnected_.resize(databases.size(), false);
    try {
        for (std::size_t i = 0; i < databases.size(); ++i) {
            wasConnected_[i] = wasConnected_[i] || databases[i]->Connected();
            if (!databases[i]->Connected()) databases[i]->Connect();
        }
    } catch (...) {
        Release();
        throw;
    }
    isOpen_ = true;
}

void TVxDataEvents::RollbackIfActive()
{
    if (transaction_ && transaction_->InTransaction()) transaction_->Rollback();
}

void TVxDataEvents::Release()
{
    const std::vector<TVxFBDatabase*> databases = Databases();
    try {
        RollbackIfActive();
    } catch (...) {
        // The disconnect below ends the transaction in any case.
    }
    for (std::size_t i = 0; i < databases.size(); ++i) {
        const bool before = i < wasConnected_.size() && wasConnected_[i];
        if (!before && databases[i]->Connected()) databases[i]->Disconnect();
    }
    wasConnected_.clear();
    isOpen_ = false;
}

// ---- the dialog's moves ------------------------------------------------------

void TVxDataEvents::Open()
{
    ConnectDatabases();
    isOpen_ = false;
    try {
        for (Link& link : links_) {
            if (link.source && link.source->DataSet() && link.source->State() == TVxDataSetState::dsInactive)
                link.source->Open();
        }
    } catch (...) {
        // Data that cannot be shown keeps no connection of ours open.
        Release();
        throw;
    }
    isOpen_ = true;
}

void TVxDataEvents::PostAndCommit(std::vector<PendingRow>& pending)
{
    for (Link& link : links_) {
        if (!link.source || !IsEditing(link.source->State())) continue;
        TVxFBDataSet& ds = *link.source->DataSet();
        PendingRow row;
        row.source = link.source.get();
        row.inserted = ds.State() == TVxDataSetState::dsInsert;
        for (int i = 0; i < ds.FieldCount(); ++i) row.values.push_back(ds.Fields(i).Value());
        pending.push_back(std::move(row));
    }
    for (PendingRow& row : pending) {
        row.source->Post();
        row.posted = true;
    }
    Fire(BeforeCommit);
    if (transaction_ && transaction_->InTransaction()) transaction_->Commit();
}

bool TVxDataEvents::Apply()
{
    Fire(BeforeApply);
    std::vector<PendingRow> pending;
    bool saved = true;
    // A transaction not yet started holds nothing an apply could lose.
    const bool marked = RunInActiveTransaction(transaction_, std::string("SAVEPOINT ") + kApplySavepoint);
    try {
        PostAndCommit(pending);
    } catch (const EAbort&) {
        RecoverFailedApply(pending, marked);
        saved = false;
    } catch (const EVxException&) {
        vxui::MessageDlg(ApplyFailedMessage, vxui::MsgDlgType::mtError, vxui::mbCancel);
        RecoverFailedApply(pending, marked);
        saved = false;
    }
    if (saved) {
        modified_ = false;
        deletedFrom_.clear();
        UpdateDataSetState();
        Open();
    }
    Fire(AfterApply);
    return saved;
}

void TVxDataEvents::RestoreRow(PendingRow& row)
{
    TVxDataSource& source = *row.source;
    TVxFBDataSet& ds = *source.DataSet();
    if (IsEditing(ds.State())) return;  // never posted: the edits are still there
    try {
        // The rolled-back row as stored again (an inserted one leaves).
        source.Refresh();
    } catch (const EVxException&) {
        source.Close();
        source.Open();
        const int key = ds.KeyField.empty() ? -1 : ds.FieldIndex(ds.KeyField);
        if (!row.inserted && (key < 0 || !ds.Locate(ds.KeyField, row.values[key]))) return;
    }
    if (row.inserted)
        source.Append();
    else
        source.Edit();
    for (int i = 0; i < ds.FieldCount() && i < static_cast<int>(row.values.size()); ++i)
        ds.Fields(i).SetValue(row.values[i]);
    VxDataSetChanged(ds);
}

void TVxDataEvents::RecoverFailedApply(std::vector<PendingRow>& pending, bool marked)
{
    // Back to where the apply began; only when that cannot be done is the
    // whole transaction rolled back.
    const bool kept =
        marked && RunInActiveTransaction(transaction_, std::string("ROLLBACK TO SAVEPOINT ") + kApplySavepoint);
    if (!kept) RollbackIfActive();
    for (PendingRow& row : pending) {
        if (!row.posted) continue;
        try {
            RestoreRow(row);
        } catch (const EVxException&) {
            // That dataset shows what is stored; its edits are gone.
        }
    }
    if (!kept) {
        // The rollback undid deletes and rows posted before the apply: every
        // dataset not holding the user's edits is read again, so the dialog
        // shows what is stored and the next apply writes all it shows.
        for (Link& link : links_) {
            if (!link.source || link.source->State() != TVxDataSetState::dsBrowse) continue;
            link.source->Close();
            link.source->Open();
        }
        deletedFrom_.clear();
        modified_ = false;
    }
    UpdateDataSetState();
}

void TVxDataEvents::Cancel()
{
    for (Link& link : links_) {
        if (link.source && link.source->State() != TVxDataSetState::dsInactive) link.source->Cancel();
    }
    modified_ = false;
    deletedFrom_.clear();
    UpdateDataSetState();
    if (transaction_ && transaction_->InTransaction()) {
        transaction_->Rollback();
        // The datasets still hold rows the rollback undid: read them again.
        for (Link& link : links_) {
            if (link.source && link.source->State() != TVxDataSetState::dsInactive) {
                link.source->Close();
                link.source->Open();
            }
        }
    }
    Open();
}

bool TVxDataEvents::CloseQuery()
{
    if (!isOpen_) return true;
    if (modified_) {
        switch (vxui::MessageDlg(UnsavedQuestion, vxui::MsgDlgType::mtWarning, vxui::mbYesNoCancel)) {
        case vxui::mrYes:
            // A save that failed keeps the dialog open with the edits.
            if (!Apply()) throw EAbort();
            break;
        case vxui::mrNo:
            Cancel();
            break;
        default:
            throw EAbort();
        }
    }
    try {
        for (Link& link : links_) {
            if (link.source && link.source->State() != TVxDataSetState::dsInactive) link.source->Close();
        }
    } catch (...) {
        Release();
        throw;
    }
    Release();
    modified_ = false;
    return true;
}
