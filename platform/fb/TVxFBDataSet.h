// TVxFBDataSet: the editable dataset of the data modules. A select
// statement gives the rows; insert, update, delete and refresh statements
// write them back, naming a row by the old value of its key (":OLD_<KEY>").
// In the write statements ":NAME" is the field's new value and ":OLD_NAME"
// the value it had when the edit began; a name that is no field takes the
// select parameter of that name.
//
//   TVxFBDataSet ds(db, tr);
//   ds.SelectSQL  = "select * from TBL_MEMO where ADDRESS_ID = :ADDRESS_ID";
//   ds.InsertSQL  = "insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, LINE1) values (:MEMO_ID, :ADDRESS_ID, :LINE1)";
//   ds.UpdateSQL  = "update TBL_MEMO set LINE1 = :LINE1 where MEMO_ID = :OLD_MEMO_ID";
//   ds.DeleteSQL  = "delete from TBL_MEMO where MEMO_ID = :OLD_MEMO_ID";
//   ds.RefreshSQL = "select * from TBL_MEMO where MEMO_ID = :OLD_MEMO_ID";
//   ds.SetAutoKey("TBL_MEMO", "MEMO_ID");     // key from GEN_TBL_MEMO_ID when a row is begun
//   ds.ParamByName("ADDRESS_ID").SetAsInteger(7);
//   ds.Open();
//   ds.Append();                              // MEMO_ID already holds its new key here
//   ds.FieldByName("LINE1").SetAsString("Called about renewal");
//   ds.Post();
//   tr.Commit();
//
// Rows are fetched as they are reached and kept, so First, Prior and Locate
// work over what was read; a commit or rollback of the transaction fetches
// the rest first. Moving off a row being edited posts it when changed.
// A failing Post raises EVxFBError and leaves the row in edit or insert
// state, so the user's values are not lost.
//
// A dataset is listed by its transaction while both live, and tells its
// followers (data sources) when it is freed so they let go of it.
#pragma once

#include "platform/fb/TVxFBQuery.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class TVxDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TVxFBDataSet;

// Whatever follows a dataset and must let go of it when it is freed.
class TVxFBDataSetFollower {
public:
    virtual void DataSetGone(TVxFBDataSet& dataSet) = 0;

protected:
    ~TVxFBDataSetFollower() = default;
};

struct TVxLocateOptions {
    bool CaseInsensitive = false;
    bool PartialKey = false;
};

class TVxFBDataSet : public TVxFBRecordSource {
public:
    using TEvent = std::function<void(TVxFBDataSet&)>;

    TVxFBDataSet(TVxFBDatabase& db, TVxFBTransaction& tr);
    ~TVxFBDataSet() override;
    TVxFBDataSet(const TVxFBDataSet&) = delete;
    TVxFBDataSet& operator=(const TVxFBDataSet&) = delete;

    std::string SelectSQL, InsertSQL, UpdateSQL, DeleteSQL, RefreshSQL;
    // The key column filled when a row is begun, and its generator.
    std::string KeyField;
    std::string GeneratorName;
    // KeyField := key, GeneratorName := "GEN_" + table + "_ID".
    void SetAutoKey(const std::string& table, const std::string& key);
    // Writes go through this transaction when set, else the dataset's own.
    TVxFBTransaction* UpdateTransaction = nullptr;
    // Optimistic edits, for a row other users may change while it is open:
    // a posted edit writes only the fields of `table` changed since Edit,
    // and only while the stored row still holds the `version` field (kept
    // by a trigger) as it was read; otherwise Post raises EVxFBRowChanged
    // and the row stays in edit state. An edit that changed nothing writes
    // nothing. Without a version field every field of `table` read is
    // checked instead (the row as read). Another user's transaction holding
    // the row is waited for a while (VxFBExecuteWaiting), then Post raises
    // EVxFBRowBusy.
    void SetOptimisticEdits(const std::string& table, const std::string& version);
    // The row being edited read again from the database: what is stored
    // becomes the row's old values and the fields changed since Edit keep
    // their new values on top. Gives the fields changed both here and in
    // the database; raises EVxFBRowChanged when the row was deleted.
    std::vector<std::string> MergeStoredRow();

