// Smart sampling: the values the tree shows (possible samples, totals,
// penetration cut to two decimals, thousands), the routes and counts of a
// ZIP from the list and the delivery statistics, the ZIP rows' summaries,
// the one-time conversion of the older sample routes, the special insert,
// and the "Sampling" document of the close history.
#include "ListSetupFixture.h"

#include "listconfig/sampling/TPdgSmartSampling.h"
#include "presort/core/VxPostalTables.h"

using namespace listconfigtest;

TEST(SmartSamplingValues, SamplesTotalsAndPenetration)
{
    TSamplingRow route;
    route.parentId = 1;
    route.delstatsMax = 500;
    route.subscribers = 120;
    route.labeled = "F";
    route.sampling = "T";
    EXPECT_EQ(PossibleSamples(route, false), 380);
    EXPECT_EQ(ChosenSamplesText(route), "380");
    EXPECT_EQ(TotalText(route), "500");
    route.sampling = "F";
    EXPECT_EQ(TotalText(route), "120");
    EXPECT_EQ(PenetrationText(120, 500), "24.00%");
    EXPECT_EQ(PenetrationText(2, 3), "66.66%");  // cut, not rounded
    EXPECT_EQ(PenetrationText(5, 0), "0.00%");
    route.override_ = 650;
    route.delstatsMax = 600;
    EXPECT_EQ(ChosenSamplesText(route), "* 530");
    TSamplingRow labeled;
    labeled.parentId = 1;
    labeled.autoAdded = labeled.labeled = "T";
    labeled.samples = 37;
    labeled.delstatsMax = 900;
    EXPECT_EQ(PossibleSamples(labeled, false), 37);
    const std::pair<long long, const char*> numbers[] = {{0, "0"}, {999, "999"}, {1234, "1,234"}, {1234567, "1,234,567"}};
    for (auto [value, text] : numbers) EXPECT_EQ(FormatThousands(value), text);
    labeled.zip = "11111";
    labeled.carrt = "C001";
    EXPECT_EQ(DescriptionText(labeled), "11111 C001");
}

namespace {

class SmartSamplingTest : public ListFixture {
protected:
    TVxPostalTables tables {[] {
        auto data = std::make_shared<TVxPostalTableData>();
        // ZIP, route, total and residential deliveries.
        data->DelStatLines = {"11111C001  500  400", "11111C002  300  250", "11111R003   60   60", "22222C001  100   90"};
        data->Blocks.assign(vxpt::BlocksSize, 0);  // no post office names
        return std::shared_ptr<const TVxPostalTableData>(data);
    }()};
    std::unique_ptr<TPdmSmartSampling> data;
    std::unique_ptr<TPdgSmartSampling> sampling;
    int nextAddress = 1;

    void SetUp() override
    {
        ListFixture::SetUp();
        data = std::make_unique<TPdmSmartSampling>(list.dbcList);
        sampling = std::make_unique<TPdgSmartSampling>(*data, tables);
    }

    // An address of the ZIP and route: an active payer, or a sample candidate.
    void Address(const char* zip, const char* route, bool subscriber)
    {
        Exec("insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, ZIP, CARRT, NP_STATUS_ID, NP_PAY_TYPE_ID, CASS_STATUS, "
             "STOP_FLAG, NP_DELIVERED_BY_ID, ADDRESS_TYPE_ID) values (" + std::to_string(nextAddress++) + ", 'X', '" +
             zip + "-1234', '" + route + "', " + (subscriber ? "1, 1" : "2, 1") + ", 2000, 'F', 1, 1)");
    }

    std::string Table()
    {
        return Rows("select ZIP_5, CARRT, coalesce(SAMPLING, '-'), coalesce(LABELED, '-'), SUBSCRIBERS, SAMPLES, "
                    "DELSTATS_MAX, AUTO_ADDED, OVERRIDE from TBL_SMART_SAMPLING order by ZIP_5, CARRT");
    }

    void Commit() { data->ibtSmartSampling.Commit(); }
};

}  // namespace

TEST_F(SmartSamplingTest, ZipRoutesTakeTheirCountsFromTheListAndTheDeliveryStatistics)
{
    Address("11111", "C001", true);
    Address("11111", "C001", true);
    Address("11111", "C001", false);
    Address("11111", "C002", false);
    sampling->UpdateZipRoutes("11111", false, tables.GetCarrierRoutes("11111"));
    Commit();
    EXPECT_EQ(Table(), "11111| |F|F|2|2|860|F|860\n"
                       "11111|C001|F|F|2|1|500|F|0\n"
                       "11111|C002|F|F|0|1|300|F|0\n"
                       "11111|R003|F|F|0|0|60|F|0\n");
    // Residential counts only: the residential deliveries.
    sampling->Options.residentialOnly = true;
    sampling->UpdateZipRoutes("11111", true, {});
    Commit();
    EXPECT_EQ(Rows("select DELSTATS_MAX, AUTO_ADDED from TBL_SMART_SAMPLING where CARRT = ''"), "710|T\n");
}

TEST_F(SmartSamplingTest, ZipSummaryFollowsItsRoutes)
{
    sampling->UpdateZipRoutes("11111", true, tables.GetCarrierRoutes("11111"));
    Commit();
    Exec("update TBL_SMART_SAMPLING set SAMPLING = 'T', LABELED = 'T'");
    sampling->UpdateZipSummary("11111");
    Commit();
    EXPECT_EQ(Rows("select SAMPLING, LABELED from TBL_SMART_SAMPLING where CARRT = ''"), "T|T\n");
    Exec("update TBL_SMART_SAMPLING set SAMPLING = 'F', LABELED = 'F' where CARRT in ('C002', 'R003')");
    sampling->CurrentTab = 1;
    sampling->UpdateZipSummary("11111");
    Commit();
    EXPECT_EQ(Rows("select coalesce(SAMPLING, 'null'), coalesce(LABELED, 'null') from TBL_SMART_SAMPLING where CARRT = ''"),
              "null|null\n");
}

