// The address conversion: every subscriber record of qpaddr<code>.dat in use
// becomes a TBL_ADDRESS row keyed by its address number, and the
// converted-address marks tell the later conversions which subscribers exist.
#include "import/driver/TQP2Import.h"

#include "foundation/text/VxStrUtil.h"
#include "import/converters/ImportFieldRules.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/seams/VxStatusProgress.h"

namespace {

// A record whose name line equals this text counts as deleted, even when the integer at its start
// is zero.
constexpr const char* kDeletedName = "!@#$%^&*()_+";

// The user-defined field in use with its type, read from its slot.
void SetUserField(TImportDataSet& ds, int k, int type, const TQP2Record& r)
{
    // Slots are 13 bytes apart, so field 1 starts at 293, field 2 at 306 and field 8 at 384. A
    // text field fills its slot exactly: one length byte and up to 12 characters.
    const std::size_t slot = 293 + 13 * static_cast<std::size_t>(k - 1);
    const std::string column = "USER_DEFINED_" + std::to_string(k);
    // The type decides how the same 13 bytes are read, so the wrong type would turn the value into
    // nonsense without an error. A type outside 1 to 6 leaves the column unset.
    switch (type) {
    case 1: ds.SetString(column, ReadShortString(r, slot, 12)); break;
    case 2: {
        const TPackedDate date = ReadInt32(r, slot);
        // The text is cut to ten characters, the same width that is asked of the formatter, so
        // nothing after the date reaches the column.
        ds.SetString(column, FormatReportFieldValue(fmtDateYMD, &date, WidthDecimals(10, 0)).substr(0, 10));
        break;
    }
    case 3: ds.SetString(column, MoneyPicture(ReadDouble(r, slot))); break;
    case 4: {
        const double phone = ReadReal48(r, slot);
        // A zero or negative number means there is no phone to show, and the column stays unset.
        if (phone > 0) ds.SetString(column, PhonePicture(phone));
        break;
    }
    // Types 3 and 5 both end as money text but are stored differently: type 3 is an eight-byte
    // double, type 5 a six-byte Real48.
    case 5: ds.SetString(column, MoneyPicture(ReadReal48(r, slot))); break;
    case 6: ds.SetString(column, ReadByte(r, slot) != 0 ? "Y" : "N"); break;
    default: break;
    }
}

}  // namespace

