// The committed close fixture's variety (see CloseVariety.h).
#include "tools/make-close-fixture/CloseVariety.h"

#include <string>
#include <tuple>

namespace {

// Fills a fixture list with configuration keys, notice messages, carriers with their dealers and
// racks, one close-history row, and a role for each subscriber. WriteCloseVariety runs these steps
// in that order, then walks the subscribers and picks each role by remainders of the position in
// the vector, so the same ids in the same order give the same rows. The steps send their
// statements through the caller's TWriter and commit nothing. The carrier numbers that
// WriteSubscriber gives out are delivery routes that WriteCarriers has inserted before.
void WriteVarietyKeys(TWriter& w)
{
    // The two last-processed dates lie one week before the forced date. TWriter::Key overwrites a
    // key the list already has instead of adding a second row.
    const std::pair<const char*, const char*> keys[] = {
        {"List.Testing.Regression.ForceDate", "07/08/2026"},
        {"List.Autopay.Autopost", "True"},
        {"List.Renewal.NotifyFrequency", "2"},
        {"List.Renewal.UseAutomaticExpiration", "True"},
        {"List.Renewal.CurrentSubExpireDays", "7"},
        {"List.Renewal.NewSubExpireDays", "14"},
        {"List.Renewal.LastProcessRenewalsDate", "2026-07-01"},
        {"List.Renewal.LastProcessNewSubsDate", "2026-07-01"},
        {"List.Shopper.Automation", "2"},
        {"List.Newspaper.Sampling.Smart.Enabled", "True"},
    };
    for (const auto& [key, value] : keys) w.Key(key, value);
}

}  // namespace

void WriteMessages(TWriter& w)
{
    const std::tuple<int, int, const char*> messages[] = {
        {1, 1, "Your subscription ends soon. Please renew."},
        {1, 2, "Second notice: please renew today."},
        {2, 1, "Welcome! Your introductory subscription ends soon."},
    };
    for (const auto& [type, number, text] : messages)
        w.Sql("insert into TBL_MSG (MSG_TYPE_ID, MSG_NO, MSG) values (:TYPE, :NO, :TEXT)",
              {{"TYPE", std::to_string(type)}, {"NO", std::to_string(number)}, {"TEXT", text}});
}

void WriteCarriers(TWriter& w)
{
    // Contractor ids start at 1 and the array at 0, hence c - 1 below: contractor 2 is Carter.
    const char* contractors[] = {"Baker", "Carter", "Dalton"};
    for (int c = 1; c <= 3; ++c)
        w.Sql("insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_TYPE_ID, NAME_FIRST, NAME_LAST) values (:ID, 1, 'Pat', :LAST)",
              {{"ID", std::to_string(c)}, {"LAST", contractors[c - 1]}});
    // The remainders keep to contractors 1 to 3, inserted just before, and zones 1 and 2: route 1
    // gets contractor 2, zone 2 and a draw of 21, route 6 gets contractor 1, zone 1 and a draw of
    // 26.
    for (int r = 1; r <= 6; ++r)
        w.Sql("insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NAME, CONTRACTOR_ID, ABC_ZONE_CODE, NP_DRAW_WED, "
              "NP_CHARGE_WED) values (:ID, :NAME, :CONTRACTOR, :ZONE, :DRAW, 0.15)",
              {{"ID", std::to_string(r)}, {"NAME", "Route " + std::to_string(r)}, {"CONTRACTOR", std::to_string(1 + r % 3)},
               {"ZONE", std::to_string(1 + r % 2)}, {"DRAW", std::to_string(20 + r)}});
    // The mail copies of zones 1 to 5.
    for (int r = 995; r <= 999; ++r)
        w.Sql("insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NAME, ABC_ZONE_CODE) values (:ID, :NAME, :ZONE)",
              {{"ID", std::to_string(r)}, {"NAME", "Mail zone " + std::to_string(r - 994)}, {"ZONE", std::to_string(r - 994)}});
    // Dealer 3 is the inactive one; the draws are 10, 20 and 30.
    for (int a = 1; a <= 3; ++a)
        w.Sql("insert into TBL_AGENT (AGENT_ID, ACTIVE_FLAG, ABC_ZONE_CODE, ABC_CATEGORY, NAME_TYPE_ID, NAME_COMPANY, "
              "NP_DRAW_WED, NP_UNIT_COST_WED) values (:ID, :ACTIVE, 1, 31, 2, :NAME, :DRAW, 0.50)",
              {{"ID", std::to_string(a)}, {"ACTIVE", a == 3 ? "F" : "T"}, {"NAME", "Corner Store " + std::to_string(a)},
               {"DRAW", std::to_string(10 * a)}});
    w.Sql("insert into TBL_AGENT_STATS (AGENT_ID, CLOSE_ISSUE_DATE, BALANCE) values (1, '2026-07-01', 12.50)");
    // Racks follow the dealers' pattern: the third is inactive, and the draws are 5, 10 and 15.
    for (int r = 1; r <= 3; ++r)
        w.Sql("insert into TBL_RACK (RACK_ID, ACTIVE_FLAG, NP_DRAW_WED, NP_UNIT_COST_WED, ABC_ZONE_CODE, ABC_CATEGORY) "
              "values (:ID, :ACTIVE, :DRAW, 0.75, 2, 41)",
              {{"ID", std::to_string(r)}, {"ACTIVE", r == 3 ? "F" : "T"}, {"DRAW", std::to_string(5 * r)}});
}

