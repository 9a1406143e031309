// The close's steps and their SQL references (see CloseStepReferences.h).
#include "bench/close/CloseStepReferences.h"

namespace {

// The subscribers whose automatic payment is due on 07/08/2026.
const std::string kAutopayDue =
    "a.NP_STATUS_ID = 1 and a.AUTOPAY = 'T' and a.AUTOPAY_PAYMENT_DATE <= '2026-07-08'";

// The expiring subscribers of the fixture's thresholds.
const std::string kExpiring =
    "(coalesce(STOP_FLAG, 'F') <> 'T' or coalesce(EXTEND, 'F') <> 'T') and coalesce(AUTOPAY, 'F') <> 'T' and "
    "NP_STATUS_ID = 1 and ((NOTICE_TYPE_ID = 2 and INITIAL_START_DATE <= '2026-06-24' and NP_PAY_TYPE_ID = 1) or "
    "(NOTICE_TYPE_ID <> 2 and RENEWAL_DATE <= '2026-07-01' and NP_PAY_TYPE_ID in (1, 3, 4, 5)))";

// The Periodicals sort's subscribers (address select option 2).
const std::string kPeriodicals = "NP_STATUS_ID = 1 and NP_DELIVERED_BY_ID = 1 and STOP_FLAG <> 'T'";

const std::string kAutopay =
    "output $OUT;\n"
    "select a.ADDRESS_ID, a.AUTOPAY_PAYMENT_DATE, a.AUTOPAY_PAYMENT_CODE_ID, a.AUTOPAY_FREQUENCY_ID, a.RATE_ID, "
    "a.TAX_AMOUNT, a.RENEWAL_DATE from TBL_ADDRESS a where " + kAutopayDue + " order by a.ADDRESS_ID;\n"
    "output;\n"
    "insert into TBL_PAYMENT (ADDRESS_ID, DATE_FILED, TRANSACTION_DATE, PAYMENT_CODE_ID, DESCRIPTION, AMOUNT, INCOME, "
    "TAX, PAYMENT_TERM, INITIALS, DELETED, RATE_ID, TERM_LENGTH) select a.ADDRESS_ID, current_date, "
    "a.AUTOPAY_PAYMENT_DATE, a.AUTOPAY_PAYMENT_CODE_ID, 'Autopay', r.TERM_RATE_1, r.TERM_RATE_1, 0, 30, '@@', 'F', "
    "a.RATE_ID, r.TERM_LENGTH_1 from TBL_ADDRESS a join TBL_RATE r on r.RATE_ID = a.RATE_ID where " + kAutopayDue + ";\n"
    "update TBL_ADDRESS a set AUTOPAY_PAYMENT_DATE = dateadd(1 month to AUTOPAY_PAYMENT_DATE), "
    "RENEWAL_DATE = dateadd(1 month to RENEWAL_DATE), NP_PAY_TYPE_ID = 1 where " + kAutopayDue + ";\n";

// A subscriber's name as the renewal reports print it: a person's first and
// last name, else the company.
const std::string kPrintedName =
    "iif(a.NAME_TYPE_ID = 1, trim(coalesce(a.NAME_FIRST, '') || ' ' || coalesce(a.NAME_LAST, '')), "
    "coalesce(a.NAME_COMPANY, ''))";

// The renewal log's rows: the renewal rows of the issue (codes 36 to 54) and
// their subscribers.
const std::string kRenewalLogRows =
    "TBL_PAYMENT p join TBL_ADDRESS a on a.ADDRESS_ID = p.ADDRESS_ID where p.TRANSACTION_DATE = '2026-07-08' and "
    "p.PAYMENT_CODE_ID between 36 and 54";

// An archived report: one row whose text is the report's lines (`line` over
// `rows`, in `order`).
std::string ArchiveRow(const std::string& type, const std::string& name, const std::string& id, const std::string& line,
                       const std::string& rows, const std::string& order)
{
    return "insert into TBL_POSTAL_REP_ARCHIVE (CLOSE_DATE, MAIL_CLASS, REPORT_TYPE, REPORT_NAME, ALPHA_REPORT_ID, "
           "DISPLAY_REPORT_NAME, DISPLAY_ALPHA_REPORT_ID, REPORT_DATA) select '2026-07-08', '  ', '" + type + "', '" +
           name + "', '" + id + "', '" + name + "', '" + id + "', list(L, ascii_char(13) || ascii_char(10)) from "
           "(select " + line + " as L from " + rows + " order by " + order + ");\n";
}

// The expiration list: the expiring subscribers in renewal date and name
// order, printed and archived.
const std::string kExpirationLine =
    "rpad(a.ADDRESS_ID, 7) || ' ' || rpad(" + kPrintedName + ", 25) || ' ' || rpad(coalesce(a.ADDR1, ''), 25) || ' ' || "
    "rpad(coalesce(a.CITY, ''), 15) || ' ' || rpad(coalesce(a.STATE, ''), 2) || ' ' || rpad(coalesce(a.ZIP, ''), 10) || "
    "' ' || rpad(coalesce(a.NP_PAY_TYPE_ID, ''), 3) || ' ' || coalesce(a.RENEWAL_DATE, '')";
const std::string kExpirationList =
    "output $OUT;\n"
    "select a.ADDRESS_ID, a.NAME_TYPE_ID, a.NAME_FIRST, a.NAME_LAST, a.NAME_COMPANY, a.ADDR1, a.CITY, a.STATE, a.ZIP, "
    "a.NP_PAY_TYPE_ID, a.RENEWAL_DATE from TBL_ADDRESS a where " + kExpiring +
    " order by a.RENEWAL_DATE, a.NAME_LAST, a.NAME_FIRST;\n"
    "output;\n" +
    ArchiveRow("SREXPIRATIONLIST", "Expiration List", "0B", kExpirationLine, "TBL_ADDRESS a where " + kExpiring,
               "a.RENEWAL_DATE, a.NAME_LAST, a.NAME_FIRST");

// The renewal log: its key rows in the work table (payment code, then the
// name as keys sort it), the rows read back in key order, printed and
// archived.
const std::string kRenewalLog =
    "delete from TBL_SORT;\n"
    "insert into TBL_SORT (SORT_ID, RECORD_TYPE, PAYMENT_REC_ID, AGENT_REC_ID, SORT_KEY) select row_number() over "
    "(order by K, PAYMENT_ID), 2, PAYMENT_ID, ADDRESS_ID, K from (select p.PAYMENT_ID, a.ADDRESS_ID, "
    "lpad(p.PAYMENT_CODE_ID, 3, '0') || upper(rpad(iif(a.NAME_TYPE_ID = 1, coalesce(a.NAME_LAST || ' ', '') || "
    "coalesce(a.NAME_FIRST || ' ', '') || coalesce(a.NAME_SUFFIX || ' ', '') || coalesce(a.NAME_PREFIX || ' ', ''), "
    "coalesce(a.NAME_COMPANY || ' ', '') || coalesce(a.NAME_PREFIX || ' ', '')), 30)) as K from " + kRenewalLogRows +
    ") order by K, PAYMENT_ID;\n"
    "output $OUT;\n"
    "select p.PAYMENT_CODE_ID, a.ADDRESS_ID, a.NAME_TYPE_ID, a.NAME_FIRST, a.NAME_LAST, a.NAME_COMPANY, p.DESCRIPTION, "
    "p.SET_DATE from TBL_SORT s join TBL_PAYMENT p on p.PAYMENT_ID = s.PAYMENT_REC_ID join TBL_ADDRESS a on "
    "a.ADDRESS_ID = s.AGENT_REC_ID order by s.SORT_KEY;\n"
    "output;\n" +
    ArchiveRow("RNWLOG", "Renewal Log", "2M",
               "rpad(p.PAYMENT_CODE_ID, 4) || ' ' || rpad(a.ADDRESS_ID, 7) || ' ' || rpad(" + kPrintedName +
                   ", 30) || ' ' || rpad(coalesce(p.DESCRIPTION, ''), 20) || ' ' || coalesce(p.SET_DATE, '')",
               "TBL_SORT s join TBL_PAYMENT p on p.PAYMENT_ID = s.PAYMENT_REC_ID join TBL_ADDRESS a on a.ADDRESS_ID = "
               "s.AGENT_REC_ID",
               "s.SORT_KEY");

// The step: the expiration list before anyone expires, the expirations, then
// the renewal log of the rows they wrote.
const std::string kRenewals =
    "output $OUT;\n"
    "select ADDRESS_ID, NOTICE_TYPE_ID, NP_PAY_TYPE_ID, RENEWAL_DATE from TBL_ADDRESS where NP_STATUS_ID = 1 and "
    "RENEWAL_DATE <= '2026-08-31' order by ADDRESS_ID;\n"
    "output;\n" +
    kExpirationList +
    "insert into TBL_PAYMENT (ADDRESS_ID, DATE_FILED, TRANSACTION_DATE, PAYMENT_CODE_ID, DESCRIPTION) select ADDRESS_ID, "
    "current_date, '2026-07-08', 37, 'Renewal Expire' from TBL_ADDRESS where " + kExpiring + " order by ADDRESS_ID;\n"
    "insert into TBL_PAYMENT (ADDRESS_ID, DATE_FILED, TRANSACTION_DATE, PAYMENT_CODE_ID, DESCRIPTION) select ADDRESS_ID, "
    "current_date, '2026-07-08', 39, 'Renewal Vac Stop' from TBL_ADDRESS where " + kExpiring + " order by ADDRESS_ID;\n"
    "update TBL_ADDRESS set NP_STATUS_ID = 2 where " + kExpiring + ";\n" +
    kRenewalLog;

const std::string kSamples =
    "update TBL_ADDRESS set PREVIOUS_SMART_SAMPLE = 'F' where PREVIOUS_SMART_SAMPLE = 'T';\n"
    "update TBL_ADDRESS set NP_STATUS_ID = 2, PREVIOUS_SMART_SAMPLE = 'T' where SMART_SAMPLE = 'T' and NP_PAY_TYPE_ID = 4;\n"
    "update TBL_ADDRESS set SMART_SAMPLE = 'F' where SMART_SAMPLE = 'T';\n"
    "output $OUT;\n"
    "select a.ADDRESS_ID, a.CASS_ID, a.NP_STATUS_ID, a.NP_DELIVERED_BY_ID, a.STOP_FLAG from TBL_SMART_SAMPLING s "
    "join TBL_ADDRESS a on substring(a.ZIP from 1 for 5) = s.ZIP_5 and a.CARRT = s.CARRT where s.SAMPLING = 'T' "
    "and (a.CASS_STATUS = 5000 or (a.CASS_STATUS >= 1900 and a.CASS_STATUS <= 4000)) "
    "order by s.ZIP_5, s.CARRT, a.CASS_ID, a.NP_STATUS_ID, a.ADDRESS_ID;\n"
    "output;\n"
    "update TBL_ADDRESS a set SMART_SAMPLE = 'T', NP_STATUS_ID = 1, NP_PAY_TYPE_ID = 4 where NP_STATUS_ID <> 1 and "
    "NP_DELIVERED_BY_ID = 1 and exists (select 1 from TBL_SMART_SAMPLING s where s.SAMPLING = 'T' and "
    "s.ZIP_5 = substring(a.ZIP from 1 for 5) and s.CARRT = a.CARRT);\n";

const std::string kCarriers =
    "insert into TBL_AGENT_STATS (AGENT_ID, CLOSE_ISSUE_DATE, SHOPPER_DRAW, NP_DRAW, UNIT_COST, NP_RETURNS, PAYMENT, "
    "TOTAL_CHARGE, BALANCE) select AGENT_ID, '2026-07-08', 0, NP_DRAW_WED, NP_UNIT_COST_WED, 0, 0, "
    "NP_DRAW_WED * NP_UNIT_COST_WED, 0 from TBL_AGENT where ACTIVE_FLAG = 'T';\n"
    "insert into TBL_RACK_STATS (RACK_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_UNIT_COST, NP_RETURNS, NP_PAYMENT, NP_PILFERAGE, "
    "NP_SHORTFALL, NP_CHARGE) select RACK_ID, '2026-07-08', NP_DRAW_WED, NP_UNIT_COST_WED, 0, 0, 0, 0, "
    "NP_DRAW_WED * NP_UNIT_COST_WED from TBL_RACK where ACTIVE_FLAG = 'T';\n"
    "insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, CONTRACTOR_ID, NP_EXTRAS, NP_CHARGE, "
    "NP_FREE, NP_CARRIER_COLLECT, NP_COMP, NP_OFFICE_PAY) select DELIVERY_ROUTE_ID, '2026-07-08', CONTRACTOR_ID, "
    "NP_DRAW_WED, NP_CHARGE_WED, 0, 0, 0, 0 from TBL_DELIVERY_ROUTE;\n";

const std::string kAddresses =
    "insert into TBL_LCI_ADDRESS (ADDRESS_ID, CLOSE_ISSUE_DATE, LCI_NP_STATUS_ID, LCI_NP_DELIVERED_BY_ID, "
    "LCI_NP_CARRIER_ID, LCI_NP_ADDR1, LCI_NP_ADDR2, LCI_SHOPPER_STATUS_ID, LCI_SHOPPER_DELIVERED_BY_ID, "
    "LCI_SHOPPER_CARRIER_ID, LCI_SHOPPER_ADDR1, LCI_SHOPPER_ADDR2, LCI_NP_CITY_STATE_ZIP, LCI_SHOPPER_CITY_STATE_ZIP, "
    "LCI_RATE_ID, LCI_RENEWAL_DATE, LCI_NP_STOP_FLAG, LCI_SHOPPER_STOP_FLAG, LCI_NP_PAY_TYPE, LCI_NP_PA_FLAG, "
    "LCI_SHOPPER_PA_FLAG) select ADDRESS_ID, '2026-07-01', LCI_NP_STATUS_ID, LCI_NP_DELIVERED_BY_ID, LCI_NP_CARRIER_ID, "
    "LCI_NP_ADDR1, LCI_NP_ADDR2, LCI_SHOPPER_STATUS_ID, LCI_SHOPPER_DELIVERED_BY_ID, LCI_SHOPPER_CARRIER_ID, "
    "LCI_SHOPPER_ADDR1, LCI_SHOPPER_ADDR2, LCI_NP_CITY_STATE_ZIP, LCI_SHOPPER_CITY_STATE_ZIP, LCI_RATE_ID, "
    "LCI_RENEWAL_DATE, LCI_NP_STOP_FLAG, LCI_SHOPPER_STOP_FLAG, LCI_NP_PAY_TYPE_ID, LCI_NP_PA_FLAG_ID, "
    "LCI_SHOPPER_PA_FLAG_ID from TBL_ADDRESS order by ADDRESS_ID;\n"
    "update TBL_ADDRESS set STOP_FLAG = case when STOP_DATE <= '2026-07-08' and (START_DATE is null or "
    "START_DATE > '2026-07-08') then 'T' else 'F' end where STOP_FLAG is distinct from case when STOP_DATE <= "
    "'2026-07-08' and (START_DATE is null or START_DATE > '2026-07-08') then 'T' else 'F' end;\n"
    "output $OUT;\n"
    "select ADDRESS_ID, START_DATE, STOP_DATE, INITIAL_START_DATE, RENEWAL_DATE, EXTEND, STOP_FLAG, RATE_ID, ADDR1, "
    "ADDR2, CITY, STATE, ZIP, PA_FLAG_ID, SMART_SAMPLE, NP_STATUS_ID, NP_PAY_TYPE_ID, NP_DELIVERED_BY_ID, NP_CARRIER_ID, "
    "SHOPPER_STATUS_ID, SHOPPER_DELIVERED_BY_ID, SHOPPER_CARRIER_ID, LCI_NP_STATUS_ID, LCI_NP_PAY_TYPE_ID, "
    "LCI_NP_DELIVERED_BY_ID, LCI_NP_CARRIER_ID, LCI_NP_STOP_FLAG, LCI_NP_ADDR1, LCI_NP_ADDR2, LCI_SHOPPER_STATUS_ID, "
    "LCI_SHOPPER_CARRIER_ID, LCI_SHOPPER_STOP_FLAG, LCI_RATE_ID from TBL_ADDRESS order by ADDRESS_ID;\n"
    "output;\n"
    "update TBL_ADDRESS set LCI_NP_ADDR1 = ADDR1, LCI_NP_ADDR2 = ADDR2, LCI_NP_CITY_STATE_ZIP = CITY || '  ' || STATE "
    "|| '   ' || ZIP, LCI_NP_STOP_FLAG = STOP_FLAG, LCI_NP_PA_FLAG_ID = PA_FLAG_ID, LCI_NP_PAY_TYPE_ID = NP_PAY_TYPE_ID, "
    "LCI_NP_STATUS_ID = NP_STATUS_ID, LCI_NP_DELIVERED_BY_ID = NP_DELIVERED_BY_ID, LCI_NP_CARRIER_ID = NP_CARRIER_ID, "
    "LCI_RATE_ID = RATE_ID, LCI_RENEWAL_DATE = RENEWAL_DATE, LCI_SHOPPER_ADDR1 = ADDR1, LCI_SHOPPER_ADDR2 = ADDR2, "
    "LCI_SHOPPER_CITY_STATE_ZIP = CITY || '  ' || STATE || '   ' || ZIP, LCI_SHOPPER_STOP_FLAG = STOP_FLAG, "
    "LCI_SHOPPER_PA_FLAG_ID = PA_FLAG_ID, LCI_SHOPPER_STATUS_ID = SHOPPER_STATUS_ID, "
    "LCI_SHOPPER_DELIVERED_BY_ID = SHOPPER_DELIVERED_BY_ID, LCI_SHOPPER_CARRIER_ID = SHOPPER_CARRIER_ID;\n"
    "update TBL_ADDRESS set START_DATE = null where NP_STATUS_ID = 1 and START_DATE < STOP_DATE;\n"
    "update TBL_ADDRESS set START_DATE = null, STOP_DATE = null, EXTEND = 'F' where NP_STATUS_ID = 1 and "
    "START_DATE <= '2026-07-08';\n"
    "output $OUT;\n"
    "select ADDRESS_ID, RATE_ID, NP_DELIVERED_BY_ID, NP_CARRIER_ID, ABC_ZONE_CODE, STOP_FLAG, NP_PAY_TYPE_ID, FIRM_COUNT, "
    "EXTEND, EXTEND_TYPE_ID from TBL_ADDRESS where NP_STATUS_ID = 1 order by NP_CARRIER_ID, ABC_ZONE_CODE;\n"
    "select SHOPPER_DELIVERED_BY_ID, SHOPPER_CARRIER_ID, ABC_ZONE_CODE, STOP_FLAG, FIRM_COUNT from TBL_ADDRESS "
    "where SHOPPER_STATUS_ID = 1 order by SHOPPER_CARRIER_ID, ABC_ZONE_CODE;\n"
    "output;\n";

// The Marketing Mail sort's subscribers of the shopper (address select option 1).
const std::string kShopperSort = "SHOPPER_STATUS_ID = 1 and SHOPPER_DELIVERED_BY_ID = 1 and STOP_FLAG <> 'T'";

// The columns of an address record the sort input writers read.
const std::string kSortInputColumns =
    "ADDRESS_ID, RATE_ID, ADDR1, ADDR2, ZIP, CITY, STATE, COUNTRY, COUNTY_CODE, DP_CODE, CARRT, CARRT_SEQ, LOT_NO, "
    "LOT_CODE, FIRM_COUNT, INCOUNTY_FLAG, ADDRESS_TYPE_ID, NAME_TYPE_ID, NAME_PREFIX, NAME_FIRST, NAME_LAST, NAME_SUFFIX, "
    "NAME_COMPANY, NAME2, NP_STATUS_ID, NP_PAY_TYPE_ID, SMART_SAMPLE, RENEWAL_DATE, REPORT_SORT";

// The columns of an address record and the sort marks the writer stores.
std::string SortInput(const std::string& subscribers)
{
    return "output $OUT;\n"
           "select " + kSortInputColumns + " from TBL_ADDRESS where " + subscribers + " order by ADDRESS_ID;\n"
           "output;\n"
           "update TBL_ADDRESS set REPORT_SORT = ' 000000 000 000' where " + subscribers + ";\n";
}

}  // namespace

