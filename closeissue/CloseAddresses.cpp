// The address close: one pass over every subscriber record that brings it
// from the last close to this one (see CloseAddressSteps.h), then the
// issue counts.
#include "closeissue/CloseAddressRules.h"
#include "closeissue/CloseAddressSteps.h"
#include "closeissue/CloseFieldValues.h"
#include "closeissue/TPdgCloseIssue.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/income/VxServiceBalance.h"
#include "subscribers/record/VxAddressSwap.h"

#include <limits>
#include <memory>

namespace closeissue {

namespace {

// Each name here serves three times: as a column of TBL_LCI_ADDRESS, as the parameter of the
// insert, and as the subscriber's field that fills it. A column whose two names differ belongs in
// the renamed list below.
constexpr const char* kSnapshotColumns[] = {
    "LCI_NP_STATUS_ID",      "LCI_NP_DELIVERED_BY_ID",      "LCI_NP_CARRIER_ID",     "LCI_NP_ADDR1",
    "LCI_NP_ADDR2",          "LCI_SHOPPER_STATUS_ID",       "LCI_SHOPPER_DELIVERED_BY_ID",
    "LCI_SHOPPER_CARRIER_ID", "LCI_SHOPPER_ADDR1",          "LCI_SHOPPER_ADDR2",     "LCI_NP_CITY_STATE_ZIP",
    "LCI_SHOPPER_CITY_STATE_ZIP", "LCI_RATE_ID",            "LCI_RENEWAL_DATE",      "LCI_NP_STOP_FLAG",
    "LCI_SHOPPER_STOP_FLAG",
};

// The snapshot row's columns named otherwise than the subscriber's.
constexpr struct {
    const char* row;
    const char* address;
} kRenamedSnapshotColumns[] = {
    {"LCI_NP_PAY_TYPE", "LCI_NP_PAY_TYPE_ID"},
    {"LCI_NP_PA_FLAG", "LCI_NP_PA_FLAG_ID"},
    {"LCI_SHOPPER_PA_FLAG", "LCI_SHOPPER_PA_FLAG_ID"},
};

// The snapshot insert, prepared once for the pass.
std::string SnapshotSql()
{
    // These two lead the list by hand because neither is an LCI_ column; InsertSnapshot sets them
    // on their own before it walks the two tables.
    std::string columns = "ADDRESS_ID, CLOSE_ISSUE_DATE";
    std::string values = ":ADDRESS_ID, :CLOSE_ISSUE_DATE";
    for (const char* c : kSnapshotColumns) {
        columns += std::string(", ") + c;
        values += std::string(", :") + c;
    }
    for (const auto& c : kRenamedSnapshotColumns) {
        columns += std::string(", ") + c.row;
        values += std::string(", :") + c.row;
    }
    return "insert into TBL_LCI_ADDRESS (" + columns + ") values (" + values + ")";
}

// Saves the last-close values the subscriber still holds from the previous close, dated with the
// issue base date. It has to run before the pass writes new values into the LCI_ fields, or the
// snapshot would hold this close instead of the last one.
void InsertSnapshot(TVxFBQuery& q, TVxFBDataSet& a, TDateTime baseDate)
{
    q.ParamByName("ADDRESS_ID").SetValue(a.FieldByName("ADDRESS_ID").Value());
    q.ParamByName("CLOSE_ISSUE_DATE").SetAsDate(DateOf(baseDate));
    for (const char* c : kSnapshotColumns) q.ParamByName(c).SetValue(a.FieldByName(c).Value());
    for (const auto& c : kRenamedSnapshotColumns) q.ParamByName(c.row).SetValue(a.FieldByName(c.address).Value());
    q.ExecQuery();
    q.Close();
}

// True when the select returns at least one row. The callers ask for "first 1", so the server can
// stop at the first match.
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
// The initialisers are matched by position and all have the same type, so a name out of order
// would compile and compare the wrong columns.
constexpr TClassColumns kNewspaper {"NP_STATUS_ID", "LCI_NP_STATUS_ID", "NP_DELIVERED_BY_ID", "LCI_NP_DELIVERED_BY_ID",
                                    "NP_CARRIER_ID", "LCI_NP_CARRIER_ID", "LCI_NP_STOP_FLAG", "LCI_NP_ADDR1",
                                    "LCI_NP_ADDR2"};
constexpr TClassColumns kShopper {"SHOPPER_STATUS_ID", "LCI_SHOPPER_STATUS_ID", "SHOPPER_DELIVERED_BY_ID",
                                  "LCI_SHOPPER_DELIVERED_BY_ID", "SHOPPER_CARRIER_ID", "LCI_SHOPPER_CARRIER_ID",
                                  "LCI_SHOPPER_STOP_FLAG", "LCI_SHOPPER_ADDR1", "LCI_SHOPPER_ADDR2"};

// Sets the subscriber's present values beside those of the last close for one class. Call it
// before the last-close fields are overwritten, since afterwards the two sides would be equal and
// no change would show. The stop flag is passed in because the newspaper's comes from the record
// and the shopper's is worked out for this close.
TClassChange ClassChange(TVxFBDataSet& a, const TClassColumns& c, const std::string& stopFlag)
{
    TClassChange change;
    change.status = IntOrZero(a.FieldByName(c.status));
    change.lastStatus = IntOrZero(a.FieldByName(c.lastStatus));
    change.delivery = IntOrZero(a.FieldByName(c.delivery));
    change.lastDelivery = IntOrZero(a.FieldByName(c.lastDelivery));
    // Carriers stay optional, so a missing carrier is told apart from a number; status and
    // delivery read a missing value as 0.
    change.carrier = OptionalInt(a.FieldByName(c.carrier));
    change.lastCarrier = OptionalInt(a.FieldByName(c.lastCarrier));
    change.stopFlag = stopFlag;
    change.lastStopFlag = a.FieldByName(c.lastStopFlag).AsString();
    const auto last1 = OptionalText(a.FieldByName(c.lastAddr1));
    const auto last2 = OptionalText(a.FieldByName(c.lastAddr2));
    // One recorded line is enough to count as an address: with only the second line null, the
    // texts are still compared.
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

void WriteNotices(TPdgCloseIssue& dialog, const std::vector<TCarrierNotice>& notices)
{
    for (const TCarrierNotice& n : notices) dialog.AddStartStopMemo(n.text, n.part, n.route, n.useAltAddress, true);
}

// A planned change of address that has come due moves the subscriber to
// the alternate address; a blank alternate city keeps it planned.
void MoveToAlternateAddress(TVxFBDataSet& a, TDateTime closeDate)
{
    // Whole days are compared, so a change due on the close date itself moves now, whatever its
    // time of day, and one due the day after waits for a later close. On an early return the
    // record is untouched.
    const auto due = OptionalDate(a.FieldByName("PA_ADDR_CHANGE_DATE"));
    const auto altCity = OptionalText(a.FieldByName("ALT_CITY"));
    if (!due || DateOf(*due) > DateOf(closeDate) || !altCity || Trim(*altCity).empty()) return;
    SwapPrimaryAndAlternateAddress(a, nullptr);
    // The flag changes sides with the swap: 1 becomes 2, and 2, or a missing flag, becomes 1.
    const int flag = IntOrZero(a.FieldByName("PA_FLAG_ID"));
    SetDataSetField(a, "PA_FLAG_ID", TVxFBValue::FromInt(flag == 1 ? 2 : 1));
    // Without clearing the date the change would still be due at the next close, which would swap
    // the addresses back.
    SetDataSetField(a, "PA_ADDR_CHANGE_DATE", TVxFBValue::Null());
}

// The prefix picks the class: "LCI_NP_" gives LCI_NP_ADDR1, LCI_NP_ADDR2 and
// LCI_NP_CITY_STATE_ZIP. City, state and ZIP are kept as one joined text, unlike the two address
// lines, which are copied as they are.
void SetLastCloseAddress(TVxFBDataSet& a, const char* prefix)
{
    const std::string p = prefix;
    SetDataSetField(a, p + "ADDR1", a.FieldByName("ADDR1").Value());
    SetDataSetField(a, p + "ADDR2", a.FieldByName("ADDR2").Value());
    SetDataSetField(a, p + "CITY_STATE_ZIP",
                    TVxFBValue::FromString(CityStateZipText(a.FieldByName("CITY").AsString(), a.FieldByName("STATE").AsString(),
                                                            a.FieldByName("ZIP").AsString())));
}

// The destination comes first and the source second, as in an assignment.
void CopyField(TVxFBDataSet& a, const char* to, const char* from) { SetDataSetField(a, to, a.FieldByName(from).Value()); }

// Makes the present state the base that the next close compares with. STOP_FLAG must already carry
// this close's flag, which CloseOneAddress sees to before it calls this.
void SetNewspaperLastClose(TVxFBDataSet& a)
{
    SetLastCloseAddress(a, "LCI_NP_");
    CopyField(a, "LCI_NP_STOP_FLAG", "STOP_FLAG");
    CopyField(a, "LCI_NP_PA_FLAG_ID", "PA_FLAG_ID");
    CopyField(a, "LCI_NP_PAY_TYPE_ID", "NP_PAY_TYPE_ID");
    CopyField(a, "LCI_NP_STATUS_ID", "NP_STATUS_ID");
    CopyField(a, "LCI_NP_DELIVERED_BY_ID", "NP_DELIVERED_BY_ID");
    CopyField(a, "LCI_NP_CARRIER_ID", "NP_CARRIER_ID");
    CopyField(a, "LCI_RATE_ID", "RATE_ID");
    CopyField(a, "LCI_RENEWAL_DATE", "RENEWAL_DATE");
}

// The stop flag is an argument because STOP_FLAG is brought up to date only when the newspaper is
// closed; in a close of the shopper alone the field may still hold an earlier value.
void SetShopperLastClose(TVxFBDataSet& a, const std::string& stopFlag)
{
    SetLastCloseAddress(a, "LCI_SHOPPER_");
    SetDataSetField(a, "LCI_SHOPPER_STOP_FLAG", TVxFBValue::FromString(stopFlag));
    CopyField(a, "LCI_SHOPPER_PA_FLAG_ID", "PA_FLAG_ID");
    CopyField(a, "LCI_SHOPPER_STATUS_ID", "SHOPPER_STATUS_ID");
    CopyField(a, "LCI_SHOPPER_DELIVERED_BY_ID", "SHOPPER_DELIVERED_BY_ID");
    CopyField(a, "LCI_SHOPPER_CARRIER_ID", "SHOPPER_CARRIER_ID");
}

// An active office-pay subscriber whose rate changed since the last close
// gets the expiration its balance buys at the new rate.
void RecalculateExpiration(TVxFBDataSet& a)
{
    // The status must be 1 both now and at the last close, and a last-close rate must be on
    // record. A rate that went from 3 to 5 is recalculated, and so is one that went from 3 to
    // null; 3 to 3, or a null last rate, leaves the expiration alone.
    const auto lastStatus = OptionalInt(a.FieldByName("LCI_NP_STATUS_ID"));
    const auto lastRate = OptionalInt(a.FieldByName("LCI_RATE_ID"));
    if (IntOrZero(a.FieldByName("NP_STATUS_ID")) != 1 || lastStatus != 1 ||
        IntOrZero(a.FieldByName("NP_PAY_TYPE_ID")) != 1 || a.FieldByName("RENEWAL_DATE").IsNull() || !lastRate ||
        OptionalInt(a.FieldByName("RATE_ID")) == lastRate)
        return;
    // The new date goes into the pass's own row, so it is posted together with the record's other
    // changes.
    const TDateTime renewal = UpdateSubscriberIncome(TheIncomeContext(), a.FieldByName("ADDRESS_ID").AsInteger());
    SetDataSetField(a, "RENEWAL_DATE", TVxFBValue::FromDate(renewal));
}

// Worked out once in CloseAddresses before the first record and constant through the pass. Stops,
// starts and planned moves are measured against closeDate; baseDate only dates the snapshots.
struct TPassSettings {
    TDateTime closeDate = 0;
    TDateTime baseDate = 0;
    bool newspaper = false;  // closed and a newer issue
    // Enough by itself to update STOP_FLAG; notices and last-close values also need the newer
    // issue that `newspaper` stands for.
    bool newspaperClosed = false;
    bool shopper = false;
    // Whether some subscriber already had a last-close address when the pass began. It can't be
    // asked later, because the pass itself fills those columns.
    bool history = false;
    bool recalculate = false;
};

// Takes one record through the close in a fixed order: snapshot, planned move, stop flag, notices,
// expiration, last-close values, post. Each step relies on what the earlier ones wrote or left
// unwritten.
void CloseOneAddress(TPdgCloseIssue& dialog, TVxFBDataSet& a, TVxFBQuery& snapshot, const TPassSettings& s)
{
    InsertSnapshot(snapshot, a, s.baseDate);
    // Moving comes before the notices and the last-close address, so both see the address the
    // subscriber has from this close on.
    MoveToAlternateAddress(a, s.closeDate);
    const std::string stopFlag = IssueStopFlag(OptionalDate(a.FieldByName("STOP_DATE")), OptionalDate(a.FieldByName("START_DATE")),
                                               OptionalDate(a.FieldByName("INITIAL_START_DATE")), s.closeDate);
    if (s.newspaperClosed && a.FieldByName("STOP_FLAG").AsString() != stopFlag)
        SetDataSetField(a, "STOP_FLAG", TVxFBValue::FromString(stopFlag));
    // A subscriber still to start keeps its last-close values: it is new again next time.
    const auto initialStart = OptionalDate(a.FieldByName("INITIAL_START_DATE"));
    // With a close date of the 10th, an initial start on the 12th is still to come, while one on
    // the 10th, or none at all, counts as started.
    const bool started = !(initialStart && DateOf(*initialStart) > DateOf(s.closeDate));
    if (s.newspaper && started) {
        WriteNotices(dialog, NewspaperNotices(ClassChange(a, kNewspaper, a.FieldByName("STOP_FLAG").AsString()), s.history));
        // T at the last close and F now, with a start date, is a restart after a stop. The test
        // needs the old LCI_NP_STOP_FLAG, which SetNewspaperLastClose replaces further down.
        if (a.FieldByName("STOP_FLAG").AsString() == "F" && a.FieldByName("LCI_NP_STOP_FLAG").AsString() == "T" &&
            !a.FieldByName("START_DATE").IsNull())
            dialog.PostStopRestartPayment();
    }
    if (s.shopper && started) {
        WriteNotices(dialog, ShopperNotices(ClassChange(a, kShopper, stopFlag), s.history));
    }
    // Runs before the last-close values are set, because it compares with the old LCI_RATE_ID and
    // LCI_NP_STATUS_ID, and because LCI_RENEWAL_DATE should then receive the recalculated date.
    if (s.recalculate) RecalculateExpiration(a);
    if (s.newspaper && started) SetNewspaperLastClose(a);
    if (s.shopper && started) SetShopperLastClose(a, stopFlag);
    // A row that no step has changed is still in browse state and has nothing to post.
    if (a.State() != TVxDataSetState::dsBrowse) a.Post();
}

// The pass walks the subscribers in slices by key, so the address data
// module holds one slice and not the whole list. A posted row is not read
// back: the pass moves on, and the module is opened afresh after it.
class TAddressSlices {
public:
    explicit TAddressSlices(TVxFBDataSet& a) : a_(a), select_(a.SelectSQL), refresh_(a.RefreshSQL)
    {
        a_.Close();
        // Asking for keys above the last one seen, in key order, lets each slice begin right after
        // the previous one without skipping or repeating a subscriber.
        a_.SelectSQL = "select first " + std::to_string(kSliceRows) +
                       " * from TBL_ADDRESS where ADDRESS_ID > :LAST_ADDRESS_ID order by ADDRESS_ID";
        a_.RefreshSQL.clear();
    }
    // The module is left closed with its own statements; the caller opens it again.
    ~TAddressSlices()
    {
        a_.Close();
        a_.SelectSQL = select_;
        a_.RefreshSQL = refresh_;
    }
    // A copy would close the module and put its statements back a second time, possibly in the
    // middle of the pass.
    TAddressSlices(const TAddressSlices&) = delete;
    TAddressSlices& operator=(const TAddressSlices&) = delete;

    // The current subscriber, opening the next slice when one ends; false at the end.
    bool Current()
    {
        // Inside a slice nothing is read anew; the query runs only on the first call and after a
        // full slice has been used up.
        if (a_.Active() && !a_.Eof()) return true;
        // A slice that came back short was the last. For 4,500 subscribers the slices hold 2,000,
        // 2,000 and 500 rows and no fourth query runs; for exactly 4,000 a third slice opens empty
        // and ends the walk.
        if (a_.Active() && rowsInSlice_ < kSliceRows) return false;
        a_.Close();
        a_.ParamByName("LAST_ADDRESS_ID").SetAsInteger(lastId_);
        a_.Open();
        rowsInSlice_ = 0;
        return !a_.Eof();
    }
    void Next()
    {
        // The key is taken before moving on, because past the slice's last row there is no current
        // record to read it from.
        lastId_ = a_.FieldByName("ADDRESS_ID").AsInteger();
        ++rowsInSlice_;
        a_.Next();
    }

private:
    static constexpr int kSliceRows = 2000;
    TVxFBDataSet& a_;
    const std::string select_, refresh_;
    // The lowest int, so that the first slice starts at the smallest key in the table, even a
    // negative one.
    int lastId_ = std::numeric_limits<int>::min();
    int rowsInSlice_ = 0;
};

}  // namespace

// Returns 0 for a list without subscribers, -1 when the run was stopped, and 1 in place of a
// negative count. Otherwise it returns the last count made: shopper copies, else newspaper copies,
// else the records passed.
int CloseAddresses(TPdgCloseIssue& dialog)
{
    TPdmList& list = *dialog.List;
    TVxFBDataSet& a = list.DataSet("ridsAddress");
    if (!a.Active()) a.Open();
    a.First();
    if (a.Eof()) return 0;

    TPassSettings s;
    s.closeDate = dialog.CloseDate();
    s.baseDate = dialog.Cache().issueBaseDate;
    s.newspaperClosed = !NewspaperCloseDate.empty();
    const bool shopperClosed = !ShopperCloseDate.empty();
    s.newspaper = s.newspaperClosed && dialog.NewspaperIssueIsNewer();
    s.shopper = shopperClosed && dialog.ShopperIssueIsNewer();
    // One flag serves both classes: the shopper's columns are asked first, and the newspaper's
    // only if they show nothing.
    if (shopperClosed)
        s.history = AnyRow(list, "select first 1 ADDRESS_ID from TBL_ADDRESS "
                                 "where (LCI_SHOPPER_ADDR1 is not null) or (LCI_SHOPPER_ADDR2 is not null)");
    if (s.newspaperClosed && !s.history)
        s.history = AnyRow(list, "select first 1 ADDRESS_ID from TBL_ADDRESS "
                                 "where (LCI_NP_ADDR1 is not null) or (LCI_NP_ADDR2 is not null)");
    s.recalculate = GetConfigBool("List.Rate.Moved.RecalculateExpirationDate");
    // The income routines read through their own data module.
    std::unique_ptr<TPdmUEIncm> income;
    // A module that is already there is used as it is; one made here lives until the function
    // returns and so outlasts every recalculation of the pass.
    if (s.recalculate && !PdmUEIncm) income = std::make_unique<TPdmUEIncm>(list);

    TVxFBQuery snapshot(list.dbcList, list.ibtList);
    snapshot.SetSQL(SnapshotSql());
    int count = 0;
    {
        // The inner block ends the slices' life before the module is reopened below. Their
        // destructor puts the module's own statements back, also when a record throws.
        TAddressSlices slices(a);
        // The stop state is looked at between records, so a stopped run leaves no record half
        // closed.
        for (; dialog.RunState() != 2 && slices.Current(); slices.Next()) {
            if (++count % 10 == 0 && dialog.RunProgress())
                dialog.RunProgress()->AddInformation("Address record - count: " + std::to_string(count));
            CloseOneAddress(dialog, a, snapshot, s);
        }
    }
    // Reopened after a stopped run too, so the module is again open on its own select, as it was
    // before the pass.
    a.Open();
    if (s.newspaperClosed && dialog.RunState() != 2) count = CountNewspaperCopies(dialog);
    if (GetConfigBool("List.Shopper.Enabled") && GetConfigInt("List.Shopper.Type") == 2 && shopperClosed &&
        dialog.RunState() != 2)
        count = CountShopperCopies(dialog);
    if (dialog.RunState() == 2) return -1;
    return count < 0 ? 1 : count;
}

}  // namespace closeissue
