// Inserts: coverage codes as stored ("D007", a ZIP with R012, the same ZIP
// alone), duplicates refused, "All" blocking a second row, the deactivation
// lines, and the Inserts tab switching an insert's activity at once.
#include "ListSetupFixture.h"

#include "listconfig/tables/InsertCoverage.h"
#include "listconfig/tables/TPdgInsertRoute.h"
#include "listconfig/tables/TPdmInsertRoutes.h"
#include "listconfig/tables/TPfrInserts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace listconfigtest;

// Checks the coverage rules as plain functions, then drives the insert dialogs and the Inserts tab
// against a real list. No dialog is shown modally: its ShowDialog and ShowCoverage hooks are
// replaced by lambdas that fill the fields, run the actions and return whether it was accepted.
// The database tests share the fixture's TPdmInsertRoutes and read results back with Rows, whose
// own transaction sees committed changes only.
TEST(InsertCoverage, CodesTypesAndCaptions)
{
    EXPECT_EQ(CoverageCode('D', 7), "D007");
    // The number has three places: 7 is padded to 007, while 1000 does not fit and becomes
    // asterisks.
    EXPECT_EQ(CoverageCode('S', 1000), "S***");
    // The type follows from the shape of the code, and a route turns the five-digit '5' into '9'.
    // An unrecognized code such as "X1" gives '0' just as "All" does, so '0' alone does not prove
    // full coverage.
    const std::tuple<const char*, const char*, char> types[] = {
        {"All", "", '0'}, {"123", "", '3'}, {"12345", "", '5'}, {"12345", "R012", '9'}, {"H012", "", 'H'}, {"X1", "", '0'}};
    for (auto [code, route, type] : types) EXPECT_EQ(CoverageType(code, route), type) << code;
    EXPECT_EQ(CoverageProblems('9', "12345", "X012"),
              std::vector<std::string> {"You did not provide a PO route\r\n(B, C, G, H, or R plus 3 digits)."});
    // A bare "D" with no number after it counts as no dealer chosen.
    EXPECT_EQ(CoverageProblems('D', "D", ""), std::vector<std::string> {"You did not choose a dealer."});
    EXPECT_EQ(SublistCaption(0), "This insert applies to no sublists");
    EXPECT_EQ(SublistCaption(1), "This insert applies to 1 sublist");
    EXPECT_EQ(SublistCaption(2), "This insert applies to 2 sublists");
    EXPECT_EQ(UnableToSave("this insert", {"A", "B"}), "Unable to save this insert.\r\n\r\nA\r\n\r\nB");
}

namespace {

class InsertsTest : public ListFixture {
protected:
    std::unique_ptr<TPdmInsertRoutes> data;

    void SetUp() override
    {
        // Must come first: it opens the list that Exec and the data module need.
        ListFixture::SetUp();
        // The dealer that Cover('D', "7") looks up by its ID.
        Exec("insert into TBL_AGENT (AGENT_ID, NAME_LAST) values (7, 'Able')");
        data = std::make_unique<TPdmInsertRoutes>(list.dbcList, &program.DataSet("fdsLkInsertRouteType"));
    }

    // Qt's setText does not emit textEdited, so the signal is raised by hand to run the handlers
    // that real typing would.
    static void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        edit->textEdited(text);
    }

    // The coverage editor answered with one row.
    static std::function<bool(TPdgEditInsertRoute&)> Cover(char type, const char* code, const char* route = "")
    {
        // Captures the pointers, not the text, so the arguments must outlive the returned
        // function; string literals do.
        return [=](TPdgEditInsertRoute& e) {
            e.ChooseType(type);
            if (type == 'D') {
                e.Lookup()->setCurrentIndex(e.Lookup()->findData(std::atoi(code)));
                e.lkIDClick();
            } else if (type != '0') {
                Type(e.CodeEdit(), code);
                Type(e.RouteEdit(), route);
            }
            // False when the editor refuses the row.
            return e.actOKExecute();
        };
    }
};

}  // namespace

