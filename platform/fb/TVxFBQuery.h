// TVxFBQuery: one SQL statement on an attachment and a transaction, with
// named parameters (":NAME") that are always bound, and the current row of
// its result.
//
//   TVxFBQuery q(db, tr);
//   q.SetSQL("select RDB$PROCEDURE_NAME from RDB$PROCEDURES where RDB$PROCEDURE_NAME = :proc_name");
//   q.ParamByName("proc_name").SetAsString("CHANGE_LOG");
//   q.ExecQuery();                  // starts tr when needed; the first row is current
//   while (!q.Eof()) { use(q.FieldByName("RDB$PROCEDURE_NAME").AsString()); q.Next(); }
//   q.Close();
//
// Statements that return no rows (insert, update, DDL) run with ExecQuery
// too; RowsAffected tells how many rows they touched. "execute procedure"
// with output parameters gives one row. A failure raises EVxFBError with
// the engine's message; the transaction stays active and can be rolled back.
//
// Fixed-length CHAR values are read without their trailing blanks. Set
// ParamCheck to false to send a text whose ":" are not parameters (PSQL
// bodies of DDL).
#pragma once

#include "platform/fb/TVxFBColumnIndex.h"
#include "platform/fb/TVxFBField.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <map>
#include <string>
#include <vector>

class TVxFBDatabase;
class TVxFBTransaction;

class TVxFBQuery : public TVxFBRecordSource {
public:
    TVxFBQuery(TVxFBDatabase& db, TVxFBTransaction& tr);
    ~TVxFBQuery() override;
    TVxFBQuery(const TVxFBQuery&) = delete;
    TVxFBQuery& operator=(const TVxFBQuery&) = delete;

    // Raises when the database went first (see TVxFBDatabase.h).
    TVxFBDatabase& Database() const { return db_ ? *db_ : NoDatabase(); }
    TVxFBTransaction& Transaction() { return *tr_; }
    void SetTransaction(TVxFBTransaction& tr);

    // Replacing the text closes and unprepares the statement and forgets
    // the parameters; setting the same text again only closes it.
    void SetSQL(const std::string& sql);
    const std::string& SQL() const { return sql_; }
    bool ParamCheck = true;

    // Parameters, known as soon as the text is set.
    int ParamCount() const { return static_cast<int>(params_.size()); }
    TVxFBParam& Params(int index) { return params_.at(index); }
    TVxFBParam& ParamByName(const std::string& name);  // raises when missing
    TVxFBParam* FindParam(const std::string& name);

    void Prepare();
    bool Prepared() const { return stmt_ != 0; }
    void Unprepare();
    // The prepared statement is a select without FOR UPDATE or WITH LOCK.
    bool IsPlainSelect() const;

    void ExecQuery();
    bool Open() const { return cursorOpen_ || hasRow_; }
    bool Eof() const { return !hasRow_; }
    void Next();
    void Close();
    // Rows inserted, updated or deleted by the last ExecQuery.
    std::int64_t RowsAffected() const { return rowsAffected_; }

    // Columns of the result (after Prepare or ExecQuery).
    int FieldCount() const { return static_cast<int>(columns_.size()); }
    TVxFBField Fields(int index);
    TVxFBField FieldByName(const std::string& name);  // raises when missing
    int FieldIndex(const std::string& name) const;    // -1 when missing
    const TVxFBColumn& Column(int index) const override { return columns_.at(index); }

    // The current row, blob columns as ids until read.
    const std::vector<TVxFBValue>& CurrentRow() const { return row_; }

    // Rows of a select kept in memory, so a reader can go back to one of
    // them (a report record set's Locate). KeepRows starts keeping the rows
    // of the current result: the rows already passed are read again and the
    // reader stays where it was (a result not read yet is opened). Keeping
    // lasts until the next ExecQuery, Close or text.
    void KeepRows();
    bool KeepsRows() const { return keeping_; }
    int KeptRowCount() const { return static_cast<int>(kept_.size()); }
    // A column of a kept row (blob columns as ids).
    const TVxFBValue& KeptValue(int row, int column);
    // Reads the next row of the result into the kept ones without moving
    // the reader; false at the end of the result.
    bool KeepNextRow();
    // Makes a kept row the current one; Next goes on from there.
    void MoveToKeptRow(int index);
    // Reads the content of a blob value in this query's transaction.
    std::string ReadBlob(const TVxFBValue& blobId);
    // The current row's column handed over piece by piece as its blob is
    // read, not kept: for texts of tens of megabytes. A null hands nothing.
    void ReadBlobPieces(int index, const std::function<void(std::string_view)>& piece);
    // Writes a blob of the pieces `produce` hands to its sink, in segments;
    // its id, to bind with TVxFBValue::FromBlobId to a blob parameter.
    std::uint64_t WriteBlobPieces(const std::function<void(const std::function<void(std::string_view)>&)>& produce);

    // Called before the transaction's commit or rollback closes the cursor
    // (a dataset fetches its remaining rows here).
    std::function<void()> BeforeCursorClose;

    const TVxFBValue& ReadValue(int index) override;
    void WriteValue(int index, TVxFBValue value) override;

private:
    friend class TVxFBTransaction;
    friend class TVxFBDatabase;
    void DatabaseGone() { db_ = nullptr; }
    [[noreturn]] static TVxFBDatabase& NoDatabase();
    void TransactionEnding();
    void TransactionGone();
    void EnsureTransaction();
    void Describe();
    void BindInput(std::vector<std::vector<char>>& buffers, std::vector<short>& indicators);
    std::uint64_t WriteBlob(const std::string& bytes);
    void ReadBlobSegments(const TVxFBValue& blobId, const std::function<void(std::size_t)>& length,
                          const std::function<void(std::string_view)>& piece);
    bool Fetch();
    bool FetchRaw();
    void ReadRow(std::vector<TVxFBValue>& into);
    void DecodeValue(int column, const char* data, bool kept, TVxFBValue& value) const;
    std::string EncodeFetchedRow() const;
    template <typename Visit>
    void WalkKeptRow(const std::string& row, Visit visit) const;
    void CloseCursor();
    void ForgetKeptRows();
    std::int64_t QueryRowsAffected();

    TVxFBDatabase* db_;  // null once the database is gone
    TVxFBTransaction* tr_;
    std::string sql_;
    std::string parsedSql_;
    bool parsedWithCheck_ = true;
    std::vector<int> markerParam_;      // parameter index of each ? marker
    std::vector<TVxFBParam> params_;

    unsigned int stmt_ = 0;
    int stmtType_ = 0;
    // The engine's descriptor areas (XSQLDA), kept opaque here.
    void* outArea_ = nullptr;
    void* inArea_ = nullptr;
    std::vector<std::vector<char>> outBuffers_;
    std::vector<short> outIndicators_;
    std::vector<char> inDescribed_;     // the input area as the engine described it
    std::vector<TVxFBColumn> columns_;
    TVxFBColumnIndex columnIndex_;
    std::vector<TVxFBValue> row_;
    bool cursorOpen_ = false;
    bool hasRow_ = false;
    std::int64_t rowsRead_ = 0;         // rows fetched since the last ExecQuery
    bool keeping_ = false;
    std::vector<std::string> kept_;     // packed rows (see EncodeFetchedRow)
    std::map<int, std::vector<TVxFBValue>> keptColumns_;  // columns searched, decoded
    std::size_t position_ = 0;          // the current kept row; kept_.size() past the end
    std::int64_t rowsAffected_ = 0;
};
