/*
 * Builds the statements for the regular, Autopay and promotional rates, loads the term lookups,
 * and moves subscribers off rates that are being removed. Regular and Autopay rates share a
 * transaction with the holder queries and moves, so a rate's deletion and the move of its holders
 * commit together; promotional rates have a separate one. MoveHoldersOfRemovedRates drives the
 * removal: it finds which rates are really deleted, holds the replacements, locks the holders,
 * then moves them. It must run after the deletions have been posted and before the commit.
 */
#include "listconfig/tables/TPdmRates.h"

#include "platform/fb/TVxFBQuery.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <utility>
#include <vector>

namespace {

// The order and the ", " separator matter, because RateStatements splits this text back into
// column names. The three type columns are left out for TBL_PROMO_RATE.
std::string RateColumns(bool promo)
{
    std::string columns = "RATE_ID, RATE_NAME, DESCRIPTION";
    for (int n = 1; n <= 4; ++n)
        for (const char* part : {"TERM_NAME_", "TERM_LENGTH_", "TERM_RATE_", "TERM_TAX_"})
            columns += std::string(", ") + part + std::to_string(n);
    columns += ", DAY_SUN, DAY_MON, DAY_TUE, DAY_WED, DAY_THU, DAY_FRI, DAY_SAT, PAID, TERM_UNIT_ID, WEBPAY_EXPORT";
    if (!promo) columns += ", RATE_TYPE_ID, DELIVERY_TYPE_ID, E_DELIVERY_TYPE_ID";
    return columns;
}

// Derives the value and set lists from the column text. `where` is appended right after the table
// name, so it must be empty or begin with a space.
void RateStatements(TVxFBDataSet& rates, const char* table, bool promo, const std::string& where)
{
    const std::string columns = RateColumns(promo);
    std::string values, sets;
    std::size_t start = 0;
    // Cuts out one name per turn: RATE_ID ends at 7, so the next search starts at 9, past the
    // comma and space. The last name ends at the text's size, which puts `start` beyond it and
    // ends the loop.
    while (start < columns.size()) {
        std::size_t end = columns.find(", ", start);
        if (end == std::string::npos) end = columns.size();
        const std::string column = columns.substr(start, end - start);
        values += (values.empty() ? ":" : ", :") + column;
        // The key is found by its old value and never reassigned by an update.
        if (column != "RATE_ID") sets += (sets.empty() ? "" : ", ") + column + " = :" + column;
        start = end + 2;
    }
    rates.SelectSQL = "select " + columns + " from " + table + where + " order by RATE_ID";
    rates.InsertSQL = std::string("insert into ") + table + " (" + columns + ") values (" + values + ")";
    rates.UpdateSQL = std::string("update ") + table + " set " + sets + " where RATE_ID = :OLD_RATE_ID";
    rates.DeleteSQL = std::string("delete from ") + table + " where RATE_ID = :OLD_RATE_ID";
    rates.KeyField = "RATE_ID";
}

// A subscriber holds a rate in either rate column: the one it is billed on
// or the one its alternate address takes with a move.
constexpr const char* kHolds = "(RATE_ID = :rate_id or ALT_RATE_ID = :rate_id)";

std::string TextOf(TVxFBDataSet& rows, const std::string& field)
{
    auto value = rows.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

}  // namespace

TPdmRates::TPdmRates(TVxFBDatabase& db, TVxFBDataSet* units, TVxFBDataSet* autopay)
    : ibtRates(db, TVxFBTransaction::Mode::ReadWrite),
      ibtPromoRates(db, TVxFBTransaction::Mode::ReadWrite),
      fdsSubscriptionRates(db, ibtRates),
      fdsPromoRates(db, ibtPromoRates),
      fdsOtherRates(db, ibtRates),
      db_(db)
{
    fdsSubscriptionRates.Name = "fdsSubscriptionRates";
    RateStatements(fdsSubscriptionRates, "TBL_RATE", false, " where RATE_TYPE_ID = :RATE_TYPE_ID");
    fdsPromoRates.Name = "fdsPromoRates";
    RateStatements(fdsPromoRates, "TBL_PROMO_RATE", true, "");
    fdsOtherRates.Name = "fdsOtherRates";
    fdsOtherRates.SelectSQL = "select RATE_ID, RATE_NAME from TBL_RATE where RATE_TYPE_ID = :RATE_TYPE_ID "
                              "and RATE_ID <> :RATE_ID order by RATE_ID";
    if (units) {
        units->Open();
        for (units->First(); !units->Eof(); units->Next()) {
            const int key = units->FieldByName("TERM_UNIT_ID").AsInteger();
            TermUnitNames[key] = TextOf(*units, "TERM_UNIT_NAME");
            TermUnitPlurals[key] = TextOf(*units, "TERM_UNIT_PLURAL");
        }
        units->Close();
    }
    if (autopay) {
        autopay->Open();  // in ascending order of length
        for (autopay->First(); !autopay->Eof(); autopay->Next())
            AutopayLengths.emplace_back(autopay->FieldByName("AUTOPAY_FREQUENCY_ID").AsInteger(),
                                        autopay->FieldByName("AUTOPAY_TERM_LENGTH").AsInteger());
        autopay->Close();
    }
}

std::vector<TDeliveryTypeChoice> TPdmRates::DeliveryTypes(bool electronic)
{
    std::vector<TDeliveryTypeChoice> types;
    TVxFBQuery query(db_, ibtRates);
    query.SetSQL("select DELIVERY_TYPE_ID, DESCRIPTION from TBL_DELIVERY_TYPE where VEXTORIAL_HIDDEN = 'F' "
                 "and HIDDEN = 'F' and ELECTRONIC = :ELECTRONIC order by DELIVERY_TYPE_ID");
    query.ParamByName("ELECTRONIC").SetAsString(electronic ? "T" : "F");
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
        auto description = query.FieldByName("DESCRIPTION");
        types.push_back({query.FieldByName("DELIVERY_TYPE_ID").AsInteger(),
                         description.IsNull() ? std::string() : description.AsString()});
    }
    query.Close();
    return types;
}

