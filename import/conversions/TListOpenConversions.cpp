// The one-time conversions at list opening (see TListOpenConversions.h).
#include "import/conversions/TListOpenConversions.h"

#include "foundation/system/VxUserData.h"
#include "foundation/text/VxStrUtil.h"
#include "import/converters/ConvertReportDefinitions.h"
#include "import/data/TPdmImport.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/runner/AutomaticAnswers.h"
#include "reports/engine/state/TReportExecute.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxStatusProgress.h"

#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

// Runs one-time rewrites of list tables when a list flag asks for them, and refreshes the report
// definitions. Each flagged conversion returns at once if its flag is off; otherwise it shows a
// progress dialog, works in the list transaction, commits, and only then clears the flag. Rows
// travel from EachRow as maps into a visitor, which groups or translates them and writes through
// TListStatement. The helpers reach the databases through the shared dmList and dmProgram. The
// audit fills depend on their order, because the detail rows use ids that the earlier fills
// generated.
constexpr const char* kAuditTablesFlag = "List.Update.PayTypeDeliveredByTypeTables";
constexpr const char* kMemoFlag = "List.Update.MemoTable";
constexpr const char* kIncomeFlag = "List.Update.IncomeTranTable";
constexpr int kFirstMailRoute = 995;

std::string Upper(std::string text)
{
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// Only the text is raised to upper case, so the word must be passed in capitals. It is also found
// inside longer words: "Restart" contains START.
bool Contains(const std::string& text, const char* word) { return Upper(text).find(word) != std::string::npos; }

// A statement on the list transaction, prepared once and run per row.
class TListStatement {
public:
    explicit TListStatement(const std::string& sql) : q_(dmList->dbcList, dmList->ibtList) { q_.SetSQL(sql); }
    // Returns the statement itself so that values can be chained up to Run, even on a temporary,
    // which lives until the end of the full expression.
    TListStatement& Set(const std::string& name, const TVxFBValue& value)
    {
        q_.ParamByName(name).SetValue(value);
        return *this;
    }
    void Run()
    {
        q_.ExecQuery();
        // Closed after each run so that the same statement can be executed again with the next
        // row's values.
        q_.Close();
    }

private:
    TVxFBQuery q_;
};

void Exec(const std::string& sql) { TListStatement(sql).Run(); }

// Fetches one row at most, so the size of the table does not matter. The table name is joined into
// the SQL as text and cannot be a parameter.
bool HasRows(const std::string& table)
{
    TVxFBQuery q(dmList->dbcList, dmList->ibtList);
    q.SetSQL("select first 1 1 from " + table);
    q.ExecQuery();
    const bool found = !q.Eof();
    q.Close();
    return found;
}

// The rows of a query, each a map of column name to value.
using TRow = std::map<std::string, TVxFBValue>;

// Calls visit once per row, in the order of the query. Visitors fetch columns with at(), which
// throws for a name that was not selected. Firebird reports unquoted names in capitals, so
// Close_Issue_Date in a statement is looked up as CLOSE_ISSUE_DATE. The map is rebuilt for each
// row; a visitor that needs it later must copy it.
template <class TVisit>
void EachRow(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& sql, TVisit visit)
{
    TVxFBQuery q(db, tr);
    q.SetSQL(sql);
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        TRow row;
        for (int i = 0; i < q.FieldCount(); ++i) row[q.Column(i).Name] = q.Fields(i).Value();
        visit(row);
    }
    q.Close();
}

// Wraps the statement as a derived table, so it must be valid inside parentheses. The server
// evaluates the query here and again for the walk itself; the count serves only the progress
// display.
std::int64_t CountOf(const std::string& sql)
{
    TVxFBQuery q(dmList->dbcList, dmList->ibtList);
    q.SetSQL("select count(*) from (" + sql + ")");
    q.ExecQuery();
    const std::int64_t count = q.Fields(0).AsInt64();
    q.Close();
    return count;
}

// Progress of a pass over many rows: the maximum is rows / 100, and every
// 100 rows a "*" and the information line with the count.
class TPassProgress {
public:
    TPassProgress(IVxStatusProgress& status, std::string label, std::int64_t rows) : status_(status), label_(std::move(label))
    {
        // Integer division: 250 rows give a maximum of 2, matched by stars at rows 100 and 200,
        // while fewer than 100 rows give 0 and no star. This replaces the maximum that ShowDialog
        // set.
        status_.SetMax(rows / 100);
        status_.SetProgress(0);
    }
    void Row()
    {
        if (++count_ % 100 != 0) return;
        status_.AddProgress("*");
        status_.AddInformation(label_ + std::to_string(count_));
    }

private:
    IVxStatusProgress& status_;
    std::string label_;
    std::int64_t count_ = 0;
};

