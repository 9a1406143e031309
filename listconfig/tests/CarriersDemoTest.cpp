// The carrier tabs as a user meets them: ui-script starts the program on a
// list, adds a rack and a contractor on their tabs and corrects a dealer's
// payment on its "Actual Draw" page (data/carriers.uiscript); the list then
// holds the two new carriers and the dealer's corrected issue and balance.
#include "ListSetupFixture.h"

using namespace listconfigtest;

namespace {

using CarriersDemo = UiScriptDemo;

}  // namespace

TEST_F(CarriersDemo, RackContractorAndDealerPaymentThroughTheTabs)
{
    Exec("insert into TBL_CDRA_DEFAULT (CDRA_DEFAULT_ID, R_U_CHARGE_SUN, CHARGE_DESC_01) values (1, 0.5, 'Balance')");
    Exec("insert into TBL_AGENT (AGENT_ID, NAME_COMPANY, ACTIVE_FLAG) values (1, 'News Co', 'T')");
    Exec("insert into TBL_AGENT_STATS (AGENT_STATS_ID, AGENT_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_RETURNS, UNIT_COST, "
         "TOTAL_CHARGE, PAYMENT, BALANCE) values (1, 1, '2026-11-05', 10, 0, 1, 10, 0, 10)");
    const std::string shots = Shots();
    const std::string output = RunScript("carriers.uiscript", shots);
    EXPECT_NE(output.find("Corner Market"), std::string::npos) << output;
    EXPECT_TRUE(sessiontest::Exists(shots + "/dealer-actual-draw.png")) << output;
    EXPECT_EQ(Rows("select RACK_ID, NAME_COMPANY, DROP_LOCATION, NP_UNIT_COST_SUN from TBL_RACK"),
              "1|Corner Market|Front door|0.5000\n");
    EXPECT_EQ(Rows("select CONTRACTOR_ID, NAME_FIRST, NAME_LAST, CODE_AMOUNT_01 from TBL_CONTRACTOR"),
              "1|Ann|Baker|12.5000\n");
    EXPECT_EQ(Rows("select PAYMENT, BALANCE from TBL_AGENT_STATS"), "5.0000|5.0000\n");
}
