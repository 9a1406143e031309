// The home delivery keys on a real sample list: the key layout of every
// kind, the rules' order and the report condition that picks the rows.
#include "reports/gather/homedelivery/HomeDeliveryKeys.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/tests/GatherTestList.h"
#include "session/tests/SessionConfigSupport.h"

#include <memory>

namespace {

using gathertest::GatherListTest;

class HomeDeliveryKeysTest : public GatherListTest {
protected:
    void SetUp() override
    {
        GatherListTest::SetUp();
        config_ = std::make_unique<sessiontest::TestConfig>();
        list_->BindListConfig();
        // Nobody is carrier-delivered but the rows a test sets up.
        Exec("update TBL_ADDRESS set NP_DELIVERED_BY_ID = 1, ALT_NP_DELIVERED_BY_ID = null, "
             "SHOPPER_DELIVERED_BY_ID = null, ALT_SHOPPER_DELIVERED_BY_ID = null, STOP_FLAG = 'F', "
             "NP_STATUS_ID = 1, SHOPPER_STATUS_ID = 1, REPORT_SORT = null");
    }
    void TearDown() override
    {
        list_->UnbindListConfig();
        config_.reset();
        GatherListTest::TearDown();
    }
    void SetKey(const std::string& key, const TVxVariant& value) { config_->Service().SetConfigValue(key, value); }
    std::unique_ptr<sessiontest::TestConfig> config_;

    // Runs a sort with answers 3 (carrier) and 5 (kind).
    TRun Run(const char* sort, const std::string& carrier, const std::string& kind)
    {
        Define(std::string("<Sort><Field Name=\"") + sort + "\"/></Sort>");
        SetReportAnswer(3, carrier);
        SetReportAnswer(5, kind);
        return Gather();
    }
    static std::string Key(int id)
    {
        const auto keys = Column("select REPORT_SORT from TBL_ADDRESS where ADDRESS_ID = " + std::to_string(id));
        return keys.empty() ? "" : keys[0];
    }
};

TEST_F(HomeDeliveryKeysTest, KeyPartsHaveTheirFixedWidths)
{
    EXPECT_EQ(HomeDeliveryCarrierPart(7), "  7");
    EXPECT_EQ(HomeDeliveryCarrierPart(1000), "1000");
    EXPECT_EQ(HomeDeliverySequencePart(42), "        42");
    EXPECT_EQ(HomeDeliveryStreetPart(nullptr), std::string(50, ' '));
    const std::string line = "12 Elm St";
    EXPECT_EQ(HomeDeliveryStreetPart(&line).size(), 50u);
}

TEST_F(HomeDeliveryKeysTest, CombinedListKeysNewspaperLastAndFallsBackWithoutCarrier)
{
    // 1: both products by carrier 5 and 7; 2: newspaper of carrier 5, shopper 7.
    Exec("update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2, NP_CARRIER_ID = 5, NP_CARRIER_SEQ = 12, "
         "SHOPPER_DELIVERED_BY_ID = 2, SHOPPER_CARRIER_ID = 7, SHOPPER_CARRIER_SEQ = 3 where ADDRESS_ID = 1");
    Exec("update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2, NP_CARRIER_ID = 5, SHOPPER_DELIVERED_BY_ID = 2, "
         "SHOPPER_CARRIER_ID = 7, SHOPPER_CARRIER_SEQ = null, NP_CARRIER_SEQ = null where ADDRESS_ID = 2");
    Exec("update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2, NP_CARRIER_ID = 5, NP_CARRIER_SEQ = 1 where ADDRESS_ID = 3");
    TRun run = Run("Home_delv_srt", "", "");
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 31);
    EXPECT_EQ(Key(1), "  5        12*N");
    EXPECT_EQ(Key(2), "  5         0*N");  // no sequence: 0
    EXPECT_EQ(ReportAnswer(5), "3");          // the empty kind became the sequence

    // Carrier 7: the shopper key stays where no newspaper key of 7 exists,
    // a row of carrier 5 without one falls back and is listed only through
    // its shopper carrier 7.
    run = Run("Home_delv_srt", "7", "3");
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(Key(1), "  7         3*S");
    EXPECT_EQ(Key(2), "            0*N");  // no shopper sequence: no shopper key
    EXPECT_EQ(Key(3), "            0*N");
    EXPECT_EQ(Gathered("ADDRESS_ID"), (std::vector<std::string> {"2", "1"}));
}

TEST_F(HomeDeliveryKeysTest, ShopperListFallsBackWithoutSequenceAndStreetKindsUseTheLine)
{
    Exec("update TBL_ADDRESS set SHOPPER_DELIVERED_BY_ID = 2, SHOPPER_CARRIER_ID = 7, SHOPPER_CARRIER_SEQ = null, "
         "ADDR1 = '12 Elm St' where ADDRESS_ID = 4");
    TRun run = Run("Home_delv_srt_s", "", "3");
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 32);
    EXPECT_EQ(Key(4), "            0*");

    run = Run("Home_delv_srt_s", "", "1");
    ASSERT_EQ(run.Result, 0);
    const std::string line = "12 Elm St";
    EXPECT_EQ(Key(4), "  7" + HomeDeliveryStreetPart(&line) + "*");

    // Any other kind keys nothing.
    run = Run("Home_delv_srt_s", "", "7");
    EXPECT_EQ(Key(4), "(null)");
}

TEST_F(HomeDeliveryKeysTest, NewspaperListKeysAStoppedRowUnderItsCarrierWithoutVacationRoute)
{
    Exec("update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2, NP_CARRIER_ID = 9, NP_CARRIER_SEQ = 4, STOP_FLAG = 'T', "
         "EXTEND = 'F', EXTEND_TYPE_ID = 1 where ADDRESS_ID = 6");
    TRun run = Run("Home_delv_srt_n", "", "3");
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(Key(6), "  9         4*");
    // The combined list gives a stopped row no newspaper key.
    run = Run("Home_delv_srt", "", "3");
    EXPECT_EQ(Key(6), "(null)");
    EXPECT_EQ(run.Result, 27);

    // With a vacation pack route the hold is keyed under it, its id as the
    // sequence; choosing that route lists the holds only.
    SetKey("List.Newspaper.VacationPackRoute", 30);
    Exec("update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2, NP_CARRIER_ID = 30, NP_CARRIER_SEQ = 1 where ADDRESS_ID = 7");
    run = Run("Home_delv_srt_n", "30", "3");
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(Key(6), " 30         6*");
    EXPECT_EQ(Key(7), " 30         1*");
    EXPECT_EQ(Gathered("ADDRESS_ID"), std::vector<std::string> {"6"});
}

TEST_F(HomeDeliveryKeysTest, CarrierThatIsNotANumberFailsTheRun)
{
    Define("<Sort><Field Name=\"Home_delv_srt\"/></Sort>");
    SetReportAnswer(3, "7a");
    EXPECT_ANY_THROW(Gather());
}

}  // namespace
