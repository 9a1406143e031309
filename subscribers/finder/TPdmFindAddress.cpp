// The subscriber search (see TPdmFindAddress.h).
#include "subscribers/finder/TPdmFindAddress.h"

#include "base/VxException.h"
#include "foundation/config/utConfig.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"

#include <algorithm>

namespace {

// The last name, ", " and the first name when both exist (the first name
// alone without a last name), then the company name; upper case.
constexpr const char* kNameExpression =
    "cast(upper(case when coalesce(TBL.NAME_LAST, '') <> '' then TBL.NAME_LAST || "
    "case when coalesce(TBL.NAME_FIRST, '') <> '' then ', ' || TBL.NAME_FIRST else '' end "
    "else coalesce(TBL.NAME_FIRST, '') end || coalesce(TBL.NAME_COMPANY, '')) as varchar(72))";

// The order is a contract: SearchSql selects in it, Run reads cells by position, and the grid uses
// the same indexes. ADDRESS_ID must stay first because Run takes each row's id from field 0. Name
// doubles as the column alias in the select. A null caption keeps a column out of the column menu,
// and captions starting with "UDF" must end in the digit of their TBL_UDF row, which
// TPfrFindAddress::NameUserDefinedColumns reads from the last character.
const std::vector<TFinderColumn> kColumns = {
    {"ADDRESS_ID", "ID", "TBL.ADDRESS_ID", true},
    {"DELETE_FLAG", nullptr, "TBL.DELETE_FLAG", false},
    {"NAME", "Name", kNameExpression, true},
    {"COMPANY", "Company", "TBL.NAME_COMPANY", false},
    {"ADDR1", "Address", "TBL.ADDR1", true},
    {"CITY", "City", "TBL.CITY", true},
    {"STATE", "St", "TBL.STATE", true},
    {"ZIP", "Zip", "substring(TBL.ZIP from 1 for 5)", true},
    {"RENEWAL_DATE", "Expires", "TBL.RENEWAL_DATE", true},
    {"ADDR2", "Line 2", "TBL.ADDR2", false},
    {"AUTOPAY", "Autopay", "TBL.AUTOPAY", false},
    {"BILL_ADDR1", "Billing Address", "TBL.BILL_ADDR1", false},
    {"BILL_ADDR2", "Billing Line 2", "TBL.BILL_ADDR2", false},
    {"BILL_CITY", "Billing City", "TBL.BILL_CITY", false},
    {"BILL_STATE", "Billing St", "TBL.BILL_STATE", false},
    {"BILL_ZIP", "Billing Zip", "substring(TBL.BILL_ZIP from 1 for 5)", false},
    {"EMAIL", "Email", "TBL.EMAIL", false},
    {"FIRM_COUNT", "Firm Count", "TBL.FIRM_COUNT", false},
    {"GIFT_FROM", "Gift From", "TBL.GIFT_FROM", false},
    {"INCOUNTY_FLAG", "In County", "TBL.INCOUNTY_FLAG", false},
    {"INITIAL_START_DATE", "Started On", "TBL.INITIAL_START_DATE", false},
    {"NAME2", "Name Line 2", "TBL.NAME2", false},
    {"NAME_FIRST", "First Name", "TBL.NAME_FIRST", false},
    {"NAME_LAST", "Last Name", "TBL.NAME_LAST", false},
    {"NAME_PREFIX", "Prefix", "TBL.NAME_PREFIX", false},
    {"NAME_SUFFIX", "Suffix", "TBL.NAME_SUFFIX", false},
    {"NP_CARRIER_ID", "Newspaper Carrier ID", "TBL.NP_CARRIER_ID", false},
    {"NP_CARRIER_SEQ", "Newspaper Carrier Sequence", "TBL.NP_CARRIER_SEQ", false},
    {"PA_ADDR_CHANGE_DATE", "Address Change Date", "TBL.PA_ADDR_CHANGE_DATE", false},
    {"PHONE", "Phone Number", "TBL.PHONE", false},
    {"DO_NOT_CALL", "Do Not Call", "TBL.DO_NOT_CALL", false},
    {"SHOPPER_CARRIER_ID", "Shopper Carrier ID", "TBL.SHOPPER_CARRIER_ID", false},
    {"SHOPPER_CARRIER_SEQ", "Shopper Carrier Sequence", "TBL.SHOPPER_CARRIER_SEQ", false},
    {"SHOPPER_DELIVERED_BY_ID", "Shopper Delivered By ID", "TBL.SHOPPER_DELIVERED_BY_ID", false},
    {"SHOPPER_STATUS_ID", "Shopper Status ID", "TBL.SHOPPER_STATUS_ID", false},
    {"START_DATE", "Vacation Start Date", "TBL.START_DATE", false},
    {"STOP_DATE", "Vacation Stop Date", "TBL.STOP_DATE", false},
    {"TAX_AMOUNT", "Tax Amount", "TBL.TAX_AMOUNT", false},
    {"TAX_DISTRICT", "Tax District", "TBL.TAX_DISTRICT", false},
    {"USER_DEFINED_1", "UDF1", "TBL.USER_DEFINED_1", false},
    {"USER_DEFINED_2", "UDF2", "TBL.USER_DEFINED_2", false},
    {"USER_DEFINED_3", "UDF3", "TBL.USER_DEFINED_3", false},
    {"USER_DEFINED_4", "UDF4", "TBL.USER_DEFINED_4", false},
    {"USER_DEFINED_5", "UDF5", "TBL.USER_DEFINED_5", false},
    {"USER_DEFINED_6", "UDF6", "TBL.USER_DEFINED_6", false},
    {"USER_DEFINED_7", "UDF7", "TBL.USER_DEFINED_7", false},
    {"USER_DEFINED_8", "UDF8", "TBL.USER_DEFINED_8", false},
    {"CASS_STATUS", "CASS Status", "TBL.CASS_STATUS", false},
    {"DP_CODE", "Delivery Point Code", "TBL.DP_CODE", false},
    {"COUNTRY", "Country", "TBL.COUNTRY", false},
    {"CARRT", "Carrier Route", "TBL.CARRT", false},
    {"CARRT_SEQ", "Carrier Route Sequence", "TBL.CARRT_SEQ", false},
    {"COUNTY_CODE", "County Code", "TBL.COUNTY_CODE", false},
    {"LOT_NO", "Lot No", "TBL.LOT_NO", false},
    {"LOT_CODE", "Lot Code", "TBL.LOT_CODE", false},
    {"EXTEND", "Extend", "TBL.EXTEND", false},
    {"EXTEND_TYPE_ID", "Extend Type ID", "TBL.EXTEND_TYPE_ID", false},
    {"NOTICE_COUNT", "Notice Count", "TBL.NOTICE_COUNT", false},
    {"NOTICE_TYPE_ID", "Renewal Notice Type ID", "TBL.NOTICE_TYPE_ID", false},
    {"NOTICE_DELIVERY_TYPE_ID", "Renewal Notice Delivery Type ID", "TBL.NOTICE_DELIVERY_TYPE_ID", false},
    {"NP_PAY_TYPE_ID", "Newspaper Pay Type ID", "TBL.NP_PAY_TYPE_ID", false},
    {"NP_DELIVERED_BY_ID", "Newspaper Delivered By ID", "TBL.NP_DELIVERED_BY_ID", false},
    {"NP_STATUS_ID", "Newspaper Status ID", "TBL.NP_STATUS_ID", false},
    {"STOP_FLAG", "Stop Flag", "TBL.STOP_FLAG", false},
    {"PA_FLAG_ID", "PA Flag ID", "TBL.PA_FLAG_ID", false},
    {"RATE_ID", "Rate ID", "TBL.RATE_ID", false},
    {"AUTOPAY_FREQUENCY_ID", "Autopay Frequency ID", "TBL.AUTOPAY_FREQUENCY_ID", false},
    {"AUTOPAY_PAYMENT_DATE", "Autopay Payment Date", "TBL.AUTOPAY_PAYMENT_DATE", false},
    {"AUTOPAY_PAYMENT_CODE_ID", "Autopay Payment Code ID", "TBL.AUTOPAY_PAYMENT_CODE_ID", false},
    {"AUTOPAYMENT_TYPE_ID", "Autopay  Payment Type ID", "TBL.AUTOPAYMENT_TYPE_ID", false},
    {"SMART_SAMPLE", "Smart Sampled", "TBL.SMART_SAMPLE", false},
    {"E_DELIVERY_TYPE_ID", "E-Delivery Type ID", "TBL.E_DELIVERY_TYPE_ID", false},
    {"WEB_USERNAME", "Web Username", "TBL.WEB_USERNAME", false},
    {"WEB_RENEWAL_DATE", "Web Renewal Date", "TBL.WEB_RENEWAL_DATE", false},
};

// What the query text is compared with, in upper case (the phone as stored).
const char* const kMatchedUpper[] = {
    "TBL.ADDRESS_ID", kNameExpression, "TBL.NAME_COMPANY", "TBL.ADDR1", "TBL.CITY", "TBL.ZIP", "TBL.RENEWAL_DATE",
    "TBL.EMAIL", "TBL.USER_DEFINED_1", "TBL.USER_DEFINED_2", "TBL.USER_DEFINED_3", "TBL.USER_DEFINED_4",
    "TBL.USER_DEFINED_5", "TBL.USER_DEFINED_6", "TBL.USER_DEFINED_7", "TBL.USER_DEFINED_8"};

constexpr const char* kDateMark = "$LAST_CLOSE_ISSUE_DATE";

// Puts the bound last close date where a filter names it, quoted or not.
std::string BindLastCloseDate(std::string expression)
{
    const std::string bound = "cast(:LAST_CLOSE_ISSUE_DATE as varchar(10))";
    // The quoted mark goes first; replacing the bare one first would leave the quotes around the
    // cast and turn it into a string literal. So RENEWAL_DATE < '$LAST_CLOSE_ISSUE_DATE' and its
    // unquoted form both end as RENEWAL_DATE < cast(:LAST_CLOSE_ISSUE_DATE as varchar(10)).
    for (const std::string& mark : {std::string("'") + kDateMark + "'", std::string(kDateMark)}) {
        // Each further search starts behind the text just inserted, so a filter may name the date
        // several times.
        for (auto at = expression.find(mark); at != std::string::npos; at = expression.find(mark, at + bound.size()))
            expression.replace(at, mark.size(), bound);
    }
    return expression;
}

// Null becomes an empty text, and a time stamp loses its time of day.
std::string CellText(const TVxFBField& field)
{
    const TVxFBValue& value = field.Value();
    if (value.IsNull()) return {};
    switch (value.GetKind()) {
    case TVxFBValue::Kind::Date:
    case TVxFBValue::Kind::TimeStamp:
        return FormatDateTimeUS("mm/dd/yyyy", value.AsDateTime());
    default:
        return value.AsString();
    }
}

}  // namespace

