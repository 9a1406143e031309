// The in-county check and the mailing information's counties, over
// synthetic postal tables written by the test.
#include "SubscriberTestSupport.h"

#include "presort/core/VxPostalTables.h"
#include "subscribers/address/TPdgMailingInfo.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/record/TVxIncountyCheck.h"
#include "testsupport/VxTempFolder.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

using subscribertest::ListFixture;

namespace {

struct Tables {
    VxTempFolder folder;
    SyntheticPostalTables t = WriteSyntheticPostalTables(folder.Path());
    // A ZIP of the entry ZIP's county, and one of another county.
    std::string entry = t.Zips.front(), same, other;
    Tables()
    {
        for (const auto& z : t.Zips) {
            if (z == entry) continue;
            if (same.empty() && SyntheticCountyKey(t, z) == SyntheticCountyKey(t, entry)) same = z;
            if (other.empty() && SyntheticCountyKey(t, z) != SyntheticCountyKey(t, entry)) other = z;
        }
    }
    std::string Key() const { return SyntheticCountyKey(t, entry); }
};

TEST(IncountyCheck, EntryCountyExtraZipsAndIncompleteInput)
{
    Tables tables;
    const std::string key = tables.Key();
    const int county = std::stoi(key.substr(2));
    auto check = [&](const std::string& entry, const std::string& extra) {
        return std::make_unique<TVxIncountyCheck>(TVxIncountyCheck::TSettings{entry, extra, {{11, "12a45"}, {11, "54321"}}},
                                                  tables.folder.Path());
    };
    auto c = check(tables.entry, "");
    EXPECT_TRUE(c->IsInCounty("XX", tables.same, 999));            // the address ZIP's county is the entry's
    EXPECT_TRUE(c->IsInCounty(key.substr(0, 2), tables.other, county));  // the given county is the entry's
    EXPECT_FALSE(c->IsInCounty("XX", tables.other, 999));
    EXPECT_FALSE(c->IsInCounty("XX", tables.same, -1));            // a negative county
    EXPECT_FALSE(check("", "")->IsInCounty("XX", tables.same, 999));  // no entry ZIP: out of county
    // Extra in-county ZIPs: items of exactly five characters; "a, b" gives " b".
    EXPECT_TRUE(check(tables.entry, "00001," + tables.other)->IsInCounty("XX", tables.other, 999));
    EXPECT_FALSE(check(tables.entry, "00001, " + tables.other)->IsInCounty("XX", tables.other, 999));
    c->Close();
    EXPECT_FALSE(c->IsInCounty("XX", tables.same, 999));
}

TEST(MailingInfo, CountyNamesByStateAndThreeDigits)
{
    Tables tables;
    TVxPostalTables postal(tables.folder.Path());
    EXPECT_EQ(CountyNameOrNotFound(postal, tables.Key()), SyntheticCountyName(tables.Key()));
    EXPECT_EQ(CountyNameOrNotFound(postal, "ZZ999"), "(not found)");
    EXPECT_EQ(postal.GetText6ByNumber(tables.entry), tables.Key());
    EXPECT_FALSE(postal.GetCityName(tables.entry).empty());  // ZIP names stay found beside the counties
}

class MailingInfoOfRow : public ListFixture {};

TEST_F(MailingInfoOfRow, CountyCode45IsLookedUpAs045)
{
    Tables tables;
    Exec({"insert into TBL_ADDRESS (ADDRESS_ID, STATE, COUNTY_CODE, ZIP, CARRT, CASS_STATUS, INCOUNTY_FLAG) values "
          "(9, 'NY', 45, '" + tables.entry + "-1234', 'C002', 1600, 'T')"});
    TPdmEditAddress record(&list);
    TVxFBDataSet& row = record.dataset();
    row.ParamByName("ADDRESS_ID").SetAsInteger(9);
    row.Open();
    TVxPostalTables postal(tables.folder.Path());
    const TMailingInfo info = MailingInfoOfRecord(row, "", postal, false);
    EXPECT_EQ(info.SubscriberCountyHint, "NY045");
    const std::string expected = postal.GetCityName("NY045").empty() ? "(not found)" : SyntheticCountyName("NY045");
    EXPECT_EQ(info.SubscriberCounty, expected);
    EXPECT_EQ(info.DeliveryCountyHint, tables.Key());
    EXPECT_EQ(info.DeliveryCounty, SyntheticCountyName(tables.Key()));
    EXPECT_EQ(info.CarrierRoute, "C002");
    EXPECT_EQ(info.CassStatus, 1600);
    EXPECT_EQ(info.StatusText, "");  // outside the support run modes
}

}  // namespace