// ---- the audit tables ----

// The first row of TBL_AUDIT_REPORTING (empty when it has none).
TRow AuditReporting()
{
    TRow first;
    bool found = false;
    EachRow(dmList->dbcList, dmList->ibtList, "select first 1 * from TBL_AUDIT_REPORTING order by AUDIT_REPORTING_ID",
            [&](const TRow& row) {
                first = row;
                found = true;
            });
    return found ? first : TRow();
}

// A column that is absent or null falls back to category 1, so a list without a reporting row
// still gets a category for each lookup.
int CategoryOf(const TRow& reporting, const std::string& column)
{
    const auto found = reporting.find(column);
    return found == reporting.end() || found->second.IsNull() ? 1 : found->second.AsInteger();
}

// Blank text counts as missing and becomes "n/a". Other text is returned untrimmed, since the trim
// serves only the test.
std::string DescriptionOf(const TRow& reporting, const std::string& column)
{
    const auto found = reporting.find(column);
    if (found == reporting.end() || found->second.IsNull() || Trim(found->second.AsString()).empty()) return "n/a";
    return found->second.AsString();
}

// Builds the numbered column names: zone 3 without padding gives ABC_ZONE_DESC_3, category 7 with
// padding gives ABC_CATEGORY_DESC_07, and 12 stays 12.
std::string Numbered(const char* prefix, int n, bool twoDigits)
{
    std::string digits = std::to_string(n);
    if (twoDigits && digits.size() < 2) digits = "0" + digits;
    return prefix + digits;
}

int DayOfWeek(TDateTime date)
{
    const long day = static_cast<long>(std::floor(date));
    // Day 1 of the TDateTime count is a Sunday: 1 gives 1, 8 gives 1 again, and 0 gives 7. Adding
    // 7 before the second remainder keeps days before 1 in range, as C++ remainders take the sign
    // of the dividend: -1 gives 6.
    return static_cast<int>(((day - 1) % 7 + 7) % 7) + 1;  // 1 Sunday .. 7 Saturday
}

// Rows of TBL_AUDIT_STATS through one prepared statement.
class TAuditStatsWriter {
public:
    // The weekday is derived from the date here, so the two columns agree. The category is passed
    // as a value rather than an int, which lets a null category be stored as null.
    void Add(TDateTime date, int zone, const TVxFBValue& category, int count)
    {
        insert_.Set("d", TVxFBValue::FromDate(date))
            .Set("z", TVxFBValue::FromInt(zone))
            .Set("w", TVxFBValue::FromInt(DayOfWeek(date)))
            .Set("c", category)
            .Set("n", TVxFBValue::FromInt(count))
            .Run();
    }

private:
    TListStatement insert_ {"insert into TBL_AUDIT_STATS (AUDIT_STATS_ID, CLOSE_ISSUE_DATE, ZONE_ID, DOW, "
                            "CATEGORY_ID, AUDIT_COUNT) values (gen_id(GEN_TBL_AUDIT_STATS_ID, 1), :d, :z, :w, :c, :n)"};
};

// Two nulls count as equal here, unlike in SQL, so rows with a null zone or category stay in one
// group. Other values are compared by their text.
bool SameValue(const TVxFBValue& a, const TVxFBValue& b)
{
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
    return a.AsString() == b.AsString();
}

