// TVxFBTransactionHold: one run's claim on a transaction that the run
// commits once, at its own end (the close of issue). While the hold lasts,
// every step the run calls works in that transaction and none can end it
// or cut it in two: CommitRetaining keeps the work in the transaction (the
// holder's commit keeps it with the rest), and Commit, Rollback and
// RollbackRetaining raise EVxException. Killed or failed before the
// holder's commit, the run leaves nothing behind.
//
// The holder ends the run with Commit or Rollback. A hold that ends
// without either (an exception left the run) leaves the transaction
// active, for its owner to roll back. A hold must end before its
// transaction does.
#pragma once

class TVxFBTransaction;

// True while a run holds the transaction.
bool IsHeld(const TVxFBTransaction& tr);

class TVxFBTransactionHold {
public:
    // Starts the transaction when it is not active; raises EVxException
    // when another hold has it.
    explicit TVxFBTransactionHold(TVxFBTransaction& tr);
    ~TVxFBTransactionHold();
    TVxFBTransactionHold(const TVxFBTransactionHold&) = delete;
    TVxFBTransactionHold& operator=(const TVxFBTransactionHold&) = delete;

    TVxFBTransaction& Transaction() { return tr_; }

    // End the hold and the transaction.
    void Commit();
    void Rollback();
    // Commits the work so far and keeps both the transaction and the hold:
    // for a point at which code outside the run must see the run's work.
    void CommitRetaining();

private:
    TVxFBTransaction& tr_;
};
