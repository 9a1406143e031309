// The Get-rel command: the file operand chooses the relation (see
// ReportGetRel.h); the subscriber-side relations live here.
#include "reports/engine/records/ReportGetRel.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBDataSet.h"
#include "presort/core/VxPostalSort.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/loaders/RecordLoaders.h"
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportOperands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/records/GetRelSteps.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <memory>

namespace {

// These values are matched against the type of the command's first operand, not against its
// contents.
enum TRelatedFile : int {
    kAuxAddress = 4, kFile2 = 6, kAddress = 7, kDistrict = 8, kCdra = 9, kCdraStat = 10, kRoute = 11,
    kInsert = 18, kIncome = 35,
};
constexpr int kAuxArea = 4, kAddressArea = 7, kIncomeArea = 35;
// Set numbers do not name fixed contents: set 2 holds payments by subscriber here, while
// RouteMemos walks memos by route in the same number.
constexpr int kPaymentsBySubscriber = 2;

TReportExecute& X() { return ReportExecute; }

TZipCityLookup ZipCityLookup;

std::string PostalTablesCity(const std::string& zip)
{
    // One engine for the process: loading the postal tables is costly.
    static std::unique_ptr<TVxPostalSort> engine;
    // The engine is built on the first call that needs it and then kept for the life of the
    // process, so a run that never falls back to the postal tables does not pay for loading them.
    if (!engine)
        engine = std::make_unique<TVxPostalSort>();
    std::string city;
    // The call's result is not looked at; the city starts out empty and is returned as the engine
    // leaves it.
    engine->GetCityForZip(zip.c_str(), city);
    return city;
}

bool OneKReport() { return RunReportID() == "1K"; }

std::int32_t CurrentRecordID() { return ReadInt32(ControlField(ReportControlBlock::RecordID)); }

// ---- Aux-address ----

void FirstMemoOf(std::int32_t addressID)
{
    TRelationRows memos = getrel::OpenNamed("ridsMemos");
    if (memos.Locate("ADDRESS_ID", addressID))
        LoadMemoRecord(memos.Row());
}

// TakeRow leaves the cursor one past the row it loaded, so a continuation only has to test whether
// the row now under the cursor still belongs to the carrier. When it does not, nothing is loaded
// and the area AuxAddress cleared stays empty.
void CarrierPayments(std::int16_t carrier, bool start)
{
    TRelationRows rows = TRelationRows::Set(1);
    if (start) {
        if (rows.Locate("NP_CARRIER_ID", carrier))
            getrel::TakeRow(rows, LoadPaymentRecord);
    } else if (!rows.Eof() && rows.Number("NP_CARRIER_ID", -1) == carrier) {
        getrel::TakeRow(rows, LoadPaymentRecord);
    }
}

// Finds route R's first memo; when there is none the walk rests in the
// no-route phase, so a later continuation starts R again.
void StartRouteMemos(TRelationRows& rows, std::int16_t route)
{
    TGetRelState& state = GetRelState();
    state.RouteZeroMemoPhase = false;
    if (rows.Locate("DELIVERY_ROUTE", route))
        getrel::TakeRow(rows, LoadMemoRecord);
    else
        state.RouteZeroMemoPhase = true;
}

// Gives out the memos with route 0 first and then those of the asked route, one per call.
// RouteZeroMemoPhase tells a continuation which half it is in. With two route 0 memos and one for
// route 12, calls 1 and 2 give the route 0 memos, call 3 the memo of route 12, and call 4 nothing.
void RouteMemos(std::int16_t route, bool start)
{
    TGetRelState& state = GetRelState();
    TRelationRows rows = TRelationRows::Set(2);
    if (start) {
        if (rows.Locate("DELIVERY_ROUTE", std::int64_t {0})) {
            getrel::TakeRow(rows, LoadMemoRecord);
            state.RouteZeroMemoPhase = true;
        } else {
            StartRouteMemos(rows, route);
        }
        return;
    }
    if (state.RouteZeroMemoPhase) {
        if (rows.Eof())
            return;
        if (rows.Is("DELIVERY_ROUTE", 0)) {
            // Puts the ridsMemos cursor on the same memo before the row is taken. The result is
            // ignored, so the memo is loaded from the walk's own row either way.
            getrel::OpenNamed("ridsMemos").Locate("MEMO_ID", rows.Value("MEMO_ID"));
            getrel::TakeRow(rows, LoadMemoRecord);
            return;
        }
        // In report 1K AuxAddress leaves the Address area filled, so it has to be emptied here;
        // otherwise the last route 0 subscriber would remain when the route has no memo.
        ClearArea(kAddressArea);
        ClearArea(kAuxArea);
        StartRouteMemos(rows, route);
        return;
    }
    if (rows.Eof())
        return;
    if (rows.Is("DELIVERY_ROUTE", route))
        getrel::TakeRow(rows, LoadMemoRecord);
    else
        state.RouteZeroMemoPhase = true;
}

// Selectors 4 and 6: the billing or alternate address of the subscriber,
// from the gathered rows, or in report 1K from all subscribers by Rmf61.
void SubRecordOfSubscriber(bool alternate)
{
    const auto wanted = [alternate](TRelationRows& rows) {
        if (alternate) {
            const TVxFBValue flag = rows.Value("ALT_RECORD");
            return !flag.IsNull() && flag.AsString() == "T";
        }
        // Any BILL_CITY that is not null counts as a billing address, whereas the alternate
        // address needs the flag to be exactly T.
        return !rows.Value("BILL_CITY").IsNull();
    };
    const getrel::TLoader load = alternate ? LoadAltAddressRecord : LoadBillAddressRecord;
    if (!OneKReport()) {
        // Outside 1K the cursor of set 1 already stands on the subscriber, so the row is read
        // where it is and the cursor is not moved.
        TRelationRows rows = TRelationRows::Set(1);
        if (wanted(rows))
            load(rows.Row());
        return;
    }
    TRelationRows subscribers = TRelationRows::Set(alternate ? 4 : 3);
    subscribers.OpenIfClosed({"Select * From TBL_ADDRESS "});
    if (subscribers.Locate("ADDRESS_ID", CurrentRecordID()) && wanted(subscribers))
        load(subscribers.Row());
}

// The walk goes on only from a payment it loaded itself: a record set that
// merely stands on the subscriber's first row gives that row first.
void PaymentsNewestFirst(std::int32_t addressID)
{
    TRelationRows rows = TRelationRows::Set(kPaymentsBySubscriber);
    rows.OpenIfClosed({"Select * From TBL_PAYMENT Order by TBL_PAYMENT.ADDRESS_ID, TBL_PAYMENT.TRANSACTION_DATE DESC "});
    // A reference into the shared state, so the assignments below last until the next call. It is
    // zeroed before any row is tried, which means every path that loads nothing also ends the
    // walk. For a subscriber with two payments, calls 1 and 2 load them, call 3 loads nothing, and
    // call 4 starts again at the newest.
    std::int32_t& walking = GetRelState().PaymentWalkAddressID;
    const bool goOn = walking == addressID && rows.Is("ADDRESS_ID", addressID);
    walking = 0;
    if (!goOn) {
        if (rows.Locate("ADDRESS_ID", addressID) && rows.Is("ADDRESS_ID", addressID)) {
            LoadPaymentRecord(rows.Row());
            walking = addressID;
        }
        return;
    }
    // The payment loaded last stays current: move one row on first.
    rows.Next();
    if (!rows.Eof() && rows.Is("ADDRESS_ID", addressID)) {
        LoadPaymentRecord(rows.Row());
        walking = addressID;
    }
}

// The memos of one subscriber, one per call, in the order they were
// written; an empty area after the last, and the next call starts again.
void MemosOf(std::int32_t addressID)
{
    TVxFBDataSet& memos = dmList->DataSet("ridsMemos");
    TRelationRows rows = TRelationRows::Named("ridsMemos");
    const bool walking = rows.Active() && !rows.Eof() && rows.Is("ADDRESS_ID", addressID);
    if (walking) {
        rows.Next();
    } else {
        // The record set is closed before its query and parameter change, then opened again so
        // that it holds this subscriber's memos only.
        rows.Close();
        memos.SelectSQL = "Select * From TBL_MEMO Where ADDRESS_ID = :FILTER_MEMO_ID Order by MEMO_ID";
        memos.ParamByName("FILTER_MEMO_ID").SetAsInteger(addressID);
        memos.Open();
    }
    if (!rows.Eof() && rows.Is("ADDRESS_ID", addressID))
        LoadMemoRecord(rows.Row());
}

}  // namespace

