// The address close: a few statements over every subscriber that bring it
// from the last close to this one (see CloseAddressSteps.h), then the
// issue counts. The last-close snapshot, the planned moves that came due,
// the stop flags and the last-close values are each one statement; one
// select in key order streams the subscribers whose change since the last
// close raises a carrier notice, a restart payment or a new expiration.
#include "closeissue/run/CloseAddressRules.h"
#include "closeissue/run/CloseAddressSteps.h"
#include "closeissue/run/CloseFieldValues.h"
#include "closeissue/run/CloseNoticeRows.h"
#include "closeissue/run/CloseUndoRules.h"
#include "closeissue/run/CloseWriteGroups.h"
#include "closeissue/run/TCloseRun.h"
#include "session/seams/VxStatusProgress.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/income/VxServiceBalance.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace closeissue {

namespace {

void Exec(TVxFBQuery& q)
{
    q.ExecQuery();
    q.Close();
}

}  // namespace

void WriteCloseSnapshots(TCloseRun& run)
{
    TPdmList& list = *run.List;
    // Until the close ends, nothing it wrote is kept: 'F' on every row; nor
    // recalculated, which tells the undo the close keeps its payment keys.
    std::string columns = "ADDRESS_ID, CLOSE_ISSUE_DATE, LCI_SUBSCRIBER_KEPT, LCI_WRITTEN_KEPT, " + CloseWriteGroups().recalculated;
    std::string values = "ADDRESS_ID, cast(:CLOSE_ISSUE_DATE as date), 'T', 'F', 'F'";
    for (const TSnapshotColumn& c : SnapshotColumns()) {
        columns += std::string(", ") + c.row;
        values += std::string(", ") + c.address;
    }
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("insert into TBL_LCI_ADDRESS (" + columns + ") select " + values + " from TBL_ADDRESS order by ADDRESS_ID");
    q.ParamByName("CLOSE_ISSUE_DATE").SetAsDate(DateOf(run.Cache().issueBaseDate));
    run.SnapshotKeysAfter = list.dbcList.Gen_Id("GEN_TBL_LCI_ADDRESS_ID", 0);
    run.PaymentKeysAfter = list.dbcList.Gen_Id("GEN_TBL_PAYMENT_ID", 0);
    Exec(q);
    run.SnapshotsWritten = true;
}

void KeepWhatTheCloseWrote(TCloseRun& run)
{
    if (run.SnapshotKeysAfter < 0) return;
    run.LogInfo("Close Issue step: Keeping what the close wrote for its undo");
    TPdmList& list = *run.List;
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(KeepWrittenValuesSql());
    q.ParamByName("first_key").SetAsInt64(run.SnapshotKeysAfter);
    Exec(q);
    q.SetSQL(KeepPaymentKeysSql());
    q.ParamByName("first_key").SetAsInt64(run.SnapshotKeysAfter);
    q.ParamByName("after").SetAsInt64(run.PaymentKeysAfter);
    q.ParamByName("through").SetAsInt64(list.dbcList.Gen_Id("GEN_TBL_PAYMENT_ID", 0));
    Exec(q);
}

namespace {

// Marks the snapshot row of a subscriber whose expiration the close
// recalculated for a changed rate: the undo takes the close's whole move of
// it off.
void MarkRecalculated(TCloseRun& run, int addressId)
{
    TVxFBQuery q(run.List->dbcList, run.List->ibtList);
    q.SetSQL("update TBL_LCI_ADDRESS set " + CloseWriteGroups().recalculated + " = 'T' where ADDRESS_ID = :id and "
             "LCI_ADDRESS_ID > :first_key");
    q.ParamByName("id").SetAsInteger(addressId);
    q.ParamByName("first_key").SetAsInt64(run.SnapshotKeysAfter);
    Exec(q);
}

}  // namespace

namespace {

bool AnyRow(TPdmList& list, const std::string& select)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(select);
    q.ExecQuery();
    const bool any = !q.Eof();
    q.Close();
    return any;
}

