// THeldSubscriberValues: what a close gives the subscribers' rows between its
// address close and its last sort run, held so that each row is written
// once, with all of it: the last-close copies (LCI_*) the address close
// takes, the sort marks (REPORT_SORT) and the in-county flags
// (INCOUNTY_FLAG) the sort runs give. The address close copies almost every
// subscriber, the two runs mark most of them again, and a row the close's
// transaction changes a second time costs the engine several times its
// first change.
//
//   THeldSubscriberValues held;
//   held.HoldLastClose({"LCI_RATE_ID"}, id, {"12"});    // as the address close computed it
//   held.GiveMark(id, " 000000 001 000", storedMark);  // a run's mark, over what the row stores
//   held.GiveCountyFlag(id, "T", storedFlag);
//   held.CountyFlag(id, storedFlag);                    // "T": what a later run reads
//   held.Write(db, tr);                                 // after the last run
//
// What a subscriber ends with is the last value given it; a mark or flag
// equal to the stored one writes nothing. A reader between the holding and
// the write that reads these columns has them written first.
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
    // The last-close copy of a subscriber: `values` (their text, null as
    // none) for `columns`, which are the same for every subscriber held.
    void HoldLastClose(const std::vector<std::string>& columns, int addressId,
                       const std::vector<std::optional<std::string>>& values);
    void GiveMark(int addressId, const std::string& mark, const std::string& stored);
    void GiveCountyFlag(int addressId, const std::string& flag, const std::string& stored);
    // The subscriber's in-county flag so far: the held one, else `stored`.
    std::string CountyFlag(int addressId, const std::string& stored) const;
    bool Empty() const { return held_.empty(); }
    // Whether an SQL text names a column whose value may be held here.
    static bool NamesHeldColumn(const std::string& sql);
    // Writes every held value in one pass over the subscribers and forgets them.
    void Write(TVxFBDatabase& db, TVxFBTransaction& tr);

private:
    // Marks and flags only where they differ from the stored ones; the
    // last-close values packed (each a null byte or its length and text).
    struct THeld {
        std::optional<std::string> mark;
        std::optional<std::string> countyFlag;
        std::optional<std::string> lastClose;
    };
    void Give(int addressId, std::optional<std::string> THeld::*value, const std::string& given, const std::string& stored);
    static std::string Pack(const std::vector<std::optional<std::string>>& values);
    static std::vector<std::optional<std::string>> Unpack(const std::string& packed, std::size_t count);

    std::vector<std::string> lastCloseColumns_;
    std::map<int, THeld> held_;
};