// Dealer and rack statistics: groups of one date, zone and category, each
// giving its copies in its category and its returns in the returns category.
void FillDrawStats(IVxStatusProgress& status, const std::string& label, const std::string& statsTable,
                   const std::string& carriers, const std::string& key, int returnsCategory, bool testLastCategory)
{
    // The sort order matches the three group fields. Rows of one group therefore arrive next to
    // each other, and one open group at a time is enough.
    const std::string sql = "Select s.CLOSE_ISSUE_DATE, c.ABC_ZONE_CODE, c.ABC_CATEGORY, s.NP_DRAW, s.NP_RETURNS From " +
                            statsTable + " s join " + carriers + " c on s." + key + " = c." + key +
                            " Order by s.Close_Issue_Date, c.ABC_ZONE_CODE, c.ABC_CATEGORY";
    TPassProgress progress(status, label + ": ", CountOf(sql));
    TAuditStatsWriter stats;
    struct TGroup {
        TVxFBValue date, zone, category;
        std::int64_t draw = 0, returns = 0;
    };
    std::optional<TGroup> group;
    bool first = true, skip = false;
    // Writes up to two rows for a finished group. Draws of 10 and 5 with returns of 3 and 1 give
    // 11 in the group's own category and 4 in the returns category. A group with no draw but 2
    // returns gives only the returns row, and one with neither gives nothing.
    auto write = [&](const TGroup& g, bool last) {
        const TDateTime date = g.date.AsDateTime();
        const int zone = g.zone.AsInteger();
        // Applies only to the group still open when the rows end, and only if testLastCategory is
        // set: its first row then needs a category above 0. The returns row is not affected.
        const bool categoryOk = !last || !testLastCategory || (!g.category.IsNull() && g.category.AsInteger() > 0);
        if (g.draw >= 1 && categoryOk) stats.Add(date, zone, g.category, static_cast<int>(g.draw - g.returns));
        if (g.returns > 0 || (g.returns == 0 && g.draw >= 1))
            stats.Add(date, zone, TVxFBValue::FromInt(returnsCategory), static_cast<int>(g.returns));
    };
    EachRow(dmList->dbcList, dmList->ibtList, sql, [&](const TRow& row) {
        // The first row alone decides: if its date is null, the whole pass is skipped and no
        // statistics are written.
        if (first) skip = row.at("CLOSE_ISSUE_DATE").IsNull();
        first = false;
        if (skip) return;
        progress.Row();
        const bool same = group && SameValue(group->date, row.at("CLOSE_ISSUE_DATE")) &&
                          SameValue(group->zone, row.at("ABC_ZONE_CODE")) &&
                          SameValue(group->category, row.at("ABC_CATEGORY"));
        // A change of date, zone or category closes the open group and starts another with zero
        // sums. The current row is added afterwards, so it counts in the new group.
        if (!same) {
            if (group) write(*group, false);
            group = TGroup {row.at("CLOSE_ISSUE_DATE"), row.at("ABC_ZONE_CODE"), row.at("ABC_CATEGORY")};
        }
        group->draw += row.at("NP_DRAW").AsInt64();
        group->returns += row.at("NP_RETURNS").AsInt64();
    });
    // Groups are written when the next one begins, so the last must be written here. With no rows,
    // or a skipped pass, there is no group.
    if (group) write(*group, true);
}

// Home delivery route statistics: a route numbered 995 or above (the mail
// routes) forms a group of its own row and counts in the mail categories.
void FillRouteStats(IVxStatusProgress& status, const TRow& reporting)
{
    const std::string sql =
        "Select s.CLOSE_ISSUE_DATE, c.ABC_ZONE_CODE, s.DELIVERY_ROUTE_ID, s.NP_EXTRAS, s.NP_CARRIER_COLLECT, "
        "s.NP_COMP, s.NP_OFFICE_PAY, s.NP_FREE From Tbl_Delivery_Route_Stats s join Tbl_Delivery_Route c on "
        "s.Delivery_Route_id = c.Delivery_Route_id Order by s.Close_Issue_Date";
    // The three arrays run in parallel: sum k is written under category k of the mail or carrier
    // list. They must keep the same order and length. Extras use the carrier extra category in
    // both lists.
    static const char* const kSums[] = {"NP_EXTRAS", "NP_CARRIER_COLLECT", "NP_COMP", "NP_OFFICE_PAY", "NP_FREE"};
    static const char* const kMailCategories[] = {"CARRIER_EXTRA_CATEGORY", "MAIL_COLLECT_CATEGORY",
                                                  "MAIL_COMP_CATEGORY", "MAIL_OFFICE_PAY_CATEGORY",
                                                  "MAIL_SAMPLE_CATEGORY"};
    static const char* const kCarrierCategories[] = {"CARRIER_EXTRA_CATEGORY", "CARRIER_COLLECT_CATEGORY",
                                                     "CARRIER_COMP_CATEGORY", "CARRIER_OFFICE_PAY_CATEGORY",
                                                     "CARRIER_SAMPLE_CATEGORY"};
    TPassProgress progress(status, "Fill in - Audit Stats Table - Home Delivery Routes: ", CountOf(sql));
    TAuditStatsWriter stats;
    struct TGroup {
        TVxFBValue date, zone;
        int route = 0;
        std::int64_t sums[5] = {};
    };
    std::optional<TGroup> group;
    bool first = true, skip = false;
    auto write = [&](const TGroup& g) {
        // A mail route is alone in its group, so the stored route number decides for the whole
        // group. For joined carrier routes it is the first route's number, and the others are
        // below 995 as well.
        const bool mail = g.route >= kFirstMailRoute;
        for (int k = 0; k < 5; ++k)
            if (g.sums[k] > 0)
                stats.Add(g.date.AsDateTime(), g.zone.AsInteger(),
                              TVxFBValue::FromInt(CategoryOf(reporting, mail ? kMailCategories[k] : kCarrierCategories[k])),
                              static_cast<int>(g.sums[k]));
    };
    EachRow(dmList->dbcList, dmList->ibtList, sql, [&](const TRow& row) {
        if (first) skip = row.at("CLOSE_ISSUE_DATE").IsNull();
        first = false;
        if (skip) return;
        progress.Row();
        const int route = row.at("DELIVERY_ROUTE_ID").AsInteger();
        // Both the open group and the new row must be below 995 to join. Routes 12 and 15 on one
        // date and zone are summed together; two rows of route 995 stay apart. Only neighbouring
        // rows are compared.
        const bool joins = group && group->route < kFirstMailRoute && route < kFirstMailRoute &&
                           SameValue(group->date, row.at("CLOSE_ISSUE_DATE")) &&
                           SameValue(group->zone, row.at("ABC_ZONE_CODE"));
        if (!joins) {
            if (group) write(*group);
            group = TGroup {row.at("CLOSE_ISSUE_DATE"), row.at("ABC_ZONE_CODE"), route};
        }
        for (int k = 0; k < 5; ++k) group->sums[k] += row.at(kSums[k]).AsInt64();
    });
    if (group) write(*group);
}

