// The values a close holds for its subscribers' rows (see THeldSubscriberValues.h).
#include "closeissue/sortinput/THeldSubscriberValues.h"

#include "closeissue/sortinput/ListPageCheckpoint.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/VxFBSqlParams.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Rows to a statement: each brings some twenty parameters, and the engine
// bounds a statement's parameters as it bounds a row.
constexpr int kBatch = 25;
// Written by Pack in place of a length when the value is null. A real text must stay shorter than
// this, so null and the empty text (length 0) remain two different things.
constexpr std::uint16_t kNull = 0xFFFF;

// A batch of subscribers as a source of rows, matched to theirs by key, so
// every row is found by its key and set from its own source row:
//   merge into TBL_ADDRESS a using (select cast(:I0 as integer) as I, ... from RDB$DATABASE
//                                   union all select ...) v on a.ADDRESS_ID = v.I
//   when matched then update set REPORT_SORT = coalesce(v.M, a.REPORT_SORT), ...,
//                                LCI_RATE_ID = iif(v.H = 1, v.V0, a.LCI_RATE_ID), ...
std::string BatchSql(const std::vector<std::string>& addressCloseColumns)
{
    std::string source;
    for (int i = 0; i < kBatch; ++i) {
        const std::string n = std::to_string(i);
        const bool first = i == 0;
        // A union takes its column names from its first select, so the names I, M, F, H and V0
        // onwards are given there alone. The casts are needed because a bare parameter in a select
        // list has no type the engine could infer.
        source += first ? "select " : " union all select ";
        source += "cast(:I" + n + " as integer)" + (first ? " as I" : "");
        source += ", cast(:M" + n + " as varchar(200))" + (first ? " as M" : "");
        source += ", cast(:F" + n + " as varchar(200))" + (first ? " as F" : "");
        source += ", cast(:H" + n + " as smallint)" + (first ? " as H" : "");
        for (std::size_t c = 0; c < addressCloseColumns.size(); ++c) {
            const std::string v = "V" + std::to_string(c);
            source += ", cast(:" + v + "_" + n + " as varchar(40))" + (first ? " as " + v : "");
        }
        source += " from RDB$DATABASE";
    }
    // A null M or F means that nothing is held for that column, and coalesce then leaves the row
    // as it is. A mark or flag can therefore not be set to null through this statement.
    std::string set = "REPORT_SORT = coalesce(v.M, a.REPORT_SORT), INCOUNTY_FLAG = coalesce(v.F, a.INCOUNTY_FLAG)";
    for (std::size_t c = 0; c < addressCloseColumns.size(); ++c) {
        const std::string& column = addressCloseColumns[c];
        // An address close value may itself be null and must then be written, which coalesce could
        // not do. H decides instead: H = 1 with a null V0 clears the column, H = 0 keeps what the
        // row has.
        set += ", " + column + " = iif(v.H = 1, v.V" + std::to_string(c) + ", a." + column + ")";
    }
    return "merge into TBL_ADDRESS a using (" + source + ") v on a.ADDRESS_ID = v.I when matched then update set " + set;
}

void Bind(TVxFBParam& param, const std::optional<std::string>& value)
{
    if (value) param.SetAsString(*value);
    else param.Clear();
}

}  // namespace

// The first call after a Write fixes the column list. Later calls must bring the same columns in
// the same order, because the packed values carry no names and are matched by position alone. A
// second call for a subscriber replaces its earlier address close values and leaves its mark and
// flag untouched.
void THeldSubscriberValues::HoldAddressClose(const std::vector<std::string>& columns, int addressId,
                                             const std::vector<std::optional<std::string>>& values)
{
    if (values.size() != columns.size()) throw std::logic_error("address close values without one for each column");
    if (addressCloseColumns_.empty()) addressCloseColumns_ = columns;
    else if (addressCloseColumns_ != columns) throw std::logic_error("address close values of different columns held at once");
    held_[addressId].addressClose = Pack(values);
}

void THeldSubscriberValues::GiveMark(int addressId, const std::string& mark, const std::string& stored)
{
    Give(addressId, &THeld::mark, mark, stored);
}

void THeldSubscriberValues::GiveCountyFlag(int addressId, const std::string& flag, const std::string& stored)
{
    Give(addressId, &THeld::countyFlag, flag, stored);
}

// The member pointer picks the mark or the flag, so both follow one rule. With "F" stored, giving
// "T" holds "T"; giving "F" afterwards drops it again, and the row is not written for it.
void THeldSubscriberValues::Give(int addressId, std::optional<std::string> THeld::*value, const std::string& given,
                                 const std::string& stored)
{
    if (given != stored) {
        held_[addressId].*value = given;
        return;
    }
    const auto found = held_.find(addressId);
    if (found == held_.end()) return;
    // The stored value is right again, so one held from an earlier run has to go, or Write would
    // put the outdated value into the row.
    found->second.*value = std::nullopt;
    // An entry that holds nothing is removed, so that Empty stays truthful and Write spends no
    // place of a batch on it.
    if (!found->second.mark && !found->second.countyFlag && !found->second.addressClose) held_.erase(found);
}