namespace getrel {

// A null address reads as 0, which callers also take as the start flag. One-byte types are widened
// without a sign, giving 0 to 255.
std::int16_t Int16Of(const TReportOperand& operand)
{
    if (!operand.Address)
        return 0;
    if (operand.Type == rftCode || operand.Type == rftBoolean || operand.Type == rftByte)
        return operand.Address[0];
    return ReadInt16(operand.Address);
}

// Reads only as many bytes as the operand's type holds. The two-byte types differ in sign: with
// all bits set, a word gives 65535 and a small integer gives -1.
std::int32_t Int32Of(const TReportOperand& operand)
{
    if (!operand.Address)
        return 0;
    if (operand.Type == rftCode || operand.Type == rftBoolean || operand.Type == rftByte)
        return operand.Address[0];
    if (operand.Type == rftSmallInt || operand.Type == rftWord)
        return operand.Type == rftWord ? static_cast<std::uint16_t>(ReadInt16(operand.Address))
                                       : ReadInt16(operand.Address);
    return ReadInt32(operand.Address);
}

// One-byte operands keep just the low byte, so 300 is stored as 44. A null address makes the store
// do nothing.
void StoreInt16(const TReportOperand& operand, std::int16_t value)
{
    if (!operand.Address)
        return;
    if (operand.Type == rftCode || operand.Type == rftBoolean || operand.Type == rftByte)
        operand.Address[0] = static_cast<std::uint8_t>(value);
    else
        WriteInt16(operand.Address, value);
}

// Narrow types go through StoreInt16 so that four bytes are never written over a shorter field and
// its neighbours. The value is cut to fit: 70000 in a two-byte field becomes 4464.
void StoreInt32(const TReportOperand& operand, std::int32_t value)
{
    if (!operand.Address)
        return;
    if (operand.Type == rftCode || operand.Type == rftBoolean || operand.Type == rftByte ||
        operand.Type == rftSmallInt || operand.Type == rftWord)
        StoreInt16(operand, static_cast<std::int16_t>(value));
    else
        WriteInt32(operand.Address, value);
}

// Returns a copy, because the next fetch replaces Operand1. Each call uses up one operand of the
// command, so the order of calls must follow the order of operands in the program.
TReportOperand NextOperand()
{
    FetchOperand();
    return X().Operand1;
}

// Forces slashes at positions 2 and 5 whatever separator the formatter used, so that month and
// year can be compared by position. Text shorter than six characters is returned unchanged.
std::string PackedDateSlashed(const std::uint8_t* packed)
{
    std::string text = FormatReportFieldValue(fmtDateMDY, packed, WidthDecimals(10, 0));
    if (text.size() >= 6)
        text[2] = text[5] = '/';
    return text;
}

// Loads the current row, then advances. The loads must come before Next, since the walks rely on
// the cursor resting on the first row not yet given out. A null loader fills the address record
// alone.
void TakeRow(TRelationRows& rows, TLoader load)
{
    const TReportRow row = rows.Row();
    if (load)
        load(row);
    LoadAddressRecord(row);
    rows.Next();
}

// An already open record set is returned with its cursor where it stands, so callers locate their
// row themselves.
TRelationRows OpenNamed(const std::string& name)
{
    TRelationRows rows = TRelationRows::Named(name);
    if (!rows.Active())
        dmList->DataSet(name).Open();
    return rows;
}

void AuxAddress()
{
    const std::int16_t selector = Int16Of(NextOperand());
    if (!OneKReport())
        ClearArea(kAddressArea);
    // Cleared before the selector is looked at, so a relation that finds nothing, or an unknown
    // selector, leaves an empty area behind.
    ClearArea(kAuxArea);
    switch (selector) {
    case 1: FirstMemoOf(Int32Of(NextOperand())); break;
    case 2:
    case 3: {
        // Key and flag are fetched in separate statements because the order in which function
        // arguments are evaluated is not fixed, and swapping them would exchange the two operands.
        const std::int16_t key = Int16Of(NextOperand());
        const bool start = Int16Of(NextOperand()) == 0;
        if (selector == 2)
            CarrierPayments(key, start);
        else
            RouteMemos(key, start);
        break;
    }
    case 4:
    case 6:
        // This operand is fetched but not used; the subscriber comes from the current row or the
        // control block.
        NextOperand();
        SubRecordOfSubscriber(selector == 6);
        break;
    case 7: PaymentsNewestFirst(Int32Of(NextOperand())); break;
    case 8: MemosOf(Int32Of(NextOperand())); break;
    default: break;
    }
}

// The operand is both input and output: its ZIP code is read into a string first, and the city
// name then overwrites it. A list entry with a null name is treated like a missing one and goes on
// to the fallback.
void ZipName()
{
    const TReportOperand zip = NextOperand();
    const std::string code = OperandText(zip);
    TVxFBDataSet& names = dmList->DataSet("ridsZip5DGName");
    if (names.Active())
        names.Close();
    if (names.SelectSQL.find(":FILTER_ZIP_5DIGIT") == std::string::npos)
        names.SelectSQL = "Select * From TBL_ZIP_5DIGIT_NAME Where ZIP_5DIGIT = :FILTER_ZIP_5DIGIT";
    names.ParamByName("FILTER_ZIP_5DIGIT").SetAsString(code);
    names.Open();
    const TVxFBValue name = names.Eof() ? TVxFBValue::Null() : names.FieldByName("NAME").Value();
    if (!name.IsNull()) {
        StoreOperandText(zip, name.AsString());
        return;
    }
    StoreOperandText(zip, ZipCityLookup ? ZipCityLookup(code) : PostalTablesCity(code));
}

// The subscribers of a route through their memos (selectors 1 and 2), of a
// carrier (3), one by its ID (4), or in bundle reports the subscribers of a
// carrier with the vacation packs apart (4 in kind 13).
void Address()
{
    const std::int16_t selector = Int16Of(NextOperand());
    if (GatheredRecordKind != 34)
        ClearArea(kAddressArea);
    const std::int16_t key = Int16Of(NextOperand());
    // The walk fetches its own start flag, so a branch that does not call it must fetch that
    // operand itself.
    const auto walk = [key](TRelationRows rows, const char* column, TLoader load) {
        const bool start = Int16Of(NextOperand()) == 0;
        if (start) {
            if (rows.Locate(column, key))
                TakeRow(rows, load);
        } else if (!rows.Eof() && rows.Is(column, key)) {
            TakeRow(rows, load);
        }
    };
    switch (selector) {
    case 1:
    case 2: walk(TRelationRows::Set(selector == 1 ? 3 : 8), "DELIVERY_ROUTE", LoadMemoRecord); break;
    case 3:
        if (GatheredRecordKind == 13 || GatheredRecordKind == 14)
            walk(TRelationRows::Set(4), GatheredRecordKind == 13 ? "NP_CARRIER_ID" : "SHOPPER_CARRIER_ID", nullptr);
        else
            NextOperand();
        break;
    case 4: {
        if (GatheredRecordKind != 13) {
            TRelationRows subscribers = OpenNamed("ridsAddress");
            // The subscriber's ID is the operand after the key, in the place where the walks have
            // their start flag; the key itself plays no part here.
            if (subscribers.Locate("ADDRESS_ID", Int32Of(NextOperand())))
                LoadAddressRecord(subscribers.Row());
            break;
        }
        const std::int32_t vacationRoute =
            ReadListNumber([] { return ConfigTree->List.Newspaper.VacationPackRoute.GetAsInt32(); });
        if (key != vacationRoute && key != 995) {
            walk(TRelationRows::Set(9), "NP_CARRIER_ID", nullptr);
            break;
        }
        TRelationRows packs = TRelationRows::Set(16);
        // The packs are walked without a key test: flag 0 goes back to the first row, and each
        // call takes the next one until the set ends.
        if (Int16Of(NextOperand()) == 0)
            packs.First();
        if (!packs.Eof())
            TakeRow(packs, nullptr);
        break;
    }
    default: break;
    }
}

// Finds the subscriber's transaction in the month and year of the given date. Rows are ordered
// newest first within a subscriber, so the first match is the latest of that month, and the loop
// can stop at the first row of another subscriber.
void IncomeOfMonth()
{
    NextOperand();
    FetchOperandPair();
    const TReportOperand date = X().Operand1;
    const std::int32_t addressID = Int32Of(X().Operand2);
    TRelationRows rows = TRelationRows::Named("ridsIncomeTran");
    if (!rows.Active())
        rows.OpenWith({"Select * From TBL_INCOME_TRANSACTION Order by Address_id, Transaction_date desc "});
    const std::string month = date.Address ? PackedDateSlashed(date.Address) : std::string(10, ' ');
    if (rows.Locate("ADDRESS_ID", addressID)) {
        for (; !rows.Eof() && rows.Is("ADDRESS_ID", addressID); rows.Next()) {
            const TVxFBValue when = rows.Value("TRANSACTION_DATE");
            const std::string text = when.IsNull() ? std::string(10, ' ') : PadDateText(DateToStrUS(when.AsDateTime()));
            // Compares characters 0-1 (month) and 6-9 (year) and ignores the day, so 03/15/2024
            // matches 03/31/2024. A null transaction date becomes blanks and matches only a blank
            // month and year.
            if (text.size() >= 10 && text.substr(0, 2) == month.substr(0, 2) && text.substr(6, 4) == month.substr(6, 4)) {
                LoadIncomeTransactionRecord(rows.Row());
                return;
            }
        }
    }
    ClearArea(kIncomeArea);
}

}  // namespace getrel

TGetRelState& GetRelState()
{
    static TGetRelState state;
    return state;
}

// Passing an empty function brings back the postal tables lookup, because ZipName tests whether
// one is set.
void SetZipCityLookup(TZipCityLookup lookup) { ZipCityLookup = std::move(lookup); }

void ExecuteGetRelCommand()
{
    // The file operand has to be fetched first; the chosen relation then fetches the operands that
    // follow it.
    FetchOperand();
    switch (X().Operand1.Type) {
    case kAuxAddress: getrel::AuxAddress(); break;
    case kFile2: getrel::ZipName(); break;
    case kAddress: getrel::Address(); break;
    case kDistrict: getrel::DistrictCodes(); break;
    case kCdra: getrel::Carrier(); break;
    case kCdraStat: getrel::CarrierStatistics(); break;
    case kRoute: getrel::RouteCodes(); break;
    case kInsert: getrel::Inserts(); break;
    case kIncome: getrel::IncomeOfMonth(); break;
    default: break;
    }
}