// ---------------------------------------------------------------- result

std::string TFinderResult::Text(int row, int column) const
{
    // A row out of range throws through at(), while a column out of range, such as the -1 of an
    // unknown name, gives an empty text.
    const auto& ends = ends_.at(row);
    if (column < 0 || column >= static_cast<int>(ends.size())) return {};
    // A cell runs from the end of the cell before it to its own end. With the cells "12", "" and
    // "SMITH" the row is "12SMITH" and the ends are 2, 2, 7: column 1 is empty and column 2 takes
    // 5 characters from offset 2.
    const std::size_t begin = column == 0 ? 0 : ends[column - 1];
    return rows_[row].substr(begin, ends[column] - begin);
}

std::string TFinderResult::Text(int row, const std::string& columnName) const
{
    return Text(row, TPdmFindAddress::ColumnIndex(columnName));
}

int TFinderResult::RowOf(int addressId) const
{
    // Rows come ordered by ADDRESS_ID, but a user sort of the grid does not
    // reorder them here, so a plain search suffices and stays correct.
    auto found = std::find(ids_.begin(), ids_.end(), addressId);
    return found == ids_.end() ? -1 : static_cast<int>(found - ids_.begin());
}

void TFinderResult::Clear()
{
    // The result stays inactive until Run has read the rows and calls SetActive.
    active_ = false;
    rows_.clear();
    ends_.clear();
    ids_.clear();
}

