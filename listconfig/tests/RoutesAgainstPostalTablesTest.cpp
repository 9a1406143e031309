// The shopper route saturation table against the postal tables' carrier
// routes: which differences are listed, G000 never, and what the caller
// learns from the user's answer.
#include "ListSetupFixture.h"

#include "listconfig/tables/RoutesAgainstPostalTables.h"
#include "presort/core/VxPostalTables.h"

using namespace listconfigtest;

namespace {

class RoutesAgainstPostalTablesTest : public ListFixture {
protected:
    TVxPostalTables tables {[] {
        auto data = std::make_shared<TVxPostalTableData>();
        // ZIP and route lead each delivery statistics line, in ZIP order.
        data->DelStatLines = {"11111C001", "11111C002", "11111G000", "22222C001", "22222C002", "22222G000",
                              "22222R003", "33333C001", "33333C009"};
        return std::shared_ptr<const TVxPostalTableData>(data);
    }()};

    void AddRoute(const char* zip, const char* route)
    {
        Exec(std::string("insert into TBL_SAT_SAMP_BUNDLE (SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, SATURATION_COUNT, "
                         "SAMPLE_FLAG, BUNDLE_FLAG) values (gen_id(GEN_TBL_SAT_SAMP_BUNDLE_ID, 1), '") +
             zip + "', '" + route + "', 10, 'F', 'T')");
    }

    TRouteTableDifferences Compare()
    {
        TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        return CompareRoutesWithPostalTables(list.dbcList, tr, tables);
    }
};

}  // namespace

TEST_F(RoutesAgainstPostalTablesTest, ListsUnknownRoutesAndThePostalRoutesLeftOfTheirZips)
{
    AddRoute("11111", "C001");  // all of 11111's table routes are known: its other routes are not listed
    AddRoute("22222", "C001");
    AddRoute("22222", "C007");  // unknown: 22222's remaining routes are listed, G000 never
    AddRoute("44444", "R001");  // a ZIP the postal tables do not know
    const TRouteTableDifferences differences = Compare();
    EXPECT_EQ(differences.notInPostalTables, (std::vector<std::string> {"22222 C007", "44444 R001"}));
    EXPECT_EQ(differences.notInRouteTable, (std::vector<std::string> {"22222 C002", "22222 R003"}));
    EXPECT_EQ(differences.Message(),
              "The following routes are in your shopper route saturation table and are not in the current postal "
              "tables:\r\n     22222 C007\r\n     44444 R001\r\n\r\n"
              "The following routes are in the current postal tables and are not in your shopper route saturation "
              "table:\r\n     22222 C002\r\n     22222 R003\r\n");
}

TEST_F(RoutesAgainstPostalTablesTest, TheAnswerDecidesAndNothingIsShownWithoutADifference)
{
    AddRoute("33333", "C001");
    TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
    EXPECT_FALSE(CheckRoutesAgainstPostalTables(list.dbcList, tr, tables, "Cancel the close?"));
    EXPECT_TRUE(boxes.Shown().empty());

    AddRoute("33333", "C005");
    std::vector<std::string> logged;
    const auto log = [&logged](const std::string& text) { logged.push_back(text); };
    boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrCancel; };
    EXPECT_FALSE(CheckRoutesAgainstPostalTables(list.dbcList, tr, tables, "", log));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].buttons, vxui::mbOK);
    EXPECT_TRUE(CheckRoutesAgainstPostalTables(list.dbcList, tr, tables, "Cancel the close?", log));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].buttons, vxui::mbOK | vxui::mbCancel);
    EXPECT_NE(boxes.Shown()[1].text.find("33333 C009\r\n\r\nCancel the close?"), std::string::npos);
    EXPECT_EQ(logged.size(), 2u);
}
