// VxFBExecuteWaiting: a statement that locks or writes one row (a select
// ... with lock before a row is read again, a guarded update), run by the
// program's lock-wait policy, so a read-modify-write of a row (a
// subscriber's expiration, a payment's term) waits for another user's write
// in progress instead of failing on it, and no other change comes between
// its read and its write.
//
// The policy: the program's transactions never wait on a lock in the engine
// (no wait), as other work shares them. A statement that meets a row another
// transaction holds is tried again here, after pauses growing from 10 to
// 100 ms, until the row lock wait has passed (VxFBRowLockWaitMs); then
// EVxFBRowBusy, and the caller tells its user in its own words. A row that
// another transaction changed and committed meanwhile is then met as it now
// stands (read committed): a lock taken reads the newest value, a guarded
// write checks against it.
//
//   q.SetSQL("select ADDRESS_ID from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID with lock");
//   q.ParamByName("ADDRESS_ID").SetAsInteger(7);
//   VxFBExecuteWaiting(q, "Subscriber 7 is being changed by another user.");
//   ... read the row in the same transaction, compute, write it; commit.
#pragma once

#include <chrono>
#include <string>

class EVxFBError;
class TVxFBQuery;

// Runs `q` (its parameters set): tried again while another transaction
// holds the row, EVxFBRowBusy with `busyText` after the wait. Each try is a
// statement of its own, so a write guarded by the values its writer read is
// checked against the row as the holder left it. A statement the caller
// keeps prepared runs without being prepared again.
void VxFBExecuteWaiting(TVxFBQuery& q, const std::string& busyText);

// An engine failure that only says another transaction holds (or has just
// changed) a row this one wanted: an update conflict, a lock conflict of a
// transaction that does not wait, a deadlock or a lock time-out.
bool VxFBIsLockConflict(const EVxFBError& error);

// How long a row lock is waited for: 5 s, or the milliseconds of
// VX_ROW_LOCK_WAIT_MS (0 to 60,000) when set.
int VxFBRowLockWaitMs();

// The wait for one held row, begun when made: the pauses between tries and
// when the wait has passed. A statement that locks several rows in turn
// begins it again once it got past the row it waited for, so each row
// gets the whole wait, as each of VxFBExecuteWaiting's statements does.
class TVxFBLockWait {
public:
    TVxFBLockWait();
    bool Passed() const;
    // Sleeps before the next try, the pauses growing from 10 to 100 ms.
    void Pause();
    void Restart();

private:
    std::chrono::steady_clock::time_point until_;
    std::chrono::milliseconds pause_;
};