// The names of one class's columns.
struct TClassColumns {
    const char* status;
    const char* lastStatus;
    const char* delivery;
    const char* lastDelivery;
    const char* carrier;
    const char* lastCarrier;
    const char* lastStopFlag;
    const char* lastAddr1;
    const char* lastAddr2;
};
constexpr TClassColumns kNewspaper {"NP_STATUS_ID", "LCI_NP_STATUS_ID", "NP_DELIVERED_BY_ID", "LCI_NP_DELIVERED_BY_ID",
                                    "NP_CARRIER_ID", "LCI_NP_CARRIER_ID", "LCI_NP_STOP_FLAG", "LCI_NP_ADDR1",
                                    "LCI_NP_ADDR2"};
constexpr TClassColumns kShopper {"SHOPPER_STATUS_ID", "LCI_SHOPPER_STATUS_ID", "SHOPPER_DELIVERED_BY_ID",
                                  "LCI_SHOPPER_DELIVERED_BY_ID", "SHOPPER_CARRIER_ID", "LCI_SHOPPER_CARRIER_ID",
                                  "LCI_SHOPPER_STOP_FLAG", "LCI_SHOPPER_ADDR1", "LCI_SHOPPER_ADDR2"};

TClassChange ClassChange(TVxFBQuery& a, const TClassColumns& c, const std::string& stopFlag)
{
    TClassChange change;
    change.status = IntOrZero(a.FieldByName(c.status));
    change.lastStatus = IntOrZero(a.FieldByName(c.lastStatus));
    change.delivery = IntOrZero(a.FieldByName(c.delivery));
    change.lastDelivery = IntOrZero(a.FieldByName(c.lastDelivery));
    change.carrier = OptionalInt(a.FieldByName(c.carrier));
    change.lastCarrier = OptionalInt(a.FieldByName(c.lastCarrier));
    change.stopFlag = stopFlag;
    change.lastStopFlag = a.FieldByName(c.lastStopFlag).AsString();
    const auto last1 = OptionalText(a.FieldByName(c.lastAddr1));
    const auto last2 = OptionalText(a.FieldByName(c.lastAddr2));
    change.lastAddressNull = !last1 && !last2;
    // Both texts are empty while no last-close address was recorded.
    if (!change.lastAddressNull)
        change.addressChanged = AddressText(OptionalText(a.FieldByName("ADDR1")), OptionalText(a.FieldByName("ADDR2"))) !=
                                AddressText(last1, last2);
    change.payType = IntOrZero(a.FieldByName("NP_PAY_TYPE_ID"));
    change.lastPayType = IntOrZero(a.FieldByName("LCI_NP_PAY_TYPE_ID"));
    change.altAddressChanged = IntOrZero(a.FieldByName("PA_FLAG_ID")) != IntOrZero(a.FieldByName("LCI_NP_PA_FLAG_ID"));
    return change;
}

// A planned change of address that has come due moves the subscriber to
// the alternate address; a blank alternate city keeps it planned. The
// candidates are few; whether the alternate city is blank is the close's
// own test of a blank text. A subscriber whose alternate address names a
// removed rate moves but keeps its rate (MoveAssignments), named in the log.
void MoveDueAddresses(TCloseRun& run, TDateTime closeDate)
{
    TPdmList& list = *run.List;
    std::vector<int> due;
    {
        TVxFBQuery q(list.dbcList, list.ibtList);
        q.SetSQL("select ADDRESS_ID, ALT_CITY, RATE_ID, ALT_RATE_ID, iif(" + AlternateRateRemovedSql() +
                 ", 1, 0) from TBL_ADDRESS where PA_ADDR_CHANGE_DATE <= :close_date and ALT_CITY is not null "
                 "order by ADDRESS_ID");
        q.ParamByName("close_date").SetAsDate(DateOf(closeDate));
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            if (Trim(q.Fields(1).AsString()).empty()) continue;
            due.push_back(q.Fields(0).AsInteger());
            if (q.Fields(4).AsInteger() == 0) continue;
            const std::string rate = q.Fields(2).IsNull() ? std::string("none") : q.Fields(2).AsString();
            run.LogWarning("Subscriber " + q.Fields(0).AsString() + " moved to its alternate address and keeps rate " +
                           rate + ": the alternate address's rate " + q.Fields(3).AsString() + " was removed.");
        }
    }
    if (due.empty()) return;
    // The move is one act, as its undo gives it back.
    const std::string swap = MoveAssignments();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("update TBL_ADDRESS set " + swap + " where ADDRESS_ID = :id");
    for (int id : due) {
        q.ParamByName("id").SetAsInteger(id);
        Exec(q);
    }
}

