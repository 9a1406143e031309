// The PS Form 3526 data document from a list's configuration, and its
// archived row.
#include "reports/gather/forms/Form3526Document.h"
#include "reports/gather/tests/GatherTestList.h"
#include "session/tests/SessionConfigSupport.h"

#include <algorithm>
#include <memory>

namespace {

using gathertest::GatherListTest;

// Binds the list to a test configuration of its own, so that every setting a document is built
// from is set in the test itself. The report entry describes the form as the archive knows it.
class Form3526DocumentTest : public GatherListTest {
protected:
    void SetUp() override
    {
        GatherListTest::SetUp();
        config_ = std::make_unique<sessiontest::TestConfig>();
        // The configuration has to exist before it is bound.
        list_->BindListConfig();
        entry_.AlphaReportID = "3S";
        entry_.Name = "PS Form 3526";
        entry_.ArchiveFileName = "3526";
        Exec("delete from TBL_POSTAL_REP_ARCHIVE");
    }
    void TearDown() override
    {
        // The dialog is a global function object, so one set by a test has to be removed here. The
        // list is then unbound before the configuration is destroyed, or it would stay bound to an
        // object that is gone.
        ExecuteForm3526Dialog = nullptr;
        list_->UnbindListConfig();
        config_.reset();
        GatherListTest::TearDown();
    }
    void SetKey(const std::string& key, const TVxVariant& value) { config_->Service().SetConfigValue(key, value); }
    // Returns the text between the tags of the first line that opens with this datum. The 8
    // characters taken off the end are the closing tag, and "(none)" tells a missing datum from an
    // empty one.
    static std::string Line(const TVxLines& lines, const std::string& datum)
    {
        const std::string head = "<datum name=\"" + datum + "\">";
        for (const std::string& line : lines)
            if (line.rfind(head, 0) == 0)
                return line.substr(head.size(), line.size() - head.size() - 8);
        return "(none)";
    }
    std::unique_ptr<sessiontest::TestConfig> config_;
};

TEST_F(Form3526DocumentTest, DocumentEscapesTextsAndMarksTheBoxes)
{
    SetKey("List.Publication.Name", std::string("Smith & Sons \"Weekly\""));
    SetKey("List.Publication.Form3526Totals.RequesterPaper", true);
    // None is set together with a name on purpose: boxes 11a and 11b must stay empty and only the
    // cross in 11c may appear.
    SetKey("List.Publication.BondHolder.None", true);
    SetKey("List.Publication.BondHolder.Name", std::string("Bank"));
    SetKey("List.Publication.Headquarters.Name", std::string("Head Office"));
    SetKey("List.Publication.Headquarters.Address.Line1", std::string("1 Main St"));
    SetKey("List.Publication.Headquarters.Address.Line2", std::string("Suite 4"));
    SetKey("List.Publication.Headquarters.Address.City", std::string("Springfield"));
    SetKey("List.Publication.Headquarters.Address.State", std::string("IL"));
    SetKey("List.Publication.Headquarters.Address.ZIP", std::string("62701"));
    // This is the last day before 2009, the nearest date for which box 3 is still expected to be
    // empty.
    SetKey("List.Publication.StatementofOwnership.FilingDate", std::string("12/31/2008"));
    SetKey("List.Publication.StatementofOwnership.ContactTelephone", std::string("217-555-0100"));
    SetKey("List.PostalSort.Periodical.FormType", 2);
    const TVxLines lines = Form3526DocumentLines();
    // The first four lines are read by index, so the test has to stop here if the document is
    // shorter.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "3526a");
    EXPECT_EQ(lines[1], "<data>");
    EXPECT_EQ(lines[2], "<datum name=\"regular\">0</datum>");
    EXPECT_EQ(lines[3], "<datum name=\"requester\">1</datum>");
    EXPECT_EQ(lines.back(), "</data>");
    // The outer quotation marks belong to the document and stay plain, while those inside the name
    // are escaped.
    EXPECT_EQ(Line(lines, "box1"), "\"Smith &amp; Sons &quot;Weekly&quot;\"");
    EXPECT_EQ(Line(lines, "box13"), Line(lines, "box1"));
    EXPECT_EQ(Line(lines, "box3"), "\"\"");  // before 2009
    EXPECT_EQ(Line(lines, "box7c"), "\"(217) 555-0100\"");
    // The two address lines are joined by a slash, and four tildes separate the name, the street
    // and the city line.
    EXPECT_EQ(Line(lines, "box8"), "\"Head Office~~~~1 Main St / Suite 4~~~~Springfield IL 62701\"");
    EXPECT_EQ(Line(lines, "box11a"), "\"\"");
    EXPECT_EQ(Line(lines, "box11b"), "\"\"");
    EXPECT_EQ(Line(lines, "box11c"), "\"X\"");
    // This box is left out of the document altogether, unlike the boxes above that are present
    // with an empty text.
    EXPECT_EQ(Line(lines, "box12a"), "(none)");
    EXPECT_EQ(Line(lines, "tciecn"), " ");
    EXPECT_EQ(Line(lines, "pg3lnacol1"), "0");
    EXPECT_EQ(Line(lines, "lnb4col2"), "0");
    // With the first two parts empty no tildes are written, not even between the last two parts.
    EXPECT_EQ(Form3526Address("", "", "Box 9", "Town ST 12345"), "Box 9Town ST 12345");
}

TEST_F(Form3526DocumentTest, ConfirmedDialogArchivesTheDocumentOncePerFilingDate)
{
    SetKey("List.Publication.StatementofOwnership.FilingDate", std::string("01/15/2010"));
    SetKey("List.Publication.Name", std::string("First"));
    Define("<Sort><Field Name=\"3526_sort\"/></Sort>", "3S");
    ExecuteForm3526Dialog = [] { return true; };
    TRun run = Gather();
    EXPECT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 46);
    // Only the name changes and the filing date stays, so the second run has to replace the
    // archived row and not add another.
    SetKey("List.Publication.Name", std::string("Second"));
    run = Gather();
    EXPECT_EQ(run.Result, 0);
    const auto rows = Column("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where REPORT_TYPE = '3526'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("<datum name=\"box1\">\"Second\"</datum>"), std::string::npos);
    // The row is filed under the filing date from the configuration, which is what makes the
    // second run meet the first one's row.
    EXPECT_EQ(Column("select cast(CLOSE_DATE as date) from TBL_POSTAL_REP_ARCHIVE")[0], "01/15/2010");
    EXPECT_GT(engine_.CurrentArchiveRowID, 0);

    // A cancelled dialog writes nothing; without the dialog the run says so.
    Exec("delete from TBL_POSTAL_REP_ARCHIVE");
    ExecuteForm3526Dialog = [] { return false; };
    EXPECT_EQ(Gather().Result, 27);
    ExecuteForm3526Dialog = nullptr;
    std::vector<std::string> logged;
    // The function holds a reference to the local list, so it has to be removed before the test
    // ends. The check between does not leave the test when it fails, so the removal is still
    // reached.
    GatherLog = [&](const std::string& line) { logged.push_back(line); };
    EXPECT_EQ(Gather().Result, 27);
    GatherLog = nullptr;
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Form 3526 dialog is not part of this build"), std::string::npos);
    EXPECT_TRUE(Column("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE").empty());
}

}  // namespace