TEST_F(InsertsTest, CoverageRowsStoredAsCodesAndDuplicatesRefused)
{
    TPdgInsertRoute dialog(*data);
    dialog.Settings.newspaper = true;
    std::string refusal;
    dialog.ShowDialog = [&](TPdgInsertRoute& d) {
        EXPECT_FALSE(d.Button("actOK")->isEnabled());  // no name, no coverage
        Type(d.NameEdit(), "Flyer");
        d.ShowCoverage = Cover('D', "7");
        d.actAddCoverageExecute();
        d.ShowCoverage = Cover('9', "12345", "R012");
        d.actAddCoverageExecute();
        d.ShowCoverage = Cover('5', "12345");
        d.actAddCoverageExecute();
        // Repeats the previous row, and keeps the refusal text while it is still the last box
        // shown.
        d.ShowCoverage = [&](TPdgEditInsertRoute& e) {
            const bool ok = Cover('5', "12345")(e);
            refusal = boxes.Shown().back().text;
            return ok;
        };
        d.actAddCoverageExecute();
        EXPECT_TRUE(d.Button("actOK")->isEnabled());
        d.actOKExecute();
        return d.result() == QDialog::Accepted;
    };
    const int insert = dialog.AddInsert();
    EXPECT_GT(insert, 0);
    EXPECT_EQ(refusal, "Unable to save this insert roriravidev coverage.\r\n\r\n" +
                           std::string(TPdgEditInsertRoute::DuplicateMessage));
    // Four rows were tried and three stored. ZIP 12345 with and without R012 are different
    // coverage, and a missing route is stored as null, not as an empty string.
    EXPECT_EQ(Rows("select ROUTE_CODE, CARRT from TBL_INSERT_ROUTE order by 1, 2"), "12345|null\n12345|R012\nD007|null\n");
    EXPECT_EQ(Rows("select NAME, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG, SMART_SAMPLE from TBL_INSERT"), "Flyer|T|F|F\n");
}

TEST_F(InsertsTest, AllCoverageBlocksASecondRowAndTheLastRowStays)
{
    Exec("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG) "
         "values (1, 'Whole', 0.5, 'T', 'F')");
    Exec("insert into TBL_INSERT_ROUTE (INSERT_ROUTE_ID, INSERT_ID, ROUTE_CODE) values (1, 1, 'All')");
    TPdgInsertRoute dialog(*data);
    // Proves the hook ran; otherwise its expectations would be skipped unnoticed.
    bool checked = false;
    dialog.ShowDialog = [&](TPdgInsertRoute& d) {
        EXPECT_TRUE(d.AllCoverage());
        EXPECT_FALSE(d.Button("actRemoveCoverage")->isEnabled());
        d.ShowCoverage = [](TPdgEditInsertRoute&) {
            ADD_FAILURE() << "no coverage editor after All";
            return false;
        };
        d.actAddCoverageExecute();
        EXPECT_EQ(boxes.Shown().back().text, TPdgInsertRoute::AllCoverageMessage);
        checked = true;
        return false;
    };
    dialog.EditInsert(1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(Rows("select count(*) from TBL_INSERT_ROUTE"), "1\n");
}

TEST_F(InsertsTest, TabTogglesAtOnceAndDeactivationTellsEachInsert)
{
    Exec("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG) "
         "values (1, 'One', 0.1, 'T', 'F')");
    // The trailing space in the name is deliberate: the deactivation line below expects "(Two)".
    Exec("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG) "
         "values (2, 'Two ', 0.1, 'F', 'F')");
    TPfrInserts tab;
    tab.ReadSettings = [] { return TInsertSettings {true, false}; };
    tab.actResetExecute();
    ASSERT_EQ(tab.Grid()->rowCount(), 2);
    tab.CellClick(1, 0);  // insert 2 becomes active
    EXPECT_EQ(Rows("select INSERT_ID, NP_ACTIVE_FLAG from TBL_INSERT order by 1"), "1|T\n2|T\n");
    tab.CellClick(1, 1);  // no shopper: nothing changes
    EXPECT_EQ(Rows("select SHOPPER_ACTIVE_FLAG from TBL_INSERT where INSERT_ID = 2"), "F\n");
    // Leaves insert 1 inactive and insert 2 active, so the deactivation meets both cases.
    tab.CellClick(0, 0);  // insert 1 off again

    boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrYes; };
    TPdgInsertRoute dialog(*data);
    EXPECT_EQ(dialog.DeactivateAllNewspaperInserts(),
              (std::vector<std::string> {"Insert 1 (One) was already inactive.", "Insert 2 (Two) has been deactivated."}));
    EXPECT_EQ(Rows("select count(*) from TBL_INSERT where NP_ACTIVE_FLAG = 'T'"), "0\n");
}
