// The list set-up of an imported list: code tables, the saturation, sample
// and bundle table with its ZIP names (from the saturation files and from
// the general record's carrier route table), the postal exception tables,
// the subscription schedule, the sort controls and configuration, the
// archived CASS reports and the report rows; and the rules they share.
#include "import/tests/ImportFixture.h"

#include "import/converters/ConvertReportDefinitions.h"
#include "import/converters/ListInfoSections.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportImage.h"
#include "session/list/VxMainConfig.h"

namespace importtest {
namespace {

namespace fs = std::filesystem;

// Checks the list set-up on two levels: rule functions called directly with small inputs, and
// whole imports whose rows, log lines and configuration values are compared. List AA brings
// saturation files and CASS texts; list AB has neither and takes the other path. The merge tests
// build report definitions as byte strings, with PutQuestion writing and AnswerOf reading at the
// same offsets. The log is read in binary, so expected lines carry their \r\n, and a log that is
// missing reads as an empty string.
std::string Log(const std::string& dataDir, const std::string& list)
{
    std::ifstream in(dataDir + "/" + list + "_cnv.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ListInfoRules, AddressCodesBecomeUnique)
{
    std::string codes[30];
    codes[0] = "Regular";
    codes[1] = "Regular";
    codes[2] = "Gift ";
    codes[3] = "Twenty characters ab";
    codes[4] = "Twenty characters ab";
    listinfo::MakeAddressCodesUnique(codes);
    EXPECT_EQ(codes[0], "Regular");
    // The number added is the code's place counted from 1, not a count of its duplicates. That
    // shows better at index 4, which is the second of its pair and still gets a 5.
    EXPECT_EQ(codes[1], "Regular 2");
    // Trailing blanks are dropped even where a code has no duplicate.
    EXPECT_EQ(codes[2], "Gift");
    EXPECT_EQ(codes[3], "Twenty characters ab");
    // The code already fills its 20 characters, so it is shortened to make room for the number.
    // "Twenty characters" and " 5" give 19 characters.
    EXPECT_EQ(codes[4], "Twenty characters 5");
}

TEST(ListInfoRules, NoticeFrequencyCodes)
{
    // Codes 0 to 3 give a frequency one higher than the code. Codes 4 and 9 both give 1 but differ
    // in the other value: 4 does not expire automatically, as 0 does not, and 9 does.
    const struct {
        int code, frequency;
        bool expire;
    } cases[] = {{0, 1, false}, {1, 2, true}, {2, 3, true}, {3, 4, true}, {4, 1, false}, {9, 1, true}};
    for (const auto& c : cases) {
        const listinfo::TNotifySchedule schedule = listinfo::NotifyScheduleOf(c.code);
        EXPECT_EQ(schedule.Frequency, c.frequency) << c.code;
        EXPECT_EQ(schedule.AutomaticallyExpire, c.expire) << c.code;
    }
}

TEST(ListInfoRules, ZipTexts)
{
    // Only the form is tested here. "00000" passes as five digits, though the import later finds
    // no place for it among the ZIP names and logs it.
    EXPECT_TRUE(listinfo::IsFiveDigitZip("00000"));
    EXPECT_FALSE(listinfo::IsFiveDigitZip("0100"));
    EXPECT_FALSE(listinfo::IsFiveDigitZip("0100A"));
    EXPECT_TRUE(listinfo::IsThreeDigitZip("010"));
    EXPECT_FALSE(listinfo::IsThreeDigitZip("FRG"));
}

// Question k of a record, its answer slot filled with `answer`.
void PutQuestion(std::string& record, int k, const std::string& question, const std::string& answer)
{
    // The question is stored as a length byte followed by its text, so it must stay below 256
    // characters. Both replace calls overwrite as many bytes as they write, which keeps the
    // record's size and all later offsets. Bytes behind a shorter text stay as they were.
    record[ReportImageOffsets::QuestionString(k)] = static_cast<char>(question.size());
    record.replace(ReportImageOffsets::QuestionString(k) + 1, question.size(), question);
    record.replace(ReportImageOffsets::AnswerSlot(k), answer.size(), answer);
}

// Five characters are enough because the answers in these tests, such as "old-1", are that long.
std::string AnswerOf(const std::string& record, int k) { return record.substr(ReportImageOffsets::AnswerSlot(k), 5); }

// The merged definition takes its answers and selection from the stored one, except for a question
// that the new definition leaves empty.
TEST(ReportDefinitionMerge, AnUpdateKeepsStoredAnswersAndSelection)
{
    std::string definition(kStoredDefinitionSize, '\0'), stored(kStoredDefinitionSize, '\0');
    PutQuestion(definition, 1, "Issue date?", "new-1");
    PutQuestion(definition, 2, "", "new-2");  // a question the definition no longer asks
    PutQuestion(stored, 1, "Issue date?", "old-1");
    PutQuestion(stored, 2, "Set?", "old-2");
    // Bytes 35 and 36 are neighbours that must come from different sides: 35 from the stored
    // definition and 36 from the new one. The other side holds 0 in each case, so taking a byte
    // from the wrong side shows.
    stored[35] = 9;
    stored[ReportImageOffsets::UserSelect] = 'S';
    definition[36] = 7;

    const std::string merged = MergeStoredDefinition(definition, stored);
    // An assertion, since the checks below index into the string.
    ASSERT_EQ(merged.size(), kStoredDefinitionSize);
    EXPECT_EQ(AnswerOf(merged, 1), "old-1");
    // Question 2 has no text in the new definition, so the stored "old-2" is not carried over.
    EXPECT_EQ(AnswerOf(merged, 2), "new-2");
    EXPECT_EQ(merged[35], 9);
    EXPECT_EQ(merged[36], 7);
    EXPECT_EQ(merged[ReportImageOffsets::UserSelect], 'S');
}

TEST(ReportDefinitionMerge, TheOlderFormKeepsAnswersOfTheSameQuestions)
{
    // The older form is 1701 bytes long. Its question texts are at the same offsets as in the
    // current form, but its answers and its selection are not, so PutQuestion is given empty
    // answers and those bytes are written separately.
    std::string definition(kStoredDefinitionSize, '\0'), stored(1701, '\0');
    PutQuestion(definition, 1, "Issue date?", "new-1");
    PutQuestion(definition, 2, "Set?", "new-2");
    PutQuestion(stored, 1, "Issue date?", "");
    PutQuestion(stored, 2, "Other?", "");
    // Answer k lies at 609 + 41 * k in this form, which is byte 650 for question 1 and byte 691
    // for question 2.
    stored.replace(609 + 41 * 1, 5, "old-1");
    stored.replace(609 + 41 * 2, 5, "old-2");
    stored[1284] = 'S';

    const std::string merged = MergeStoredDefinition(definition, stored);
    EXPECT_EQ(AnswerOf(merged, 1), "old-1");
    // The stored question at this place is "Other?" and not "Set?", so its answer belongs to
    // something else and the new one stays.
    EXPECT_EQ(AnswerOf(merged, 2), "new-2");
    EXPECT_EQ(merged[ReportImageOffsets::UserSelect], 'S');
}

// The report definitions of the built program folder.
struct TProgramReports {
    TProgramReports() { SetReportsFolder(std::string(VX_PROGRAM_DIR) + "/reports"); }
    // Runs as well when a failed assertion leaves the test early, so the folder setting does not
    // carry over into the next test.
    ~TProgramReports() { SetReportsFolder(""); }
};

TEST_F(ImportFixture, ListSetUpFromTheSaturationFiles)
{
    TProgramReports reports;
    Run({"AA"});
    const std::string file = dataDir + "/Daily Herald.zcl";
    ASSERT_TRUE(fs::exists(file)) << testing::PrintToString(import.ImportResults);

    // The rule for unique address codes reaches the table: the second "Regular" is stored as
    // "Regular 2".
    EXPECT_EQ(Rows(file, "select ADDRESS_CODE_ID, ADDRESS_CODE from TBL_ADDRESS_CODE where ADDRESS_CODE_ID <= 4 "
                         "order by 1"),
              (std::vector<std::string> {"1|Regular", "2|Regular 2", "3|Gift", "4|Student rate"}));
    EXPECT_EQ(Rows(file, "select PAYMENT_CODE_ID, PAYMENT_CODE from TBL_PAYMENT_CODE where PAYMENT_CODE_ID <= 4 "
                         "order by 1"),
              (std::vector<std::string> {"1|Set Expire Date", "2|RefundAlt", "3|Refunds", "4|Cash"}));
    EXPECT_EQ(Rows(file, "select list(START_REASON_ID) from TBL_START_REASON"), std::vector<std::string> {"3,4"});

    // Two saturation records of ZIP 01001 give two rows and one name; the
    // sample record without a saturation row and ZIP 00000 are logged.
    EXPECT_EQ(Rows(file, "select ZIP_5DIGIT, CARRT, SATURATION_COUNT, SAMPLE_FLAG, BUNDLE_FLAG from "
                         "TBL_SAT_SAMP_BUNDLE order by SAT_SAMP_BUNDLE_ID"),
              (std::vector<std::string> {"01001|C001|250|T|null", "01001|C002|180|F|T", "01002|C003|40|null|null"}));
    // The blank after "Amherst" is part of the expected name; names are stored without being
    // trimmed.
    EXPECT_EQ(Rows(file, "select ZIP_5DIGIT, NAME from TBL_ZIP_5DIGIT_NAME order by 1"),
              (std::vector<std::string> {"01001|Agawam", "01002|Amherst "}));
    // The lines are looked for one by one, so their order is not checked. The counts in the
    // summary line agree with the rows above: three saturation rows, two of them with a sample
    // flag that is not null, one with a bundle flag, and two ZIP names.
    const std::string log = Log(dataDir, "Daily Herald");
    for (const char* line :
         {"Bad Zip for Saturation Table or zero count: 01002\r\n",
          "Zip 00000 has no place among the 5digit Zip Names -- not converted: 00000  C001\r\n",
          "Sample Table Record does not exist in the SAT table: 01009  C001\r\n", "Bad Zip for Sample Table: 1x\r\n",
          "Done with Sample, Bundle and Saturation Table   Sat Count: 3    Sample Count: 2    Bundle Count: 1    "
          "5digit Zip Names: 2\r\n",
          "Bad Zip for 2c Exception Table: FRGN\r\n", "Bad Zip for 2c Exception Table: 12\r\n",
          "Bad Zip for 2c SCF Exception Table: FRGN\r\n", "Done with 2c Sack Order Table   Count: 3\r\n",
          "Bad Zip for 2c Sack Tag Exception Table: 010\r\n", "Done with 3c Skip Sack Tag Table   Count: 2\r\n",
          "Bad Zip for SHOPPER Coverage Table: ABCDE\r\n",
          "NP is Monthly or Other and there is a Shopper. Not allowed in the new system. Shopper disabled.\r\n",
          "Last Contractor Bill Date Error: 13/4/2023\r\n", "Done with Version Info Table\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // "OTHER" and "FRGN" only in the sack order tables, with their order.
    EXPECT_EQ(Rows(file, "select POSTAL_EXCEPTION_ID, DATUM, coalesce(DATUM2, 0) from TBL_POSTAL_EXCEPTION_DATA "
                         "where POSTAL_EXCEPTION_ID in (1, 4, 8) order by POSTAL_EXCEPTION_DATA_ID"),
              (std::vector<std::string> {"1|010|0", "1|01001|0", "4|010|1", "4|OTHER|2", "4|FRGN|3", "8|010|0"}));
    // The bad entry ABCDE is logged and takes no number, so the rows are 1 and 2 without a gap.
    EXPECT_EQ(Rows(file, "select SHOPPER_COVERAGE_ID, ZIP5, CARRT from TBL_SHOPPER_COVERAGE order by 1"),
              (std::vector<std::string> {"1|01001|C001", "2|01002|0"}));

    // A frequency of 1 without automatic expiry is what NotifyScheduleOf gives for codes 0 and 4.
    EXPECT_EQ(Rows(file, "select NOTIFY_FREQUENCY, AUTOMATICALLY_EXPIRE, SEND_EXPIRATION_NOTICE from "
                         "TBL_SUB_SCHEDULE"),
              std::vector<std::string> {"1|F|T"});  // message 4's renewal text turns expiration notices on
    // The first column is a single blank, neither null nor empty.
    EXPECT_EQ(Rows(file, "select ABC_ZONE_DESC_2, ABC_CATEGORY_DESC_01, CARRIER_COMP_CATEGORY, "
                         "CARRIER_COLLECT_CATEGORY from TBL_AUDIT_REPORTING"),
              std::vector<std::string> {" |Home delivery|1|1"});
    EXPECT_EQ(Rows(file, "select D_NP_U_CHARGE_MON, D_NP_U_CHARGE_TUE, CHARGE_DESC_01, CHARGE_DESC_03 from "
                         "TBL_CDRA_DEFAULT"),
              std::vector<std::string> {"0.2500|0.0000|Delivery|Insert"});

    // The periodical sort control asked for standard mail: forced back.
    EXPECT_EQ(Rows(file, "select FORM, ADDRESS_SELECT_OPTION, SACK_TAG_PRINTER, PUBLICATION_NUMBER, DO_SPECIAL_FIRM "
                         "from TBL_SORT_CONTROL_2C"),
              std::vector<std::string> {"2|2|1|123450|T"});
    EXPECT_EQ(Rows(file, "select SORT_CONTROL_3C_ID, FORM, MAIL_ENTRY_POINT, ADDRESS_SELECT_OPTION, PACKAGE_5DIGIT_MIN "
                         "from TBL_SORT_CONTROL_3C"),
              std::vector<std::string> {"1|1|2|2|10"});
    // The configuration functions take no list name, so these checks rely on the import having
    // just written its values to the configuration of this test.
    EXPECT_EQ(GetConfigString("List.Publication.Name"), "Daily Herald");
    EXPECT_EQ(GetConfigString("List.Publication.Publisher.Phone"), "2175550100");
    EXPECT_EQ(GetConfigString("List.Newspaper.Schedule.Frequency"), "M");
    EXPECT_EQ(GetConfigInt("List.Newspaper.Type"), 1);
    // The shopper type is 0 because the newspaper is monthly, the "M" above, and a shopper is not
    // allowed beside it. The log line about the disabled shopper checked earlier belongs to this
    // value.
    EXPECT_EQ(GetConfigInt("List.Shopper.Type"), 0);
    // Bundles use the manual limit of 40 papers while tubs use the automatic one, so the two
    // settings cannot be mixed up unnoticed.
    EXPECT_FALSE(GetConfigBool("List.PostalSort.Periodical.Bundle.MaxPapersAuto"));
    EXPECT_EQ(GetConfigInt("List.PostalSort.Periodical.Bundle.MaxPapersManual"), 40);
    EXPECT_TRUE(GetConfigBool("List.PostalSort.Periodical.Tub.MaxPapersAuto"));
    EXPECT_EQ(GetConfigString("List.Publication.OwnerOrNewsAgent.Name"), "Herald News Agency");
    EXPECT_EQ(GetConfigString("List.Renewal.LastProcessRenewalsDate"), "2024-01-02");

    // The CASS texts are archived reports; the report rows come from the
    // program's definition files.
    EXPECT_EQ(Rows(file, "select ALPHA_REPORT_ID, REPORT_TYPE, REPORT_NAME, DISPLAY_ALPHA_REPORT_ID, REPORT_DATA from "
                         "TBL_POSTAL_REP_ARCHIVE order by ALPHA_REPORT_ID"),
              (std::vector<std::string> {"1U|CASSERROR|CASS ERROR Report|1U|",
                                         "1V|USPS3553|3553 (CASS) Report|1V|PS FORM 3553 CASS SUMMARY REPORT\r\nList "
                                         "processor: Herald Publishing Co\r\nTotal addresses: 20\r\n"}));
    // Comparing the rows that meet both conditions with the count of all rows shows that each
    // report row has a file name built from its own id and a definition of 2886 bytes.
    EXPECT_EQ(Rows(file, "select count(*) from TBL_REPORT r where DISK_FILE_SPEC = 'RPRT' || ALPHA_REPORT_ID || "
                         "'.TXT' and octet_length(DATA) = 2886"),
              Rows(file, "select count(*) from TBL_REPORT"));
    // The comparison above would also hold for an empty table, so rows must be there.
    EXPECT_NE(Rows(file, "select count(*) from TBL_REPORT"), std::vector<std::string> {"0"});
}

// List AB has no saturation file, so the rows, flags and ZIP names come from the general record.
TEST_F(ImportFixture, WithoutASaturationFileTheCarrierRouteTableIsRead)
{
    Run({"AB"});
    const std::string file = dataDir + "/Weekly Shopper.zcl";
    ASSERT_TRUE(fs::exists(file)) << testing::PrintToString(import.ImportResults);
    // In this path a flag that is not set is stored as F, where the saturation files leave it null
    // if no record speaks of it.
    EXPECT_EQ(Rows(file, "select ZIP_5DIGIT, CARRT, SATURATION_COUNT, SAMPLE_FLAG, BUNDLE_FLAG from "
                         "TBL_SAT_SAMP_BUNDLE order by SAT_SAMP_BUNDLE_ID"),
              (std::vector<std::string> {"01001|C001|250|T|F", "01001|C002|180|F|T", "01004|C004|20|T|T"}));
    // The names and the rows do not have to match: 01002 has a name but no row, and 01004 has a
    // row but is named "Unknown".
    EXPECT_EQ(Rows(file, "select ZIP_5DIGIT, NAME from TBL_ZIP_5DIGIT_NAME order by 1"),
              (std::vector<std::string> {"01001|Agawam", "01002|Amherst ", "01004|Unknown"}));
    const std::string log = Log(dataDir, "Weekly Shopper");
    EXPECT_NE(log.find("Bad Zip for Carrier Route Table or Sat Count < 1: 01003\r\n"), std::string::npos);
    // The closing line of this table must be missing from the log, which shows that the step was
    // not reported as done for this list.
    EXPECT_EQ(log.find("Done with 2c SCF Exception Table"), std::string::npos);
    EXPECT_EQ(Rows(file, "select count(*) from TBL_POSTAL_REP_ARCHIVE"), std::vector<std::string> {"0"});
}

// A CASS text is archived as the program's Windows-1252 text: one saved as
// UTF-8 converted ("Hérald" stays "Hérald"), one of Windows-1252 kept as
// it is, whichever of its lines happens to be well-formed UTF-8 too (its
// first: "JOSÉ’S", C9 92); a letter Windows-1252 lacks ("Łódź") is
// replaced by its closest letter, and bytes no UTF-8 holds among UTF-8
// letters (a Windows-1252 letter, an encoded surrogate) are taken as
// Windows-1252, each named in the log, and the list is made; a decomposed
// letter is archived composed.
TEST_F(ImportFixture, ACassTextIsArchivedAsWindows1252WithLettersItLacksReplaced)
{
    const std::string text = qpFolder + "/QPDATA/qp3553AA.txt";
    // Each case gives the bytes of the text file, the text expected in the archive and the log
    // lines expected for it. Columns in those lines count letters, not bytes: "List processor: "
    // takes 16, so U+0141 is in column 17, and U+017A is in column 20 although two of the letters
    // before it take two bytes each.
    const struct {
        const char* name;
        std::string bytes, archived, logged;
    } cases[] = {
        {"UTF-8", "PS FORM 3553 CASS SUMMARY REPORT\r\nList processor: H\xC3\xA9rald Publishing Co\r\n",
         "PS FORM 3553 CASS SUMMARY REPORT\r\nList processor: H\xE9rald Publishing Co\r\n", ""},
        {"Windows-1252", "List processor: JOS\xC9\x92S BAKERY\r\nJOS\xC9\x96LUIS GARC\xCD" "A\r\n",
         "List processor: JOS\xC9\x92S BAKERY\r\nJOS\xC9\x96LUIS GARC\xCD" "A\r\n", ""},
        {"a letter Windows-1252 lacks", "PS FORM 3553\r\nList processor: \xC5\x81\xC3\xB3" "d\xC5\xBA Herald\r\n",
         "PS FORM 3553\r\nList processor: L\xF3" "dz Herald\r\n",
         "The file " + text + ": line 2: the letter U+0141 in column 17 has no Windows-1252 character; replaced by "
         "\"L\".\r\nThe file " + text + ": line 2: the letter U+017A in column 20 has no Windows-1252 character; "
         "replaced by \"z\".\r\n"},
        {"UTF-8 with a Windows-1252 byte", "PS FORM 3553\r\nList processor: H\xC3\xA9rald P\xE9riodique\r\n",
         "PS FORM 3553\r\nList processor: H\xE9rald P\xE9riodique\r\n",
         "The file " + text + ": line 2: the byte 0xE9 in column 25 is no UTF-8 text; taken as Windows-1252 \"\xE9\".\r\n"},
        {"UTF-8 with an encoded surrogate", "PS FORM 3553\r\nList processor: H\xC3\xA9rald \xED\xA0\x80\r\n",
         "PS FORM 3553\r\nList processor: H\xE9rald \xED\xA0\x80\r\n",
         "The file " + text + ": line 2: the bytes 0xED 0xA0 0x80 in column 24 are no UTF-8 text; taken as "
         "Windows-1252 \"\xED\xA0\x80\".\r\n"},
        {"UTF-8 decomposed", "PS FORM 3553\r\nList processor: He\xCC\x81rald\r\n",
         "PS FORM 3553\r\nList processor: H\xE9rald\r\n", ""},
    };
    const std::string file = dataDir + "/Daily Herald.zcl";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary and closes with this statement, so the import reads the
        // complete text. Truncating removes what is left of a longer text from the round before.
        std::ofstream(text, std::ios::binary | std::ios::trunc) << c.bytes;
        Run({"AA"});
        ASSERT_TRUE(fs::exists(file)) << testing::PrintToString(import.ImportResults);
        EXPECT_EQ(Rows(file, "select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '1V'"),
                  std::vector<std::string> {c.archived});
        const std::string log = Log(dataDir, "Daily Herald");
        // Both sides are yes or no: the log may hold a replacement or fallback message exactly
        // when the case expects one. A case with an empty logged text thus fails on any such
        // message.
        EXPECT_EQ(log.find("replaced by") == std::string::npos && log.find("taken as") == std::string::npos,
                  c.logged.empty())
            << log;
        if (!c.logged.empty()) {
            // The expected lines must follow the set-up line directly, so an extra message before
            // them or a different order fails the check.
            EXPECT_NE(log.find("Now setting up the 3553 file\r\n" + c.logged), std::string::npos) << log;
        }
        // The next round imports under the same name, and the import refuses to replace a list
        // that is open. Closing also makes Rows open the new file instead of staying on the old
        // one.
        list.CloseList();
        // Without this the existence check of the next round would be met by the list of this one,
        // even if no new list had been made.
        fs::remove(file);
    }
}

}  // namespace
}  // namespace importtest