// rows_, ends_ and ids_ grow together, so one row number is valid in all three.
void TFinderResult::AddRow(int addressId, const std::vector<std::string>& cells)
{
    std::string packed;
    std::vector<std::uint16_t> ends;
    ends.reserve(cells.size());
    for (const auto& cell : cells) {
        packed += cell;
        ends.push_back(static_cast<std::uint16_t>(packed.size()));
    }
    rows_.push_back(std::move(packed));
    ends_.push_back(std::move(ends));
    ids_.push_back(addressId);
}

// ---------------------------------------------------------------- search

TPdmFindAddress::TPdmFindAddress(TPdmList* list) : list_(list)
{
    // The default lookup closes the data set first so that it reopens with the new id. An id
    // without a row gives an empty expression, which SearchSql treats as no filter. Callers can
    // replace the function.
    FilterExpression = [](int filterId) {
        TVxFBDataSet& filter = dmProgram->DataSet("fdsSubscriberFilter");
        filter.Close();
        filter.ParamByName("FILTER_ID").SetAsInteger(filterId);
        filter.Open();
        std::string expression = filter.IsEmpty() ? std::string() : filter.FieldByName("FILTER_EXPRESSION").AsString();
        filter.Close();
        return expression;
    };
}

TPdmFindAddress::~TPdmFindAddress()
{
    // Run commits its own work, so a transaction still open here comes from a failed search or
    // from another user of ibt().
    if (ibt_ && ibt_->InTransaction()) ibt_->Rollback();
}

TPdmList& TPdmFindAddress::List() const
{
    // Looked up at each call, so the object may be built before dmList is set.
    return list_ ? *list_ : *dmList;
}

TVxFBTransaction& TPdmFindAddress::ibt()
{
    // Created at first use, since it needs the list's connection; it then stays on that connection
    // for the object's life.
    if (!ibt_) ibt_ = std::make_unique<TVxFBTransaction>(List().dbcList, TVxFBTransaction::Mode::ReadWrite);
    return *ibt_;
}