// Empties a table and sets its generator to 0, so that the next gen_id with step 1 returns 1. The
// fills rely on this for predictable ids. With deleteStatement set, the delete runs only if the
// table has rows; otherwise it runs unconditionally.
void ClearTable(IVxStatusProgress& status, const char* line, const char* table, const char* generator,
                bool deleteStatement)
{
    status.AddInformation(line);
    if (deleteStatement) {
        if (HasRows(table)) Exec(std::string("Delete From ") + table + " ");
    } else {
        Exec(std::string("delete from ") + table);
    }
    Exec(std::string("Set Generator ") + generator + " to 0");
}

void FillZonesAndCategories(const TRow& reporting)
{
    // After the generator reset the five zones get ids 1 to 5 and, below, the categories 1 to 20.
    // The id therefore equals the number in the column name, including for entries described as
    // "n/a".
    for (int n = 1; n <= 5; ++n)
        TListStatement("insert into TBL_ZONE (ZONE_ID, DESCRIPTION) values (gen_id(GEN_TBL_ZONE_ID, 1), :d)")
            .Set("d", TVxFBValue::FromString(DescriptionOf(reporting, Numbered("ABC_ZONE_DESC_", n, false))))
            .Run();
    dmList->ibtList.CommitRetaining();
    for (int n = 1; n <= 20; ++n)
        TListStatement(
            "insert into TBL_CATEGORY (CATEGORY_ID, DESCRIPTION) values (gen_id(GEN_TBL_CATEGORY_ID, 1), :d)")
            .Set("d", TVxFBValue::FromString(DescriptionOf(reporting, Numbered("ABC_CATEGORY_DESC_", n, true))))
            .Run();
    dmList->ibtList.CommitRetaining();
}

void FillAuditOther(const TRow& reporting)
{
    // Each description is paired with the reporting column that supplies its category.
    // FillDrawStats is given the categories of the same two columns.
    for (const auto& [description, column] : {std::pair {"Rack Returns", "RACK_RETURNS_CATEGORY"},
                                              std::pair {"Dealer Returns", "AGENT_RETURNS_CATEGORY"}})
        TListStatement("insert into TBL_AUDIT_OTHER (AUDIT_OTHER_ID, DESCRIPTION, CATEGORY_ID) values "
                       "(gen_id(GEN_TBL_AUDIT_OTHER_ID, 1), :d, :c)")
            .Set("d", TVxFBValue::FromString(description))
            .Set("c", TVxFBValue::FromInt(CategoryOf(reporting, column)))
            .Run();
    dmList->ibtList.CommitRetaining();
}

// The program database's lookup rows, in key order.
std::vector<TRow> LookupRows(const std::string& sql)
{
    std::vector<TRow> rows;
    // Without a program database the result is empty, so callers insert no lookup rows but carry
    // on.
    if (!dmProgram) return rows;
    TVxFBTransaction tr(dmProgram->dbcProgram, TVxFBTransaction::Mode::ReadOnly);
    EachRow(dmProgram->dbcProgram, tr, sql, [&](const TRow& row) { rows.push_back(row); });
    tr.Commit();
    return rows;
}

// The hidden argument sets both hidden columns. FillAuditDetail later reads VEXTORIAL_HIDDEN to
// leave such types out of its completion step.
void AddPayType(const std::string& description, bool hidden, bool calculateIncome, const std::string& paid)
{
    TListStatement("insert into TBL_PAY_TYPE (PAY_TYPE_ID, DESCRIPTION, VEXTORIAL_DEFINED, VEXTORIAL_HIDDEN, HIDDEN, "
                   "CALCULATE_EI, PAID) values (gen_id(GEN_TBL_PAY_TYPE_ID, 1), :d, 'T', :vh, :h, :ei, :p)")
        .Set("d", TVxFBValue::FromString(description))
        .Set("vh", TVxFBValue::FromFlag(hidden))
        .Set("h", TVxFBValue::FromFlag(hidden))
        .Set("ei", TVxFBValue::FromFlag(calculateIncome))
        .Set("p", TVxFBValue::FromString(paid))
        .Run();
}

