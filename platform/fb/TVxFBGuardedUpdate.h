// TVxFBGuardedUpdate: one row written in one statement, only what its writer
// changed and only over what the writer read: each changed column is set
// only while the stored row still holds the value the writer read there,
// or, with a version column kept by a trigger, only while that version is
// the one read. Another user's transaction holding the row is waited for a
// while (VxFBExecuteWaiting), and the guard is then checked against the row
// as that user left it. A row that no longer
// matches is left as the other user saved it and Execute says so; nothing
// is written then. A column that already holds the wanted value passes no
// guard: a value computed from the one read (an expiration moved by a term)
// is right only over that value, so two writers that started from the same
// value never both pass.
//
//   TVxFBGuardedUpdate u("TBL_ADDRESS", "ADDRESS_ID", TVxFBValue::FromInt(7));
//   u.Change("RENEWAL_DATE", readRenewal, newRenewal);
//   if (!u.Execute(db, tr)) throw EVxFBRowChanged(...);
#pragma once

#include "platform/fb/TVxFBValue.h"

#include <string>
#include <vector>

class TVxFBDatabase;
class TVxFBTransaction;

class TVxFBGuardedUpdate {
public:
    TVxFBGuardedUpdate(std::string table, std::string keyColumn, TVxFBValue key);

    // A column the writer changed from `read` to `wanted`; left out when they
    // are equal. `checked` false writes it without a check (a blob).
    void Change(const std::string& column, const TVxFBValue& read, const TVxFBValue& wanted, bool checked = true);
    // A column the writer leaves but relies on: the row is written only while
    // it still holds `read`.
    void Expect(const std::string& column, const TVxFBValue& read);
    // Guards the write by one version column instead of the values read.
    void GuardByVersion(const std::string& column, const TVxFBValue& read);

    bool Empty() const { return changes_.empty(); }
    // The changed columns, in the order they were named.
    std::vector<std::string> Columns() const;
    // The statement Execute runs (":V<n>" new values, ":R<n>" read ones,
    // ":E<n>" the expected ones).
    std::string Sql() const;

    // Writes the changed columns; true when written or
    // nothing was changed, false when the row was changed or deleted since
    // it was read. Raises EVxFBRowBusy when another transaction still holds
    // the row after the row lock wait.
    bool Execute(TVxFBDatabase& db, TVxFBTransaction& tr) const;

private:
    struct TChange {
        std::string Column;
        TVxFBValue Read, Wanted;
        bool Checked = true;
    };
    struct TExpected {
        std::string Column;
        TVxFBValue Read;
    };
    std::string table_, keyColumn_;
    TVxFBValue key_;
    std::vector<TChange> changes_;
    std::vector<TExpected> expected_;
    std::string versionColumn_;
    TVxFBValue versionRead_;
};