namespace {

void WriteHistory(TWriter& w)
{
    // The document goes in as a parameter, so its quotes and line ends need no escaping. Its dates
    // are one week older than the row's own date, and LastIncomeDate is left empty.
    w.Sql("insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE, HISTORY) values ('2026-07-01', :DOC)",
          {{"DOC", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CloseIssue>\r\n"
                   "  <LastNewspaperCloseIssueDate>06/24/2026</LastNewspaperCloseIssueDate>\r\n"
                   "  <LastShopperCloseIssueDate>06/24/2026</LastShopperCloseIssueDate>\r\n"
                   "  <EarnedIncome>\r\n    <LastIncomeDate></LastIncomeDate>\r\n  </EarnedIncome>\r\n"
                   "  <Renewals>\r\n    <LastProcessRenewalsDate>06/24/2026</LastProcessRenewalsDate>\r\n  </Renewals>\r\n"
                   "</CloseIssue>\r\n"}});
}

// One subscriber's part in the close, chosen by its place in the list.
void WriteSubscriber(TWriter& w, std::size_t i, int id)
{
    // The first update gives each subscriber the same plain state, which the branches below then
    // change in part. Since 37 and 365 share no factor, 365 subscribers in a row get different
    // renewal dates, all within 2027: position 10 gives 370 % 365 = 5, so 2027-01-06.
    const std::string where = " where ADDRESS_ID = " + std::to_string(id);
    // Renewals well after this issue, so that only the chosen ones are noticed or expire.
    w.Sql("update TBL_ADDRESS set NOTICE_TYPE_ID = 1, AUTOPAY = 'F', EXTEND = 'F', RENEWAL_DATE = dateadd(" +
          std::to_string(i * 37 % 365) + " day to date '2027-01-01')" + where);
    // At most one branch applies, and the earlier one wins: position 50 would also fit the carrier
    // branch (50 % 40 = 10) but becomes an automatic payment. Reordering the branches therefore
    // changes who gets which case. In the last branch, positions 15 and 16 both get CASS_ID 7000,
    // as 15 / 30 and 16 / 30 are both 0.
    if (i % 50 <= 2) {
        // Automatic payment due, not due yet, and a frequency no term of the rate fits.
        w.Sql("update TBL_ADDRESS set AUTOPAY = 'T', RATE_ID = 100, AUTOPAY_PAYMENT_CODE_ID = 2, AUTOPAY_FREQUENCY_ID = :FREQ, "
              "AUTOPAY_PAYMENT_DATE = :DATE" + where,
              {{"FREQ", i % 50 == 2 ? "2" : "1"}, {"DATE", i % 50 == 1 ? "2026-08-05" : "2026-07-05"}});
    } else if (i % 20 == 3) {
        // Dates run from 2026-07-20 over at most four weeks: position 3 gets 07-23, position 23
        // gets 08-12. The notice type stays 1 from the first update.
        w.Sql("update TBL_ADDRESS set RENEWAL_DATE = dateadd(" + std::to_string(i % 28) + " day to date '2026-07-20')" + where);
    } else if (i % 20 == 13) {
        // The same idea for notice type 2: position 13 gets 2026-08-09, position 33 gets
        // 2026-08-08 (33 % 21 = 12).
        w.Sql("update TBL_ADDRESS set NOTICE_TYPE_ID = 2, RENEWAL_DATE = dateadd(" + std::to_string(i % 21) +
              " day to date '2026-07-27')" + where);
    } else if (i % 25 == 4) {
        // Expired before the threshold, every pay type; every other one stopped without an extension.
        w.Sql("update TBL_ADDRESS set RENEWAL_DATE = '2026-06-20', NP_PAY_TYPE_ID = :PAY, STOP_FLAG = :STOP" + where,
              {{"PAY", std::to_string(1 + i / 25 % 5)}, {"STOP", i / 25 % 2 ? "T" : "F"}});
    } else if (i % 40 == 6) {
        w.Sql("update TBL_ADDRESS set STOP_FLAG = 'T', LCI_NP_STOP_FLAG = 'T', STOP_DATE = '2026-06-24', "
              "START_DATE = '2026-07-08'" + where);
    } else if (i % 40 == 7) {
        w.Sql("update TBL_ADDRESS set STOP_FLAG = 'T', LCI_NP_STOP_FLAG = 'F', STOP_DATE = '2026-07-06'" + where);
    } else if (i % 40 == 8) {
        w.Sql("update TBL_ADDRESS set PA_ADDR_CHANGE_DATE = :DATE, ALT_ADDR1 = '9 ELM ST', ALT_CITY = CITY, "
              "ALT_STATE = STATE, ALT_ZIP = ZIP" + where,
              {{"DATE", i % 80 == 8 ? "2026-07-08" : "2026-07-15"}});
    } else if (i % 40 >= 9 && i % 40 <= 12) {
        // Carried by a route; the first of them changed routes since the last close.
        const std::string route = std::to_string(1 + i % 6);
        // Position 9 gets route 4 with a last-close copy of 6, position 10 gets route 5 in both
        // columns.
        w.Sql("update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2, LCI_NP_DELIVERED_BY_ID = 2, NP_CARRIER_ID = " + route +
              ", LCI_NP_CARRIER_ID = " + (i % 40 == 9 ? std::string("6") : route) + where);
    } else if (i % 30 == 15 || i % 30 == 16) {
        // Two subscribers at one delivery point: the shopper goes to one of them.
        w.Sql("update TBL_ADDRESS set CASS_ID = " + std::to_string(7000 + i / 30) + where);
    }
}

}  // namespace

void WriteCloseVariety(TWriter& w, const std::vector<int>& ids)
{
    WriteVarietyKeys(w);
    WriteMessages(w);
    WriteCarriers(w);
    WriteHistory(w);
    // The position, not the ADDRESS_ID, chooses the role, so gaps in the ids do not matter. With
    // no ids the four steps above still write their rows.
    for (std::size_t i = 0; i < ids.size(); ++i) WriteSubscriber(w, i, ids[i]);
}