const std::vector<TCloseStepReference>& CloseStepReferences()
{
    static const std::vector<TCloseStepReference> steps = {
        {"close history", "Close Issue", ""},
        {"automatic payments", "Doing Auto Pay Payments", kAutopay},
        {"renewals, expirations", "Doing Sub Renewals", kRenewals},
        {"income date", "Get Income Date", ""},
        {"smart samples", "Setting up address-based smart sampling", kSamples},
        // The fixture's shopper is of the first type, whose statuses the close
        // leaves as they are: the step has nothing to do, nor its reference.
        {"shopper statuses", "Setting up shopper status", ""},
        {"rate delivery days", "Setting up information", ""},
        {"dealers", "Doing Dealers", kCarriers},
        {"racks", "Doing Racks", ""},
        {"home delivery routes", "Doing Home Delivery Routes", ""},
        {"address close, counts", "Doing Addresses", kAddresses},
        {"Periodicals input, sort", "NP Periodical Sort", SortInput(kPeriodicals), "periodicals"},
        {"Periodicals archive", "Periodical Mail - NP Stats", ""},
        {"Marketing Mail input, sort", "Marketing Mail Sort", SortInput(kShopperSort), "shopper"},
        {"Marketing Mail archive", "Marketing Mail - Shpr Stats", ""},
        {"held values", "Storing the held subscriber values", ""},
        {"other reports", "Do Other Reports", ""},
        {"earned income reports", "Do Earned Income Reports", ""},
        // What the close wrote, kept beside its last-close copies for the undo.
        {"undo's record", "Keeping what the close wrote for its undo", ""},
        // The backup made beside the steps: the close waits for what is left of it.
        {"backup wait", "Finishing the Backup", ""},
        {"commit", "Committing the Issue", ""},
        {"tidy", "Tidying the List", ""},
        {"end", "Normal Exit from Close Issue", ""},
    };
    return steps;
}

std::string SortInputReference(const std::string& run) { return SortInput(run == "shopper" ? kShopperSort : kPeriodicals); }

std::string WholeCloseReference()
{
    return "update TBL_ADDRESS set REPORT_SORT = lpad(ADDRESS_ID, 15, '0');\n"
           "output $OUT;\n"
           "select " + kSortInputColumns + " from TBL_ADDRESS order by ADDRESS_ID;\n"
           "output;\n";
}