void FillPayTypes()
{
    // New ids follow the order of insertion, not the source ids: the first row becomes pay type 1,
    // whatever its NP_PAY_TYPE_ID. Only source id 1 gets the income calculation.
    for (const TRow& row : LookupRows("select NP_PAY_TYPE_ID, NP_PAY_TYPE, PAID from TLKP_NP_PAY_TYPE order by "
                                      "NP_PAY_TYPE_ID"))
        AddPayType(row.at("NP_PAY_TYPE").AsString(), false, row.at("NP_PAY_TYPE_ID").AsInteger() == 1,
                   row.at("PAID").AsString());
    // Inserted after the lookup rows, so it takes the next id. It is hidden and unpaid.
    AddPayType("Extra", true, false, "F");
    dmList->ibtList.CommitRetaining();
}

void FillDeliveryTypes()
{
    // The order by fixes the new ids: the nth lookup row becomes delivery type n, and the detail
    // table refers to the types by these numbers.
    for (const TRow& row : LookupRows("select NP_DELIVERED_BY, ELECTRONIC, PRESS_RUN from TLKP_NP_DELIVERED_BY "
                                      "order by NP_DELIVERED_BY_ID"))
        TListStatement("insert into TBL_DELIVERY_TYPE (DELIVERY_TYPE_ID, DESCRIPTION, VEXTORIAL_DEFINED, "
                       "VEXTORIAL_HIDDEN, HIDDEN, ELECTRONIC, PRESS_RUN) values "
                       "(gen_id(GEN_TBL_DELIVERY_TYPE_ID, 1), :d, 'T', 'F', 'F', :e, :p)")
            .Set("d", row.at("NP_DELIVERED_BY"))
            .Set("e", row.at("ELECTRONIC"))
            .Set("p", row.at("PRESS_RUN"))
            .Run();
    dmList->ibtList.CommitRetaining();
}

void AddAuditDetail(int deliveryType, int payType, int category)
{
    TListStatement("insert into TBL_AUDIT_DETAIL (AUDIT_DETAIL_ID, DELIVERY_TYPE_ID, PAY_TYPE_ID, CATEGORY_ID) values "
                   "(gen_id(GEN_TBL_AUDIT_DETAIL_ID, 1), :d, :p, :c)")
        .Set("d", TVxFBValue::FromInt(deliveryType))
        .Set("p", TVxFBValue::FromInt(payType))
        .Set("c", TVxFBValue::FromInt(category))
        .Run();
}

void FillAuditDetail(const TRow& reporting)
{
    // Delivery and pay types are given by their generated ids, so this table holds only while the
    // two fills before it insert in the same order from reset generators. Types 1 and 3 share the
    // mail categories; type 2 uses the carrier ones.
    static const struct {
        int deliveryType, payType;
        const char* column;
    } kDetails[] = {
        {1, 1, "MAIL_OFFICE_PAY_CATEGORY"},    {1, 3, "MAIL_COMP_CATEGORY"},    {1, 4, "MAIL_SAMPLE_CATEGORY"},
        {1, 2, "MAIL_COLLECT_CATEGORY"},       {3, 1, "MAIL_OFFICE_PAY_CATEGORY"}, {3, 3, "MAIL_COMP_CATEGORY"},
        {3, 4, "MAIL_SAMPLE_CATEGORY"},        {3, 2, "MAIL_COLLECT_CATEGORY"}, {2, 1, "CARRIER_OFFICE_PAY_CATEGORY"},
        {2, 3, "CARRIER_COMP_CATEGORY"},       {2, 4, "CARRIER_SAMPLE_CATEGORY"}, {2, 2, "CARRIER_COLLECT_CATEGORY"},
        {2, 10, "CARRIER_EXTRA_CATEGORY"},
    };
    for (const auto& d : kDetails) AddAuditDetail(d.deliveryType, d.payType, CategoryOf(reporting, d.column));

    // Every printed delivery type with every visible pay type has a row.
    std::vector<int> deliveryTypes, payTypes;
    // These lists are read through the setup transaction, which sees only committed rows. That is
    // why the pay and delivery type fills end with CommitRetaining.
    EachRow(dmList->dbcList, dmList->ibtListSetup,
            "select DELIVERY_TYPE_ID from TBL_DELIVERY_TYPE where ELECTRONIC = 'F' and VEXTORIAL_HIDDEN = 'F' "
            "order by DELIVERY_TYPE_ID",
            [&](const TRow& row) { deliveryTypes.push_back(row.at("DELIVERY_TYPE_ID").AsInteger()); });
    EachRow(dmList->dbcList, dmList->ibtListSetup,
            "select PAY_TYPE_ID from TBL_PAY_TYPE where coalesce(VEXTORIAL_HIDDEN, '') <> 'T' order by PAY_TYPE_ID",
            [&](const TRow& row) { payTypes.push_back(row.at("PAY_TYPE_ID").AsInteger()); });
    for (int deliveryType : deliveryTypes)
        for (int payType : payTypes) {
            // The check runs in the list transaction and so sees the rows just inserted from
            // kDetails, although they are not yet committed. A visible pay type 5 with printed
            // types 1, 2 and 3 finds no match and gets three rows in category 1.
            TVxFBQuery q(dmList->dbcList, dmList->ibtList);
            q.SetSQL("select first 1 1 from TBL_AUDIT_DETAIL where DELIVERY_TYPE_ID = :d and PAY_TYPE_ID = :p");
            q.ParamByName("d").SetValue(TVxFBValue::FromInt(deliveryType));
            q.ParamByName("p").SetValue(TVxFBValue::FromInt(payType));
            q.ExecQuery();
            const bool found = !q.Eof();
            q.Close();
            if (!found) AddAuditDetail(deliveryType, payType, 1);
        }
    dmList->ibtList.CommitRetaining();
}

