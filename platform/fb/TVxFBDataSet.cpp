// Row cache, edit buffer and write-back of TVxFBDataSet.
#include "platform/fb/TVxFBDataSet.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBGuardedUpdate.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/VxFBSqlParams.h"

#include "base/VxException.h"

#include <algorithm>

namespace {

// ReadValue answers a reference, so the null it gives for an empty dataset must outlive the call.
const TVxFBValue kNullValue;

}  // namespace

TVxFBDataSet::TVxFBDataSet(TVxFBDatabase& db, TVxFBTransaction& tr) : tr_(&tr), select_(db, tr)
{
    // Rows not yet read are pulled into the cache before the query's cursor closes, so the dataset
    // can still be walked to its end afterwards.
    select_.BeforeCursorClose = [this] { FetchAll(); };
    tr_->Register(this);
}

TVxFBDataSet::~TVxFBDataSet()
{
    // tr_ is null when the transaction went first (TransactionGone); there is then nothing to
    // unregister from.
    if (tr_) tr_->Unregister(this);
    // The loop runs over a copy, so a follower that calls RemoveFollower from DataSetGone does not
    // disturb it.
    for (TVxFBDataSetFollower* follower : std::vector<TVxFBDataSetFollower*>(followers_)) follower->DataSetGone(*this);
}

TVxFBTransaction& TVxFBDataSet::Transaction()
{
    if (!tr_) throw EVxException("Dataset has no transaction");
    return *tr_;
}

void TVxFBDataSet::TransactionGone() { tr_ = nullptr; }

void TVxFBDataSet::AddFollower(TVxFBDataSetFollower* follower)
{
    // A follower is kept once however often it is added, so a single RemoveFollower is enough.
    if (std::find(followers_.begin(), followers_.end(), follower) == followers_.end()) followers_.push_back(follower);
}

void TVxFBDataSet::RemoveFollower(TVxFBDataSetFollower* follower) { std::erase(followers_, follower); }

// The generator's name is built from the table's: ADDRESS gives GEN_ADDRESS_ID. BeginNew draws the
// key of each new row from it.
void TVxFBDataSet::SetAutoKey(const std::string& table, const std::string& key)
{
    KeyField = key;
    GeneratorName = "GEN_" + table + "_ID";
}

TVxFBParam& TVxFBDataSet::ParamByName(const std::string& name)
{
    // The statement is replaced only when SelectSQL has changed. Open makes the same test, so it
    // runs the very statement whose parameters were set here.
    if (select_.SQL() != SelectSQL) select_.SetSQL(SelectSQL);
    return select_.ParamByName(name);
}

void TVxFBDataSet::CheckActive() const
{
    if (!Active()) throw EVxException("Cannot perform this operation on a closed dataset");
}

// Runs the select and caches only its first row; FetchNext brings the others when they are needed.
// On an open dataset this does nothing, so new parameter values take effect through CloseOpen.
void TVxFBDataSet::Open()
{
    if (Active()) return;
    if (select_.SQL() != SelectSQL) select_.SetSQL(SelectSQL);
    select_.ExecQuery();
    columns_.clear();
    for (int i = 0; i < select_.FieldCount(); ++i) columns_.push_back(select_.Column(i));
    columnIndex_.Build(columns_);
    rows_.clear();
    allFetched_ = select_.Eof();
    if (!allFetched_) rows_.push_back(select_.CurrentRow());
    // cur_ is an index into rows_, with -1 for no row. An empty result has eof_ and bof_ both
    // true.
    cur_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
    bof_ = true;
    state_ = TVxDataSetState::dsBrowse;
    modified_ = false;
    // Called last, when the dataset is already in browse state, so the handler can move and read.
    if (AfterOpen) AfterOpen(*this);
}

// Drops an unfinished edit without posting it. columns_ and the name index stay, so FieldIndex
// still answers after closing.
void TVxFBDataSet::Close()
{
    select_.Close();
    rows_.clear();
    buffer_.clear();
    old_.clear();
    cur_ = -1;
    // Keeps FetchNext from reading on in the closed cursor.
    allFetched_ = true;
    eof_ = bof_ = true;
    modified_ = false;
    state_ = TVxDataSetState::dsInactive;
}

void TVxFBDataSet::CloseOpen()
{
    Close();
    Open();
}