// The stop flag of the issue (see IssueStopFlag) as SQL over a subscriber row.
constexpr const char* kIssueStopFlag =
    "case when (STOP_DATE <= :close_date and (START_DATE is null or START_DATE > :close_date)) "
    "or INITIAL_START_DATE > :close_date then 'T' else 'F' end";
// A subscriber still to start keeps its last-close values: it is new again next time.
constexpr const char* kStarted = "(INITIAL_START_DATE is null or INITIAL_START_DATE <= :close_date)";

void SetStopFlags(TPdmList& list, TDateTime closeDate)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(std::string("update TBL_ADDRESS set STOP_FLAG = ") + kIssueStopFlag + " where STOP_FLAG is distinct from " +
             kIssueStopFlag);
    q.ParamByName("close_date").SetAsDate(DateOf(closeDate));
    Exec(q);
}

// What the address close sets on the subscribers, as each column takes it,
// held to be written with the sort runs' marks.
void HoldAddressClose(TCloseRun& run, const std::vector<std::pair<std::string, std::string>>& sets,
                      const std::string& where, TDateTime closeDate)
{
    std::vector<std::string> columns;
    std::string values;
    for (const auto& [column, value] : sets) {
        columns.push_back(column);
        values += ", cast(cast(" + value + " as type of column TBL_ADDRESS." + column + ") as varchar(40))";
    }
    TVxFBQuery q(run.List->dbcList, run.List->ibtList);
    q.SetSQL("select ADDRESS_ID" + values + " from TBL_ADDRESS where " + where + " order by ADDRESS_ID");
    q.ParamByName("close_date").SetAsDate(DateOf(closeDate));
    std::vector<std::optional<std::string>> row(columns.size());
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const TVxFBField field = q.Fields(static_cast<int>(i) + 1);
            row[i] = field.IsNull() ? std::nullopt : std::optional<std::string>(field.AsString());
        }
        run.HeldValues.HoldAddressClose(columns, q.Fields(0).AsInteger(), row);
    }
    q.Close();
}

