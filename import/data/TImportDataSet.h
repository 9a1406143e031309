// TImportDataSet: one list table as the import writes it. A row is begun
// (Append: its key from the table's generator where one is named; EditKey:
// the existing row with that key), its columns set by name, and posted:
// an insert names only the columns that were set, so the others keep the
// table's defaults; an update changes only the columns that were set. Keys
// come from the generator a thousand at a time (the unused rest of a block
// is never handed out). No row is kept after its post, so a conversion of
// any size runs in the same memory. A text longer than its column is cut
// to the column's width.
//
//   TImportDataSet& memos = dmImport.DataSet("idsMemo");
//   memos.Append();                                 // MEMO_ID from GEN_TBL_MEMO_ID
//   memos.SetInteger("ADDRESS_ID", 17);
//   memos.SetString("LINE1", "Called about renewal");
//   memos.Post();
#pragma once

#include "base/Currency.h"
#include "base/VxCalendar.h"
#include "platform/fb/TVxFBValue.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TVxFBDatabase;
class TVxFBQuery;
class TVxFBTransaction;

class TImportDataSet {
public:
    TImportDataSet(std::string name, std::string table, std::string key, std::string generator);
    ~TImportDataSet();
    TImportDataSet(const TImportDataSet&) = delete;
    TImportDataSet& operator=(const TImportDataSet&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Table() const { return table_; }
    const std::string& KeyField() const { return key_; }

    // Reads the table's columns; writes go through `tr`.
    void Open(TVxFBDatabase& db, TVxFBTransaction& tr);
    void Close();
    bool Active() const { return db_ != nullptr; }
    TVxFBTransaction& Transaction() const { return *tr_; }

    void Append();
    void EditKey(const TVxFBValue& key);
    void Set(const std::string& column, TVxFBValue value);
    void SetString(const std::string& column, const std::string& text) { Set(column, TVxFBValue::FromString(text)); }
    void SetInteger(const std::string& column, std::int64_t value) { Set(column, TVxFBValue::FromInt(value)); }
    void SetFlag(const std::string& column, bool value) { Set(column, TVxFBValue::FromFlag(value)); }
    void SetCurrency(const std::string& column, Currency value) { Set(column, TVxFBValue::FromCurrency(value)); }
    void SetDouble(const std::string& column, double value) { Set(column, TVxFBValue::FromDouble(value)); }
    void SetDate(const std::string& column, TDateTime value) { Set(column, TVxFBValue::FromDate(value)); }
    // The value set for the row being written (null when not set).
    TVxFBValue Value(const std::string& column) const;
    // Inserts or updates the row; raises EVxFBError from the engine.
    void Post();
    // Told when a text set into `column` of the row being written lost
    // accented letters (`text` as it was); the key of that row is RowKey().
    std::function<void(const TImportDataSet&, const std::string& column, const std::string& text)> OnLettersBlanked;
    void ReportLettersBlanked(const std::string& column, const std::string& text) const
    {
        if (OnLettersBlanked) OnLettersBlanked(*this, column, text);
    }
    // The key of the row being written (null when not known yet).
    TVxFBValue RowKey() const { return state_ == State::Edit ? editKey_ : Value(key_); }
    // Moves the table's generator up to the highest key in the table, so
    // keys a converter set itself are never handed out again.
    void CatchUpGenerator();
    void Cancel() { state_ = State::Browse; values_.clear(); }
    // Removes every row of the table.
    void DeleteAll();
    // The key of the first row whose columns equal these values (null when none).
    TVxFBValue FindKey(const std::vector<std::pair<std::string, TVxFBValue>>& match);
    // Rows the table holds now.
    std::int64_t RowCount();
    // The lowest key of the table; null when it is empty.
    TVxFBValue FirstKey();
    bool HasKey(const TVxFBValue& key);

private:
    enum class State { Browse, Insert, Edit };
    struct TColumn {
        bool isText = false;
        int length = 0;
    };
    TVxFBQuery& Statement(const std::string& sql);
    // The insert or update of the row being written, prepared once per set of columns.
    TVxFBQuery& PostStatement();
    void CheckActive() const;

    std::string name_, table_, key_, generator_;
    TVxFBDatabase* db_ = nullptr;
    TVxFBTransaction* tr_ = nullptr;
    std::map<std::string, TColumn> columns_;
    std::map<std::string, std::unique_ptr<TVxFBQuery>> statements_;
    std::vector<std::pair<std::string, TVxFBValue>> values_;
    TVxFBValue editKey_;
    TVxFBQuery* lastPost_ = nullptr;
    State lastPostState_ = State::Browse;
    std::vector<std::string> lastPostColumns_;
    // The block of generator keys Append hands out: nextKey_ to lastKey_.
    static constexpr std::int64_t kKeyBlock = 1000;
    std::int64_t nextKey_ = 1, lastKey_ = 0;
    State state_ = State::Browse;
};