// Adds one row at the end of the cache, so indexes already handed out stay valid. Once the cursor
// has run out, allFetched_ stops further reads.
bool TVxFBDataSet::FetchNext()
{
    if (allFetched_) return false;
    select_.Next();
    if (select_.Eof()) {
        allFetched_ = true;
        return false;
    }
    rows_.push_back(select_.CurrentRow());
    return true;
}

void TVxFBDataSet::FetchAll()
{
    while (FetchNext()) {
    }
}

// Called before moves and other row operations: a changed row is posted, an untouched one dropped.
// Moving can therefore write to the database and raise whatever Post raises.
void TVxFBDataSet::CheckBrowseMode()
{
    CheckActive();
    if (state_ == TVxDataSetState::dsEdit || state_ == TVxDataSetState::dsInsert) {
        if (modified_) Post();
        else Cancel();
    }
}

bool TVxFBDataSet::IsEmpty() const
{
    // A row being inserted is not in rows_ until it is posted, but it already counts as content
    // here.
    return rows_.empty() && state_ != TVxDataSetState::dsInsert;
}

int TVxFBDataSet::RecordCount()
{
    CheckActive();
    // The count is known only after the whole result has been read, which can be costly on a large
    // select.
    FetchAll();
    return static_cast<int>(rows_.size());
}

void TVxFBDataSet::First()
{
    CheckBrowseMode();
    cur_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
    bof_ = true;
}

void TVxFBDataSet::Next()
{
    CheckBrowseMode();
    // The database is asked only when the cache is used up. At the end cur_ stays on the last row
    // and only eof_ changes, so a loop must test eof_ and not the position.
    if (cur_ + 1 < static_cast<int>(rows_.size()) || FetchNext()) {
        ++cur_;
        eof_ = bof_ = false;
    } else {
        eof_ = true;
    }
}

void TVxFBDataSet::Prior()
{
    CheckBrowseMode();
    if (cur_ > 0) {
        --cur_;
        eof_ = bof_ = false;
    } else {
        // On the first row the position stays and only bof_ is set.
        bof_ = true;
    }
}