TEST_F(SmartSamplingTest, ConversionAtListOpeningSamplesTheMarkedRoutesAndClearsTheKey)
{
    SetKey("List.Newspaper.Type", 1);
    SetKey("List.Newspaper.Sampling.Convert", true);
    Exec("insert into TBL_SAT_SAMP_BUNDLE (SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, SAMPLE_FLAG, BUNDLE_FLAG) "
         "values (1, '22222', 'C001', 'T', 'F')");
    Exec("insert into TBL_SAT_SAMP_BUNDLE (SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, SAMPLE_FLAG, BUNDLE_FLAG) "
         "values (2, '99999', 'C001', 'T', 'F')");  // not in the delivery statistics
    Address("22222", "C001", true);
    sampling->UpdateSampling();
    // The labeled tab's summary: no labeled route, so the ZIP is not chosen there.
    EXPECT_EQ(Table(), "22222| |F|F|1|0|100|F|100\n"
                       "22222|C001|T|F|1|0|100|F|0\n");
    EXPECT_FALSE(Key("List.Newspaper.Sampling.Convert").AsBoolean());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text.substr(0, 70), "The ZIP code 99999 was not added to your non-labeled sample routes.\r\n\n");
}

TEST_F(SmartSamplingTest, SpecialInsertTwiceLeavesOneSublistOneInsertOneApplication)
{
    Exec("insert into TBL_SUBLIST (SUBLIST_ID, NAME) values (1, 'Seniors')");
    sampling->Options.useSpecialInsert = true;
    sampling->UpdateSpecialInsert();
    sampling->UpdateSpecialInsert();
    Commit();
    EXPECT_EQ(Rows("select SUBLIST_ID, NAME, ACTIVE_FLAG, SHOPPER_FLAG, WHERE_CLAUSE from TBL_SUBLIST where SMART_SAMPLE = 'T'"),
              "2|Smart Sampling|T|F|SMART_SAMPLE='T'\n");
    EXPECT_EQ(Rows("select I.NAME, I.NP_ACTIVE_FLAG, R.ROUTE_CODE from TBL_INSERT I join TBL_INSERT_ROUTE R on "
                   "R.INSERT_ID = I.INSERT_ID where I.SMART_SAMPLE = 'T'"),
              "Smart Sampling|T|S002\n");
    sampling->Options.useSpecialInsert = false;
    sampling->UpdateSpecialInsert();
    Commit();
    EXPECT_EQ(Rows("select count(*) from TBL_SUBLIST where SMART_SAMPLE = 'T'"), "0\n");
    EXPECT_EQ(Rows("select count(*) from TBL_INSERT_ROUTE"), "0\n");
}

TEST_F(SmartSamplingTest, SamplingDocumentOfTheCloseHistory)
{
    TSamplingOptions options;
    EXPECT_TRUE(data->BuildSamplingXml(options).empty());
    Exec("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, POST_OFFICE, CARRT, SAMPLING, LABELED, SUBSCRIBERS, "
         "SAMPLES, DELSTATS_MAX, AUTO_ADDED, OVERRIDE) values (1, '22222', 'Elm & Oak', ' ', 'T', 'F', 1, 0, 100, 'F', 100)");
    Exec("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, CARRT, PARENT_ID, SAMPLING, LABELED, SUBSCRIBERS, "
         "SAMPLES, DELSTATS_MAX, AUTO_ADDED, OVERRIDE) values (2, '22222', 'C001', 1, 'T', 'F', 1, 0, 100, 'F', 0)");
    options.smartEnabled = false;
    options.nonLabeledEnabled = true;
    const std::vector<std::string> expected = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<Sampling>", "  <Options>",
        "    <SmartSampling>False</SmartSampling>", "    <SimplifiedAddressSampling>True</SimplifiedAddressSampling>",
        "    <IncludeResidentialOnly>False</IncludeResidentialOnly>", "    <UseSpecialInsert>False</UseSpecialInsert>",
        "  </Options>", "  <Record>", "    <ID>1</ID>", "    <ZIP5>22222</ZIP5>",
        "    <POST_OFFICE>Elm &amp; Oak</POST_OFFICE>", "    <CARRT> </CARRT>", "    <PARENT_ID></PARENT_ID>",
        "    <SAMPLING>T</SAMPLING>", "    <LABELED>F</LABELED>", "    <SUBSCRIBERS>1</SUBSCRIBERS>",
        "    <SAMPLES>0</SAMPLES>", "    <DELSTATS_MAX>100</DELSTATS_MAX>", "    <AUTO_ADDED>F</AUTO_ADDED>",
        "    <OVERRIDE>100</OVERRIDE>", "  </Record>", "  <Record>", "    <ID>2</ID>", "    <ZIP5>22222</ZIP5>",
        "    <POST_OFFICE></POST_OFFICE>", "    <CARRT>C001</CARRT>", "    <PARENT_ID>1</PARENT_ID>",
        "    <SAMPLING>T</SAMPLING>", "    <LABELED>F</LABELED>", "    <SUBSCRIBERS>1</SUBSCRIBERS>",
        "    <SAMPLES>0</SAMPLES>", "    <DELSTATS_MAX>100</DELSTATS_MAX>", "    <AUTO_ADDED>F</AUTO_ADDED>",
        "    <OVERRIDE>0</OVERRIDE>", "  </Record>", "</Sampling>"};
    EXPECT_EQ(data->BuildSamplingXml(options), expected);
}
