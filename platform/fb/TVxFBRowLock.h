// VxFBLockRow: one row locked in a transaction before it is read again and
// written, so no other transaction can change it between that read and the
// write (the read-modify-write of a subscriber's expiration, a payment's
// term). The lock lasts until the transaction ends.
//
// The lock-wait policy: the program's transactions never wait on a lock in
// the engine (no wait), as other work shares them. A row another
// transaction holds is tried again here, after pauses growing from 10 to
// 100 ms, until the row lock wait has passed (VxFBRowLockWaitMs); then
// EVxFBRowBusy, and the caller tells its user in its own words. A row that
// another transaction changed and committed meanwhile is locked as it now
// stands (read committed), so the read that follows sees the newest value.
//
//   if (!VxFBLockRow(db, tr, "TBL_ADDRESS", "ADDRESS_ID", TVxFBValue::FromInt(7))) ...;  // gone
//   ... read the row in tr, compute, write it in tr; commit.
#pragma once

#include "platform/fb/TVxFBValue.h"

#include <string>

class EVxFBError;
class TVxFBDatabase;
class TVxFBTransaction;

// Locks the row of `table` whose `keyColumn` is `key` in `tr`; false when
// there is no such row. Raises EVxFBRowBusy when another transaction still
// holds it after the wait.
bool VxFBLockRow(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& table, const std::string& keyColumn,
                 const TVxFBValue& key);

// An engine failure that only says another transaction holds (or has just
// changed) a row this one wanted: an update conflict, a lock conflict of a
// transaction that does not wait, a deadlock or a lock time-out.
bool VxFBIsLockConflict(const EVxFBError& error);

// How long a row lock is waited for: 5 s, or the milliseconds of
// VX_ROW_LOCK_WAIT_MS (0 to 60,000) when set.
int VxFBRowLockWaitMs();
