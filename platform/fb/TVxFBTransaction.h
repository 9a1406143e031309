// TVxFBTransaction: one transaction on an attachment, with the parameters
// every data module uses: read committed, record versions, no waiting on
// locks; read-only or read-write. Several transactions may be active on one
// attachment at the same time.
//
// Commit and Rollback end the transaction and close the cursors of its
// statements (an open dataset first fetches its remaining rows, so it stays
// browsable); CommitRetaining and RollbackRetaining keep the transaction
// context and the cursors open. Statements start their transaction when it
// is not active.
//
// A transaction knows the datasets reading through it while they live, so an
// edit controller pointed at it finds every one of them.
#pragma once

#include <vector>

class TVxFBDatabase;
class TVxFBDataSet;
class TVxFBQuery;

class TVxFBTransaction {
public:
    enum class Mode { ReadOnly, ReadWrite };

    explicit TVxFBTransaction(TVxFBDatabase& db, Mode mode = Mode::ReadWrite);
    ~TVxFBTransaction();  // rolls back when still active
    TVxFBTransaction(const TVxFBTransaction&) = delete;
    TVxFBTransaction& operator=(const TVxFBTransaction&) = delete;

    // Raises when the database went first (see TVxFBDatabase.h).
    TVxFBDatabase& Database() const { return db_ ? *db_ : NoDatabase(); }
    Mode GetMode() const { return mode_; }
    // Takes effect at the next start.
    void SetMode(Mode mode) { mode_ = mode; }

    void StartTransaction();
    bool InTransaction() const { return handle_ != 0; }
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();

    // The native transaction handle (isc_tr_handle) for this layer's classes.
    unsigned int* Handle() { return &handle_; }

    // The datasets reading through this transaction now, in the order they were made.
    std::vector<TVxFBDataSet*> DataSets() const { return dataSets_; }
    // The databases it works on: its own, then any other one of its datasets.
    std::vector<TVxFBDatabase*> Databases() const;

private:
    friend class TVxFBDatabase;
    friend class TVxFBQuery;
    friend class TVxFBDataSet;
    void DatabaseGone() { db_ = nullptr; }
    [[noreturn]] static TVxFBDatabase& NoDatabase();
    void Register(TVxFBQuery* q);
    void Unregister(TVxFBQuery* q);
    void Register(TVxFBDataSet* ds);
    void Unregister(TVxFBDataSet* ds);
    void CloseCursors();

    TVxFBDatabase* db_;  // null once the database is gone
    Mode mode_;
    unsigned int handle_ = 0;
    std::vector<TVxFBQuery*> queries_;
    std::vector<TVxFBDataSet*> dataSets_;
};
