// The import of a generated QPv2 folder into new lists: the conversion log
// against its golden copy, chosen rows of the new list, and the failures
// and cancels that must leave no list behind.
#include "import/tests/ImportFixture.h"

#include "import/files/QP2Layouts.h"
#include "session/tests/IsqlSession.h"
#include "session/tests/NewTestList.h"

#include <cstdlib>

#include <sys/stat.h>

namespace importtest {
namespace {

namespace fs = std::filesystem;

// Converts generated QPv2 lists inside the test process and checks the result lines, the
// conversion log, SQL rows of the new list and the files left in the data folder. A test that
// needs bad input changes or removes a generated .dat file first and then calls Run, which walks
// the list index and hands each chosen list to the import. Rows opens a list on its first call and
// keeps it open, so a test must call CloseList before it reads another list or imports over the
// one it read. The last test drives a single conversion step by hand instead of calling Run.
const std::string kGoldenFolder = std::string(VX_SOURCE_DIR) + "/testdata/import/";

// The golden files are made again by running this test with VX_UPDATE_GOLDEN set.
void CompareWithGolden(const std::string& actual, const std::string& goldenFile)
{
    // The temporary stream is closed at the end of this statement, so the read below sees the
    // whole new text. With the variable set the comparison is therefore against what was just
    // written and says nothing about the import.
    if (std::getenv("VX_UPDATE_GOLDEN")) std::ofstream(goldenFile, std::ios::binary) << actual;
    // A golden file that is missing reads as an empty string, so the comparison fails and names
    // the file. Binary mode on both sides keeps the line ends of the log as they are.
    std::ifstream in(goldenFile, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, golden) << goldenFile;
}

// Both lists go through one run, so this also covers the second import starting after a finished
// one.
TEST_F(ImportFixture, TheGeneratedListsImportWithTheirGoldenLogsAndCounts)
{
    Run({"AA", "AB"});
    // The empty string is an element of its own that parts the two lists, so the second list's
    // line is at index 2.
    ASSERT_EQ(import.ImportResults,
              (std::vector<std::string>{"Import for list Daily Herald completed, 2 records skipped "
                                        "(see Daily Herald_cnv.log) and the audit was successful.",
                                        "",
                                        "Import for list Weekly Shopper completed, 2 records skipped "
                                        "(see Weekly Shopper_cnv.log) and the audit was successful."}));
    // Every list table with its row count, one "TABLE rows" line each.
    auto tableCounts = [this](const std::string& listFile) {
        std::string counts;
        // The table names are read from the list itself, so a table added to or dropped from it
        // shows up as a changed golden file. The order by keeps the lines in the same order from
        // run to run. A count query gives exactly one row, which is why element 0 can be taken
        // unchecked.
        for (const std::string& table :
             Rows(listFile, "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 and "
                            "RDB$VIEW_BLR is null order by RDB$RELATION_NAME"))
            counts += table + " " + Rows(listFile, "select count(*) from " + table)[0] + "\n";
        return counts;
    };
    for (const std::string name : {"Daily Herald", "Weekly Shopper"}) {
        std::string golden = name;
        // The golden files have no blanks in their names: "Daily Herald" is compared with
        // DailyHerald_cnv.log and DailyHerald.counts.
        golden.erase(std::remove(golden.begin(), golden.end(), ' '), golden.end());
        CompareWithGolden(ReadFile(dataDir + "/" + name + "_cnv.log"), kGoldenFolder + golden + "_cnv.log");
        CompareWithGolden(tableCounts(dataDir + "/" + name + ".zcl"), kGoldenFolder + golden + ".counts");
        // Rows ignores its file name while a list is open. Without this close the second round
        // would count the tables of Daily Herald under the name of Weekly Shopper.
        list.CloseList();
    }
    EXPECT_TRUE(warnings.empty());
}

// The expected values depend on what MakeQP2Folder writes for list AA, so a change there must be
// followed here. Rows writes a null column as the word null and an empty text as nothing, which
// keeps the two apart in the strings below.
TEST_F(ImportFixture, ChosenRowsOfTheNewList)
{
    Run({"AA"});
    const std::string file = dataDir + "/Daily Herald.zcl";
    ASSERT_TRUE(fs::exists(file));

    // Subscribers: the deleted, the "!@#$%^&*()_+" and the empty records
    // leave their numbers unused.
    EXPECT_EQ(Rows(file, "select list(ADDRESS_ID) from (select ADDRESS_ID from TBL_ADDRESS where ADDRESS_ID < 8 "
                         "order by ADDRESS_ID)"),
              std::vector<std::string>{"1,5,6,7"});
    EXPECT_EQ(Rows(file, "select NAME_PREFIX, NAME_FIRST, NAME_LAST, NAME_SUFFIX, NAME_COMPANY, NP_CARRIER_ID, "
                         "NP_CARRIER_SEQ, SHOPPER_CARRIER_ID, LCI_NP_CARRIER_ID, RENEWAL_DATE, TAX_DISTRICT, "
                         "TAX_AMOUNT, DP_CODE, PHONE from TBL_ADDRESS where ADDRESS_ID = 1"),
              std::vector<std::string>{"Mr|John|Smith|Jr|null|1|4|null|null|02/28/2003|D01|625.00000|12|2175550100"});
    // The trailing minus signs stay where they were: "12.5-" and "3-" are expected as written, not
    // turned into negative numbers.
    EXPECT_EQ(Rows(file, "select USER_DEFINED_1, USER_DEFINED_2, USER_DEFINED_3, USER_DEFINED_4, USER_DEFINED_5, "
                         "USER_DEFINED_6, USER_DEFINED_7 from TBL_ADDRESS where ADDRESS_ID = 1"),
              std::vector<std::string>{"REF-1|2004-03-15|12.5-|2175550123|3-|Y|null"});
    EXPECT_EQ(Rows(file, "select NAME_TYPE_ID, NAME_PREFIX, NAME_COMPANY, NAME_LAST, RATE_ID from TBL_ADDRESS "
                         "where ADDRESS_ID = 6"),
              std::vector<std::string>{"2|Dr|Acme Widgets Inc|null|0"});
    // The lot number must keep its leading zeros, so "0012" may not pass through a number on its
    // way. Code 30 is read along with codes 1 and 2 to cover the far end of the address code
    // columns.
    EXPECT_EQ(Rows(file, "select NAME_TYPE_ID, ABC_ZONE_CODE, NP_CARRIER_ID, ADDRESS_CODE_1, ADDRESS_CODE_2, "
                         "ADDRESS_CODE_30, LOT_NO, LOT_CODE, EXTEND_TYPE_ID, ALT_RECORD, ALT_STATE "
                         "from TBL_ADDRESS where ADDRESS_ID = 7"),
              std::vector<std::string>{"1|1|null|T|F|T|0012|D|1|T|IL"});
    // Nothing follows the bar, so the last name is an empty text here and not a null.
    EXPECT_EQ(Rows(file, "select ZIP, NAME_LAST from TBL_ADDRESS where ADDRESS_ID = 5"),
              std::vector<std::string>{"62702|"});

    // The alternate and billing addresses of subscriber 1.
    EXPECT_EQ(Rows(file, "select ALT_RECORD, ALT_ADDR1, ALT_TAX_AMOUNT, ALT_NP_CARRIER_ID, ALT_LOT_NO, BILL_RECORD, "
                         "BILL_ADDR1, BILL_CARRT_SEQ, BILL_PHONE from TBL_ADDRESS where ADDRESS_ID = 1"),
              std::vector<std::string>{"T|PO Box 9|0.0625|null|0012|T|200 Lake Shore Dr|40000|3125550199"});

    // Payments of 2 January 2000 and later; codes 33 and 40 and the old one are gone.
    EXPECT_EQ(Rows(file, "select PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, TAX, PAYMENT_TERM, SET_DATE, "
                         "TAX_AMOUNT from TBL_PAYMENT where ADDRESS_ID = 1 order by PAYMENT_ID"),
              (std::vector<std::string>{"2|01/02/2000|0.0000|0.0000|52|null|625.00000",
                                        "34|01/02/2000|null|null|52|null|null",
                                        "1|01/02/2000|null|null|null|01/02/2000|null",
                                        "3|06/01/2023|25.0000|1.5600|52|null|625.00000"}));
    // Ordering by MEMO_ID shows the order in which the memos were numbered, which is not the order
    // of their dates. The memo of 1999 is kept: the date limit that drops old payments does not
    // apply to memos.
    EXPECT_EQ(Rows(file, "select MEMO_TYPE, MEMO_DATE, DELIVERY_ROUTE, LINE1 from TBL_MEMO where ADDRESS_ID = 1 "
                         "order by MEMO_ID"),
              (std::vector<std::string>{"2|06/01/1999|1|Vacation stop", "1|06/01/2023|null|START route 1000",
                                        "1|06/02/2023|0|Called", "1|06/01/2023|0|START by mail",
                                        "1|06/01/2023|0|Carrier complaint"}));

    // Carriers: weekday draws, balances beyond the limit, the route's drop location.
    EXPECT_EQ(Rows(file, "select NP_DRAW_MON, NP_DRAW_TUE, NP_DRAW_WED, NP_UNIT_COST_TUE, NAME_FIRST, NAME_LAST "
                         "from TBL_RACK where RACK_ID = 1"),
              std::vector<std::string>{"0|12|15|0.3500|Corner|Store"});
    EXPECT_EQ(Rows(file, "select list(RACK_ID) from TBL_RACK"), std::vector<std::string>{"1,2"});
    EXPECT_EQ(Rows(file, "select NAME_LAST, NP_DRAW_MON, NP_DRAW_SUN, SHOPPER_DRAW_TUE, OVERNINETY_BALANCE, "
                         "CURRENT_BALANCE, PHONE, MAIL_FLAG from TBL_AGENT where AGENT_ID = 1"),
              std::vector<std::string>{"Dealer|20|26|1|99999.9900|0.0000|5551234567|F"});
    EXPECT_EQ(Rows(file, "select count(*) from TBL_AGENT where AGENT_ID > 1000"), std::vector<std::string>{"0"});
    // Numbers the old list skipped (deleted records) are never handed out again.
    EXPECT_EQ(Rows(file, "select iif(gen_id(GEN_TBL_ADDRESS_ID, 0) >= max(ADDRESS_ID), 'above', 'below') "
                         "from TBL_ADDRESS"),
              std::vector<std::string>{"above"});
    // A step of 0 reads the generator without moving it. Being equal to the highest number is
    // enough, because the next value taken with a step of 1 is one higher. On an empty table max
    // is null, the condition is not true and the answer is "below", so the check cannot pass
    // without rows.
    EXPECT_EQ(Rows(file, "select iif(gen_id(GEN_TBL_PAYMENT_ID, 0) >= max(PAYMENT_ID), 'above', 'below') "
                         "from TBL_PAYMENT"),
              std::vector<std::string>{"above"});
    EXPECT_EQ(Rows(file, "select NAME_PREFIX, NAME_COMPANY, CODE_AMOUNT_01, CODE_AMOUNT_05, CODE_AMOUNT_19 "
                         "from TBL_CONTRACTOR where CONTRACTOR_ID = 1"),
              std::vector<std::string>{"Dr|Acme Delivery Inc|0.0000|12.5000|7.2500"});
    EXPECT_EQ(Rows(file, "select DROP_LOCATION, CONTRACTOR_ID, NP_DRAW_WED from TBL_DELIVERY_ROUTE "
                         "where DELIVERY_ROUTE_ID = 2"),
              std::vector<std::string>{"A B|1|122"});

    // Rates keep their numbers; terms with a price move up.
    EXPECT_EQ(Rows(file, "select RATE_ID, RATE_NAME, TERM_NAME_1, TERM_RATE_1, TERM_NAME_2, TERM_NAME_3, "
                         "TERM_LENGTH_3, TERM_NAME_4 from TBL_RATE order by RATE_ID"),
              (std::vector<std::string>{"1|Daily|B|5.0000|D|C|0|null", "2|Weekend|3 months|19.5000|6 months|1 year|48|null",
                                        "4|Sunday|1 year|52.0000|null|null|null|null"}));
    // The promotional rate keeps a length of 60, a price of 612.50 and a tax of 75.00, the same
    // figures that a base rate has cut to 48, 500.00 and 50.00 in the last test of this file.
    EXPECT_EQ(Rows(file, "select RATE_ID, TERM_LENGTH_1, TERM_RATE_1, TERM_TAX_1 from TBL_PROMO_RATE"),
              std::vector<std::string>{"2|60|612.5000|75.0000"});
}

// A letter outside plain ASCII is blanked in the new list and said in the
// log, once for the field of its record.
TEST_F(ImportFixture, BlankedAccentedLettersAreLogged)
{
    // The field takes 21 bytes, one for the length and 20 for the text. The literals are split
    // after the hex escapes because the "a" and "c" that follow are hex digits too and would be
    // read as part of the escape.
    TQP2Record city(21, '\0');
    PutShortString(city, 0, "Montr\xE9" "al \xC9" "cole", 20);
    {
        // Opening for both reading and writing keeps the rest of the file, where writing alone
        // would empty it. The block ends the stream before Run, so the changed bytes are in the
        // file when the import reads it.
        std::fstream f(DataFile("AA", "addr"), std::ios::in | std::ios::out | std::ios::binary);
        // Record 0 of the file is not an address, so subscriber 1 starts one record size in. 129
        // is where the city begins within the record.
        f.seekp(static_cast<std::streamoff>(1 * qp2::kAddressSize + 129));
        f.write(city.data(), static_cast<std::streamsize>(city.size()));
    }
    Run({"AA"});
    const std::string file = dataDir + "/Daily Herald.zcl";
    // Each lost letter becomes one blank and the length stays the same. The two blanks before
    // "cole" are the one between the words and the one that replaced the capital letter.
    EXPECT_EQ(Rows(file, "select CITY from TBL_ADDRESS where ADDRESS_ID = 1"),
              std::vector<std::string>{"Montr al  cole"});
    const std::string log = ReadFile(dataDir + "/Daily Herald_cnv.log");
    // The log quotes the city with its original bytes, not the blanked text, so the old value can
    // still be read there.
    const std::string line = "TBL_ADDRESS 1 CITY: \"Montr\xE9" "al \xC9" "cole\" has letters the list cannot keep";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The first and the last place found are the same only if the line stands in the log once. The
    // check above has already ruled out that both are npos.
    EXPECT_EQ(log.find(line), log.rfind(line));
}

// A file the list needs that is missing fails the list's checks before
// anything is built: the list is named with the file, and the next list
// imports.
// Tax digits that are no number are dropped, and the log names each value
// and its record: the subscriber's amount is 0 instead of a silent 0.
TEST_F(ImportFixture, TaxDigitsThatAreNoNumberAreNamedInTheLog)
{
    TQP2Record digits(7, '\0');
    PutShortString(digits, 0, "12x", 6);
    {
        std::fstream f(DataFile("AA", "addr"), std::ios::in | std::ios::out | std::ios::binary);
        // Subscriber 1 again starts one record size into the file, and 248 is where the tax digits
        // begin within the record.
        f.seekp(static_cast<std::streamoff>(1 * qp2::kAddressSize + 248));
        f.write(digits.data(), static_cast<std::streamsize>(digits.size()));
    }
    Run({"AA"});
    const std::string file = dataDir + "/Daily Herald.zcl";
    // The whole value is dropped at the letter: "12x" gives 0 and not the 12 it starts with.
    EXPECT_EQ(Rows(file, "select TAX_AMOUNT from TBL_ADDRESS where ADDRESS_ID = 1"), std::vector<std::string>{"0.00000"});
    const std::string log = ReadFile(dataDir + "/Daily Herald_cnv.log");
    EXPECT_NE(log.find("Address No: 1    Tax Amount \"12x\" is no number: imported as 0"), std::string::npos) << log;
}

// The result lines give the failure first and its reason second. A list that fails its checks
// keeps its conversion log, while a cancelled one loses it.
TEST_F(ImportFixture, AMissingAuxiliaryFileFailsTheChecksAndLeavesNoList)
{
    fs::remove(DataFile("AA", "axad"));
    Run({"AA", "AB"});
    // An assertion, since the next lines index the first two entries. The count is left open
    // because the second list adds lines of its own.
    ASSERT_GE(import.ImportResults.size(), 2u);
    EXPECT_EQ(import.ImportResults[0], "Import for list Daily Herald failed!");
    EXPECT_EQ(import.ImportResults[1], "Unable to access file " + DataFile("AA", "axad"));
    EXPECT_FALSE(fs::exists(dataDir + "/Daily Herald.zcl"));
    EXPECT_TRUE(fs::exists(dataDir + "/Weekly Shopper.zcl"));
    EXPECT_TRUE(fs::exists(dataDir + "/Daily Herald_cnv.log"));
}

TEST_F(ImportFixture, ACancelDuringTheAddressesLeavesNothing)
{
    // The cancel hangs on the exact status line, so it comes while addresses are being converted.
    // If that text or the step of the count changed, no cancel would happen and the result check
    // below would fail. Cancel can be called more than once while the line stands, and still just
    // one warning is expected.
    whileRunning = [](TVxPlainProgress& p) {
        const auto lines = p.Lines();
        if (std::find(lines.begin(), lines.end(), "Address File count: 5") != lines.end()) p.Cancel();
    };
    Run({"AA", "AB"});
    // A single entry shows that the cancel ended the whole run: Run leaves its loop when
    // ImportList returns false, so list AB is not tried.
    EXPECT_EQ(import.ImportResults, std::vector<std::string>{"Import for list Daily Herald cancelled."});
    EXPECT_FALSE(fs::exists(dataDir + "/Daily Herald.zcl"));
    EXPECT_FALSE(fs::exists(dataDir + "/Daily Herald_cnv.log"));
    EXPECT_FALSE(fs::exists(dataDir + "/Weekly Shopper.zcl"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "You chose to cancel importing Daily Herald from QPv2.\r\n\nAll files that were created "
                           "for Vextorial Roriravidev\r\nhave been removed.");
}

// An import under the name of a list another program has open: that list
// stays, file and rows, and no work file is left beside it; once the other
// program has left, the import replaces it.
TEST_F(ImportFixture, AnImportOverAListAnotherProgramHasOpenLeavesThatList)
{
    const std::string file = dataDir + "/Daily Herald.zcl";
    ASSERT_EQ(sessiontest::NewTestList(list, file), file);
    // The inode tells a file that was left alone from another one put under the same name, even if
    // both had the same content. A missing file gives 0, so a list that vanished does not pass as
    // unchanged.
    const auto fileId = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const ino_t before = fileId();
    {
        sessiontest::IsqlSession other(file, "embedded");
        other.Send("select count(*) from RDB$DATABASE;");
        // Waits until the other program really has the list open. Sending the query alone does not
        // prove that, and the import could otherwise win the race and replace the file.
        ASSERT_TRUE(other.HoldsSoon(file));
        std::string refusal;
        // The refusal leaves Run as an exception and skips the rest of it; the second Run below
        // starts over with BeginRun. If nothing is thrown the text stays empty and the comparison
        // fails.
        try {
            Run({"AA"});
        } catch (const std::exception& e) {
            refusal = e.what();
        }
        EXPECT_EQ(refusal, "The list " + file + " is open in a program (this one or another), so it was not replaced. "
                           "Close it there and try again.");
        // With no list open, the Rows call below opens the file anew by its path and reads what
        // stands under that name now.
        if (list.IsListOpen()) list.CloseList();
    }
    EXPECT_EQ(fileId(), before);
    // The new test list holds no addresses, so a row here could only have come from the refused
    // import.
    EXPECT_TRUE(Rows(file, "select NAME_LAST from TBL_ADDRESS").empty());
    // The import refuses a list that is open in this program as well, so the second Run needs this
    // close.
    list.CloseList();
    // The log of the refused import stays beside the list. The full listing would also show a work
    // file left behind.
    EXPECT_EQ(sessiontest::Listing(dataDir), "Daily Herald.zcl\nDaily Herald_cnv.log\n");

    Run({"AA"});
    EXPECT_NE(fileId(), before);
    // The changed inode alone would also be seen if the file were gone, so rows are asked for too.
    EXPECT_FALSE(Rows(file, "select NAME_LAST from TBL_ADDRESS").empty());
}

TEST_F(ImportFixture, AListThatFailsItsChecksShowsItsLogAndTheNextListImports)
{
    // Writes an older version text into the general information of list AA. List AB fails for
    // another reason, a missing address file, so its own result lines prove that the run went on
    // after the first failure.
    TQP2Record field(qp2::kVersionMaxLength + 1, '\0');
    PutShortString(field, 0, "2.A6.03.22", qp2::kVersionMaxLength);
    {
        std::fstream f(DataFile("AA", "gifl"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(qp2::kVersionOffset);
        f.write(field.data(), static_cast<std::streamsize>(field.size()));
    }
    fs::remove(DataFile("AB", "addr"));
    Run({"AA", "AB"});
    EXPECT_EQ(import.ImportResults,
              (std::vector<std::string>{"Import for list Daily Herald failed!",
                                        "You must upgrade QPv2 to the latest version and open this list before "
                                        "attempting to import.",
                                        "", "Import for list Weekly Shopper failed!",
                                        "Unable to access file " + DataFile("AB", "addr")}));
    EXPECT_FALSE(fs::exists(dataDir + "/Daily Herald.zcl"));
}

TEST_F(ImportFixture, BaseRatesAreCappedAndPromotionalRatesAreNot)
{
    // Rate 3 of the general information: a long term, an unpriced 999 term in slot 2.
    TQP2Record entry(qp2::kRateEntrySize, '\0');
    PutShortString(entry, 0, "Capped", qp2::kRateNameMax);
    // The term slots lie one after another in a rate entry, so slot 2 starts one term size after
    // slot 1.
    const std::size_t slot1 = qp2::kRateTermOffset, slot2 = slot1 + qp2::kRateTermSize;
    PutShortString(entry, slot1, "Long", qp2::kTermNameMax);
    // Length, price and tax are each set above their limit for a base rate: 60 against 48, 612.50
    // against 500 and 75 against 50.
    PutUInt16(entry, slot1 + qp2::kTermLengthOffset, 60);
    PutDouble(entry, slot1 + qp2::kTermRateOffset, 612.50);
    PutReal48(entry, slot1 + qp2::kTermTaxOffset, 75.00);
    // This slot gets a length but no name and no price, and is expected to come out as null
    // instead of being cut to 48.
    PutUInt16(entry, slot2 + qp2::kTermLengthOffset, 999);
    {
        std::fstream f(DataFile("AA", "gifl"), std::ios::in | std::ios::out | std::ios::binary);
        // The table counts from 0, so rate 3 is the entry at index 2.
        f.seekp(static_cast<std::streamoff>(qp2::kRateTableOffset + 2 * qp2::kRateEntrySize));
        f.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    }
    const std::string file = dataDir + "/Rates.zcl";
    ASSERT_EQ(sessiontest::NewTestList(list, file), file);
    list.OpenList(file);
    // From here the test does by hand what ConvertRates needs around it: the list code, a status
    // dialog, an open log and the import's data module. The import is given only the address of
    // this local dialog, so the pointer is cleared again before the test ends.
    TVxPlainProgress status;
    import.BeginRun(qpFolder);
    import.State.ImportListCode = "AA";
    import.ImportStatusDialog = &status;
    import.ConversionLog.Create(dataDir + "/rates_cnv.log");
    import.OpenImportDataModule();
    import.ConvertRates();
    import.CloseImportDataModule(true);
    import.ImportStatusDialog = nullptr;
    EXPECT_EQ(Rows(file, "select TERM_NAME_1, TERM_LENGTH_1, TERM_RATE_1, TERM_TAX_1, TERM_LENGTH_2 from TBL_RATE "
                         "where RATE_ID = 3"),
              std::vector<std::string>{"Long|48|500.0000|50.0000|null"});
    import.ConversionLog.Close();
    // ConvertRates is the only conversion run, so its closing line is the first of the log. The
    // count is 4 because the patched entry fills the gap at number 3 between rates 1, 2 and 4.
    EXPECT_EQ(import.ConversionLog.ReadLines()[0], "Done with Rate Table    Count: 4");
}

}  // namespace
}  // namespace importtest