std::string THeldSubscriberValues::CountyFlag(int addressId, const std::string& stored) const
{
    const auto found = held_.find(addressId);
    return found != held_.end() && found->second.countyFlag ? *found->second.countyFlag : stored;
}

// This is a plain text search, so a column name inside a literal or a longer name also counts as a
// hit. The address close columns are compared as they were given and are known only from the first
// HoldAddressClose on.
bool THeldSubscriberValues::NamesHeldColumn(const std::string& sql) const
{
    const std::string text = VxFBUpper(sql);
    if (text.find("REPORT_SORT") != std::string::npos || text.find("INCOUNTY_FLAG") != std::string::npos) return true;
    return std::any_of(addressCloseColumns_.begin(), addressCloseColumns_.end(),
                       [&](const std::string& column) { return text.find(column) != std::string::npos; });
}

// Each value becomes two length bytes, the low one first, and then its text: "12" is packed as 02
// 00 '1' '2', and null as FF FF with no text.
std::string THeldSubscriberValues::Pack(const std::vector<std::optional<std::string>>& values)
{
    std::string packed;
    for (const auto& value : values) {
        if (value && value->size() >= kNull) throw std::length_error("an address close value too long to hold");
        const std::uint16_t size = value ? static_cast<std::uint16_t>(value->size()) : kNull;
        packed += static_cast<char>(size & 0xFF);
        packed += static_cast<char>(size >> 8);
        if (value) packed += *value;
    }
    return packed;
}

// The packed text does not tell how many values it has, so `count` must be the number that was
// packed. HoldAddressClose ensures this by refusing any other number of values or another column
// list.
std::vector<std::optional<std::string>> THeldSubscriberValues::Unpack(const std::string& packed, std::size_t count)
{
    std::vector<std::optional<std::string>> values;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The bytes pass through unsigned char because a plain char may be signed, and a low byte
        // of 0x80 or more would then spill its sign into the high one.
        const auto size = static_cast<std::uint16_t>(static_cast<unsigned char>(packed[at]) |
                                                     static_cast<unsigned char>(packed[at + 1]) << 8);
        at += 2;
        if (size == kNull) {
            values.emplace_back();
            continue;
        }
        values.emplace_back(packed.substr(at, size));
        at += size;
    }
    return values;
}

// One statement serves all the batches and only its parameters change. The held values are
// forgotten after the last batch has run, so an exception on the way leaves them held.
void THeldSubscriberValues::Write(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    if (held_.empty()) return;
    const std::size_t columns = addressCloseColumns_.size();
    TVxFBQuery merge(db, tr);
    merge.SetSQL(BatchSql(addressCloseColumns_));
    // The parameters of each place in a batch, looked up once.
    struct TPlace {
        TVxFBParam *id, *mark, *flag, *holds;
        std::vector<TVxFBParam*> values;
    };
    std::vector<TPlace> places;
    for (int i = 0; i < kBatch; ++i) {
        const std::string n = std::to_string(i);
        TPlace place {&merge.ParamByName("I" + n), &merge.ParamByName("M" + n), &merge.ParamByName("F" + n),
                      &merge.ParamByName("H" + n), {}};
        // The names must match those BatchSql builds: column 2 of place 7 is V2_7.
        for (std::size_t c = 0; c < columns; ++c) place.values.push_back(&merge.ParamByName("V" + std::to_string(c) + "_" + n));
        places.push_back(std::move(place));
    }
    // In key order, so every data page is changed once.
    auto next = held_.begin();
    // With 60 subscribers held the statement runs three times, with 25, 25 and 10 rows; the last
    // run clears the ids of the 15 places left over.
    while (next != held_.end()) {
        for (TPlace& place : places) {
            if (next == held_.end()) {
                // A null key joins no row, so the other parameters of the place may keep the
                // values of the batch before.
                place.id->Clear();  // a short batch: a source row that matches no subscriber
                continue;
            }
            const auto& [id, held] = *next++;
            place.id->SetAsInteger(id);
            Bind(*place.mark, held.mark);
            Bind(*place.flag, held.countyFlag);
            place.holds->SetAsInteger(held.addressClose ? 1 : 0);
            // Without address close values the place gets nulls, which replace those of the batch
            // before; H = 0 keeps them out of the row.
            const auto values = held.addressClose ? Unpack(*held.addressClose, columns) : std::vector<std::optional<std::string>>(columns);
            for (std::size_t c = 0; c < columns; ++c) Bind(*place.values[c], values[c]);
        }
        merge.ExecQuery();
    }
    merge.Close();
    held_.clear();
    // With the list forgotten, the next holding may bring other columns.
    addressCloseColumns_.clear();
    closeissue::CheckpointListPages(db);
}
