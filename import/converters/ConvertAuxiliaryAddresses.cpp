// The auxiliary address conversion: alternate and billing addresses of
// qpaxad<code>.dat onto their subscriber's TBL_ADDRESS row, payments into
// TBL_PAYMENT and memos into TBL_MEMO. Records of subscribers the address
// conversion did not bring over are dropped and logged; old payments and
// memos (on or before 1 January 2000) are dropped without a word.
#include "import/driver/TQP2Import.h"

#include "foundation/text/VxStrUtil.h"
#include "import/converters/ImportFieldRules.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "session/seams/VxStatusProgress.h"

namespace {

// The values are those stored in byte 9 of the record. They must stay consecutive, because the
// loop checks them as a range from akAlternate to akBilling.
enum TAuxKind { akAlternate = 1, akPayment = 2, akMemo = 3, akBilling = 4 };

// The text is read at the full 255 characters and the stored length is checked separately, so a
// field whose length byte exceeds its width is refused instead of being cut. A length byte of 35
// in a 30-wide field makes it unusable, even if its first 30 characters look fine.
bool Usable(const TQP2Record& r, std::size_t offset, std::size_t width)
{
    return !TrimBlanks(ReadShortString(r, offset, 255)).empty() && ShortStringLength(r, offset) <= width;
}

// Looks only at the text within the width and does not test the stored length, so an overlong
// field with visible text is not empty here although Usable refuses it.
bool EmptyLine(const TQP2Record& r, std::size_t offset, std::size_t width)
{
    return TrimBlanks(ReadShortString(r, offset, width)).empty();
}

}  // namespace