// The last-close values of the started subscribers become this close's
// (newspaper, shopper), and the stops of the active subscribers end
// (endStops): a restart before its stop is dropped, and a restart that has
// come ends the stop. The values are those one statement over the rows as
// they stand would set, so the shopper stop flag is read before the stops
// end. They are held: the close writes them with the sort runs' marks when
// it holds its subscriber values, else the address close as it ends. An
// extended stop a restart ends is ended at once: the counts read it.
void CloseLastValuesAndStops(TCloseRun& run, TDateTime closeDate, bool newspaper, bool shopper, bool endStops)
{
    const std::string cityStateZip = "coalesce(CITY, '') || '  ' || coalesce(STATE, '') || '   ' || coalesce(ZIP, '')";
    std::vector<std::pair<std::string, std::string>> copies;
    if (newspaper)
        copies.insert(copies.end(), {{"LCI_NP_ADDR1", "ADDR1"},
                                     {"LCI_NP_ADDR2", "ADDR2"},
                                     {"LCI_NP_CITY_STATE_ZIP", cityStateZip},
                                     {"LCI_NP_STOP_FLAG", "STOP_FLAG"},
                                     {"LCI_NP_PA_FLAG_ID", "PA_FLAG_ID"},
                                     {"LCI_NP_PAY_TYPE_ID", "NP_PAY_TYPE_ID"},
                                     {"LCI_NP_STATUS_ID", "NP_STATUS_ID"},
                                     {"LCI_NP_DELIVERED_BY_ID", "NP_DELIVERED_BY_ID"},
                                     {"LCI_NP_CARRIER_ID", "NP_CARRIER_ID"},
                                     {"LCI_RATE_ID", "RATE_ID"},
                                     {"LCI_RENEWAL_DATE", "RENEWAL_DATE"}});
    if (shopper)
        copies.insert(copies.end(), {{"LCI_SHOPPER_ADDR1", "ADDR1"},
                                     {"LCI_SHOPPER_ADDR2", "ADDR2"},
                                     {"LCI_SHOPPER_CITY_STATE_ZIP", cityStateZip},
                                     {"LCI_SHOPPER_STOP_FLAG", kIssueStopFlag},
                                     {"LCI_SHOPPER_PA_FLAG_ID", "PA_FLAG_ID"},
                                     {"LCI_SHOPPER_STATUS_ID", "SHOPPER_STATUS_ID"},
                                     {"LCI_SHOPPER_DELIVERED_BY_ID", "SHOPPER_DELIVERED_BY_ID"},
                                     {"LCI_SHOPPER_CARRIER_ID", "SHOPPER_CARRIER_ID"}});
    // A restart before its stop; a restart that has come (the stop ends).
    const std::string restartFirst = "NP_STATUS_ID = 1 and START_DATE < STOP_DATE";
    const std::string restartCome =
        "NP_STATUS_ID = 1 and START_DATE <= :close_date and (STOP_DATE is null or START_DATE >= STOP_DATE)";
    const bool copy = !copies.empty();
    std::vector<std::pair<std::string, std::string>> sets;
    std::string where;
    for (const auto& [column, value] : copies)
        sets.emplace_back(column, endStops ? std::string("case when ") + kStarted + " then " + value + " else " + column + " end" : value);
    if (copy) where = kStarted;
    if (endStops) {
        sets.emplace_back("START_DATE", "case when (" + restartFirst + ") or (" + restartCome + ") then null else START_DATE end");
        sets.emplace_back("STOP_DATE", "case when " + restartCome + " then null else STOP_DATE end");
        sets.emplace_back("EXTEND", "case when " + restartCome + " then 'F' else EXTEND end");
        where += std::string(copy ? " or " : "") + "(NP_STATUS_ID = 1 and (START_DATE < STOP_DATE or START_DATE <= :close_date))";
    }
    if (sets.empty()) return;
    HoldAddressClose(run, sets, where, closeDate);
    if (!endStops) return;
    TVxFBQuery q(run.List->dbcList, run.List->ibtList);
    q.SetSQL("update TBL_ADDRESS set START_DATE = null, STOP_DATE = null, EXTEND = 'F' where " + restartCome +
             " and EXTEND is distinct from 'F'");
    q.ParamByName("close_date").SetAsDate(DateOf(closeDate));
    Exec(q);
}

struct TPassSettings {
    TDateTime closeDate = 0;
    TDateTime baseDate = 0;
    bool newspaper = false;  // closed and a newer issue
    bool newspaperClosed = false;
    bool shopper = false;
    bool history = false;
    bool recalculate = false;
};

