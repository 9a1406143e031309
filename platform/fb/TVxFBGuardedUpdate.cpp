// A row's guarded write (see TVxFBGuardedUpdate.h).
#include "platform/fb/TVxFBGuardedUpdate.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/VxFBLockWait.h"

#include <utility>

// Collects a row's changes and guards, turns them into one update statement and runs it. Change,
// Expect and GuardByVersion only record; Sql numbers its markers by position in the recorded
// lists, and Execute binds by the same numbers. The result comes from the affected row count, so a
// guard that fails shows as zero rows.
TVxFBGuardedUpdate::TVxFBGuardedUpdate(std::string table, std::string keyColumn, TVxFBValue key)
    : table_(std::move(table)), keyColumn_(std::move(keyColumn)), key_(std::move(key))
{
}

void TVxFBGuardedUpdate::Change(const std::string& column, const TVxFBValue& read, const TVxFBValue& wanted,
                                bool checked)
{
    if (read == wanted) return;
    changes_.push_back({column, read, wanted, checked});
}

void TVxFBGuardedUpdate::Expect(const std::string& column, const TVxFBValue& read)
{
    expected_.push_back({column, read});
}

void TVxFBGuardedUpdate::GuardByVersion(const std::string& column, const TVxFBValue& read)
{
    versionColumn_ = column;
    versionRead_ = read;
}

std::vector<std::string> TVxFBGuardedUpdate::Columns() const
{
    std::vector<std::string> columns;
    for (const TChange& c : changes_) columns.push_back(c.Column);
    return columns;
}

std::string TVxFBGuardedUpdate::Sql() const
{
    // With A changed and checked, B changed unchecked and C expected, the text sets A = :V0, B =
    // :V1 and guards A by :R0 and C by :E0. The guards use "is not distinct from" because "="
    // never matches null with null.
    std::string set, guard;
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        const TChange& c = changes_[i];
        const std::string n = std::to_string(i);
        set += (i ? ", " : "") + c.Column + " = :V" + n;
        if (versionColumn_.empty() && c.Checked) guard += " and " + c.Column + " is not distinct from :R" + n;
    }
    if (versionColumn_.empty()) {
        for (std::size_t i = 0; i < expected_.size(); ++i)
            guard += " and " + expected_[i].Column + " is not distinct from :E" + std::to_string(i);
    } else {
        // The version guard stands in for the guards of changed and expected columns alike.
        guard = " and " + versionColumn_ + " is not distinct from :VERSION";
    }
    return "update " + table_ + " set " + set + " where " + keyColumn_ + " = :KEY" + guard;
}

bool TVxFBGuardedUpdate::Execute(TVxFBDatabase& db, TVxFBTransaction& tr) const
{
    if (changes_.empty()) return true;
    TVxFBQuery q(db, tr);
    q.SetSQL(Sql());
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        const std::string n = std::to_string(i);
        q.ParamByName("V" + n).SetValue(changes_[i].Wanted);
        // The :R marker is missing for an unchecked column or under a version guard, so it is
        // looked up before it is set.
        if (q.FindParam("R" + n)) q.ParamByName("R" + n).SetValue(changes_[i].Read);
    }
    for (std::size_t i = 0; i < expected_.size(); ++i)
        if (TVxFBParam* p = q.FindParam("E" + std::to_string(i))) p->SetValue(expected_[i].Read);
    q.ParamByName("KEY").SetValue(key_);
    if (!versionColumn_.empty()) q.ParamByName("VERSION").SetValue(versionRead_);
    // Waits for another transaction holding the row; the guard then checks
    // the row as that one left it.
    VxFBExecuteWaiting(q, "The " + table_ + " row " + key_.AsString() + " is being changed by another user's transaction.");
    const bool written = q.RowsAffected() > 0;
    q.Close();
    return written;
}