void TVxFBDataSet::Last()
{
    CheckBrowseMode();
    FetchAll();
    cur_ = static_cast<int>(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
}

// Searches from the first row whatever the current one is, fetching as it goes, and stops at the
// first row where all values match. Without a match the position stays, though a pending edit has
// already been posted.
bool TVxFBDataSet::Locate(const std::vector<std::string>& fields, const std::vector<TVxFBValue>& values,
                          TVxLocateOptions options)
{
    CheckBrowseMode();
    if (fields.size() != values.size()) throw EVxException("Locate needs one value per field");
    std::vector<int> indexes;
    for (const std::string& f : fields) indexes.push_back(FieldByName(f).Index());
    // With three rows cached, row 3 makes FetchNext add a fourth, which then sits at index 3.
    for (int row = 0; row < static_cast<int>(rows_.size()) || FetchNext(); ++row) {
        bool match = true;
        for (std::size_t k = 0; k < indexes.size() && match; ++k) {
            TVxFBValue& value = rows_[row][indexes[k]];
            // The blob's content replaces its id in the cache, so it is read from the database
            // once.
            if (value.GetKind() == TVxFBValue::Kind::BlobId) value = TVxFBValue::FromBlob(select_.ReadBlob(value));
            match = VxFBValuesMatch(value, values[k], options.CaseInsensitive, options.PartialKey);
        }
        if (match) {
            cur_ = row;
            eof_ = bof_ = false;
            return true;
        }
    }
    return false;
}

bool TVxFBDataSet::Locate(const std::string& field, const TVxFBValue& value, TVxLocateOptions options)
{
    return Locate(std::vector<std::string>{field}, std::vector<TVxFBValue>{value}, options);
}

// Starts a row in buffer_ alone; rows_ gets it at `position` when Post succeeds. The old position
// is kept for Cancel.
void TVxFBDataSet::BeginNew(int position)
{
    cursorBeforeInsert_ = cur_;
    insertPos_ = position;
    buffer_.assign(columns_.size(), TVxFBValue());
    old_ = buffer_;
    // Set before the key and OnNewRecord, because WriteValue accepts values only in edit or insert
    // state.
    state_ = TVxDataSetState::dsInsert;
    modified_ = false;
    try {
        // The key is drawn as the row is begun, before the user fills it;
        // a row abandoned later leaves a gap in the sequence.
        if (!GeneratorName.empty() && !KeyField.empty()) {
            // Written straight into the buffer, so the key alone does not mark the row as modified
            // and an untouched new row is still dropped on a move.
            buffer_[FieldByName(KeyField).Index()] = TVxFBValue::FromInt(Database().Gen_Id(GeneratorName, 1));
        }
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        // A failed generator or handler puts the dataset back in browse state on its former row.
        Cancel();
        throw;
    }
}

void TVxFBDataSet::Insert()
{
    CheckBrowseMode();
    // The new row goes before the current one, or to index 0 when there is none.
    BeginNew(cur_ < 0 ? 0 : cur_);
}

void TVxFBDataSet::Append()
{
    CheckBrowseMode();
    // All rows must be in the cache first, or rows fetched later would land behind the appended
    // one.
    FetchAll();
    BeginNew(static_cast<int>(rows_.size()));
}

void TVxFBDataSet::Edit()
{
    CheckActive();
    // A second Edit, or one during an insert, keeps the values already entered.
    if (state_ != TVxDataSetState::dsBrowse) return;
    if (cur_ < 0) throw EVxException("Cannot edit an empty dataset");
    buffer_ = rows_[cur_];
    // old_ keeps the row as it was read, for the OLD_ parameters and for finding the changed
    // fields.
    old_ = buffer_;
    state_ = TVxDataSetState::dsEdit;
    modified_ = false;
}

// Makes the statement at first use and keeps it in `slot`. It is made anew when the write
// transaction is another one, and given new text only when the SQL differs.
TVxFBQuery& TVxFBDataSet::StatementFor(std::unique_ptr<TVxFBQuery>& slot, const std::string& sql, const char* what)
{
    if (sql.empty()) throw EVxException(std::string(what) + " statement not set");
    if (!slot || &slot->Transaction() != &WriteTransaction()) slot = std::make_unique<TVxFBQuery>(Database(), WriteTransaction());
    if (slot->SQL() != sql) slot->SetSQL(sql);
    return *slot;
}

// Looks for each parameter first among the fields, then as OLD_ plus a field name, then among the
// select's own parameters. OLD_ADDRESS_ID takes ADDRESS_ID from `old`, unless a column is really
// called OLD_ADDRESS_ID. A name found nowhere raises, so nothing runs half bound.
void TVxFBDataSet::BindRowParams(TVxFBQuery& q, const std::vector<TVxFBValue>& current,
                                 const std::vector<TVxFBValue>& old)
{
    for (int i = 0; i < q.ParamCount(); ++i) {
        TVxFBParam& p = q.Params(i);
        const std::string& name = p.Name();
        int field = FieldIndex(name);
        if (field >= 0) {
            p.SetValue(current[field]);
            continue;
        }
        if (name.rfind("OLD_", 0) == 0 && (field = FieldIndex(name.substr(4))) >= 0) {
            p.SetValue(old[field]);
            continue;
        }
        if (select_.SQL() == SelectSQL && select_.FindParam(name)) {
            p.SetValue(select_.ParamByName(name).Value());
            continue;
        }
        throw EVxException("Parameter '" + name + "' names no field of the dataset");
    }
}

// Reads the row again and copies the values by column name: dataset columns that RefreshSQL does
// not return keep their values, and extra ones are ignored. False means no such row was found,
// with `row` unchanged.
bool TVxFBDataSet::RefreshRow(std::vector<TVxFBValue>& row)
{
    TVxFBQuery& q = StatementFor(refresh_, RefreshSQL, "Refresh");
    BindRowParams(q, row, row);
    q.ExecQuery();
    if (q.Eof()) {
        q.Close();
        return false;
    }
    for (int i = 0; i < q.FieldCount(); ++i) {
        const int field = FieldIndex(q.Column(i).Name);
        if (field >= 0) row[field] = q.ReadValue(i);
    }
    q.Close();
    return true;
}

// Writes the buffer to the database first and to the cache after. When a statement or BeforePost
// raises, state and buffer stay as they are, so the entry can be corrected and posted again.
void TVxFBDataSet::Post()
{
    CheckActive();
    if (state_ == TVxDataSetState::dsBrowse) return;
    if (BeforePost) BeforePost(*this);
    if (state_ == TVxDataSetState::dsInsert) {
        TVxFBQuery& q = StatementFor(insert_, InsertSQL, "Insert");
        BindRowParams(q, buffer_, buffer_);
        q.ExecQuery();
        // Brings in values the database set itself, such as those from defaults or triggers.
        if (!RefreshSQL.empty()) RefreshRow(buffer_);
        rows_.insert(rows_.begin() + insertPos_, buffer_);
        cur_ = insertPos_;
    } else if (!optimisticTable_.empty()) {
        PostChangedFields();
        rows_[cur_] = buffer_;
    } else {
        TVxFBQuery& q = StatementFor(update_, UpdateSQL, "Update");
        BindRowParams(q, buffer_, old_);
        q.ExecQuery();
        if (!RefreshSQL.empty()) RefreshRow(buffer_);
        rows_[cur_] = buffer_;
    }
    buffer_.clear();
    old_.clear();
    state_ = TVxDataSetState::dsBrowse;
    modified_ = false;
    eof_ = bof_ = false;
    if (AfterPost) AfterPost(*this);
}

// An empty table name turns optimistic edits off. With an empty version name, the fields
// themselves are compared.
void TVxFBDataSet::SetOptimisticEdits(const std::string& table, const std::string& version)
{
    optimisticTable_ = table;
    versionField_ = version;
}

std::vector<int> TVxFBDataSet::ChangedFields() const
{
    std::vector<int> changed;
    for (int i = 0; i < FieldCount(); ++i)
        if (columns_[i].RelationName == optimisticTable_ && !(buffer_[i] == old_[i])) changed.push_back(i);
    return changed;
}

void TVxFBDataSet::PostChangedFields()
{
    const std::vector<int> changed = ChangedFields();
    // A value changed and then set back leaves modified_ true but nothing to write, so the post
    // ends here without a statement.
    if (changed.empty()) return;
    if (KeyField.empty()) throw EVxException("Optimistic edits of " + optimisticTable_ + " need the key field");
    // The row is found by its key as read, so an edit of the key field still reaches the stored
    // row.
    TVxFBGuardedUpdate update(optimisticTable_, KeyField, old_.at(FieldIndex(KeyField)));
    for (int i : changed) update.Change(columns_[i].Name, old_[i], buffer_[i], !columns_[i].IsBlob());
    // A version field that the select does not return gives -1 too, and the fields are then
    // compared instead.
    const int version = versionField_.empty() ? -1 : FieldIndex(versionField_);
    if (version >= 0) {
        update.GuardByVersion(versionField_, old_[version]);
    } else {
        // Without a version the row is written only as it was read: the
        // fields left unchanged are checked too.
        for (int i = 0; i < FieldCount(); ++i)
            if (columns_[i].RelationName == optimisticTable_ && !columns_[i].IsBlob() && buffer_[i] == old_[i])
                update.Expect(columns_[i].Name, old_[i]);
    }
    if (!update.Execute(Database(), WriteTransaction()))
        throw EVxFBRowChanged("The " + optimisticTable_ + " row was changed by another user since it was read.");
    if (!RefreshSQL.empty()) RefreshRow(buffer_);
}

// Joins the user's changes with the row as now stored and answers the fields changed on both
// sides, where the user's value wins. Read as A=1, B=2, edited to A=5 and stored as A=1, B=7, it
// becomes A=5, B=7 with no name answered; were A stored as 3, A would be named.
std::vector<std::string> TVxFBDataSet::MergeStoredRow()
{
    CheckActive();
    if (state_ != TVxDataSetState::dsEdit) throw EVxException("Only a row being edited can be merged");
    // Starting from the row as read gives RefreshRow its key and leaves the edit untouched if the
    // row is gone.
    std::vector<TVxFBValue> stored = old_;
    if (!RefreshRow(stored))
        throw EVxFBRowChanged("The " + optimisticTable_ + " row was deleted by another user.");
    std::vector<std::string> both;
    std::vector<TVxFBValue> merged = stored;
    // Must run before old_ and buffer_ are replaced below, since ChangedFields compares those two.
    for (int i : ChangedFields()) {
        merged[i] = buffer_[i];
        if (!(stored[i] == old_[i])) both.push_back(columns_[i].Name);
    }
    rows_[cur_] = stored;
    // The next Post now checks against the stored row, and Cancel falls back to it through rows_.
    old_ = std::move(stored);
    buffer_ = std::move(merged);
    modified_ = true;
    return both;
}

void TVxFBDataSet::Cancel()
{
    CheckActive();
    // Rows fetched since, as by Append, were added at the end, so the saved index still names the
    // same row.
    if (state_ == TVxDataSetState::dsInsert) cur_ = cursorBeforeInsert_;
    buffer_.clear();
    old_.clear();
    state_ = TVxDataSetState::dsBrowse;
    modified_ = false;
}

// During an insert this only abandons the new row. During an edit the changes are dropped and the
// stored row is deleted.
void TVxFBDataSet::Delete()
{
    CheckActive();
    if (state_ == TVxDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (state_ == TVxDataSetState::dsEdit) Cancel();
    if (cur_ < 0) throw EVxException("Cannot delete from an empty dataset");
    if (BeforeDelete) BeforeDelete(*this);
    TVxFBQuery& q = StatementFor(delete_, DeleteSQL, "Delete");
    BindRowParams(q, rows_[cur_], rows_[cur_]);
    q.ExecQuery();
    rows_.erase(rows_.begin() + cur_);
    // The following row slides into cur_. With the last cached row gone, one more is fetched into
    // that index; if there is none, cur_ moves back: from 2 to 1 with two rows left, and to -1
    // with none.
    if (cur_ >= static_cast<int>(rows_.size()) && !FetchNext()) cur_ = static_cast<int>(rows_.size()) - 1;
    eof_ = rows_.empty();
    if (AfterDelete) AfterDelete(*this);
}

void TVxFBDataSet::Refresh()
{
    CheckBrowseMode();
    if (cur_ < 0) return;
    // A row no longer found in the database leaves the cache too, and cur_ is pulled back if it
    // pointed past the end.
    if (!RefreshRow(rows_[cur_])) {
        rows_.erase(rows_.begin() + cur_);
        if (cur_ >= static_cast<int>(rows_.size())) cur_ = static_cast<int>(rows_.size()) - 1;
        eof_ = rows_.empty();
    }
}

int TVxFBDataSet::FieldIndex(const std::string& name) const { return columnIndex_.Find(name); }

TVxFBField TVxFBDataSet::Fields(int index)
{
    if (index < 0 || index >= FieldCount()) throw EVxException("Field index out of range");
    return TVxFBField(*this, index);
}

TVxFBField TVxFBDataSet::FieldByName(const std::string& name)
{
    CheckActive();
    const int index = FieldIndex(name);
    if (index < 0) throw EVxException("Field '" + name + "' not found");
    return TVxFBField(*this, index);
}

std::vector<TVxFBValue>& TVxFBDataSet::CurrentValues()
{
    // While a row is edited or inserted, reads see the buffer, so unsaved values show at once.
    if (state_ == TVxDataSetState::dsEdit || state_ == TVxDataSetState::dsInsert) return buffer_;
    return rows_.at(cur_);
}

const TVxFBValue& TVxFBDataSet::ReadValue(int index)
{
    CheckActive();
    if (state_ == TVxDataSetState::dsBrowse && cur_ < 0) return kNullValue;
    TVxFBValue& value = CurrentValues().at(index);
    // Blobs are loaded at the first read and stay in the row or buffer they were read from.
    if (value.GetKind() == TVxFBValue::Kind::BlobId) value = TVxFBValue::FromBlob(select_.ReadBlob(value));
    return value;
}

void TVxFBDataSet::WriteValue(int index, TVxFBValue value)
{
    CheckActive();
    if (state_ != TVxDataSetState::dsEdit && state_ != TVxDataSetState::dsInsert) {
        throw EVxException("Dataset not in edit or insert mode");
    }
    TVxFBValue& slot = buffer_.at(index);
    // Writing an equal value does not count as a change, so CheckBrowseMode can still drop the
    // edit without a post.
    if (!(slot == value)) modified_ = true;
    slot = std::move(value);
}