// The condition joins both rate columns with "or", so a subscriber who holds the rate in both is
// counted once.
int TPdmRates::CountHolders(int rate, bool activeOnly)
{
    TVxFBQuery query(db_, ibtRates);
    query.SetSQL(std::string("select count(ADDRESS_ID) from TBL_ADDRESS where ") + kHolds +
                 (activeOnly ? " and NP_STATUS_ID = 1" : ""));
    query.ParamByName("rate_id").SetAsInteger(rate);
    query.ExecQuery();
    const int count = query.Eof() || query.Fields(0).IsNull() ? 0 : query.Fields(0).AsInteger();
    query.Close();
    return count;
}

// Adds what became of the caller's work to the busy message and raises it again.
void TPdmRates::HoldRate(int rate, const std::string& outcome)
{
    try {
        TVxSubscriberRowWrite::HoldRate(db_, ibtRates, rate);
    } catch (const ERateBusy& busy) {
        throw busy.Telling(outcome);
    }
}

// Reads in the rates transaction, so a rate deleted there is already gone here, before any commit.
bool TPdmRates::RateStands(int rate)
{
    TVxFBQuery query(db_, ibtRates);
    query.SetSQL("select RATE_ID from TBL_RATE where RATE_ID = :rate_id");
    query.ParamByName("rate_id").SetAsInteger(rate);
    query.ExecQuery();
    const bool stands = !query.Eof();
    query.Close();
    return stands;
}

// Repeats locking and reading until two passes in a row find the same holders; the sorted order
// makes the lists comparable. With holders 4 and 7, the first pass reads {4, 7} against an empty
// list, and the second confirms it. If 9 has joined by then, a third pass is needed. With no
// holders, the first pass returns an empty list.
std::vector<int> TPdmRates::LockHolders(int rate)
{
    const auto bind = [rate](TVxFBQuery& q) { q.ParamByName("rate_id").SetAsInteger(rate); };
    TVxFBQuery holders(db_, ibtRates);
    holders.SetSQL(std::string("select ADDRESS_ID from TBL_ADDRESS where ") + kHolds + " order by ADDRESS_ID");
    // The holders are locked as one set; one given the rate while others
    // were waited for is found by the next pass.
    std::vector<int> locked;
    for (;;) {
        try {
            TVxSubscriberRowWrite::LockWhere(db_, ibtRates, kHolds, bind);
        } catch (const EVxSubscriberBusy& busy) {
            throw busy.Telling(kRateNotRemoved);
        }
        std::vector<int> held;
        bind(holders);
        for (holders.ExecQuery(); !holders.Eof(); holders.Next()) held.push_back(holders.Fields(0).AsInteger());
        holders.Close();
        if (held == locked) return held;
        locked = std::move(held);
    }
}

