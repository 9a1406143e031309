// The list tables demos: ui-script starts the program on a list with pallet
// exceptions, opens the pallet editor and presses OK, then adds a sublist
// whose condition is refused and one that works. The list keeps every
// pallet entry and only the working sublist (data/list-tables.uiscript).
// A second run adds a route set, a rate and an insert covering the whole
// area (data/route-sets-rates-inserts.uiscript).
#include "ListSetupFixture.h"

#include "foundation/system/VxUserData.h"

using namespace listconfigtest;

namespace {

using ListTablesDemo = UiScriptDemo;

}  // namespace

TEST_F(ListTablesDemo, PalletEntriesAreKeptAndOnlyTheWorkingSublistIsAdded)
{
    // The pallet editor is a support tool: the program runs in support mode.
    TPVxUserData().SetRunMode(TPVxUserData::rmOn);
    SetKey("List.Newspaper.Type", TVxVariant(1));
    SetKey("List.PostalSort.Periodical.Pallet.Enabled", TVxVariant(true));
    SetKey("List.PostalSort.Periodical.Pallet.Exceptions", TVxVariant(std::string("S123,A12345,D123,MADOK")));
    const std::string generator = Rows("select gen_id(GEN_TBL_ADDRESS_ID, 0) from RDB$DATABASE");
    const std::string shots = Shots();
    const std::string output = RunScript("list-tables.uiscript", shots);
    EXPECT_NE(output.find("D123"), std::string::npos) << output;
    EXPECT_TRUE(sessiontest::Exists(shots + "/sublists.png")) << output;

    EXPECT_EQ(Key("List.PostalSort.Periodical.Pallet.Exceptions").AsString(), "A12345,MADOK,S123,D123");
    EXPECT_EQ(Rows("select SUBLIST_ID, NAME, WHERE_CLAUSE from TBL_SUBLIST"), "1|Carrier C001|CARRT = 'C001'\n");
    EXPECT_EQ(Rows("select gen_id(GEN_TBL_ADDRESS_ID, 0) from RDB$DATABASE"), generator);
}

TEST_F(ListTablesDemo, RouteSetRateAndInsertAdded)
{
    TPVxUserData().SetRunMode(TPVxUserData::rmOn);  // every rate right
    SetKey("List.Newspaper.Type", TVxVariant(1));
    const std::string shots = Shots();
    const std::string output = RunScript("route-sets-rates-inserts.uiscript", shots);
    EXPECT_TRUE(sessiontest::Exists(shots + "/inserts-tab.png")) << output;
    EXPECT_EQ(Rows("select BDR_SET_ID, NAME from TBL_BDR_SET where BDR_SET_ID > 0"), "1|North\n");
    EXPECT_EQ(Rows("select RATE_ID, RATE_NAME, TERM_LENGTH_1, cast(TERM_RATE_1 + TERM_TAX_1 as numeric(9, 2)) "
                   "from TBL_RATE"),
              "1|Senior|12|31.80\n");
    EXPECT_EQ(Rows("select I.NAME, I.NP_ACTIVE_FLAG, R.ROUTE_CODE from TBL_INSERT I join TBL_INSERT_ROUTE R "
                   "on R.INSERT_ID = I.INSERT_ID"),
              "Flyer|T|All\n");
}