// ---- memos ----

int MemoRecordPart(const std::string& line1, int part)
{
    // Folds the old part number into four values. Parts below 10 give 1 for a START line and 2
    // otherwise; parts from 10 up give 11 and 12.
    if (Contains(line1, "START")) return part < 10 ? 1 : 11;
    return part < 10 ? 2 : 12;
}

// Expects the old part number, where the tens repeat the units: 4 and 14 both give 1, 6 and 16
// both give 3. Parts not listed give 2.
int MemoDeliveryType(int part)
{
    switch (part) {
    case 4: case 5: case 14: case 15: return 1;
    case 6: case 7: case 16: case 17: return 3;
    default: return 2;
    }
}

}  // namespace

// ---- the conversions ----

std::unique_ptr<IVxStatusProgress> TListOpenConversions::ShowDialog(const std::string& task, std::int64_t max)
{
    // Uses the caller's factory if one is set, else the default. The caller owns the dialog and
    // hides it when done.
    std::unique_ptr<IVxStatusProgress> status = MakeStatusDialog ? MakeStatusDialog() : NewStatusProgress();
    status->SetSecondLabelVisible(true);
    status->Show();
    status->SetTask(task);
    status->SetMax(max);
    return status;
}

void TListOpenConversions::Debug(const std::string& line) const
{
    if (LogDebug) LogDebug(line);
}

// Does nothing without an open setup transaction. The debug listing comes before the rollback so
// that this transaction is still active when it is made.
void TListOpenConversions::RollbackListSetup()
{
    if (!dmList->ibtListSetup.InTransaction()) return;
    if (TPVxUserData().IsDebugOrTest()) dmList->ShowActiveTransactions("");
    dmList->ibtListSetup.Rollback();
}

void TListOpenConversions::UpdateReportSettings(bool skipWhenShared)
{
    // Checked before the dialog is shown, so a skipped update leaves only a debug line. One
    // connection does not count as shared; two do.
    if (skipWhenShared) {
        const int users = dmList->GetConnectedUserCount();
        if (users > 1) {
            Debug("There are " + std::to_string(users) + " multiuser connections to this list - skipping the report "
                  "update.");
            return;
        }
    }
    std::unique_ptr<IVxStatusProgress> status = ShowDialog("Updating report list...", 1);
    {
        TPdmImport dm(dmList->dbcList, dmProgram ? &dmProgram->dbcProgram : nullptr);
        dm.DataSet("idsLReports").Open(dmList->dbcList, dm.ibtImport);
        ConvertReportDefinitions(dm, 'U', status.get());
        // Commits what the conversion left open before dm is destroyed at the end of this block.
        // The default answers are copied only afterwards.
        if (dm.ibtImport.InTransaction()) dm.ibtImport.Commit();
    }
    CopyDefaultAnswersFrom3C(ReportExecute);
    CopyDefaultAnswersFrom2T(ReportExecute);
    status->SetProgress(1);
    status->Hide();
    status.reset();
    Debug("Updated report settings.");
}

