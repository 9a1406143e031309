// The record loaders on rows of a real sample list: the legacy name, the
// address codes, tax texts, packed dates, the subscriber's rate, the
// sub-records of Aux-address and the carrier areas.
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/loaders/RecordLoaders.h"
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/tests/ReportListFixture.h"
#include "reports/engine/values/Real6.h"
#include "foundation/text/VxDateTime.h"
#include "reports/engine/values/ReportFields.h"

#include <algorithm>

#include <cstring>

namespace reporttest {
namespace {

// Area 7 holds the subscriber; area 9 holds the route or contractor that was loaded last.
std::string AddressText(int entry) { return ReadAreaText(KindField(7, entry)); }
std::string CdraText(int entry) { return ReadAreaText(KindField(9, entry)); }

class RecordLoadersTest : public ReportListTest {
protected:
    // The first sample subscriber with its columns changed by `set`.
    void LoadSubscriber(const std::string& set, int id = 1)
    {
        // The update stays in the list, so columns that a later call on the same subscriber does
        // not name keep their values.
        if (!set.empty())
            Exec("update TBL_ADDRESS set " + set + " where ADDRESS_ID = " + std::to_string(id));
        auto row = Row("select * from TBL_ADDRESS where ADDRESS_ID = " + std::to_string(id));
        LoadAddressRecord(TReportRow(*row));
    }
};

TEST_F(RecordLoadersTest, NameTextsCarryTheLegacyMarkers)
{
    // 0x10 follows the prefix even when no name comes after it, 0xF9 stands between first and last
    // name, and 0x11 precedes the suffix. The long name is cut at 30 characters: 20 of the first
    // name, 1 marker and 9 of Smithsonian. The literal before Acme is split because its A and c
    // would be read as further hex digits.
    struct TCase {
        const char* Set;
        const char* Name;
    } cases[] = {
        {"NAME_TYPE_ID = 1, NAME_PREFIX = 'Dr.', NAME_FIRST = 'John', NAME_LAST = 'Smith', NAME_SUFFIX = 'Jr.'",
         "Dr.\x10John\xF9Smith\x11Jr."},
        {"NAME_TYPE_ID = 1, NAME_PREFIX = null, NAME_FIRST = 'John', NAME_LAST = 'Smith', NAME_SUFFIX = null",
         "John\xF9Smith"},
        {"NAME_TYPE_ID = 1, NAME_PREFIX = null, NAME_FIRST = null, NAME_LAST = 'Smith', NAME_SUFFIX = null", "Smith"},
        {"NAME_TYPE_ID = 1, NAME_PREFIX = 'Dr.', NAME_FIRST = null, NAME_LAST = null, NAME_SUFFIX = null", "Dr.\x10"},
        {"NAME_TYPE_ID = 1, NAME_PREFIX = null, NAME_FIRST = 'Abcdefghijklmnopqrst', NAME_LAST = 'Smithsonian'",
         "Abcdefghijklmnopqrst\xF9Smithsoni"},
        {"NAME_TYPE_ID = 2, NAME_PREFIX = null, NAME_COMPANY = 'Acme'", "Acme"},
        {"NAME_TYPE_ID = 2, NAME_PREFIX = 'The', NAME_COMPANY = 'Acme'", "The\x10" "Acme"},
        {"NAME_TYPE_ID = 0, NAME_COMPANY = 'Acme'", ""},
        {"NAME_TYPE_ID = null", ""},
    };
    // The cases run in order on one row, so the Acme cases still have a first and last name in the
    // person columns and prove that type 2 ignores them.
    for (const TCase& c : cases) {
        LoadSubscriber(c.Set);
        EXPECT_EQ(AddressText(2), c.Name) << c.Set;
    }
}

TEST_F(RecordLoadersTest, AddressFieldsTakeTheirLegacyForms)
{
    std::string codes;
    for (int n = 1; n <= 30; ++n)
        codes += ", ADDRESS_CODE_" + std::to_string(n) + (n == 1 || n == 17 ? " = 'T'" : n == 2 ? " = 'F'" : " = null");
    LoadSubscriber("TAX_AMOUNT = 0.065, RENEWAL_DATE = '2014-02-03', STOP_DATE = null, NAME2 = 'A' || ascii_char(9) || "
                   "'B', LOT_CODE = '', INCOUNTY_FLAG = 'Y', PHONE = '(555) 1-23'" + codes);
    EXPECT_EQ(ReadInt32(ControlField(ReportControlBlock::RecordID)), 1);
    std::uint32_t mask = 0;
    // Code n sets bit n - 1, so codes 1 and 17 give 1 + 65536 = 65537.
    std::memcpy(&mask, KindField(7, 30), 4);
    EXPECT_EQ(mask, 65537u);
    EXPECT_EQ(AddressText(63), "06500");
    // A packed date is year * 512 + month * 32 + day: 2014 * 512 + 2 * 32 + 3 = 1031235. A null
    // date is stored as 0.
    EXPECT_EQ(ReadInt32(KindField(7, 27)), 1031235);
    EXPECT_EQ(ReadInt32(KindField(7, 29)), 0);
    EXPECT_EQ(AddressText(3), "A B");
    // An empty lot code gives a blank and a null one, loaded below, a zero byte.
    EXPECT_EQ(KindField(7, 57)[0], ' ');
    EXPECT_EQ(KindField(7, 13)[0], 0);  // only "T" is true
    // Just the digits of the phone text count: (555) 1-23 becomes 555123.
    EXPECT_EQ(static_cast<double>(Real6ToValue(KindField(7, 14))), 555123.0);
    EXPECT_EQ(KindField(7, 19)[0], 1);

    LoadSubscriber("LOT_CODE = null, NAME2 = '   '");
    EXPECT_EQ(KindField(7, 57)[0], 0);
    EXPECT_EQ(AddressText(3), "   ");
}

TEST_F(RecordLoadersTest, ASubscriberWithoutARateShowsNoneAndRatesAreNotCut)
{
    // Cut to one byte, 257 would become 1 and name another rate.
    Exec("insert into TBL_RATE (RATE_ID, RATE_NAME, DAY_MON, DAY_SUN, TERM_NAME_1, TERM_LENGTH_1, TERM_RATE_1, "
         "TERM_TAX_1, TERM_UNIT_ID) values (257, 'Weekly', 'T', 'F', '13 weeks', 13, 19.5, 1.25, 2)");
    LoadSubscriber("RATE_ID = 257");
    ReportFieldEntry(3, 25)->Subscript = 0;
    EXPECT_EQ(ReadAreaText(KindField(3, 26, 1)), "Weekly");
    EXPECT_EQ(KindField(3, 93)[0], 1);
    EXPECT_EQ(KindField(3, 99)[0], 0);
    EXPECT_EQ(ReadAreaText(KindField(3, 28, 1)), "13 weeks");
    EXPECT_EQ(ReadInt16(KindField(3, 29, 1)), 13);
    EXPECT_DOUBLE_EQ(ReadDouble(KindField(3, 30, 1)), 19.5);
    EXPECT_NEAR(static_cast<double>(Real6ToValue(KindField(3, 31, 1))), 1.25, 1e-9);
    // The flag is kept in ReportExecute, not in the rate area, so clearing the area alone would
    // not reset it for a subscriber without a rate.
    EXPECT_TRUE(ReportExecute.RateTermInWeeks);

    // The next subscriber has no rate: none shows, not the one before.
    LoadSubscriber("RATE_ID = null", 2);
    EXPECT_EQ(ReadAreaText(KindField(3, 26, 1)), "");
    EXPECT_FALSE(ReportExecute.RateTermInWeeks);
    EXPECT_EQ(KindField(7, 19)[0], 1);
    // Rate 257 is loaded again so that a leftover name would show when subscriber 3 follows with
    // 999, an id this test does not insert.
    LoadSubscriber("RATE_ID = 257", 2);
    LoadSubscriber("RATE_ID = 999", 3);
    EXPECT_EQ(ReadAreaText(KindField(3, 26, 1)), "");
}

TEST_F(RecordLoadersTest, TheRateNumberOfReport0PGoesToRmf4)
{
    // The number is written during the load, so the report ID must be set first.
    entry_.AlphaReportID = "0P";
    LoadSubscriber("RATE_ID = 1");
    EXPECT_EQ(ReadInt16(SymbolField("Rmf4", 19)), 1);
    LoadSubscriber("RATE_ID = 77");
    EXPECT_EQ(ReadInt16(SymbolField("Rmf4", 19)), 77);
}

TEST_F(RecordLoadersTest, SubRecordsOfAuxAddress)
{
    // The payment's tax text has six characters, a point and five decimals. Zero gives six zeros
    // without a point, and 1.5 drops its whole part.
    struct TTax {
        const char* Amount;
        const char* Text;
    } taxes[] = {{"0.065", ".06500"}, {"0.0825", ".08250"}, {"0", "000000"}, {"1.5", ".50000"}};
    for (const TTax& tax : taxes) {
        auto row = Row(std::string("select 7 as ADDRESS_ID, cast(") + tax.Amount +
                       " as numeric(18,4)) as TAX_AMOUNT, p.* from TBL_PAYMENT p rows 1");
        LoadPaymentRecord(TReportRow(*row));
        EXPECT_EQ(ReadAreaText(KindField(4, 65)), tax.Text) << tax.Amount;
        // This byte tells which sub-record the area holds: 1 for the alternate address, 2 for a
        // payment, 4 for the billing address.
        EXPECT_EQ(KindField(4, 3)[0], 2);
    }

    // ALT_RECORD decides for the alternate address and BILL_CITY for the billing one; a filled
    // city or street beside them is not enough.
    Exec("update TBL_ADDRESS set ALT_RECORD = 'F', ALT_CITY = 'Elsewhere', BILL_CITY = null, BILL_ADDR1 = 'PO Box 1' "
         "where ADDRESS_ID = 1");
    auto row = Row("select * from TBL_ADDRESS where ADDRESS_ID = 1");
    LoadAltAddressRecord(TReportRow(*row));
    // The last payment is still in the area before the alternate load, so all zeros prove that a
    // refused load clears it.
    const std::span<std::uint8_t> aux = ReportArea(4);
    EXPECT_TRUE(std::all_of(aux.begin(), aux.end(), [](std::uint8_t b) { return b == 0; }));
    LoadBillAddressRecord(TReportRow(*row));
    EXPECT_TRUE(std::all_of(aux.begin(), aux.end(), [](std::uint8_t b) { return b == 0; }));
    row->Close();

    Exec("update TBL_ADDRESS set ALT_RECORD = 'T', BILL_CITY = 'Billtown', BILL_PHONE = '5551234567' where ADDRESS_ID = 1");
    row = Row("select * from TBL_ADDRESS where ADDRESS_ID = 1");
    LoadAltAddressRecord(TReportRow(*row));
    EXPECT_EQ(KindField(4, 3)[0], 1);
    EXPECT_EQ(ReadAreaText(KindField(4, 7)), "Elsewhere");
    LoadBillAddressRecord(TReportRow(*row));
    EXPECT_EQ(KindField(4, 3)[0], 4);
    EXPECT_EQ(ReadAreaText(KindField(4, 46)), "Billtown");
    // 5551234567 does not fit in 32 bits; the six-byte real keeps all ten digits.
    EXPECT_EQ(static_cast<double>(Real6ToValue(KindField(4, 52))), 5551234567.0);
}

// The giver's block comes from the giver's own address, or from its
// billing address in the renewal reports; the recipient is put back.
TEST_F(RecordLoadersTest, GiftBlockOfARealGiver)
{
    Exec("update TBL_ADDRESS set NAME2 = null, ADDR1 = '9 Giver Rd', ADDR2 = null, CITY = 'Givertown', STATE = 'OH', "
         "ZIP = '43001', COUNTRY = null, PHONE = '6145550100', BILL_CITY = 'Billville', BILL_ADDR1 = 'PO Box 7', "
         "BILL_ADDR2 = null, BILL_STATE = 'KY', BILL_ZIP = '40001', BILL_COUNTRY = null, BILL_PHONE = null "
         "where ADDRESS_ID = 1");
    // Subscriber 1 is the giver and 2 the recipient, whose street is remembered to prove that it
    // is put back.
    LoadSubscriber("GIFT_FROM = 1", 2);
    const std::string recipientStreet = AddressText(4);
    const auto block = [] {
        std::vector<std::string> lines;
        for (int line = 1; line <= 7; ++line)
            lines.push_back(ReadAreaText(MemoryElement(67, line, 81)));
        return lines;
    };
    BuildGiftFromAddressBlock();
    const std::vector<std::string> own = block();
    // The null NAME2 and ADDR2 leave no gap, so the street follows the name directly. The phone
    // keeps the seventh line, with empty lines before it.
    EXPECT_EQ(own[1], "9 Giver Rd");
    EXPECT_EQ(own[2], "Givertown OH 43001");
    EXPECT_EQ(own[3], "");
    EXPECT_EQ(own[6], "614-555-0100");
    EXPECT_NE(own[0].find('\xF9'), std::string::npos);  // the giver's legacy name
    EXPECT_EQ(AddressText(4), recipientStreet);
    EXPECT_EQ(ReadInt32(ControlField(ReportControlBlock::RecordID)), 2);

    entry_.AlphaReportID = "0C";
    BuildGiftFromAddressBlock();
    const std::vector<std::string> billing = block();
    // Report 0C still takes the name from the giver's name columns. A null BILL_PHONE leaves its
    // line empty and does not fall back to the giver's own phone.
    EXPECT_EQ(billing[0], own[0]);
    EXPECT_EQ(billing[1], "PO Box 7");
    EXPECT_EQ(billing[2], "Billville KY 40001");
    EXPECT_EQ(billing[6], "");
    EXPECT_EQ(AddressText(4), recipientStreet);

    // No giver: an empty block.
    LoadSubscriber("GIFT_FROM = null", 2);
    BuildGiftFromAddressBlock();
    // The billing block was still there, so seven empty strings prove that it is cleared.
    EXPECT_EQ(block(), std::vector<std::string>(7));
}

TEST_F(RecordLoadersTest, CarrierAreasByKind)
{
    Exec("insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, CONTRACTOR_ID, NAME, NP_DRAW_MON, NP_DRAW_SUN, "
         "NP_CHARGE_MON) values (12, 7, 'Route  12', 101, 107, 0.25)");
    Exec("insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_TYPE_ID, NAME_FIRST, NAME_LAST, CODE_AMOUNT_05, "
         "CODE_AMOUNT_19) values (7, 1, 'John', 'Smith', 5.5, 19.25)");
    auto route = Row("select * from TBL_DELIVERY_ROUTE where DELIVERY_ROUTE_ID = 12");
    LoadDeliveryRouteRecord(TReportRow(*route));
    EXPECT_EQ(KindField(9, 16)[0], 4);
    EXPECT_EQ(CdraText(6), "Route  12");
    EXPECT_EQ(ReadInt16(KindField(9, 28, 1)), 101);
    EXPECT_EQ(ReadInt16(KindField(9, 28, 7)), 107);
    EXPECT_NEAR(static_cast<double>(Real6ToValue(KindField(9, 29, 1))), 0.25, 1e-9);

    auto contractor = Row("select * from TBL_CONTRACTOR where CONTRACTOR_ID = 7");
    LoadContractorRecord(TReportRow(*contractor));
    EXPECT_EQ(KindField(9, 16)[0], 3);
    EXPECT_EQ(CdraText(6), "John\xF9Smith");
    EXPECT_DOUBLE_EQ(ReadDouble(KindField(9, 26, 1)), 5.5);
    // Amount column n goes to element n - 4: 05 to 1 and 19 to 15.
    EXPECT_DOUBLE_EQ(ReadDouble(KindField(9, 26, 15)), 19.25);
    for (int element = 1; element <= 15; ++element)
        EXPECT_EQ(KindField(9, 25, element)[0], 0);

    // A Tip_sort row names the contractor through its aliases.
    GatheredRecordKind = 28;
    // The plain name columns of this row still say John Smith, so Ann Lee shows that the aliases
    // win while the gathered kind is 28.
    auto tip = Row("select 1 as cn_ntid, null as cn_np, 'Ann' as cn_fn, 'Lee' as cn_ln, null as cn_ns, "
                   "null as cn_nc, c.* from TBL_CONTRACTOR c where c.CONTRACTOR_ID = 7");
    LoadContractorRecord(TReportRow(*tip));
    EXPECT_EQ(CdraText(6), "Ann\xF9Lee");
    // The kind outlives the load, so it goes back to 0 before the next one.
    GatheredRecordKind = 0;

    // RDB$DATABASE is Firebird's one-row system table. The row has a null id and no name columns,
    // yet the kind byte is set and Ann Lee is cleared.
    auto empty = Row("select cast(null as integer) as CONTRACTOR_ID from RDB$DATABASE");
    LoadContractorRecord(TReportRow(*empty));
    EXPECT_EQ(KindField(9, 16)[0], 3);
    EXPECT_EQ(CdraText(6), "");
}

TEST_F(RecordLoadersTest, AnIdTooWideForItsFieldEndsTheRun)
{
    // 70000 is past 65535, the largest sixteen-bit number; cut to sixteen bits it would become
    // 4464, a different id.
    Exec("insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_TYPE_ID, NAME_COMPANY) values (70000, 2, 'Wide')");
    auto contractor = Row("select * from TBL_CONTRACTOR where CONTRACTOR_ID = 70000");
    // Catching the error lets its text be checked: it has to name the column, the value and the
    // area.
    try {
        LoadContractorRecord(TReportRow(*contractor));
        FAIL() << "no error";
    } catch (const EReportRunLimit& e) {
        EXPECT_NE(std::string(e.what()).find("CONTRACTOR_ID 70000"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Cdra"), std::string::npos) << e.what();
    }
}

TEST_F(RecordLoadersTest, ANullContractorChargeStillLoadsItsDate)
{
    // A null contractor gives id 0, while the date and description are stored as usual.
    auto stats = Row("select cast(null as integer) as CONTRACTOR_ID, date '2014-02-03' as CLOSE_DATE, 5 as "
                     "DESCRIPTION_CODE, 'Tips' as DESCRIPTION, 12.5 as AMOUNT from RDB$DATABASE");
    LoadContractorChargeRecord(TReportRow(*stats));
    EXPECT_EQ(KindField(10, 3)[0], 3);
    EXPECT_EQ(ReadInt16(KindField(10, 1)), 0);
    EXPECT_EQ(ReadInt32(KindField(10, 2)), 1031235);
    EXPECT_EQ(ReadAreaText(KindField(10, 19)), "Tips");

}

TEST(PadDateTextTest, MonthAndDayGetTwoDigits)
{
    // std::pair deduces const char* here, so texts of different lengths fit into one list. The
    // last two dates are already padded and must come back unchanged.
    for (const auto& [in, out] : {std::pair {"1/2/2014", "01/02/2014"}, std::pair {"12/3/2014", "12/03/2014"},
                                  std::pair {"01/02/2014", "01/02/2014"}, std::pair {"10/20/2014", "10/20/2014"}})
        EXPECT_EQ(PadDateText(in), out);
}

}  // namespace
}  // namespace reporttest
