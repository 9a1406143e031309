// The Get command: the next record of the run by the gathered record kind.
#include "reports/engine/records/ReportGet.h"

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/loaders/RecordLoaders.h"
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportOperands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/records/LabelLines.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/list/TPdmList.h"

#include <cmath>
#include <cstring>

namespace {

// Carries out the Get command: it loads the next record into the report's areas and memory fields.
// ExecuteGetCommand sends the messages file to LoadMessages, and other reads either to
// ReadLabelLine or to ReadNextRecord, followed by DeriveMemoryFields. ReadNextRecord takes the
// current row of the gathered query, lets ReadRow choose the loaders by GatheredRecordKind and
// then moves on, unless a reader has lowered AdvanceAfterGet to have the same row again. The
// end-of-file flags go up as soon as no row follows.
constexpr int kMessagesFile = 14, kPsHeaderFile = 29, kSecondLetterFile = 28, kThirdLetterFile = 30;
constexpr int kPrintTextFile = 5;
constexpr int kEndOfFileKind = 72, kEndOfFileFlags = 50;
constexpr int kNoSort = 26;
constexpr std::size_t kMessageLineSize = 97;
constexpr int kMessageLines = 360;

TReportExecute& X() { return ReportExecute; }

TPdmList& List()
{
    if (!dmList || !dmList->IsListOpen())
        throw EVxException("No list open");
    return *dmList;
}

// The dataset is left open, so later records search it again without another opening.
TVxFBDataSet& OpenDataSet(const char* name)
{
    TVxFBDataSet& data = List().DataSet(name);
    if (!data.Active())
        data.Open();
    return data;
}

// ---- the key of the gathered row ----

std::string Key(TVxFBQuery& rows)
{
    std::string key = rows.FieldByName("SORT_KEY").AsString();
    if (key.size() > 200)
        key.resize(200);
    return key;
}

// Characters a..b (from 1) of the key; blanks past its end.
std::string Part(const std::string& key, std::size_t a, std::size_t b)
{
    // Padding a copy lets the readers ask for fixed columns of a key that ends early.
    std::string padded = key;
    if (padded.size() < b)
        padded.resize(b, ' ');
    return padded.substr(a - 1, b - a + 1);
}

int IntOf(const std::string& text) { return StrictStrToInt(text); }
double NumberOf(const std::string& text) { return StrictStrToFloat(TrimBlanks(text)); }
// Takes the character's code less 48: "7" is 55 and gives 7, while a blank is 32 and gives -16.
int Digit(const std::string& key, std::size_t at) { return static_cast<unsigned char>(Part(key, at, at)[0]) - 48; }

void SetRmf2(int n, double value) { SetSymbolNumber("Rmf2", value, n); }
void SetRmf4(int n, int value) { SetSymbolNumber("Rmf4", value, n); }
void SetRmf3(int n, const std::string& text) { WriteAreaText(MemoryElement(63, n, 41), text, 40); }

// ---- Messages ----

std::uint8_t* MessageLineAddress(int line)
{
    // Message lines count from 0, each taking 97 bytes in the area.
    return ReportArea(kMessagesFile).data() + static_cast<std::size_t>(line) * kMessageLineSize;
}

bool CrLfBreak(const std::string& text)
{
    // Decides by which pair comes first; b and d are positions from 1, with 0 for not found.
    // "\r\n\r\n" has b = 1 and d = 2 and gives true, "\n\r\n" has d = 1 and b = 2 and gives false.
    // A text with neither pair gives true.
    const std::size_t crlf = text.find("\r\n"), lfcr = text.find("\n\r");
    const std::size_t b = crlf == std::string::npos ? 0 : crlf + 1, d = lfcr == std::string::npos ? 0 : lfcr + 1;
    return d == 0 || (b != 0 && b <= d);
}

void LoadMessages()
{
    TVxFBDataSet& messages = List().DataSet("ridsMssg");
    if (messages.Active())
        messages.Close();
    messages.SelectSQL = "Select * From TBL_MSG  Order by MSG_TYPE_ID, MSG_NO";
    messages.Open();
    // Closes the dataset on every way out, also when reading a message throws.
    struct Closer {
        TVxFBDataSet& Data;
        ~Closer() { Data.Close(); }
    } closer {messages};
    const std::span<std::uint8_t> area = ReportArea(kMessagesFile);
    std::fill(area.begin(), area.end(), std::uint8_t {0});
    // The first message that is not null settles the line break for the whole table; with none,
    // the preset "\r\n" does.
    std::string sample = "\r\n";
    for (messages.First(); !messages.Eof(); messages.Next())
        if (!messages.FieldByName("MSG").IsNull()) {
            sample = messages.FieldByName("MSG").AsString();
            break;
        }
    const bool crlf = CrLfBreak(sample);
    for (messages.First(); !messages.Eof(); messages.Next()) {
        const int type = messages.FieldByName("MSG_TYPE_ID").AsInteger();
        const int number = messages.FieldByName("MSG_NO").AsInteger();
        // Only 6 types of 6 messages have room: 36 slots of 10 lines make up the 360.
        if (type < 1 || type > 6 || number < 1 || number > 6)
            continue;
        LoadMessageSlot(messages.FieldByName("MSG").AsString(), ((type - 1) * 6 + (number - 1)) * 10, crlf);
    }
}

// ---- reading by kind ----

void LoadFromLocated(TVxFBDataSet& data, const char* key, const TVxFBValue& value, void (*load)(const TReportRow&),
                     int area)
{
    // A locate that finds nothing clears the area, never reads another row.
    if (!data.Locate(key, value)) {
        ClearArea(area);
        // Area 7 has state outside the area itself. The record number, the rate record and the
        // billing flag are reset with it, or they would still describe the previous address.
        if (area == 7) {
            WriteInt32(ControlField(ReportControlBlock::RecordID), 0);
            ClearRateRecord();
            X().HasBillAddress = false;
        }
        return;
    }
    load(TReportRow(data));
}

void ReadSubRecordThenAddress(TVxFBQuery& rows, const TReportRow& row)
{
    // The row carries both the subordinate record and its address. An unknown type returns before
    // either is loaded, so the areas keep what they had.
    switch (rows.FieldByName("RECORD_TYPE").AsInteger()) {
    case 1: LoadAltAddressRecord(row); break;
    case 2: LoadPaymentRecord(row); break;
    case 3: LoadMemoRecord(row); break;
    case 4: LoadBillAddressRecord(row); break;
    default: return;
    }
    LoadAddressRecord(row);
}

std::string PersonName(const TReportRow& row)
{
    std::string name;
    // A null part is left out together with its blank, and the name is held to 30 characters after
    // each step. "Dr", "Ann", "Lee" and a null suffix give "Dr Ann Lee " with the blank at the
    // end.
    const auto add = [&](const char* column, bool blank) {
        if (row.IsNull(column))
            return;
        name += TrimBlanks(row.Value(column).AsString());
        if (blank)
            name += ' ';
        if (name.size() > 30)
            name.resize(30);
    };
    add("Name_Prefix", true);
    add("Name_First", true);
    add("Name_Last", true);
    add("Name_Suffix", false);
    return name;
}

void ReadCarrier(TVxFBQuery& rows, const TReportRow& row)
{
    const TReportExecute& x = X();
    // The flags are tested in this order and the first one set decides; with none set, nothing is
    // loaded.
    if (x.RackRows) {
        LoadRackRecord(row);
    } else if (x.DealerRows) {
        LoadDealerRecord(row);
    } else if (x.ContractorRows) {
        LoadContractorRecord(row);
    } else if (x.RouteRows) {
        // The name starts empty and is stored in any case, so a route without a contractor does
        // not show the previous one's name in Rmf76.
        std::string name;
        const TVxFBValue& contractor = rows.FieldByName("CONTRACTOR_ID").Value();
        TVxFBDataSet& contractors = OpenDataSet("ridsContractor");
        if (!contractor.IsNull() && contractors.Locate("CONTRACTOR_ID", contractor)) {
            const TReportRow found(contractors);
            name = found.Value("Name_type_id").AsInteger() == 1
                       ? PersonName(found)
                       : TrimBlanks(found.Value("Name_Company").AsString()).substr(0, 30);
        }
        SetSymbolText("Rmf76", name);
        LoadDeliveryRouteRecord(row);
    }
}

void ReadCarrierWithStats(TVxFBQuery& rows)
{
    // One entry per record type: where to find the carrier and its statistics, which columns of
    // the row hold their keys, and which loaders fill the areas.
    struct TPair {
        int Type;
        const char *Carriers, *CarrierKey, *RowKey;
        void (*Carrier)(const TReportRow&);
        int CarrierArea;
        const char *Stats, *StatsKey, *StatsRowKey;
        void (*StatsLoad)(const TReportRow&);
    };
    // The statistics keys as the list's tables and TBL_SORT name them.
    static const TPair kPairs[] = {
        {2, "ridsAgents", "AGENT_ID", "AGENT_REC_ID", LoadDealerRecord, 9, "ridsAgentStats", "AGENT_STATS_ID",
         "AGENT_STATS_REC_ID", LoadDealerStatsRecord},
        {1, "ridsRacks", "RACK_ID", "RACK_REC_ID", LoadRackRecord, 9, "ridsRackStats", "RACK_STATS_ID",
         "RACK_STATS_REC_ID", LoadRackStatsRecord},
        {3, "ridsContractor", "CONTRACTOR_ID", "CONTRACTOR_REC_ID", LoadContractorRecord, 9, "ridsContractorStats",
         "CONTRACTOR_STATS_ID", "CONTRACTOR_STATS_REC_ID", LoadContractorChargeRecord},
        {4, "ridsDelRts", "DELIVERY_ROUTE_ID", "DELIVERY_ROUTE_REC_ID", LoadDeliveryRouteRecord, 9,
         "ridsDelRtStats", "DELIVERY_ROUTE_STATS_ID", "DELIVERY_ROUTE_STATS_REC_ID", LoadDeliveryRouteStatsRecord},
    };
    const int type = rows.FieldByName("RECORD_TYPE").AsInteger();
    for (const TPair& pair : kPairs) {
        if (pair.Type != type)
            continue;
        // Carrier and statistics are located separately, and each clears its own area when not
        // found. A carrier without statistics thus leaves area 9 filled and area 10 empty.
        LoadFromLocated(OpenDataSet(pair.Carriers), pair.CarrierKey, rows.FieldByName(pair.RowKey).Value(),
                        pair.Carrier, pair.CarrierArea);
        LoadFromLocated(OpenDataSet(pair.Stats), pair.StatsKey, rows.FieldByName(pair.StatsRowKey).Value(),
                        pair.StatsLoad, 10);
        return;
    }
}

void ReadStatsKey(const std::string& key)
{
    // The key is a row of fixed columns with one column between the fields, so these positions
    // must agree with the way the key was built.
    SetRmf2(1, NumberOf(Part(key, 1, 4)));
    SetRmf2(2, NumberOf(Part(key, 6, 10)));
    SetRmf4(1, IntOf(Part(key, 12, 12)));
    SetRmf3(1, Part(key, 14, 33));
    SetRmf3(2, Part(key, 35, 54));
    SetRmf2(3, NumberOf(Part(key, 56, 62)));
}

void ReadContractorMerge(TVxFBQuery& rows, const TReportRow& row)
{
    // Merges two queries, which must both come in ascending CONTRACTOR_ID order; on equal numbers
    // the second goes first. With 5 and 8 in the main query and 5 and 7 in the second, the order
    // is second 5, main 5, second 7, main 8.
    TVxFBQuery& second = GatheredQuery(2);
    if (second.Open() && !second.Eof() &&
        second.FieldByName("CONTRACTOR_ID").AsInt64() <= rows.FieldByName("CONTRACTOR_ID").AsInt64()) {
        const TReportRow other(second);
        LoadContractorRecord(other);
        LoadDeliveryRouteStatsRecord(other);
        second.Next();
        // The row came from the second query, which has already moved on; the main row has to stay
        // current for the next Get.
        X().AdvanceAfterGet = false;
        return;
    }
    LoadContractorChargeRecord(row);
    LoadContractorRecord(row);
}

// The district's tax on each term: price x rate, in ten-thousandths and
// then in cents, ties to even.
void ApplyDistrictTax()
{
    // The field holds only the decimals of the rate: "0625" becomes 0.0625.
    const double rate = NumberOf("0." + ReadAreaText(KindField(7, 63)));
    const int element = KindField(7, 19)[0];
    // The subscript counts from 0 while the element counts from 1, so element 3 gives 2; element 0
    // also gives 0. It is put back to 0 after the loop so that later readers of these fields are
    // not shifted.
    ReportFieldEntry(3, 25)->Subscript = static_cast<std::uint16_t>(element > 0 ? element - 1 : 0);
    for (int term = 1; term <= 4; ++term) {
        const std::uint16_t length = static_cast<std::uint16_t>(ReadInt16(KindField(3, 29, term)));
        std::uint8_t* tax = KindField(3, 31, term);
        // Terms without a length are passed over, and so are those whose stored tax is not above
        // zero; for the others that tax is replaced.
        if (length == 0 || Real6ToValue(tax) <= 0)
            continue;
        const double price = ReadDouble(KindField(3, 30, term));
        // A price of 19.95 at 0.0625 gives 12468.75, rounded to 12469 ten-thousandths; that is
        // 124.69 cents, rounded to 125 and stored as 1.25.
        const double tenThousandths = std::nearbyint(price * rate * 10000.0);
        StoreReal6(tax, std::nearbyint(tenThousandths / 100.0) / 100.0);
    }
    ReportFieldEntry(3, 25)->Subscript = 0;
}

void ReadRenewalNotice(TVxFBQuery& rows)
{
    TReportExecute& x = X();
    TVxFBDataSet& addresses = OpenDataSet("ridsAddress");
    LoadFromLocated(addresses, "ADDRESS_ID", rows.FieldByName("AGENT_REC_ID").Value(), LoadAddressRecord, 7);
    // LoadFromLocated lowers HasBillAddress when the address is not found, so area 4 is emptied in
    // that case too.
    if (addresses.Eof() || !x.HasBillAddress)
        ClearArea(4);
    else
        LoadBillAddressRecord(TReportRow(addresses));
    std::string key = Key(rows);
    // The key is lengthened to at least 35 characters so that key[16] below exists.
    key.resize(std::max<std::size_t>(key.size(), 35), ' ');
    // The type is saved first because SRPF overwrites this field with the message type further
    // down.
    x.NoticeTypeID = KindField(7, 41)[0];
    const bool srpf = CurrentReport && CurrentReport->ArchiveFileName == "SRPF";
    // SRPF keys have the message type in column 1 and the notice number in column 2; the other
    // reports have them in columns 15 and 16.
    x.NoticeNumber = Digit(key, srpf ? 2 : 16);
    x.NoticeMessageType = Digit(key, srpf ? 1 : 15);
    SetSymbolNumber("Rmf53", Digit(key, srpf ? 1 : 15));
    SetSymbolNumber("Rmf55", Digit(key, srpf ? 3 : 1));
    if (srpf)
        KindField(7, 41)[0] = static_cast<std::uint8_t>(x.NoticeMessageType);
    StoreDefaultAnswer(10, std::to_string(x.NoticeNumber));
    KindField(7, 42)[0] = static_cast<std::uint8_t>(x.NoticeNumber);
    // Something other than a blank in column 17 keeps the query on this row, so the next Get reads
    // it again.
    x.AdvanceAfterGet = key[16] == ' ';
    if (x.UseTaxDistricts)
        ApplyDistrictTax();
    SetRmf3(77, x.RateTermInWeeks ? "W" : "M");
}

void ReadRouteCount(TVxFBQuery& rows, int kind)
{
    const std::string key = Key(rows);
    // With answers 1 and 2 both given, the fields come from fixed columns of the key and the row's
    // own columns are not looked at.
    if (AnswerGiven(1) && AnswerGiven(2)) {
        SetRmf4(2, IntOf(TrimBlanks(Part(key, 58, 63))));
        SetRmf4(3, IntOf(TrimBlanks(Part(key, 67, 72))));
        SetRmf4(4, IntOf(TrimBlanks(Part(key, 31, 36))));
        SetRmf3(1, TrimBlanks(Part(key, 85, 89)));
        SetRmf3(2, TrimBlanks(Part(key, 93, 96)));
        SetRmf3(20, TrimBlanks(Part(key, 85, 89)));
        SetRmf3(33, "Section " + TrimBlanks(Part(key, 76, 81)));
        SetRmf3(34, "Container " + TrimBlanks(Part(key, 13, 18)));
        return;
    }
    const TReportRow row(rows);
    const auto overridden = [&] {
        // An override other than zero wins over DELSTATS_MAX.
        const std::int64_t over = row.Value("OVERRIDE").AsInt64();
        return over != 0 ? over : row.Value("DELSTATS_MAX").AsInt64();
    };
    const bool newspaperColumns = kind == 23 || X().NewspaperPresort;
    SetSymbolText("Gif13", row.Value(newspaperColumns ? "ZIP_5" : "ZIP_5DIGIT").AsString().substr(0, 5));
    SetSymbolText("Gif14", row.Value("CARRT").AsString().substr(0, 4));
    SetSymbolNumber("Gif15", static_cast<double>(newspaperColumns ? overridden()
                                                                   : row.Value("SATURATION_COUNT").AsInt64()));
    SetSymbolNumber("Gif53", kind == 23 ? 1 : 0);
    SetSymbolNumber("Gif54", kind == 23 ? 0 : 1);
    const TVxLines& lines = X().PostageInfoLines;
    // The postage lines are searched only when the row gave a count of zero, so a count from the
    // row is not replaced.
    if (SymbolNumber("Gif15") != 0 || lines.empty())
        return;
    const std::string zip = SymbolText("Gif13"), route = SymbolText("Gif14");
    const auto matches = [&](const std::string& line) {
        return Part(line, 144, 148) == Part(zip, 1, 5) && Part(line, 150, 153) == Part(route, 1, 4);
    };
    std::size_t i = 0;
    // Looks for a line that starts with "?" and has this ZIP and route. The loop also stops on the
    // last line without testing it, which is why the match is tested again below.
    while (i + 1 < lines.size() && !(lines[i].rfind('?', 0) == 0 && matches(lines[i])))
        ++i;
    if (!matches(lines[i]))
        return;
    const auto zeroBlanks = [](std::string text) {
        for (char& c : text)
            if (c == ' ')
                c = '0';
        return text;
    };
    const std::string& line = lines[i];
    // Column 581 chooses which of two five-digit counts applies. Blanks become zeros before the
    // conversion, so "   42" is read as "00042" and gives 42.
    SetSymbolNumber("Gif15", IntOf(zeroBlanks(Part(line, 581, 581) == "N" ? Part(line, 248, 252)
                                                                          : Part(line, 575, 579))));
}

void ReadInsertKey(TVxFBQuery& rows)
{
    const std::string key = Key(rows);
    // The key's first five columns go to the last field: Rmf4[1] takes columns 6 to 10, and so on
    // up to Rmf4[6], while Rmf4[7] takes 1 to 5.
    const std::size_t starts[] = {6, 11, 16, 21, 26, 31, 1};
    for (int n = 1; n <= 7; ++n)
        SetRmf4(n, IntOf(TrimBlanks(Part(key, starts[n - 1], starts[n - 1] + 4))));
}

void CopyAltAddressOverSubscriber()
{
    // Af5..Af25 from Axfa2..Axfa22, and the DP code and line of travel.
    for (int entry = 4; entry <= 25; ++entry) {
        if (entry == 15)
            continue;
        const FieldDescriptor* field = ReportFieldEntry(7, entry);
        // The size comes from the Address field, so the field copied from area 4 must be stored in
        // the same way. Entry 15 is left out and keeps the subscriber's value.
        std::memcpy(KindField(7, entry), KindField(4, entry), FieldStorageSize(*field));
    }
    // Here the two areas are one entry apart: 55 to 57 are filled from 56 to 58.
    for (int entry = 55; entry <= 57; ++entry)
        std::memcpy(KindField(7, entry), KindField(4, entry + 1), FieldStorageSize(*ReportFieldEntry(7, entry)));
}

void ReadHomeDelivery(TVxFBQuery& rows, const TReportRow& row)
{
    TReportExecute& x = X();
    LoadAddressRecord(row);
    SetRmf3(8, " ");
    // The pack route replaces the carrier only for a stop that is not extended, with extend type
    // 1, and only when such a route is set.
    const bool vacation = row.Value("STOP_FLAG").AsString() == "T" && row.Value("EXTEND").AsString() != "T" &&
                          row.Value("EXTEND_TYPE_ID").AsInt64() == 1 && x.VacationPackRoute != 0;
    if (vacation)
        WriteInt16(KindField(7, 20), static_cast<std::int16_t>(x.VacationPackRoute));
    const std::string sort = rows.FieldByName("REPORT_SORT").AsString();
    const char last = sort.empty() ? ' ' : sort.back();
    char mark = last;
    // A sort text ending in "*" or "A" has its mark in the last place. Any other ending is a
    // suffix with the mark before it, so "AS" gives mark "A" and suffix "S". The suffix "S" also
    // puts entries 24 and 25 over 20 and 21.
    if (last != '*' && last != 'A') {
        mark = sort.size() >= 2 ? sort[sort.size() - 2] : ' ';
        if (last == 'S') {
            SetRmf3(25, "S");
            std::memcpy(KindField(7, 20), KindField(7, 24), 2);
            std::memcpy(KindField(7, 21), KindField(7, 25), 2);
        } else {
            SetRmf3(25, " ");
        }
    }
    if (mark != 'A')
        return;
    LoadAltAddressRecord(row);
    // These values are saved before the copy, which overwrites entries 20 and 22, and the first
    // two are put back after it.
    const std::uint8_t status = KindField(7, 15)[0], shopper = KindField(7, 22)[0];
    const std::int16_t carrier = ReadInt16(KindField(7, 20));
    CopyAltAddressOverSubscriber();
    KindField(7, 15)[0] = status;
    KindField(7, 22)[0] = shopper;
    // An alternate address without a route of its own would lose the pack route, so the saved
    // route is restored.
    if (vacation && ReadInt16(KindField(7, 20)) == 0 && carrier != 0)
        WriteInt16(KindField(7, 20), carrier);
    SetRmf3(8, "A");
}

void ReadAbcCounts(TVxFBQuery& rows)
{
    std::string key = Key(rows);
    const std::string c = Part(key, 1, 1);
    SetRmf3(34, c);
    if (c == "A" || c == "B") {
        // The letter and the character after it are dropped, so the columns below count from the
        // third character of the key.
        key = key.size() > 2 ? key.substr(2) : std::string();
        const bool a = c == "A";
        // "A" and "B" hold the same fields in a different order: the ten-character text is in
        // columns 1 to 10 for "A" and 14 to 23 for "B". From column 25 on they agree.
        SetRmf3(3, Part(key, a ? 1 : 14, a ? 10 : 23));
        SetRmf2(32, NumberOf(Part(key, a ? 12 : 3, a ? 16 : 7)));
        SetRmf2(31, NumberOf(Part(key, a ? 18 : 9, a ? 21 : 12)));
        SetRmf4(1, IntOf(Part(key, a ? 23 : 1, a ? 23 : 1)));
        SetRmf3(1, Part(key, 25, 44));
        SetRmf3(2, Part(key, 46, 65));
        SetRmf2(33, NumberOf(Part(key, 67, 73)));
        SetRmf3(4, Part(key, 75, 84));
    } else if (c == "C") {
        TVxFBDataSet& zones = List().DataSet("ridsZone");
        // A dataset that was already open is only moved to its first row and stays open; one
        // opened here is closed again.
        const bool opened = !zones.Active();
        if (opened)
            zones.Open();
        else
            zones.First();
        std::string description;
        // Five fields are filled even with fewer zones. After the last zone its description is
        // repeated: three zones put the third one into Rmf3[23], [24] and [25].
        for (int n = 21; n <= 25; ++n) {
            if (!zones.Eof())
                description = zones.FieldByName("Description").AsString();
            SetRmf3(n, description);
            zones.Next();
        }
        if (opened)
            zones.Close();
    }
}

void ReadLastPayment(TVxFBQuery& rows, const TReportRow& row)
{
    LoadAddressRecord(row);
    // Emptied first, so an address without a payment does not show the previous one's.
    ClearArea(4);
    TVxFBQuery& second = GatheredQuery(2);
    if (!second.Open())
        return;
    const std::int64_t id = rows.FieldByName("ADDRESS_ID").AsInt64();
    // Both queries must be in ascending ADDRESS_ID order, because the second only moves forward.
    // With payments for 3, 5 and 9, address 5 passes over 3 and loads 5; address 7 then passes
    // over 5, stops at 9 and loads nothing.
    while (!second.Eof() && second.FieldByName("ADDRESS_ID").AsInt64() < id)
        second.Next();
    if (!second.Eof() && second.FieldByName("ADDRESS_ID").AsInt64() == id)
        LoadPaymentRecord(TReportRow(second));
}

void ReadRow(TVxFBQuery& rows)
{
    const TReportRow row(rows);
    // The kind chooses which areas are filled from the row. A kind not listed loads nothing,
    // though ReadNextRecord still moves on.
    switch (GatheredRecordKind) {
    case 3: LoadAddressRecord(row); break;
    case 4:
    case 6: ReadSubRecordThenAddress(rows, row); break;
    case 7: ReadCarrier(rows, row); break;
    case 8: ReadCarrierWithStats(rows); break;
    case 9: ReadStatsKey(Key(rows)); break;
    case 16: ReadContractorMerge(rows, row); break;
    case 17: ReadRenewalNotice(rows); break;
    case 18:
        LoadFromLocated(OpenDataSet("ridsAddress"), "ADDRESS_ID", rows.FieldByName("AGENT_REC_ID").Value(),
                        LoadAddressRecord, 7);
        SetRmf3(1, rows.FieldByName("RACK_REC_ID").IsNull() ? " " : "x");
        break;
    case 19:
    case 23: ReadRouteCount(rows, GatheredRecordKind); break;
    case 20: ReadInsertKey(rows); break;
    case 28:
        LoadAddressRecord(row);
        LoadPaymentRecord(row);
        LoadDeliveryRouteRecord(row);
        LoadContractorRecord(row);
        break;
    case 31:
    case 32: ReadHomeDelivery(rows, row); break;
    case 33: ReadAbcCounts(rows); break;
    case 34:
        LoadIncomeTransactionRecord(row);
        LoadAddressRecord(row);
        break;
    case 45: ReadLastPayment(rows, row); break;
    case 49:
        LoadFromLocated(OpenDataSet("ridsAddress"), "Address_ID", rows.FieldByName("Agent_REC_ID").Value(),
                        LoadAddressRecord, 7);
        LoadFromLocated(OpenDataSet("ridsMemos"), "Memo_ID", rows.FieldByName("Memo_REC_ID").Value(), LoadMemoRecord,
                        4);
        break;
    case 50: SetSymbolText("Rmf69", Key(rows)); break;
    default: break;
    }
}

void ReadNextRecord()
{
    TVxFBQuery& rows = GatheredQuery();
    if (!rows.Open()) {
        // Without a query there is nothing to read: the file ends at once,
        // so Repeat ... Until loops end.
        SetAllEndOfFile();
        return;
    }
    if (rows.Eof()) {
        SetAllEndOfFile();
        return;
    }
    // Raised again for each row, since a reader may have lowered it on the Get before.
    X().AdvanceAfterGet = true;
    ReadRow(rows);
    if (X().AdvanceAfterGet)
        rows.Next();
    // The next row is looked at right after loading, so the flags are already up while the program
    // works on the last record.
    if (rows.Eof())
        SetAllEndOfFile();
}

}  // namespace