void TListOpenConversions::ConvertAuditTables()
{
    // The flag means that work is still to be done. It is cleared only after the final commit, so
    // a run that fails earlier is repeated. Repeating works although parts were already committed,
    // because each run starts by emptying the tables it fills.
    if (!GetConfigBool(kAuditTablesFlag)) return;
    std::unique_ptr<IVxStatusProgress> status = ShowDialog("Update Pay and Delivered By Types", 14);
    auto step = [&] { status->AddProgress("*"); };
    RollbackListSetup();
    // A list transaction that is already open is reused, so its pending work is committed together
    // with the conversion.
    if (!dmList->ibtList.InTransaction()) dmList->ibtList.StartTransaction();

    ClearTable(*status, "Clear Tables - Zone", "TBL_ZONE", "GEN_TBL_ZONE_ID", true);
    ClearTable(*status, "Clear Tables - Category", "TBL_CATEGORY", "GEN_TBL_CATEGORY_ID", true);
    ClearTable(*status, "Clear Tables - Pay Type", "TBL_PAY_TYPE", "GEN_TBL_PAY_TYPE_ID", true);
    ClearTable(*status, "Clear Tables - Delivery Type", "TBL_DELIVERY_TYPE", "GEN_TBL_DELIVERY_TYPE_ID", true);
    ClearTable(*status, "Clear Tables - Audit Stats", "TBL_AUDIT_STATS", "GEN_TBL_AUDIT_STATS_ID", true);
    ClearTable(*status, "Clear Tables - audit detail", "TBL_AUDIT_DETAIL", "GEN_TBL_AUDIT_DETAIL_ID", true);
    dmList->ibtList.CommitRetaining();
    ClearTable(*status, "Clear Tables - Audit Other", "TBL_AUDIT_OTHER", "GEN_TBL_AUDIT_OTHER_ID", false);
    dmList->ibtList.CommitRetaining();
    step();

    // Read once and shared by the fills below, so descriptions and categories come from the same
    // reporting row. It is an empty map if the table has no rows, which leads to the defaults.
    const TRow reporting = AuditReporting();
    status->AddInformation("Fill in - Zone Table");
    status->AddInformation("Fill in - Category Table");
    FillZonesAndCategories(reporting);
    step();
    status->AddInformation("Fill in - Audit Other Table");
    FillAuditOther(reporting);
    step();
    status->AddInformation("Fill in - Paytype Table");
    FillPayTypes();
    step();
    status->AddInformation("Fill in - Delivered By Table");
    FillDeliveryTypes();
    step();
    status->AddInformation("Fill in - Audit Detail Table");
    FillAuditDetail(reporting);
    // Ends the setup transaction that FillAuditDetail read the type lists through.
    RollbackListSetup();
    step();

    status->AddInformation("Fill in - Audit Stats Table - Dealers");
    FillDrawStats(*status, "Fill in - Audit Stats Table - Dealers", "Tbl_Agent_Stats", "Tbl_Agent", "agent_id",
                  CategoryOf(reporting, "AGENT_RETURNS_CATEGORY"), true);
    dmList->ibtList.CommitRetaining();
    step();
    status->AddInformation("Fill in - Audit Stats Table - Racks");
    FillDrawStats(*status, "Fill in - Audit Stats Table - Racks", "Tbl_Rack_Stats", "Tbl_Rack", "Rack_id",
                  CategoryOf(reporting, "RACK_RETURNS_CATEGORY"), false);
    dmList->ibtList.CommitRetaining();
    step();
    status->AddInformation("Fill in - Audit Stats Table - Home Delivery Routes");
    FillRouteStats(*status, reporting);
    step();

    dmList->ibtList.Commit();
    RollbackListSetup();
    SetConfigBool(kAuditTablesFlag, false);
    status->Hide();
}

