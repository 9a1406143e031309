// The stored copies of report definitions on a real list: saving and
// loading the 2,886 bytes and the flags, the renewal answers from 2L, the
// fixed answer of 1D and 1E, short copies, and the definition text.
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/tests/ReportTestFiles.h"
#include "session/list/TPdmList.h"
#include "testsupport/VxTestDatabase.h"
#include "testsupport/VxTestErrors.h"
#include "tools/make-sample-list/SampleList.h"

#include "platform/fb/TVxFBQuery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace ReportImageOffsets;

// Tests saving and loading report definitions against a real list database. The load and save
// calls work on globals: ReportImage, the two label and selection flags, and DefinitionText. A
// test therefore fills these with known values, saves, overwrites them with something else and
// loads, so that a match can only come from the stored copy. SetUp makes a fresh list and reports
// folder for each test, and TearDown closes the list before clearing the folder setting and the
// text. CommittedData looks at the row from outside the list's own connection.
class StoredReportDefinitionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSampleListOptions options;
        options.ListFile = folder_.File("Sample.zcl");
        options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
        options.Count = 5;
        MakeSampleList(options);
        listFile_ = options.ListFile;
        list_ = std::make_unique<TPdmList>();
        list_->OpenList(listFile_);
        SetReportsFolder(folder_.Path() + "/reports");
        sections_ = "<Questions>"
                    "<Question Number=\"1\" QuestionString=\"From\" AnswerType=\"Date\" LengthOfAnswer=\"10\" DefaultAnswer=\"01/01/2024\"/>"
                    "<Question Number=\"2\" QuestionString=\"To\" AnswerType=\"Date\" LengthOfAnswer=\"10\" DefaultAnswer=\"01/31/2024\"/>"
                    "<Question Number=\"4\" QuestionString=\"Print\" AnswerType=\"YesNo\" LengthOfAnswer=\"3\" DefaultAnswer=\"Yes\"/>"
                    "</Questions><Logic><Command Line=\"Get Address.\"/><Command Line=\"Print.\"/></Logic>";
    }
    void TearDown() override
    {
        list_.reset();
        SetReportsFolder("");
        DefinitionText.reset();
    }

    // The image with a recognisable pattern in its first 2,886 bytes.
    static void Pattern(std::uint8_t seed)
    {
        // The seed tells patterns apart and the factor 7 tells neighbouring bytes apart, so both a
        // wrong source and a shifted copy show up. The byte values wrap at 256: byte 100 with seed
        // 9 is 709, stored as 197. Bytes from kStoredDefinitionSize on are left as they were.
        for (std::size_t i = 0; i < kStoredDefinitionSize; ++i)
            ReportImage[i] = static_cast<std::uint8_t>(i * 7 + seed);
    }
    // The committed row, read on a connection of its own.
    std::string CommittedData(const std::string& id, std::string* flags = nullptr)
    {
        // A separate connection sees only what has been committed, so a save that left its change
        // pending in the list's transaction would fail the tests that read through here.
        TVxFBDatabase db;
        db.DatabaseName = listFile_;
        db.Connect();
        TVxFBTransaction tr(db);
        TVxFBQuery q(db, tr);
        q.SetSQL("select DATA, NORTH_SOUTH_LABELS, USER_SELECT_ALLOWED from TBL_REPORT where ALPHA_REPORT_ID = :ID");
        q.ParamByName("ID").SetAsString(id);
        q.ExecQuery();
        if (q.Eof())
            return "(no row)";
        if (flags)
            *flags = q.FieldByName("NORTH_SOUTH_LABELS").AsString() + q.FieldByName("USER_SELECT_ALLOWED").AsString();
        return q.FieldByName("DATA").AsBlob();
    }

    // Declared before list_, so it is destroyed after it and the folder outlives the open database
    // file.
    VxTempFolder folder_;
    std::string listFile_;
    std::unique_ptr<TPdmList> list_;
    std::string sections_;
    TReportExecute exec_;
};

