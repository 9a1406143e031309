// The smart sampling dialog and contractor billing as a user meets them from
// the main window (data/sampling-billing.uiscript): a ZIP of the user's own
// chosen for simplified address sampling, a two-week contractor bill, and
// the Recreate dialog showing that bill's date. The list then holds the
// chosen routes, the sampling option, the bill lines and the last bill date.
#include "ListSetupFixture.h"

using namespace listconfigtest;

namespace {

using SamplingBillingDemo = UiScriptDemo;

}  // namespace

TEST_F(SamplingBillingDemo, SimplifiedSamplingOfAZipThenAContractorBill)
{
    Exec("insert into TBL_CDRA_DEFAULT (CDRA_DEFAULT_ID, CHARGE_DESC_01, CHARGE_DESC_02, CHARGE_DESC_20) "
         "values (1, 'Balance', 'Papers', 'Total')");
    Exec("insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_FIRST, NAME_LAST) values (1, 'Ann', 'Baker')");
    for (const char* issue : {"2026-11-05", "2026-11-12"})
        Exec(std::string("insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_STATS_ID, DELIVERY_ROUTE_ID, "
                         "CLOSE_ISSUE_DATE, NP_EXTRAS, NP_CHARGE, CONTRACTOR_ID) values (gen_id(GEN_TBL_DELIVERY_ROUTE_STATS_ID, 1), "
                         "1, '") + issue + "', 10, 0.25, 1)");
    const std::string shots = Shots();
    const std::string output = RunScript("sampling-billing.uiscript", shots);
    EXPECT_NE(output.find("Contractor Bill Date: 11/15/2026"), std::string::npos) << output;
    EXPECT_NE(output.find("Last BILL Date: 11/01/2026"), std::string::npos) << output;
    EXPECT_TRUE(sessiontest::Exists(shots + "/smart-sampling-simplified-tab.png")) << output;
    EXPECT_EQ(Rows("select CARRT, SAMPLING, LABELED, AUTO_ADDED from TBL_SMART_SAMPLING where ZIP_5 = '10005' "
                   "order by CARRT"),
              " |T|F|F\nC001|T|F|F\nC002|T|F|F\nC003|T|F|F\n");
    EXPECT_TRUE(Key("List.Newspaper.Sampling.NonLabeled.Enabled").AsBoolean());
    EXPECT_TRUE(Key("List.Newspaper.Sampling.NonLabeled.IgnoreAdressingWarning").AsBoolean());
    EXPECT_EQ(Rows("select DESCRIPTION_CODE, DESCRIPTION, AMOUNT from TBL_CONTRACTOR_STATS where CONTRACTOR_ID = 1 "
                   "order by DESCRIPTION_CODE"),
              "1|Balance|0.0000\n2|Papers|5.0000\n30|Total|5.0000\n31|!@#$%^&*()_+|0.0000\n");
    EXPECT_EQ(Key("List.Contractor.Billing.LastBillDate").AsString(), "2026-11-15");
}
