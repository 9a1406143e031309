// THeldSortMarks: the sort marks (REPORT_SORT) a close's sort runs give the
// subscribers, held until the close's last run has given its own, so that
// each subscriber's mark is written once. The shopper run marks again most
// of the subscribers the newspaper run marked, and a row the close's
// transaction changes a second time costs the engine three to four times
// its first change.
//
//   THeldSortMarks held;
//   held.Give(id, " 000000 001 000", storedMark);  // a run's mark, over what the row stores
//   held.Write(db, tr);                             // after the last run
//
// What a subscriber ends with is the last mark given it; a mark equal to
// the stored one writes nothing.
#pragma once

#include <map>
#include <string>

class TVxFBDatabase;
class TVxFBTransaction;

class THeldSortMarks {
public:
    void Give(int addressId, const std::string& mark, const std::string& stored);
    bool Empty() const { return marks_.empty(); }
    // Writes every held mark in one pass over the subscribers and forgets them.
    void Write(TVxFBDatabase& db, TVxFBTransaction& tr);

private:
    std::map<int, std::string> marks_;  // only marks that differ from the stored ones
};
