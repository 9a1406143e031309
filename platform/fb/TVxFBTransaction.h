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
//
// A caller that must keep a run all or nothing holds the commits
// (TVxFBCommitHold): while held, CommitRetaining keeps the work in the
// transaction, so steps that commit as they go (the report runs) become part
// of the holder's one Commit or Rollback; a Commit raises.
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

    TVxFBDatabase& Database() { return db_; }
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
    friend class TVxFBQuery;
    friend class TVxFBDataSet;
    void Register(TVxFBQuery* q);
    void Unregister(TVxFBQuery* q);
    void Register(TVxFBDataSet* ds);
    void Unregister(TVxFBDataSet* ds);
    void CloseCursors();

    friend class TVxFBCommitHold;
    TVxFBDatabase& db_;
    Mode mode_;
    unsigned int handle_ = 0;
    std::vector<TVxFBQuery*> queries_;
    std::vector<TVxFBDataSet*> dataSets_;
    int commitHolds_ = 0;
};

// Holds a transaction's commits for the life of the object (see above).
class TVxFBCommitHold {
public:
    explicit TVxFBCommitHold(TVxFBTransaction& tr) : tr_(tr) { ++tr_.commitHolds_; }
    ~TVxFBCommitHold() { --tr_.commitHolds_; }
    TVxFBCommitHold(const TVxFBCommitHold&) = delete;
    TVxFBCommitHold& operator=(const TVxFBCommitHold&) = delete;

private:
    TVxFBTransaction& tr_;
};
