// TRateGroup: the rate loader and the existence test (see TRateGroup.h).
#include "subscribers/rates/TRateGroup.h"

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "subscribers/rates/VxMoneyRounding.h"

#include <utility>

// Turns one row of a rate table into a TRateGroup, and tests whether a rate identifier exists.
// LoadRateGroup finds the row, reads its four sets of term columns, checks the stored taxes, sorts
// the terms and last of all may replace the taxes. The check has to come before the replacement,
// since it is about the values stored in the row. A caller looks at Status first, because a group
// that was not found or has swapped values is returned before the later steps. RateIDExists stands
// apart and uses only the query it is given.
bool IsAutopayRate(std::int32_t rateId) { return rateId >= 100; }

namespace {

std::string Column(const char* name, int n) { return std::string(name) + "_" + std::to_string(n); }

// Term column n of the current row; an empty position when its length or
// its price is missing.
TRate ReadTerm(TVxFBDataSet& row, int n)
{
    const TVxFBField length = row.FieldByName(Column("TERM_LENGTH", n));
    const TVxFBField rate = row.FieldByName(Column("TERM_RATE", n));
    if (length.IsNull() || rate.IsNull()) return {};
    TRate term;
    // The column number stays with the term when SortTerms moves it, so a position can still be
    // traced back to its columns in the row.
    term.TermNumber = n;
    term.TermName = row.FieldByName(Column("TERM_NAME", n)).AsString();
    term.TermLength = length.AsInteger();
    term.TermRate = rate.AsCurrency();
    term.TermTax = row.FieldByName(Column("TERM_TAX", n)).AsCurrency();  // null reads as 0
    return term;
}

bool TaxSwapped(const TRateGroup& group)
{
    for (const TRate& term : group.Terms)
        if (term.TermRate > Currency() && term.TermTax >= term.TermRate) return true;
    return false;
}

// Filled terms first, shortest first; empty positions last.
void SortTerms(TRateGroup& group)
{
    // Lengths 12, 0, 3, 6 end as 3, 6, 12, 0. An empty position never moves forward, which lets
    // the payment fit take the last filled position as the longest term.
    auto& t = group.Terms;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (t[j].TermLength > 0 && (t[i].TermLength <= 0 || t[i].TermLength > t[j].TermLength))
                std::swap(t[i], t[j]);
}

void ApplyDistrictTax(TRateGroup& group, Currency taxRate)
{
    // A price of 10.00 at 0.0725 gives 0.725, stored as 0.72. Empty positions keep their tax.
    for (TRate& term : group.Terms)
        if (term.TermLength > 0) term.TermTax = RoundDistrictTaxCents(term.TermRate * taxRate);
}

}  // namespace

TRateGroup LoadRateGroup(bool isPromo, std::int32_t rateId, bool applyTax, Currency taxRate, TVxFBDataSet& dataSet)
{
    TRateGroup group;
    if (isPromo) {
        group.RateTypeID = kPromotionalRate;
        if (dataSet.IsEmpty()) {
            group.Status = kRateNotFound;
            return group;
        }
    } else {
        // The result of Locate is not used; the row's own RATE_ID is compared instead, so a search
        // that ends on another row still counts as not found.
        dataSet.Locate("RATE_ID", TVxFBValue::FromInt(rateId));
        if (dataSet.IsEmpty() || dataSet.FieldByName("RATE_ID").IsNull() ||
            dataSet.FieldByName("RATE_ID").AsInteger() != rateId) {
            group.Status = kRateNotFound;
            return group;
        }
        group.RateTypeID = IsAutopayRate(rateId) ? kAutopayRate : kSubscriptionRate;
        // Only rows found by identifier give delivery types; a promotional group keeps 0 in both.
        group.DeliveryTypeID = dataSet.FieldByName("DELIVERY_TYPE_ID").AsInteger();
        group.EDeliveryTypeID = dataSet.FieldByName("E_DELIVERY_TYPE_ID").AsInteger();
    }
    group.RateID = dataSet.FieldByName("RATE_ID").AsInteger();
    group.RateName = dataSet.FieldByName("RATE_NAME").AsString();
    group.TermsInWeeks = dataSet.FieldByName("TERM_UNIT_ID").AsInteger() == 2;
    group.Paid = dataSet.FieldByName("PAID").AsString() == "T";
    for (int n = 1; n <= 4; ++n) group.Term(n) = ReadTerm(dataSet, n);
    if (TaxSwapped(group)) {
        group.Status = kRateTaxSwapped;
        return group;
    }
    SortTerms(group);
    if (applyTax) ApplyDistrictTax(group, taxRate);
    return group;
}

bool RateIDExists(std::int32_t rateId, bool inPromo, TVxFBQuery& query)
{
    if (query.Open()) query.Close();
    // A table name cannot be a query parameter, so it is chosen in the text, while the identifier
    // is bound.
    query.SetSQL(std::string(inPromo ? "Select count(*) from tbl_promo_rate" : "Select count(*) from tbl_rate") +
                 "\nWhere rate_id = :rate_id");
    query.ParamByName("rate_id").SetAsInteger(rateId);
    query.ExecQuery();
    const bool one = !query.Eof() && query.Fields(0).AsInteger() == 1;
    query.Close();
    return one;
}
