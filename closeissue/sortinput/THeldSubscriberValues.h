// THeldSubscriberValues: what a close gives the subscribers' rows between its
// address close and its last sort run, held so that each row is written
// once, with all of it: what the address close sets (the last-close copies
// LCI_*, the ended stops), the sort marks (REPORT_SORT) and the in-county
// flags (INCOUNTY_FLAG) the sort runs give. The address close sets almost
// every subscriber, the two runs mark most of them again, and a row the
// close's transaction changes a second time costs the engine several times
// its first change.
//
//   THeldSubscriberValues held;
//   held.HoldAddressClose({"LCI_RATE_ID"}, id, {"12"}); // as the address close computed it
//   held.GiveMark(id, " 000000 001 000", storedMark);  // a run's mark, over what the row stores
//   held.GiveCountyFlag(id, "T", storedFlag);
//   held.CountyFlag(id, storedFlag);                    // "T": what a later run reads
//   held.Write(db, tr);                                 // after the last run
//
// What a subscriber ends with is the last value given it; a mark or flag
// equal to the stored one writes nothing. Nothing between the holding and
// the write may change a held column; a reader of one has them written first.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TVxFBDatabase;
class TVxFBTransaction;

class THeldSubscriberValues {
public:
    // What the address close sets on a subscriber: `values` (their text,
    // null as none) for `columns`, which are the same for every subscriber held.
    void HoldAddressClose(const std::vector<std::string>& columns, int addressId,
                          const std::vector<std::optional<std::string>>& values);
    void GiveMark(int addressId, const std::string& mark, const std::string& stored);
    void GiveCountyFlag(int addressId, const std::string& flag, const std::string& stored);
    // The subscriber's in-county flag so far: the held one, else `stored`.
    std::string CountyFlag(int addressId, const std::string& stored) const;
    bool Empty() const { return held_.empty(); }
    // Whether an SQL text names a column whose value may be held here.
    bool NamesHeldColumn(const std::string& sql) const;
    // Writes every held value in one pass over the subscribers and forgets them.
    void Write(TVxFBDatabase& db, TVxFBTransaction& tr);

private:
    // Marks and flags only where they differ from the stored ones; the
    // address close's values packed (each its length, or none, and its text).
    struct THeld {
        std::optional<std::string> mark;
        std::optional<std::string> countyFlag;
        std::optional<std::string> addressClose;
    };
    void Give(int addressId, std::optional<std::string> THeld::*value, const std::string& given, const std::string& stored);
    static std::string Pack(const std::vector<std::optional<std::string>>& values);
    static std::vector<std::optional<std::string>> Unpack(const std::string& packed, std::size_t count);

    std::vector<std::string> addressCloseColumns_;
    std::map<int, THeld> held_;
};