TEST_F(StoredReportDefinitionsTest, NormalSaveThenListLoadGivesBackTheBytesAndFlags)
{
    folder_.Write("reports/qprprt0D.xml",
                                           reporttest::DefinitionXml({{"AlphaReportID", "0D"}}, sections_));
    LoadReportDefinition(exec_, "SYSTEM", false, false, "0d");
    EXPECT_EQ(ReadShortText(ReportImage, Name), "Test Report");
    // Kept for its bytes after the stored part, which a list load must leave as the system load
    // set them.
    const TReportImage system = ReportImage;
    Pattern(3);
    NorthSouthLabelsFlag = true;
    UserSelectAllowedFlag = false;
    const TReportImage saved = ReportImage;
    SaveReportDefinition(exec_, "normal", "0D");  // no row yet: inserted

    std::string flags;
    const std::string data = CommittedData("0D", &flags);
    ASSERT_EQ(data.size(), kStoredDefinitionSize);
    EXPECT_EQ(std::memcmp(data.data(), saved.data(), kStoredDefinitionSize), 0);
    EXPECT_EQ(flags, "TF");

    // The image and both flags are put to values other than the saved ones, so the checks below
    // fail if the load restores nothing.
    ReportImage = system;
    NorthSouthLabelsFlag = false;
    UserSelectAllowedFlag = true;
    LoadReportDefinition(exec_, "List", false, false, "0D");
    EXPECT_TRUE(std::equal(ReportImage.begin(), ReportImage.begin() + kStoredDefinitionSize, saved.begin()));
    EXPECT_TRUE(std::equal(ReportImage.begin() + kStoredDefinitionSize, ReportImage.end(),
                           system.begin() + kStoredDefinitionSize));
    EXPECT_TRUE(NorthSouthLabelsFlag);
    EXPECT_FALSE(UserSelectAllowedFlag);

    // A second save updates the row; bytes stored after the 2,886 stay.
    ExecTestSql(list_->dbcList, "update TBL_REPORT set DATA = DATA || 'TAIL' where ALPHA_REPORT_ID = '0D'");
    list_->ibtList.CommitRetaining();
    Pattern(9);
    SaveReportDefinition(exec_, "NORMAL", "0D");
    const std::string again = CommittedData("0D");
    // The four bytes of TAIL must survive, so the save has to replace the front of the stored data
    // and not the whole of it. Byte 100 then shows that the front really is the new pattern.
    ASSERT_EQ(again.size(), kStoredDefinitionSize + 4);
    EXPECT_EQ(again.substr(kStoredDefinitionSize), "TAIL");
    EXPECT_EQ(static_cast<std::uint8_t>(again[100]), static_cast<std::uint8_t>(100 * 7 + 9));
}

TEST_F(StoredReportDefinitionsTest, RenewalOutputsTakeTheirAnswersFrom2L)
{
    Pattern(1);
    SaveReportDefinition(exec_, "NORMAL", "2L");
    const TReportImage renewal = ReportImage;
    // Each report is stored with the second character of its ID as seed ('J', 'P', 'D'), so a
    // loaded byte reveals whether it came from the report's own copy or from 2L, which has seed 1.
    for (const char* id : {"2J", "0P", "1D"}) {
        Pattern(static_cast<std::uint8_t>(id[1]));
        SaveReportDefinition(exec_, "NORMAL", id);
    }

    Pattern(200);
    LoadReportDefinition(exec_, "LIST", false, false, "2J");  // no renewal run: its own answers
    // Builds the expected image by hand. Pattern and the list load both leave the bytes after the
    // stored part alone, so the whole images can be compared.
    Pattern(static_cast<std::uint8_t>('J'));
    const TReportImage own = ReportImage;
    Pattern(200);
    LoadReportDefinition(exec_, "LIST", false, false, "2J");
    EXPECT_EQ(ReportImage, own);

    // From here the same load must replace some of 2J's bytes with those of 2L.
    exec_.RenewalRun = true;
    LoadReportDefinition(exec_, "LIST", false, false, "2J");
    for (std::size_t i = 0; i < kStoredDefinitionSize; ++i) {
        std::uint8_t expected = own[i];
        // The bytes replaced in 2J lie 287 after their source in 2L: 1507 from 1220, 1548 from
        // 1261 and 1712 from 1425. Byte 1508, for example, must be 100 (1221 * 7 + 1, wrapped) and
        // not its own 134.
        if (i >= 1507 && i < 1511)
            expected = renewal[1220 + (i - 1507)];
        else if (i >= 1548 && i < 1552)
            expected = renewal[1261 + (i - 1548)];
        else if (i == 1712)
            expected = renewal[1425];
        ASSERT_EQ(ReportImage[i], expected) << i;
    }

    LoadReportDefinition(exec_, "LIST", false, false, "0P");
    // 0P has its own mapping: 1466 comes from the same position in 2L, while 1507, which 2J takes
    // over, stays 0P's own.
    EXPECT_EQ(ReportImage[1466], renewal[1466]);
    EXPECT_EQ(ReportImage[1712], renewal[1425]);
    EXPECT_EQ(ReportImage[1507], static_cast<std::uint8_t>(1507 * 7 + 'P'));

    exec_.RenewalRun = false;
    LoadReportDefinition(exec_, "LIST", false, false, "1D");
    // The stored pattern holds 253 at this position, so the zero is set by the load itself, and
    // without a renewal run. The next byte shows that the change stops there.
    EXPECT_EQ(ReportImage[1343], 0);
    EXPECT_EQ(ReportImage[1344], static_cast<std::uint8_t>(1344 * 7 + 'D'));
}