// Makes one pass over the file and branches on the kind of each record. Alternate and billing
// addresses edit a row that the address conversion has posted, while payments and memos append
// rows of their own. State.AddressMap must already be filled, or every record of the four kinds
// would be dropped for want of a master.
void TQP2Import::ConvertAuxiliaryAddresses()
{
    ImportStatusDialog->AddProgress("Doing Auxiliary Address File");
    TQP2RecordFile file(qp2::FileName(State.ImportDataFolder, "axad", State.ImportListCode), qp2::kAuxAddressSize);
    TQP2Record record;
    // The first record is passed over, as in the address file; a file without it ends the
    // conversion with an exception before anything is written.
    if (!file.ReadNext(record)) throw EInOutError("I/O error: read beyond end of file (" + file.FileName() + ")");

    std::int64_t records = 0, alternates = 0, payments = 0, memos = 0, billings = 0;
    // Its destructor commits, closes the file and logs the counts on every way out of the method.
    // Rows posted before a cancel or an exception are therefore committed too. It must be declared
    // after the file and the counters it refers to, so that they still exist when it runs.
    struct TClosing {
        TQP2Import& import;
        TQP2RecordFile& file;
        std::int64_t *records, *alternates, *payments, *memos, *billings;
        ~TClosing()
        {
            // An exception leaving a destructor would terminate the program, so a failed commit
            // becomes a log line, and the file is still closed and the counts still written.
            try {
                import.dmImport().ibtImport.CommitRetaining();
            } catch (const std::exception& e) {
                import.ConversionLog.WriteLine(e.what());
            }
            file.Close();
            import.ConversionLog.WriteLine(
                "Alternate Address counts: " + std::to_string(*alternates) + "    Payment counts: " +
                std::to_string(*payments) + "    Memo counts: " + std::to_string(*memos) +
                "    Billing Address counts: " + std::to_string(*billings) + "    Total Count: " +
                std::to_string(*records) + "\r\n");
        }
    } closing {*this, file, &records, &alternates, &payments, &memos, &billings};

    TImportDataSet& addresses = dmImport().DataSet("idsAddress");
    TImportDataSet& paymentRows = dmImport().DataSet("idsPayments");
    TImportDataSet& memoRows = dmImport().DataSet("idsMemo");
    auto log = [this](const std::string& line) { ConversionLog.WriteLine(line); };

    while (!CancelRequested() && file.ReadNext(record)) {
        // Counts every record after the first, including those dropped below, so the number that
        // payment and billing log lines carry gives the record's position in the file.
        ++records;
        CountLine("Auxiliary Address File count: ", records);
        const int kind = ReadByte(record, 9);
        // Records with a nonzero integer at the start or a kind outside 1 to 4 are passed over
        // without a log line; they show only in the total count.
        if (ReadInt32(record, 0) != 0 || kind < akAlternate || kind > akBilling) continue;
        const std::int32_t address = ReadInt32(record, 4);
        const std::string number = std::to_string(address);
        const std::string count = std::to_string(records);
        // Address numbers beyond the marks have no master record.
        const bool master = State.AddressMap.IsMarked(address);

        if (kind == akAlternate) {
            if (!master) {
                log("Aux Address - Address No: " + number + "     Alternate Address Record with no Master Record");
                continue;
            }
            // One usable field of the four is enough to keep the record. It is dropped only when
            // each of them is blank or too long for its width.
            if (!Usable(record, 41, 30) && !Usable(record, 72, 30) && !Usable(record, 103, 20) && !Usable(record, 124, 2)) {
                log("Aux Address - Address no: " + number + "    no address info so record dropped");
                continue;
            }
            // Opens the subscriber's existing row by its address number, which is why the master
            // test has to come first. If a subscriber has two alternate records, the later one
            // writes over the columns of the earlier one, and both are counted.
            addresses.EditKey(TVxFBValue::FromInt(address));
            addresses.SetFlag("ALT_RECORD", true);
            SetAuxiliaryAddressLines(addresses, "ALT_", record);
            addresses.SetInteger("ALT_CARRT_SEQ", ReadInt16(record, 159));
            addresses.SetFlag("ALT_INCOUNTY_FLAG", ReadByte(record, 161) != 0);
            if (const double phone = ReadReal48(record, 162); phone > 0)
                addresses.SetString("ALT_PHONE", PhonePicture(phone));
            addresses.SetInteger("ALT_NP_PAY_TYPE_ID", ReadByte(record, 169));
            addresses.SetInteger("ALT_NP_DELIVERED_BY_ID", ReadByte(record, 170));
            addresses.SetInteger("ALT_ABC_ZONE_CODE", ZoneOrOne(ReadByte(record, 171)));
            const int rate = ReadByte(record, 172);
            addresses.SetInteger("ALT_RATE_ID", rate);
            if (rate == 0) log("Address no: " + number + "    Rate is Zero - Assigned to rate: 0");
            // As for the main address, an unknown route is logged and the rest of the row is still
            // posted.
            auto routeTest = [&](const char* column, std::size_t offset, const std::string& label) {
                const int route = ReadUInt16(record, offset);
                if (!SetKnownRoute(addresses, State.RouteMap, column, route))
                    log("Aux Address - Address No: " + number + label + std::to_string(route) + "  Not Found");
            };
            routeTest("ALT_NP_CARRIER_ID", 173, "    ALT NP Route: ");
            addresses.SetInteger("ALT_NP_CARRIER_SEQ", ReadInt16(record, 175));
            addresses.SetInteger("ALT_SHOPPER_STATUS_ID", ReadByte(record, 177));
            addresses.SetInteger("ALT_SHOPPER_DELIVERED_BY_ID", ReadByte(record, 178));
            routeTest("ALT_SHOPPER_CARRIER_ID", 179, "    ALT SHOPPER Route: ");
            addresses.SetInteger("ALT_SHOPPER_CARRIER_SEQ", ReadInt16(record, 181));
            addresses.SetString("ALT_DP_CODE", ReadShortString(record, 183, 3));
            const std::string lotNumber = ReadShortString(record, 187, 4);
            const char lotDirection = static_cast<char>(ReadByte(record, 192));
            // As with the main address, number and direction are stored as a pair or both left
            // out.
            if (KeepLineOfTravel(lotNumber, lotDirection)) {
                addresses.SetString("ALT_LOT_NO", lotNumber);
                addresses.SetString("ALT_LOT_CODE", std::string(1, lotDirection));
            }
            if (State.UseTaxDistricts) {
                addresses.SetString("ALT_TAX_DISTRICT", ReadShortString(record, 193, 5));
                // The digits are the fraction.
                addresses.SetDouble("ALT_TAX_AMOUNT", TaxAmount("0.", ReadShortString(record, 199, 6),
                                                                "Aux Address - Address No: " + number, log));
            } else {
                addresses.SetString("ALT_TAX_DISTRICT", "");
                addresses.SetDouble("ALT_TAX_AMOUNT", 0);
            }
            addresses.Post();
            ++alternates;
        } else if (kind == akPayment) {
            // The packed dates are compared as plain integers, which relies on a later date having
            // a larger packed value. A date equal to the cut-off counts as old.
            const std::int32_t transactionDate = ReadInt32(record, 14);
            const bool old = transactionDate <= kQP2CutOffDate;
            if (!master || old) {
                // Only a recent payment without a master is logged. One that is old as well goes
                // without a line, since it would have been dropped anyway.
                if (!old)
                    log("Payment - Address No: " + number + "     Payment Record with no Master Record" + "  " + count);
                continue;
            }
            const int code = ReadByte(record, 18);
            // These four codes are known but not brought over, so they are skipped without a log
            // line. They must be tested before the next check, which would report them as bad.
            if (code == 32 || code == 33 || code == 36 || code == 37) continue;
            // Accepted are 1 to 31, 34 and 35. A code of 0 or 38, for example, is logged and its
            // payment dropped.
            if (!((code >= 1 && code <= 31) || code == 34 || code == 35)) {
                log("Payment - Address no: " + number + "   Bad payment code - " + std::to_string(code) + "  " + count);
                continue;
            }
            auto dateColumn = [&](const char* column, std::size_t offset, const std::string& prefix,
                                  const std::string& label) {
                std::string text;
                TDateTime date = 0;
                // The result of the conversion alone decides: the date is stored, or a line with
                // the record's position is logged and the column left unset. Unlike in the address
                // conversion, a zero date is not singled out here. The payment is posted either
                // way.
                if (PackedDateToDate(ReadInt32(record, offset), text, date, false)) paymentRows.SetDate(column, date);
                else log(prefix + number + label + text + "  " + count);
            };
            const std::string prefix = "Payment - Address No: ";
            paymentRows.Append();
            paymentRows.SetInteger("ADDRESS_ID", address);
            dateColumn("DATE_FILED", 10, prefix, "    Payment File Date Error: ");
            dateColumn("TRANSACTION_DATE", 14, "Address No: ", "    Transaction Date Error: ");
            paymentRows.SetInteger("PAYMENT_CODE_ID", code);
            paymentRows.SetString("DESCRIPTION", ReadShortString(record, 19, 20));
            // Which fields are read from here on depends on the code, and columns that do not
            // belong to it stay unset. Code 1 adds only the set date to the common columns.
            if (code == 1) dateColumn("SET_DATE", 59, prefix, "    Set Date Error: ");
            // Codes 2 to 30 carry the receipt, the money amounts and the term. A payment of code
            // 31 gets none of these, only its dates and extend type.
            if (code >= 2 && code <= 30) {
                paymentRows.SetString("CHECK_RECEIPT", ReadShortString(record, 40, 10));
                paymentRows.SetCurrency("AMOUNT", DoubleAmount(record, 51));
                paymentRows.SetCurrency("DISCOUNT", DoubleAmount(record, 66));
                paymentRows.SetCurrency("TAX", DoubleAmount(record, 74));
                paymentRows.SetCurrency("INCOME", DoubleAmount(record, 82));
                paymentRows.SetCurrency("TIP", DoubleAmount(record, 90));
                paymentRows.SetInteger("PAYMENT_TERM", ReadInt16(record, 98));
                paymentRows.SetCurrency("CARRIER_CREDIT", DoubleAmount(record, 110));
                // With tax districts off the two columns are left unset, where the address rows
                // get an empty text and zero.
                if (State.UseTaxDistricts) {
                    paymentRows.SetString("TAX_DISTRICT", ReadShortString(record, 123, 5));
                    paymentRows.SetDouble("TAX_AMOUNT", TaxAmount("0", ReadShortString(record, 129, 6),
                                                                  "Payment - Address No: " + number, log));
                }
            }
            if (code == 31) {
                dateColumn("RESTART_DATE", 100, prefix, "    Restart Date Error: ");
                dateColumn("INCOME_DATE", 105, prefix, "    Income Date Error: ");
                paymentRows.SetInteger("EXTEND_TYPE", ReadByte(record, 109));
            }
            // Code 34 takes only the term, from the same place in the record as codes 2 to 30.
            if (code == 34) paymentRows.SetInteger("PAYMENT_TERM", ReadInt16(record, 98));
            // Code 35 takes the amount and income from the same offsets as codes 2 to 30, but no
            // discount, tax or tip.
            if (code == 35) {
                paymentRows.SetCurrency("AMOUNT", DoubleAmount(record, 51));
                paymentRows.SetCurrency("INCOME", DoubleAmount(record, 82));
                dateColumn("RESTART_DATE", 100, prefix, "    Restart Date Error: ");
            }
            dateColumn("INCOME_DATE", 105, prefix, "    Income Date Error: ");
            paymentRows.SetString("INITIALS", ReadShortString(record, 63, 2));
            paymentRows.SetFlag("DELETED", ReadByte(record, 104) != 0);
            paymentRows.SetFlag("AGED_FLAG", ReadByte(record, 118) != 0);
            paymentRows.SetInteger("PAY_TIME", ReadInt32(record, 119));
            paymentRows.Post();
            ++payments;
        } else if (kind == akMemo) {
            const std::int32_t memoDate = ReadInt32(record, 13);
            const bool old = memoDate <= kQP2CutOffDate;
            const int memoType = ReadByte(record, 12);
            // The cut-off applies only to memo types 0 and 1; a memo of type 2 or above is kept
            // whatever its date. A type 1 memo dated on the cut-off is dropped, a type 3 memo of
            // the same date is kept if its subscriber exists.
            if (!(master && (memoType > 1 || !old))) {
                // A memo that is not old can only get here for lack of a master, so the message is
                // right. An old one is dropped without a line, even if the master was what it
                // lacked.
                if (!old) log("Memo - Address No: " + number + "     Memo Record with no Master Record");
                continue;
            }
            memoRows.Append();
            memoRows.SetInteger("ADDRESS_ID", address);
            memoRows.SetInteger("RECORD_PART", ReadByte(record, 8));
            const int route = ReadUInt16(record, 10);
            // A route of 1000 or more is logged and left unset, but the memo is still posted. The
            // number is not checked against the route map, so 999 is stored even if no such route
            // was converted.
            if (route < 1000) memoRows.SetInteger("DELIVERY_ROUTE", route);
            else log("Memo - Address No: " + number + "    Delivery Route Error: " + std::to_string(route));
            memoRows.SetInteger("MEMO_TYPE", memoType);
            std::string text;
            TDateTime date = 0;
            // A memo whose date cannot be converted is kept without a date, and the log shows the
            // text of the bad one.
            if (PackedDateToDate(memoDate, text, date, false)) memoRows.SetDate("MEMO_DATE", date);
            else log("Memo - Address No: " + number + "    Memo Date Error: " + text);
            SetPrintableText(memoRows, "LINE1", ReadShortString(record, 17, 40));
            SetPrintableText(memoRows, "LINE2", ReadShortString(record, 58, 40));
            SetPrintableText(memoRows, "LINE3", ReadShortString(record, 99, 40));
            memoRows.SetInteger("START_STOP_REASON", ReadByte(record, 140));
            memoRows.SetFlag("USE_ALT_ADDRESS", ReadByte(record, 141) != 0);
            memoRows.Post();
            ++memos;
        } else {
            if (!master) {
                log("Billing Address - Address No: " + number + "     Billing Address Record with no Master Record" +
                    "   " + count);
                continue;
            }
            // Dropped only when all four fields are blank. The length is not tested as it is for
            // alternates, so a field with visible text but an overlong length byte keeps this
            // record.
            if (EmptyLine(record, 41, 30) && EmptyLine(record, 72, 30) && EmptyLine(record, 103, 20) &&
                EmptyLine(record, 124, 2)) {
                log("Billing Address - Address no: " + number + "    no address info so record dropped");
                ++billings;
                continue;
            }
            // Edits the subscriber's row as the alternate branch does, but under the BILL_ prefix,
            // so one row can hold both an alternate and a billing address.
            addresses.EditKey(TVxFBValue::FromInt(address));
            addresses.SetFlag("BILL_RECORD", true);
            SetAuxiliaryAddressLines(addresses, "BILL_", record);
            addresses.SetInteger("BILL_CARRT_SEQ", ReadUInt16(record, 159));
            // The phone follows directly after the two-byte sequence here. In an alternate record
            // the in-county byte lies between them and the phone starts at 162, so the offsets of
            // the two kinds cannot be shared from this point on.
            if (const double phone = ReadReal48(record, 161); phone > 0)
                addresses.SetString("BILL_PHONE", PhonePicture(phone));
            addresses.Post();
            ++billings;
        }
    }
}