// The columns the notices, the restart payment and the new expiration read.
constexpr const char* kChangeColumns =
    "ADDRESS_ID, START_DATE, STOP_DATE, INITIAL_START_DATE, RENEWAL_DATE, EXTEND, EXTEND_TYPE_ID, STOP_FLAG, RATE_ID, "
    "ADDR1, ADDR2, CITY, STATE, ZIP, ALT_ADDR1, ALT_ADDR2, ALT_CITY, ALT_STATE, ALT_ZIP, PA_FLAG_ID, SMART_SAMPLE, "
    "PREVIOUS_SMART_SAMPLE, NP_STATUS_ID, NP_PAY_TYPE_ID, NP_DELIVERED_BY_ID, NP_CARRIER_ID, SHOPPER_STATUS_ID, "
    "SHOPPER_DELIVERED_BY_ID, SHOPPER_CARRIER_ID, LCI_NP_STATUS_ID, LCI_NP_PAY_TYPE_ID, LCI_NP_DELIVERED_BY_ID, "
    "LCI_NP_CARRIER_ID, LCI_NP_STOP_FLAG, LCI_NP_PA_FLAG_ID, LCI_NP_ADDR1, LCI_NP_ADDR2, LCI_NP_CITY_STATE_ZIP, "
    "LCI_SHOPPER_STATUS_ID, LCI_SHOPPER_DELIVERED_BY_ID, LCI_SHOPPER_CARRIER_ID, LCI_SHOPPER_STOP_FLAG, "
    "LCI_SHOPPER_ADDR1, LCI_SHOPPER_ADDR2, LCI_SHOPPER_CITY_STATE_ZIP, LCI_RATE_ID";

// An active office-pay subscriber whose rate changed since the last close
// gets the expiration its balance buys at the new rate.
bool RateChanged(TVxFBQuery& a)
{
    const auto lastStatus = OptionalInt(a.FieldByName("LCI_NP_STATUS_ID"));
    const auto lastRate = OptionalInt(a.FieldByName("LCI_RATE_ID"));
    return IntOrZero(a.FieldByName("NP_STATUS_ID")) == 1 && lastStatus == 1 && IntOrZero(a.FieldByName("NP_PAY_TYPE_ID")) == 1 &&
           !a.FieldByName("RENEWAL_DATE").IsNull() && lastRate && OptionalInt(a.FieldByName("RATE_ID")) != lastRate;
}

void AddInformation(TCloseRun& run, const std::string& text)
{
    if (run.RunProgress()) run.RunProgress()->AddInformation(text);
}

// The notices, restart payments and new expirations, one subscriber after
// the other in key order; the subscribers read.
int WriteChanges(TCloseRun& run, const TPassSettings& s)
{
    TPdmList& list = *run.List;
    TCloseNoticeRows rows(run);
    TVxFBQuery renewal(list.dbcList, list.ibtList);
    renewal.SetSQL("update TBL_ADDRESS set RENEWAL_DATE = :renewal_date where ADDRESS_ID = :id");
    TVxFBQuery a(list.dbcList, list.ibtList);
    a.SetSQL(std::string("select ") + kChangeColumns + " from TBL_ADDRESS order by ADDRESS_ID");
    const TAddressFields fields = FieldsOf(a);
    int count = 0;
    for (a.ExecQuery(); !a.Eof() && run.RunState() != 2; a.Next()) {
        if (++count % 1000 == 0) AddInformation(run, "Address record - count: " + std::to_string(count));
        const std::string stopFlag = IssueStopFlag(OptionalDate(a.FieldByName("STOP_DATE")), OptionalDate(a.FieldByName("START_DATE")),
                                                   OptionalDate(a.FieldByName("INITIAL_START_DATE")), s.closeDate);
        const auto initialStart = OptionalDate(a.FieldByName("INITIAL_START_DATE"));
        const bool started = !(initialStart && DateOf(*initialStart) > DateOf(s.closeDate));
        std::optional<TDateTime> newRenewal;
        if (s.newspaper && started) {
            for (const TCarrierNotice& n : NewspaperNotices(ClassChange(a, kNewspaper, a.FieldByName("STOP_FLAG").AsString()), s.history))
                rows.AddStartStopMemo(fields, n.text, n.part, n.route, n.useAltAddress, true);
            if (a.FieldByName("STOP_FLAG").AsString() == "F" && a.FieldByName("LCI_NP_STOP_FLAG").AsString() == "T" &&
                !a.FieldByName("START_DATE").IsNull())
                newRenewal = rows.PostStopRestartPayment(fields);
        }
        if (s.shopper && started)
            for (const TCarrierNotice& n : ShopperNotices(ClassChange(a, kShopper, stopFlag), s.history))
                rows.AddStartStopMemo(fields, n.text, n.part, n.route, n.useAltAddress, true);
        if (s.recalculate && RateChanged(a)) {
            newRenewal = UpdateSubscriberIncome(TheIncomeContext(), a.FieldByName("ADDRESS_ID").AsInteger());
            MarkRecalculated(run, a.FieldByName("ADDRESS_ID").AsInteger());
        }
        if (newRenewal) {
            renewal.ParamByName("renewal_date").SetAsDate(*newRenewal);
            renewal.ParamByName("id").SetAsInteger(a.FieldByName("ADDRESS_ID").AsInteger());
            Exec(renewal);
        }
    }
    a.Close();
    return count;
}