TEST_F(StoredReportDefinitionsTest, AShortStoredCopyFailsNamingTheReportWithTheImageUnchanged)
{
    TVxFBDataSet& rows = list_->DataSet("idsReports");
    rows.Open();
    rows.Append();
    rows.FieldByName("ALPHA_REPORT_ID").SetAsString("0K");
    // 1701 bytes is less than the 2,886 a load needs, and the error must give this length.
    rows.FieldByName("DATA").SetAsBlob(std::string(1701, '\x11'));
    rows.Post();
    rows.Close();
    list_->ibtList.CommitRetaining();

    Pattern(42);
    const TReportImage before = ReportImage;
    NorthSouthLabelsFlag = true;
    const std::string error = ErrorOf([&] { LoadReportDefinition(exec_, "LIST", false, false, "0K"); });
    EXPECT_NE(error.find("report 0K"), std::string::npos) << error;
    EXPECT_NE(error.find("1701"), std::string::npos) << error;
    EXPECT_EQ(ReportImage, before);
    EXPECT_TRUE(NorthSouthLabelsFlag);
    // The failing load must also close the dataset it opened.
    EXPECT_FALSE(list_->DataSet("idsReports").Active());
}

TEST_F(StoredReportDefinitionsTest, WithoutARowTheListLoadKeepsTheSystemImage)
{
    Pattern(5);
    const TReportImage before = ReportImage;
    // Three ways to find nothing: a list without the row, a source name that is not known, and a
    // system load without a file. None may raise, change the image or insert a row.
    LoadReportDefinition(exec_, "LIST", true, false, "3V");
    LoadReportDefinition(exec_, "SOMETHING", false, false, "3V");
    LoadReportDefinition(exec_, "SYSTEM", false, false, "3V");  // no file either
    EXPECT_EQ(ReportImage, before);
    EXPECT_EQ(CommittedData("3V"), "(no row)");
}

TEST_F(StoredReportDefinitionsTest, KeepingSystemPrintSettingsOfALabelsDefinition)
{
    folder_.Write("reports/qprprt0G.xml",
                  reporttest::DefinitionXml({{"AlphaReportID", "0G"}, {"Format", "Labels"}, {"CharactersPerInch", "10"},
                                             {"LinesPerInch", "8"}, {"LinesPerPage", "66"}, {"BottomLine", "60"}},
                                            sections_));
    LoadReportDefinition(exec_, "SYSTEM", false, false, "0G");
    // The list's copy gets values that differ from the system definition's, for example 50 lines
    // per page against 66, so each check below shows which side a setting came from.
    ReportImage[CharactersPerInch] = 2;
    ReportImage[LinesPerInch] = 1;
    ReportImage[LinesPerPage] = 50;
    ReportImage[BottomLine] = 40;
    SaveReportDefinition(exec_, "NORMAL", "0G");

    LoadReportDefinition(exec_, "SYSTEM", false, false, "0G");
    // The system load has to come first: the list load with its third argument true keeps the
    // print settings that are already in the image.
    LoadReportDefinition(exec_, "LIST", true, false, "0G");
    EXPECT_EQ(ReportImage[CharactersPerInch], 2);  // the list's: a Labels definition
    EXPECT_EQ(ReportImage[LinesPerInch], 2);
    EXPECT_EQ(ReportImage[LinesPerPage], 66);
    EXPECT_EQ(ReportImage[BottomLine], 60);

    // With that argument false the list's own 50 lines per page come back.
    LoadReportDefinition(exec_, "LIST", false, false, "0G");
    EXPECT_EQ(ReportImage[LinesPerPage], 50);
}

TEST_F(StoredReportDefinitionsTest, TheDefinitionTextIsLoadedAndSavedAsTheFile)
{
    const std::string file = folder_.Write("reports/qprprt0E.xml",
                                           reporttest::DefinitionXml({{"AlphaReportID", "0E"}}, sections_));
    ReportImage.fill(9);
    LoadReportDefinition(exec_, "SYSTEM", false, true, "0E");
    ASSERT_TRUE(DefinitionText);
    EXPECT_EQ(ReportImage[0], 9);  // text only: the image is not touched
    EXPECT_EQ(DefinitionText->front(), "<Report");
    DefinitionText->at(1) = "  Name=\"Changed\"";
    SaveReportDefinition(exec_, "Xml", "0E");
    EXPECT_FALSE(DefinitionText);
    LoadReportDefinition(exec_, "SYSTEM", false, false, "0E");
    EXPECT_EQ(ReadShortText(ReportImage, Name), "Changed");
    // The save above released the text, so a second one has nothing to write and must raise an
    // error naming the report.
    EXPECT_NE(ErrorOf([&] { SaveReportDefinition(exec_, "XML", "0E"); }).find("0E"), std::string::npos);
}

}  // namespace