    TEvent AfterOpen, OnNewRecord, BeforePost, AfterPost, BeforeDelete, AfterDelete;

    // The name the data module gives it (in messages about the dataset).
    std::string Name;

    TVxFBDatabase& Database() { return select_.Database(); }
    // Raises when the transaction was freed before the dataset.
    TVxFBTransaction& Transaction();
    void AddFollower(TVxFBDataSetFollower* follower);
    void RemoveFollower(TVxFBDataSetFollower* follower);
    // Parameters of the select statement.
    TVxFBParam& ParamByName(const std::string& name);

    void Open();
    void Close();
    // Close and open again with the same parameters.
    void CloseOpen();
    bool Active() const { return state_ != TVxDataSetState::dsInactive; }
    TVxDataSetState State() const { return state_; }
    bool Modified() const { return modified_; }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    // Rows of the result (fetches all of them). RecNo counts from 1.
    int RecordCount();
    int RecNo() const { return cur_ + 1; }
    void FetchAll();

    // Makes the first row (from the first) whose fields equal the values the
    // current row; false and no move when there is none.
    bool Locate(const std::vector<std::string>& fields, const std::vector<TVxFBValue>& values,
                TVxLocateOptions options = {});
    bool Locate(const std::string& field, const TVxFBValue& value, TVxLocateOptions options = {});

    void Insert();   // a new row before the current one
    void Append();   // a new row at the end
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Reads the current row again with the refresh statement; a row that is
    // gone leaves the dataset.
    void Refresh();

    int FieldCount() const { return static_cast<int>(columns_.size()); }
    TVxFBField Fields(int index);
    TVxFBField FieldByName(const std::string& name);  // raises when missing
    int FieldIndex(const std::string& name) const;    // -1 when missing

    const TVxFBColumn& Column(int index) const override { return columns_.at(index); }
    const TVxFBValue& ReadValue(int index) override;
    void WriteValue(int index, TVxFBValue value) override;

private:
    friend class TVxFBTransaction;
    void TransactionGone();
    void CheckActive() const;
    void CheckBrowseMode();
    bool FetchNext();
    void BeginNew(int position);
    TVxFBTransaction& WriteTransaction() { return UpdateTransaction ? *UpdateTransaction : Transaction(); }
    TVxFBQuery& StatementFor(std::unique_ptr<TVxFBQuery>& slot, const std::string& sql, const char* what);
    void BindRowParams(TVxFBQuery& q, const std::vector<TVxFBValue>& current, const std::vector<TVxFBValue>& old);
    // false when the refresh statement found no row.
    bool RefreshRow(std::vector<TVxFBValue>& row);
    // The optimistic edit's write of the changed fields (see SetOptimisticEdits).
    void PostChangedFields();
    std::vector<int> ChangedFields() const;
    std::vector<TVxFBValue>& CurrentValues();

    TVxFBTransaction* tr_;
    std::vector<TVxFBDataSetFollower*> followers_;
    TVxFBQuery select_;
    std::unique_ptr<TVxFBQuery> insert_, update_, delete_, refresh_;
    std::vector<TVxFBColumn> columns_;
    TVxFBColumnIndex columnIndex_;
    std::vector<std::vector<TVxFBValue>> rows_;
    std::vector<TVxFBValue> buffer_, old_;
    TVxDataSetState state_ = TVxDataSetState::dsInactive;
    int cur_ = -1;
    int insertPos_ = 0;
    int cursorBeforeInsert_ = -1;
    bool allFetched_ = true;
    bool eof_ = true, bof_ = true;
    bool modified_ = false;
    std::string optimisticTable_, versionField_;
};