const std::vector<TFinderColumn>& TPdmFindAddress::Columns()
{
    return kColumns;
}

int TPdmFindAddress::ColumnIndex(const std::string& name)
{
    for (std::size_t i = 0; i < kColumns.size(); ++i)
        if (name == kColumns[i].Name) return static_cast<int>(i);
    return -1;
}

std::string TPdmFindAddress::LastCloseIssueDateText(const std::string& configured)
{
    // A longer setting, such as a date followed by a time, is cut to its first 10 characters; a
    // blank one becomes empty, which Bind sends as null.
    return Trim((configured + std::string(10, ' ')).substr(0, 10));
}

std::string TPdmFindAddress::SearchSql(const std::string& filterExpression)
{
    std::string sql = "select ";
    for (std::size_t i = 0; i < kColumns.size(); ++i)
        sql += (i ? ", " : "") + std::string(kColumns[i].Expression) + " " + kColumns[i].Name;
    // The parenthesis opened here holds all the text comparisons joined by "or"; without it the
    // delete flag and filter conditions would bind only to the last one.
    sql += " from TBL_ADDRESS TBL where (";
    bool first = true;
    for (const char* matched : kMatchedUpper) {
        sql += (first ? "" : " or ") + std::string("upper(cast(") + matched + " as varchar(80))) like upper(:QUERY)";
        first = false;
    }
    sql += " or cast(TBL.PHONE as varchar(80)) like :QUERY)";
    // A null flag counts as not deleted.
    sql += " and coalesce(TBL.DELETE_FLAG, 'F') <> 'T'";
    // The filter gets parentheses of its own, so an "or" inside it cannot bring back deleted rows
    // or rows that miss the query text.
    if (!Trim(filterExpression).empty()) sql += " and (" + BindLastCloseDate(filterExpression) + ")";
    sql += " order by TBL.ADDRESS_ID";
    return sql;
}

void TPdmFindAddress::Search(const std::string& query, int filterId)
{
    fds.Clear();
    // Without the configuration (a tool over a bare list) no issue counts as closed.
    const std::string lastClose =
        LastCloseIssueDateText(ConfigTree ? GetConfigString("List.LastCloseIssueDate") : std::string());
    // The filter lookup stands outside the try, so its failure goes to the caller without a second
    // attempt.
    const std::string sql = SearchSql(FilterExpression ? FilterExpression(filterId) : std::string());
    try {
        // The percent signs make it a contains match: "smith" is bound as "%smith%". An empty
        // query becomes "%%", which matches each undeleted row that passes the filter, because the
        // name expression is never null.
        Run(sql, "%" + query + "%", lastClose);
    } catch (const EVxException&) {
        fds.Clear();
        // Run starts by committing an open transaction, so the failed one has to be rolled back
        // before the retry.
        if (ibt().InTransaction()) ibt().Rollback();
        // The retry binds an empty text without percent signs: it matches rows that hold an empty
        // string in a compared column, not the whole list. On a closed list the error ends here
        // and the result stays empty and inactive.
        if (List().IsListOpen()) Run(sql, "", lastClose);
    }
}

void TPdmFindAddress::Bind(TVxFBQuery& q, const std::string& query, const std::string& lastClose)
{
    q.ParamByName("QUERY").SetAsString(query);
    // An issue never closed has no date: the filter then compares with
    // null (no row matches) instead of failing on an empty date text.
    if (TVxFBParam* date = q.FindParam("LAST_CLOSE_ISSUE_DATE")) {
        if (lastClose.empty())
            date->Clear();
        else
            date->SetAsString(lastClose);
    }
}

// Only the date parameter is optional in the given statement; QUERY is looked up unconditionally.
void TPdmFindAddress::BindLastSearch(TVxFBQuery& q) const
{
    Bind(q, lastSearch_.query, lastSearch_.lastClose);
}

void TPdmFindAddress::Run(const std::string& sql, const std::string& query, const std::string& lastClose)
{
    if (ibt().InTransaction()) ibt().Commit();
    TVxFBQuery q(List().dbcList, ibt());
    q.SetSQL(sql);
    Bind(q, query, lastClose);
    // Recorded before the select runs, so after a failure it describes the statement that failed;
    // a retry overwrites it.
    lastSearch_ = {sql, query, lastClose};
    q.ExecQuery();
    const int columns = static_cast<int>(kColumns.size());
    std::vector<std::string> cells(columns);
    for (; !q.Eof(); q.Next()) {
        for (int c = 0; c < columns; ++c) cells[c] = CellText(q.Fields(c));
        fds.AddRow(q.Fields(0).AsInteger(), cells);
    }
    q.Close();
    ibt().Commit();
    // Comes last: an error in reading or committing leaves the result inactive.
    fds.SetActive();
}
