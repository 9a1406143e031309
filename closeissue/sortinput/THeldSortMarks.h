// THeldSortMarks: the sort marks (REPORT_SORT) and in-county flags
// (INCOUNTY_FLAG) a close's sort runs give the subscribers, held until the
// close's last run has given its own, so that each subscriber's row is
// written once, with both. The shopper run marks again most of the
// subscribers the newspaper run marked, and a row the close's transaction
// changes a second time costs the engine three to four times its first
// change.
//
//   THeldSortMarks held;
//   held.GiveMark(id, " 000000 001 000", storedMark);  // a run's mark, over what the row stores
//   held.GiveCountyFlag(id, "T", storedFlag);
//   held.CountyFlag(id, storedFlag);                    // "T": what a later run reads
//   held.Write(db, tr);                                 // after the last run
//
// What a subscriber ends with is the last value given it; a value equal to
// the stored one writes nothing.
#pragma once

#include <map>
#include <optional>
#include <string>

class TVxFBDatabase;
class TVxFBTransaction;

class THeldSortMarks {
public:
    void GiveMark(int addressId, const std::string& mark, const std::string& stored);
    void GiveCountyFlag(int addressId, const std::string& flag, const std::string& stored);
    // The subscriber's in-county flag so far: the held one, else `stored`.
    std::string CountyFlag(int addressId, const std::string& stored) const;
    bool Empty() const { return held_.empty(); }
    // Writes every held value in one pass over the subscribers and forgets them.
    void Write(TVxFBDatabase& db, TVxFBTransaction& tr);

private:
    // Only values that differ from the stored ones.
    struct THeld {
        std::optional<std::string> mark;
        std::optional<std::string> countyFlag;
    };
    void Give(int addressId, std::optional<std::string> THeld::*value, const std::string& given, const std::string& stored);

    std::map<int, THeld> held_;
};