// The data modules of the rows the pass writes. Each is left closed: a
// step or report opens it again when it reads it, and an open one would
// have its every row fetched when the close's transaction ends. The
// payments stay open through the pass itself: the balance routine of a new
// expiration posts its estimate only while they stand open.
constexpr const char* kPassDataSets[] = {"ridsAddress", "ridsMemos", "ridsLciTbl"};
constexpr const char* kWrittenDataSets[] = {"ridsAddress", "ridsMemos", "ridsLciTbl", "ridsPayments", "ridsIncomeTran"};

template <std::size_t N>
void CloseDataSets(TPdmList& list, const char* const (&names)[N])
{
    for (const char* name : names)
        if (list.DataSet(name).Active()) list.DataSet(name).Close();
}

}  // namespace

int CloseAddresses(TCloseRun& run)
{
    TPdmList& list = *run.List;
    if (!AnyRow(list, "select first 1 ADDRESS_ID from TBL_ADDRESS")) return 0;

    TPassSettings s;
    s.closeDate = run.CloseDate();
    s.baseDate = run.Cache().issueBaseDate;
    s.newspaperClosed = !NewspaperCloseDate.empty();
    const bool shopperClosed = !ShopperCloseDate.empty();
    s.newspaper = s.newspaperClosed && run.NewspaperIssueIsNewer();
    s.shopper = shopperClosed && run.ShopperIssueIsNewer();
    if (shopperClosed)
        s.history = AnyRow(list, "select first 1 ADDRESS_ID from TBL_ADDRESS "
                                 "where (LCI_SHOPPER_ADDR1 is not null) or (LCI_SHOPPER_ADDR2 is not null)");
    if (s.newspaperClosed && !s.history)
        s.history = AnyRow(list, "select first 1 ADDRESS_ID from TBL_ADDRESS "
                                 "where (LCI_NP_ADDR1 is not null) or (LCI_NP_ADDR2 is not null)");
    s.recalculate = GetConfigBool("List.Rate.Moved.RecalculateExpirationDate");
    // The income routines read through their own data module.
    std::unique_ptr<TPdmUEIncm> income;
    if (s.recalculate && !PdmUEIncm) income = std::make_unique<TPdmUEIncm>(list);

    CloseDataSets(list, kPassDataSets);
    if (!run.SnapshotsWritten) WriteCloseSnapshots(run);
    run.SnapshotsWritten = false;
    MoveDueAddresses(run, s.closeDate);
    if (s.newspaperClosed) SetStopFlags(list, s.closeDate);
    int count = WriteChanges(run, s);
    if (run.RunState() != 2) {
        CloseLastValuesAndStops(run, s.closeDate, s.newspaper, s.shopper, s.newspaperClosed);
        if (!run.HoldsSubscriberValues) run.HeldValues.Write(list.dbcList, list.ibtList);
    }
    CloseDataSets(list, kWrittenDataSets);
    if (s.newspaperClosed && run.RunState() != 2) count = CountNewspaperCopies(run, true);
    if (GetConfigBool("List.Shopper.Enabled") && GetConfigInt("List.Shopper.Type") == 2 && shopperClosed &&
        run.RunState() != 2)
        count = CountShopperCopies(run);
    if (run.RunState() == 2) return -1;
    return count < 0 ? 1 : count;
}

}  // namespace closeissue