// Each column changes only where it holds the old rate. Moving 3 to 8, a subscriber with RATE_ID 3
// and ALT_RATE_ID 5 ends with 8 and 5.
void TPdmRates::MoveHolders(int from, int to)
{
    TVxFBQuery move(db_, ibtRates);
    move.SetSQL("update TBL_ADDRESS set RATE_ID = iif(RATE_ID = :rate_id, :new_rate_id, RATE_ID), "
                "ALT_RATE_ID = iif(ALT_RATE_ID = :rate_id, :new_rate_id, ALT_RATE_ID) where " + std::string(kHolds));
    move.ParamByName("new_rate_id").SetAsInteger(to);
    move.ParamByName("rate_id").SetAsInteger(from);
    move.ExecQuery();
    move.Close();
}

// Any exception leaves the moves made so far in the transaction, so the caller has to roll it
// back.
void TPdmRates::MoveHoldersOfRemovedRates(const std::map<int, TRateRemoval>& removed)
{
    // The rates the transaction has deleted (a removal the dialog's Cancel
    // gave back, or a key a new rate took since, stands).
    std::map<int, const TRateRemoval*> gone;
    for (const auto& [rate, removal] : removed)
        if (!RateStands(rate)) gone[rate] = &removal;
    // The rates the holders end on stay until the commit, whoever else
    // removes them.
    for (const auto& [rate, removal] : gone)
        if (removal->replacement && !gone.count(*removal->replacement))
            HoldRate(*removal->replacement, kRateNotRemoved);
    // Each holder is locked before it moves, so the move meets no other
    // user. A replacement removed after it was chosen hands its holders on
    // in the next pass.
    for (bool moved = true; moved;) {
        // With 5 replaced by 3 and 3 by 8, the first pass finds nobody on 3 and moves 5's holders
        // there; the second moves them to 8; the third moves nothing and ends the loop.
        // Replacements must therefore lead out of the removed rates in the end.
        moved = false;
        for (const auto& [rate, removal] : gone) {
            if (!removal->replacement || LockHolders(rate).empty()) continue;
            MoveHolders(rate, *removal->replacement);
            moved = true;
        }
    }
    // Runs after the moves, so it also catches holders handed on to a removed rate that has no
    // replacement. The message names the lowest ADDRESS_ID.
    for (const auto& [rate, removal] : gone) {
        if (removal->replacement) continue;
        const std::vector<int> held = LockHolders(rate);
        if (!held.empty())
            throw ERateHeld("Subscriber " + std::to_string(held.front()) + " now holds rate " + removal->name +
                            "; the rate was not removed. Cancel, then remove the rate again to choose a replacement "
                            "rate for its subscribers.");
    }
}

std::string TPdmRates::TermComposite(TVxFBDataSet& rates, int term)
{
    const std::string n = std::to_string(term);
    const std::string unitText = TextOf(rates, "TERM_UNIT_ID");
    // An empty unit is caught first because std::stoi throws on empty text. An unknown unit gives
    // an empty plural.
    const auto unit = unitText.empty() ? TermUnitPlurals.end() : TermUnitPlurals.find(std::stoi(unitText));
    // The leading :: reaches the free function; without it the name would mean this method.
    return ::TermComposite(TextOf(rates, "TERM_LENGTH_" + n), unit == TermUnitPlurals.end() ? "" : unit->second,
                           TextOf(rates, "TERM_RATE_" + n), TextOf(rates, "TERM_TAX_" + n));
}
