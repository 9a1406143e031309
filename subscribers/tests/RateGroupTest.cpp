// Loading rate rows of a real list into rate groups.
#include "SubscriberTestSupport.h"

#include "subscribers/rates/TRateGroup.h"

namespace {

// Inserts rate rows into a real list and checks the group that LoadRateGroup builds from them. A
// group holds the usable terms sorted by length, and a status tells whether the rate was found and
// its taxes make sense. Load reopens the list's shared rate dataset before it reads, so the rows
// must be inserted first. Promotional rates come from a different table and are loaded through a
// dataset of their own.
Currency C(const char* text) { return Currency::FromString(text); }

class RateGroupTest : public subscribertest::ListFixture {
protected:
    TRateGroup Load(int rateId, bool applyTax = false, const char* taxRate = "0")
    {
        TVxFBDataSet& rates = list.DataSet("ridsRates");
        // A dataset already open would still hold the rows of its earlier query; closing and
        // opening it fetches the ones just inserted.
        rates.Close();
        rates.Open();
        return LoadRateGroup(false, rateId, applyTax, C(taxRate), rates);
    }
};

TEST_F(RateGroupTest, TermsLoadSortedWithTheirColumnNumbers)
{
    // Column 1 has a length without a price and column 3 a price without a length, so two terms
    // remain: column 4 with 6 and column 2 with 12.
    Exec({"insert into TBL_RATE (RATE_ID, RATE_NAME, TERM_UNIT_ID, PAID, DELIVERY_TYPE_ID, E_DELIVERY_TYPE_ID, "
          "TERM_LENGTH_1, TERM_NAME_2, TERM_LENGTH_2, TERM_RATE_2, TERM_RATE_3, TERM_NAME_4, TERM_LENGTH_4, "
          "TERM_RATE_4, TERM_TAX_4) values (5, 'Carrier', 1, 'T', 2, 3, 3, 'Year', 12, 18, 7, 'Half', 6, 10, 0.5)"});
    const TRateGroup group = Load(5);
    EXPECT_EQ(group.Status, kRateLoaded);
    EXPECT_EQ(group.RateName, "Carrier");
    EXPECT_EQ(group.RateTypeID, kSubscriptionRate);
    EXPECT_TRUE(group.Paid);
    EXPECT_FALSE(group.TermsInWeeks);
    EXPECT_EQ(group.DeliveryTypeID, 2);
    EXPECT_EQ(group.EDeliveryTypeID, 3);
    // Sorting puts the shorter term first, yet TermNumber keeps the column it came from: position
    // 1 holds column 4.
    EXPECT_EQ(group.Term(1).TermNumber, 4);
    EXPECT_EQ(group.Term(1).TermName, "Half");
    EXPECT_EQ(group.Term(1).TermLength, 6);
    EXPECT_EQ(group.Term(1).TermTax, C("0.5"));
    EXPECT_EQ(group.Term(2).TermNumber, 2);
    EXPECT_EQ(group.Term(2).TermRate, C("18"));
    // TERM_TAX_2 was left out of the insert, and the null reads as a zero tax.
    EXPECT_EQ(group.Term(2).TermTax, Currency());
    // A length without a price and a price without a length stay empty.
    EXPECT_EQ(group.Term(3).TermNumber, 0);
    EXPECT_EQ(group.Term(4).TermNumber, 0);
    EXPECT_EQ(Load(6).Status, kRateNotFound);
}

TEST_F(RateGroupTest, SwappedTaxAndDistrictTax)
{
    Exec({"insert into TBL_RATE (RATE_ID, TERM_LENGTH_1, TERM_RATE_1, TERM_TAX_1) values (7, 6, 10, 10)",
          "insert into TBL_RATE (RATE_ID, TERM_LENGTH_1, TERM_RATE_1, TERM_TAX_1, TERM_LENGTH_2, TERM_RATE_2, "
          "TERM_TAX_2) values (8, 6, 0, 4, 12, 10.50, 9)",
          "insert into TBL_RATE (RATE_ID, TERM_LENGTH_1, TERM_RATE_1) values (9, 12, 12.3456)"});
    // A tax equal to the price, 10 and 10, is already enough to be reported as swapped.
    EXPECT_EQ(Load(7).Status, kRateTaxSwapped);
    EXPECT_EQ(Load(8).Status, kRateLoaded);  // a free term may carry any tax
    EXPECT_EQ(Load(8).Term(2).TermTax, C("9"));
    // With applyTax the tax is worked out from the price, 10.50 * 0.05, and replaces the stored 9.
    EXPECT_EQ(Load(8, true, "0.05").Term(2).TermTax, C("0.52"));  // 0.525 to the even cent
    // 12.3456 * 0.07 = 0.864192, which becomes 0.86.
    EXPECT_EQ(Load(9, true, "0.07").Term(1).TermTax, C("0.86"));
    EXPECT_EQ(Load(9, true, "0").Term(1).TermTax, Currency());
}

TEST_F(RateGroupTest, RateTypesAndExistence)
{
    // Neither row gives a rate type, so it has to follow from the number; 99 and 100 stand on the
    // two sides of the boundary. TERM_UNIT_ID 2 marks terms counted in weeks.
    Exec({"insert into TBL_RATE (RATE_ID, RATE_NAME, TERM_UNIT_ID, TERM_LENGTH_1, TERM_RATE_1) values "
          "(99, 'Last', 2, 13, 6.5)",
          "insert into TBL_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1) values (100, 'Autopay', 1, 5)",
          "insert into TBL_PROMO_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1) values (3, 'Spring', 3, 1)"});
    EXPECT_EQ(Load(99).RateTypeID, kSubscriptionRate);
    EXPECT_TRUE(Load(99).TermsInWeeks);
    EXPECT_EQ(Load(100).RateTypeID, kAutopayRate);
    EXPECT_FALSE(IsAutopayRate(99));
    EXPECT_TRUE(IsAutopayRate(100));

    TVxFBTransaction tr(list.dbcList);
    TVxFBDataSet promo(list.dbcList, tr);
    promo.SelectSQL = "select * from TBL_PROMO_RATE where RATE_ID = 3";
    promo.Open();
    // The rate number passed is 0, yet the group reports 3: for a promotional rate the number is
    // taken from the row the dataset stands on.
    const TRateGroup group = LoadRateGroup(true, 0, false, Currency(), promo);
    EXPECT_EQ(group.RateTypeID, kPromotionalRate);
    EXPECT_EQ(group.RateID, 3);
    EXPECT_EQ(group.RateName, "Spring");
    EXPECT_EQ(group.DeliveryTypeID, 0);

    TVxFBQuery query(list.dbcList, tr);
    EXPECT_TRUE(RateIDExists(100, false, query));
    EXPECT_FALSE(RateIDExists(101, false, query));
    EXPECT_TRUE(RateIDExists(3, true, query));
    // The flag picks the table: 100 exists among the ordinary rates but not among the promotional
    // ones.
    EXPECT_FALSE(RateIDExists(100, true, query));
}

}  // namespace