void TListOpenConversions::ConvertMemos()
{
    // Both passes share one commit at the end. The first pass cannot be repeated on its own
    // result: part 6 gives delivery type 3, but its new part, 1 or 2, would give type 2. So the
    // flag has to go off once the commit is done.
    if (!GetConfigBool(kMemoFlag)) return;
    std::unique_ptr<IVxStatusProgress> status = ShowDialog("Update Memo Table", 14);
    RollbackListSetup();
    if (!dmList->ibtList.InTransaction()) dmList->ibtList.StartTransaction();

    const std::string memos = "Select MEMO_ID, MEMO_TYPE, RECORD_PART, LINE1 From Tbl_Memo ";
    {
        TPassProgress progress(*status, "Fill in - Delivery Type - ", CountOf(memos));
        TListStatement update("update TBL_MEMO set RECORD_PART = :part, DELIVERY_TYPE_ID = :dt, STATUS = 'C' "
                              "where MEMO_ID = :id");
        EachRow(dmList->dbcList, dmList->ibtList, memos, [&](const TRow& row) {
            progress.Row();
            const int part = row.at("RECORD_PART").AsInteger();
            // Leaves memos of other types, and those without a positive part, untouched. For the
            // rest, both new values are computed from the old part read above: part 14 with a
            // START line becomes part 11, type 1; part 6 without one becomes part 2, type 3.
            if (row.at("MEMO_TYPE").AsInteger() != 1 || part <= 0) return;
            update.Set("part", TVxFBValue::FromInt(MemoRecordPart(row.at("LINE1").AsString(), part)))
                .Set("dt", TVxFBValue::FromInt(MemoDeliveryType(part)))
                .Set("id", row.at("MEMO_ID"))
                .Run();
        });
    }

    const std::string subscribers =
        "Select m.MEMO_ID, m.ADDRESS_ID, m.LINE1, m.MEMO_DATE, a.NP_STATUS_ID, a.INITIAL_START_DATE From Tbl_Address a "
        "join Tbl_memo m on a.address_id = m.address_id Where (m.memo_type = 1) and (m.record_part > 0) Order by "
        "m.Memo_Date ";
    {
        TPassProgress progress(*status, "Fill in - Status  - ", CountOf(subscribers));
        std::optional<TRow> before;
        std::vector<std::pair<std::int64_t, const char*>> statuses;
        EachRow(dmList->dbcList, dmList->ibtList, subscribers, [&](const TRow& row) {
            progress.Row();
            // Only neighbouring rows are compared, in memo date order. While the address stays the
            // same, the row just becomes the new predecessor; the tests below run when the address
            // changes.
            if (before && SameValue(before->at("ADDRESS_ID"), row.at("ADDRESS_ID"))) {
                before = row;
                return;
            }
            if (before) {
                const std::string line = before->at("LINE1").AsString();
                // Tests the previous row, the last of its run of one address. A stop that is part
                // of a change does not count, and the address status must be above 1.
                if (Contains(line, "STOP") && !Contains(line, "CHANGE") && before->at("NP_STATUS_ID").AsInteger() > 1)
                    statuses.emplace_back(before->at("MEMO_ID").AsInt64(), "S");
            }
            const TVxFBValue& started = row.at("INITIAL_START_DATE");
            // Tests the current row, the first of its run. The floor drops the time of day, so a
            // start memo matches on the same day. The null tests come first because both dates are
            // needed.
            if (Contains(row.at("LINE1").AsString(), "START") && !started.IsNull() && !row.at("MEMO_DATE").IsNull() &&
                std::floor(started.AsDateTime()) == std::floor(row.at("MEMO_DATE").AsDateTime()))
                statuses.emplace_back(row.at("MEMO_ID").AsInt64(), "S");
            before = row;
        });
        // Runs after the walk has ended and after the first pass, which set the status of these
        // memos to C. The collected memos are then changed to S; in the reverse order the C would
        // overwrite them.
        TListStatement update("update TBL_MEMO set STATUS = :s where MEMO_ID = :id");
        for (const auto& [memo, memoStatus] : statuses)
            update.Set("s", TVxFBValue::FromString(memoStatus)).Set("id", TVxFBValue::FromInt(memo)).Run();
    }

    dmList->ibtList.Commit();
    RollbackListSetup();
    SetConfigBool(kMemoFlag, false);
    status->Hide();
}

void TListOpenConversions::ConvertIncome()
{
    if (!GetConfigBool(kIncomeFlag)) return;
    std::unique_ptr<IVxStatusProgress> status = ShowDialog("Update Income Table", 14);
    if (!dmList->ibtList.InTransaction()) dmList->ibtList.StartTransaction();
    const std::string rows = "Select t.INCOME_TRANSACTION_ID, a.NP_DELIVERED_BY_ID From Tbl_Income_Transaction t join "
                             "Tbl_Address a on t.Address_ID = a.Address_ID ";
    TPassProgress progress(*status, "Fill in - Delivery Type - ", CountOf(rows));
    TListStatement update("update TBL_INCOME_TRANSACTION set DELIVERY_TYPE_ID = :dt where INCOME_TRANSACTION_ID = :id");
    EachRow(dmList->dbcList, dmList->ibtList, rows, [&](const TRow& row) {
        progress.Row();
        // The address's delivered-by id is copied unchanged, null included. Repeating this pass on
        // the same addresses gives the same result.
        update.Set("dt", row.at("NP_DELIVERED_BY_ID")).Set("id", row.at("INCOME_TRANSACTION_ID")).Run();
    });
    dmList->ibtList.Commit();
    RollbackListSetup();
    SetConfigBool(kIncomeFlag, false);
    status->Hide();
}