// Makes one pass over the file and posts a row for each record that is kept. It must run before
// the auxiliary address conversion, which looks up State.AddressMap to decide whether a record's
// subscriber exists, and after the route map is filled, because the route columns are checked
// against it.
void TQP2Import::ConvertAddresses()
{
    ImportStatusDialog->AddProgress("Doing Address File");
    const std::string& folder = State.ImportDataFolder;
    const std::string& code = State.ImportListCode;
    // Read once before the loop, since the titles and types of the user-defined fields belong to
    // the list and apply to all of its address records.
    const TQP2Record listConfig =
        TQP2RecordFile::ReadFirstRecord(qp2::FileName(folder, "lcfg", code), qp2::kListConfigSize);
    TQP2RecordFile file(qp2::FileName(folder, "addr", code), qp2::kAddressSize);
    TQP2Record record;
    // The first record is read and passed over, so the second record in the file is address 1. A
    // file without even that record ends the conversion with an exception.
    if (!file.ReadNext(record)) throw EInOutError("I/O error: read beyond end of file (" + file.FileName() + ")");
    TQP2RecordFile auxiliary(qp2::FileName(folder, "axad", code), qp2::kAuxAddressSize);
    const bool taxSwitch = ReadByte(State.GeneralInfoRecord, qp2::kTaxDistrictFlagOffset) != 0;

    std::int64_t records = 0, converted = 0, deleted = 0;
    // Writes the counts from its destructor, so the log gets them after a normal end, a cancel or
    // an exception alike. It holds references to the counters, which are declared before it and so
    // outlive it.
    struct TCountsLine {
        TQP2Import& import;
        std::int64_t& converted;
        std::int64_t& deleted;
        ~TCountsLine()
        {
            import.ConversionLog.WriteLine("Address counts: " + std::to_string(converted) +
                                           "    Deleted Address counts: " + std::to_string(deleted) + "\r\n");
        }
    } countsLine {*this, converted, deleted};

    TImportDataSet& ds = dmImport().DataSet("idsAddress");
    // Cancel is tested before the next read, so a record that has been started is finished. Rows
    // posted and marks set before the cancel remain.
    while (!CancelRequested() && file.ReadNext(record)) {
        // The number is taken before the deleted test, so a deleted record uses up its number. If
        // record 2 is deleted, the next one is still address 3, and auxiliary records that refer
        // to 3 find the right subscriber.
        const std::int64_t n = ++records;
        CountLine("Address File count: ", n);
        const std::string nameLine = ReadShortString(record, 5, 30);
        const std::string number = std::to_string(n);
        // Any one of three signs makes a record deleted: a nonzero integer at its start, the
        // special name, or blanks in all of name, first address line, city, state and zip. The
        // second name, second address line and country are not looked at, so a record holding only
        // those is dropped too.
        if (ReadInt32(record, 0) != 0 || nameLine == kDeletedName ||
            (TrimBlanks(nameLine).empty() && TrimBlanks(ReadShortString(record, 67, 30)).empty() &&
             TrimBlanks(ReadShortString(record, 129, 20)).empty() && TrimBlanks(ReadShortString(record, 150, 2)).empty() &&
             TrimBlanks(ReadShortString(record, 153, 10)).empty())) {
            // The number is left unmarked here, which makes the auxiliary conversion drop this
            // subscriber's records as well.
            ++deleted;
            continue;
        }
        auto log = [this](const std::string& line) { ConversionLog.WriteLine(line); };
        // A route is written only when the carrier conversion created it.
        auto routeTest = [&](const char* column, std::size_t offset, const std::string& prefix, const std::string& label) {
            const int route = ReadUInt16(record, offset);
            // An unknown route costs only its own column and a log line; the address row is still
            // posted.
            if (!SetKnownRoute(ds, State.RouteMap, column, route))
                log(prefix + number + label + std::to_string(route) + "  Not Found");
        };
        // There are three outcomes: a date that cannot be converted is logged, a positive one is
        // stored, and a zero or negative one that passes the conversion leaves the column unset
        // without a log line.
        auto dateColumn = [&](const char* column, std::size_t offset, const std::string& label) {
            const std::int32_t packed = ReadInt32(record, offset);
            std::string text;
            TDateTime date = 0;
            const bool ok = PackedDateToDate(packed, text, date, true);
            if (!ok) log("Address No: " + number + label + text);
            else if (packed > 0) ds.SetDate(column, date);
        };

        ds.Append();
        // Both flags start as false; the auxiliary conversion sets them to true when it finds an
        // alternate or billing address for this row.
        ds.SetFlag("ALT_RECORD", false);
        ds.SetFlag("BILL_RECORD", false);
        ds.SetInteger("ADDRESS_ID", n);
        const int nameType = NameTypeOrOne(ReadByte(record, 4));
        ds.SetInteger("NAME_TYPE_ID", nameType);
        SetNameParts(ds, nameType, nameLine);
        SetPrintableText(ds, "NAME2", ReadShortString(record, 36, 30));
        const std::string addr1 = ReadShortString(record, 67, 30), addr2 = ReadShortString(record, 98, 30);
        SetPrintableText(ds, "ADDR1", addr1);
        SetPrintableText(ds, "ADDR2", addr2);
        // The LCI address columns start as copies of the two address lines, since this record is
        // read for no separate LCI address text.
        for (const char* column : {"LCI_NP_ADDR1", "LCI_SHOPPER_ADDR1"}) ds.SetString(column, BlankNonPrintable(addr1));
        for (const char* column : {"LCI_NP_ADDR2", "LCI_SHOPPER_ADDR2"}) ds.SetString(column, BlankNonPrintable(addr2));
        SetPrintableText(ds, "CITY", ReadShortString(record, 129, 20));
        SetPrintableText(ds, "STATE", ReadShortString(record, 150, 2));
        SetPrintableText(ds, "ZIP", ReadShortString(record, 153, 10));
        SetPrintableText(ds, "COUNTRY", ReadShortString(record, 164, 15));
        ds.SetString("CARRT", ReadShortString(record, 180, 4));
        ds.SetInteger("CARRT_SEQ", ReadInt16(record, 185));
        ds.SetFlag("INCOUNTY_FLAG", ReadByte(record, 187) != 0);
        if (const double phone = ReadReal48(record, 188); phone > 0) ds.SetString("PHONE", PhonePicture(phone));
        ds.SetInteger("NP_STATUS_ID", ReadByte(record, 194));
        ds.SetInteger("NP_PAY_TYPE_ID", ReadByte(record, 195));
        ds.SetInteger("NP_DELIVERED_BY_ID", ReadByte(record, 196));
        ds.SetInteger("ABC_ZONE_CODE", ZoneOrOne(ReadByte(record, 197)));
        const int rate = ReadByte(record, 198);
        ds.SetInteger("RATE_ID", rate);
        // A zero rate is reported but still stored as 0, and the row is kept.
        if (rate == 0) log("Address no: " + number + "    Rate is Zero - Assigned to rate: 0");
        routeTest("NP_CARRIER_ID", 199, "Address no: ", "    NP Route: ");
        ds.SetInteger("NP_CARRIER_SEQ", ReadInt16(record, 201));
        ds.SetInteger("SHOPPER_STATUS_ID", ReadByte(record, 203));
        ds.SetInteger("SHOPPER_DELIVERED_BY_ID", ReadByte(record, 204));
        routeTest("SHOPPER_CARRIER_ID", 205, "Address no: ", "    SHOPPER Route: ");
        ds.SetInteger("SHOPPER_CARRIER_SEQ", ReadInt16(record, 207));
        // The stored field may hold three characters, but only the first two are kept: "123"
        // becomes "12".
        ds.SetString("DP_CODE", ReadShortString(record, 209, 3).substr(0, 2));
        const std::string lotNumber = ReadShortString(record, 213, 4);
        const char lotDirection = static_cast<char>(ReadByte(record, 218));
        // Number and direction are written together or not at all, so a row never gets one without
        // the other from here.
        if (KeepLineOfTravel(lotNumber, lotDirection)) {
            ds.SetString("LOT_NO", lotNumber);
            ds.SetString("LOT_CODE", std::string(1, lotDirection));
        }
        if (taxSwitch) {
            ds.SetString("TAX_DISTRICT", ReadShortString(record, 242, 5));
            const std::string digits = ReadShortString(record, 248, 6);
            ds.SetDouble("TAX_AMOUNT", TaxAmount("0", digits, "Address No: " + number, log));
        } else {
            // With the switch off the tax columns get an empty text and zero instead of being left
            // unset.
            ds.SetString("TAX_DISTRICT", "");
            ds.SetDouble("TAX_AMOUNT", 0);
        }
        ds.SetInteger("PA_FLAG_ID", ReadByte(record, 219));
        dateColumn("RENEWAL_DATE", 220, "    Renewal Date Error: ");
        dateColumn("START_DATE", 224, "    Start Date Error: ");
        dateColumn("STOP_DATE", 228, "    Stop Date Error: ");
        const std::uint32_t codes = static_cast<std::uint32_t>(ReadInt32(record, 232));
        // Bit 0 goes to ADDRESS_CODE_1 and bit 29 to ADDRESS_CODE_30; the top two bits are
        // ignored. A stored 5, binary 101, sets codes 1 and 3 and clears the rest.
        for (int c = 0; c < 30; ++c) ds.SetFlag("ADDRESS_CODE_" + std::to_string(c + 1), (codes >> c) & 1u);
        ds.SetInteger("FIRM_COUNT", ReadInt16(record, 236));
        ds.SetInteger("GIFT_FROM", ReadInt32(record, 238));
        ds.SetInteger("LCI_NP_PAY_TYPE_ID", ReadByte(record, 255));
        ds.SetFlag("LCI_NP_STOP_FLAG", ReadByte(record, 256) != 0);
        ds.SetInteger("LCI_NP_PA_FLAG_ID", ReadByte(record, 257));
        ds.SetFlag("LCI_SHOPPER_STOP_FLAG", ReadByte(record, 258) != 0);
        ds.SetInteger("LCI_SHOPPER_PA_FLAG_ID", ReadByte(record, 259));
        ds.SetInteger("LCI_NP_STATUS_ID", ReadByte(record, 260));
        ds.SetInteger("LCI_NP_DELIVERED_BY_ID", ReadByte(record, 261));
        routeTest("LCI_NP_CARRIER_ID", 262, "Address No: ", "    NP LCI Route: ");
        ds.SetInteger("LCI_SHOPPER_STATUS_ID", ReadByte(record, 264));
        ds.SetInteger("LCI_SHOPPER_DELIVERED_BY_ID", ReadByte(record, 265));
        routeTest("LCI_SHOPPER_CARRIER_ID", 266, "Address No: ", "    SHOPPER LCI Route: ");
        const int extendType = ReadByte(record, 276);
        // Zero is replaced by 1, so the column never receives a zero from this conversion.
        ds.SetInteger("EXTEND_TYPE_ID", extendType == 0 ? 1 : extendType);
        dateColumn("INITIAL_START_DATE", 285, "    Initial Start Date Error: ");
        ds.SetInteger("NOTICE_TYPE_ID", ReadByte(record, 289));
        ds.SetFlag("STOP_FLAG", ReadByte(record, 291) != 0);
        ds.SetFlag("EXTEND", ReadByte(record, 292) != 0);
        // A field is in use when the first byte of its title in the list configuration is not
        // zero. Fields without a title are skipped, whatever bytes the address record holds in
        // their slots. The title and type come from the configuration, the value from the address
        // record.
        for (int k = 1; k <= 8; ++k) {
            const std::size_t title = qp2::kUserFieldTitleOffset + qp2::kUserFieldTitleSize * static_cast<std::size_t>(k - 1);
            if (ReadByte(listConfig, title) != 0)
                SetUserField(ds, k, ReadByte(listConfig, qp2::kUserFieldTypeOffset + static_cast<std::size_t>(k - 1)), record);
        }
        ds.Post();
        ++converted;
        // The mark is set only after the post has succeeded. Set earlier, it would let the
        // auxiliary conversion edit a row that may not exist.
        State.AddressMap.Mark(n, 'X');
    }
}
