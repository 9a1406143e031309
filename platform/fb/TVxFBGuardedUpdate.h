// TVxFBGuardedUpdate: one row written in one statement, only what its writer
// changed and only over what the writer read. Each changed column is set
// only while the stored row still holds the value the writer read there (or
// already holds the wanted one: two users who made the same change do not
// collide), or, with a version column kept by a trigger, only while that
// version is the one read. A row that no longer matches is left as another
// user saved it and Execute says so; nothing is written then.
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
    // Guards the write by one version column instead of the changed values.
    void GuardByVersion(const std::string& column, const TVxFBValue& read);

    bool Empty() const { return changes_.empty(); }
    // The changed columns, in the order they were named.
    std::vector<std::string> Columns() const;
    // The statement Execute runs (":V<n>" new values, ":R<n>" read ones).
    std::string Sql() const;

    // Writes the changed columns; true when written or nothing was changed,
    // false when the row was changed or deleted since it was read.
    bool Execute(TVxFBDatabase& db, TVxFBTransaction& tr) const;

private:
    struct TChange {
        std::string Column;
        TVxFBValue Read, Wanted;
        bool Checked = true;
    };
    std::string table_, keyColumn_;
    TVxFBValue key_;
    std::vector<TChange> changes_;
    std::string versionColumn_;
    TVxFBValue versionRead_;
};