TVxFBQuery& GatheredQuery(int number) { return List().Query("ibq_RFile" + std::to_string(number)); }

bool EndOfFile(int file) { return MemoryElement(kEndOfFileKind, file, 1)[0] != 0; }
void SetEndOfFile(int file, bool value) { MemoryElement(kEndOfFileKind, file, 1)[0] = value ? 1 : 0; }
void SetAllEndOfFile()
{
    // One gathered query can feed several files, so the flags of all 50 go up and the program may
    // test whichever it reads.
    for (int file = 1; file <= kEndOfFileFlags; ++file)
        SetEndOfFile(file, true);
}
void ClearEndOfFile()
{
    for (int file = 1; file <= kEndOfFileFlags; ++file)
        SetEndOfFile(file, false);
}

std::string MessageLine(int line) { return ReadAreaText(MessageLineAddress(line)); }

void LoadMessageSlot(const std::string& message, int first, bool crlfBreak)
{
    // A slot must lie wholly inside the 360 lines, so 350 is the last start accepted.
    if (first < 0 || first + 10 > kMessageLines)
        return;
    const std::string brk = crlfBreak ? "\r\n" : "\n\r";
    std::size_t position = 0;
    for (int i = 0; i < 10; ++i) {
        std::string piece;
        if (position <= message.size() && !message.empty()) {
            const std::size_t end = message.find(brk, position);
            piece = message.substr(position, end == std::string::npos ? std::string::npos : end - position);
            // After the last piece the position goes one past the size, which leaves the remaining
            // lines blank. "A\r\nB" gives "A", "B" and eight blank lines; pieces after the tenth
            // are dropped.
            position = end == std::string::npos ? message.size() + 1 : end + 2;
        }
        // A blank line is stored as one blank and not as an empty text.
        if (TrimBlanks(piece).empty())
            piece = " ";
        WriteAreaText(MessageLineAddress(first + i), piece, 96);
    }
}

void ExecuteGetCommand()
{
    // The operand is fetched before any test, so the program moves past it even when the command
    // then does nothing.
    FetchOperand();
    const int file = X().Operand1.Type;
    if (file == kSecondLetterFile || file == kThirdLetterFile)
        return;
    if (file == kPsHeaderFile) {
        ReportInformation("PostScript header file was to be read here. \r\n\r\nNot here now. ");
        return;
    }
    if (file == kMessagesFile) {
        LoadMessages();
        return;
    }
    if (GatheredRecordKind == kNoSort)
        return;
    // An "x" for the print text file makes the label lines the source in place of the gathered
    // query.
    if (X().FilesUsed[kPrintTextFile - 1] == 'x')
        ReadLabelLine();
    else if (!EndOfFile(1))
        ReadNextRecord();
    // Also runs when no further record was read, and then works from what the areas still hold.
    DeriveMemoryFields(file);
}
