// Presort rules (defaults, rate-level adjustments), the engine's common
// routines (XML escaping, base 36, container ids) and the sorting-flags line
// as the close of issue writes it.
#include <gtest/gtest.h>

#include "base/VxException.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/tests/PresortLines.h"
#include "presort/core/tests/SharedTables.h"

namespace {

// Checks the presort rules and the text formats around them. Engines are fed option lines as text,
// a heading first and then its record, and the tests read back the rules, records or adjusted rate
// codes that result. The rate-level cases share a fixture that sets up flags, a dated statement
// and a weight record, because the adjustment depends on all three. The rest covers XML escaping,
// base 36, container ids, a sorting-flags line written and read back, and the flat weight limit
// chosen by mailing date.
TEST(SortRules, DefaultsKeepFourDecimals) {
    TVxPostalSort engine(SharedTables::Path());
    const TVxPostalSortRules& r = *engine.Context().SortRules;
    EXPECT_DOUBLE_EQ(r.LetterMaxWeight, 0.2187);
    EXPECT_DOUBLE_EQ(r.NewFlatWeightLimit, 1.3999);
    EXPECT_DOUBLE_EQ(r.MarketingLetterMaxWeight, 0.2063);
    // This is the limit before a statement is read; a late enough mailing date replaces it with
    // NewFlatWeightLimit.
    EXPECT_DOUBLE_EQ(r.FlatWeightLimit, 1.0);
    EXPECT_DOUBLE_EQ(r.TrayFillFactor, 0.85);
    EXPECT_EQ(r.MarketingMinPieces, 200);
    EXPECT_TRUE(r.PrintKeyListFirst && r.ForceBarcodeMarking && r.PeriodicalPalletRun);
}

// Each test gets its own engine, so switches such as NewRateLevels start fresh. The helpers fill
// the options first, and the adjustment is then run on a hand-made table record.
class RateLevelTest : public ::testing::Test {
protected:
    // Options of one list with a statement of the mailing date and one weight record.
    void Options(char mailClass, const char* statement, const char* mailingDate, bool deflection, bool machinable = true) {
        // A failed ASSERT leaves this helper only; the calling test goes on and may then fail for
        // lack of options.
        ASSERT_EQ(engine.AddOptionLine("[Sorting Flags]"), 1);
        ASSERT_EQ(engine.AddOptionLine(SortingFlagsLine(SharedTables::Zip(0), mailClass).Put(82, machinable ? "Y" : "N").c_str()), 1);
        ASSERT_EQ(engine.AddOptionLine(statement), 1);
        // The mailing date sits at column 79 of the 3541 record and at column 81 of the 3602
        // record. At the wrong column the rules would not find the date.
        const int column = std::string(statement).find("3541") != std::string::npos ? 79 : 81;
        ASSERT_EQ(engine.AddOptionLine(FixedLine(700).Put(column, mailingDate).c_str()), 1);
        options.PrepareSackOrder();
        // The weight record is put into the list directly, not through an option line, so its
        // deflection result can be chosen freely.
        auto w = std::make_unique<TVxWeightRecord>();
        w->RecordType = otWeightRecord;
        w->WeightGroup = 1;
        w->MeetsDeflectionStandards = deflection;
        options.FillRecord(otWeightRecord, std::move(w));
        // Having bypassed the option lines, the helper must point the first-weight index at the
        // new record itself. It was just appended, so that is the last position.
        options.WeightFirstIndex = static_cast<std::int32_t>(options.Count()) - 1;
    }
    TVxPostalSortTableRec Record(const char* rate, const char* outCounty = "5B") {
        TVxPostalSortTableRec r;
        r.ListNumber = 1;
        r.RateCode = rate;
        r.OutCountyRateCode = outCounty;
        r.Machinable = true;
        return r;
    }
    // The engine must stay declared before the two references, since members are initialised in
    // declaration order and both refer to objects reached through it.
    TVxPostalSort engine{SharedTables::Path()};
    TVxPostalSortOptionsList& options = *engine.Context().OptionsList;
    TVxPostalSortRules& rules = *engine.Context().SortRules;
};

TEST_F(RateLevelTest, PeriodicalsAfterTheRateChange) {
    // This is the first day of the new levels. Flats that miss the deflection standards lose their
    // machinable mark, and their rate code moves, as from 5B to 5D.
    Options('P', "[3541 Postage Statement Information]", "10/03/2010", false);
    struct Case {
        const char* rate;
        const char* expected;
    } cases[] = {{"BB", "BS"}, {"5B", "5D"}, {"3B", "3D"}, {"CR", "CR"}};
    for (const Case& c : cases) {
        TVxPostalSortTableRec r = Record(c.rate);
        rules.AdjustPeriodicalRateLevel(r);
        EXPECT_EQ(r.RateCode.View(), c.expected);
        // The mark is cleared even for CR, whose rate code does not change.
        EXPECT_FALSE(r.Machinable);
        EXPECT_FALSE(r.DeflectionFlag);
    }
    EXPECT_TRUE(rules.NewRateLevels);
}

TEST_F(RateLevelTest, PeriodicalsOnTheDayOfTheChangeOrMeetingDeflection) {
    // The change takes effect after this date, not on it, so the same failing weight record leaves
    // BB as it is.
    Options('P', "[3541 Postage Statement Information]", "10/02/2010", false);
    TVxPostalSortTableRec r = Record("BB");
    rules.AdjustPeriodicalRateLevel(r);
    EXPECT_EQ(r.RateCode.View(), "BB");
    EXPECT_FALSE(rules.NewRateLevels);
}

TEST_F(RateLevelTest, DeflectionFlagOfNonMachinable5B) {
    Options('P', "[3541 Postage Statement Information]", "10/03/2010", true);
    TVxPostalSortTableRec r = Record("BB");
    // The record comes in as non-machinable while its weight record meets the deflection
    // standards. The rate code stays and DeflectionFlag is set instead.
    r.Machinable = false;
    rules.AdjustPeriodicalRateLevel(r);
    EXPECT_EQ(r.RateCode.View(), "BB");
    EXPECT_TRUE(r.DeflectionFlag);
}

TEST_F(RateLevelTest, FlatsAfterTheRateChange) {
    Options('F', "[3602 Postage Statement Information]", "10/03/2010", false);
    struct Case {
        const char* rate;
        bool automation;
        int entry;
        const char* rateAfter;
        int entryAfter;
    } cases[] = {{"3D", false, 1, "MD", 0}, {"3D", false, 3, "MD", 3}, {"3B", true, 1, "3D", 1}, {"WS", false, 1, "WS", 1}};
    for (const Case& c : cases) {
        TVxPostalSortTableRec r = Record(c.rate);
        r.AutomationFlag = c.automation;
        r.EntryCode = static_cast<std::uint8_t>(c.entry);
        rules.AdjustFlatsRateLevel(r);
        EXPECT_EQ(r.RateCode.View(), c.rateAfter) << c.rate << c.entry;
        EXPECT_EQ(r.EntryCode, c.entryAfter) << c.rate << c.entry;
        // The third case goes in with the flag set, so it is the one that shows the flag being
        // cleared.
        EXPECT_FALSE(r.AutomationFlag);
    }
}

// Marketing Mail flats are adjusted only when the sorting flags call them machinable.
class MarketingFlatsRateLevelTest : public RateLevelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MarketingFlatsRateLevelTest, AdjustedOnlyWhenMachinable) {
    const bool machinable = GetParam();
    // The parameter ends up in column 82 of the sorting flags. The table record itself says
    // machinable in both runs, so the difference comes from the flags line.
    Options('S', "[3602 Postage Statement Information]", "10/03/2010", false, machinable);
    TVxPostalSortTableRec r = Record("3D");
    r.EntryCode = 1;
    rules.AdjustFlatsRateLevel(r);
    EXPECT_EQ(r.RateCode.View(), machinable ? "MD" : "3D");
    EXPECT_EQ(r.EntryCode, machinable ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(MachinableOrNot, MarketingFlatsRateLevelTest, ::testing::Bool());

TEST_F(RateLevelTest, MissingStatementOrBadDateIsAnError) {
    ASSERT_EQ(engine.AddOptionLine("[Sorting Flags]"), 1);
    ASSERT_EQ(engine.AddOptionLine(SortingFlagsLine(SharedTables::Zip(0)).c_str()), 1);
    options.PrepareSackOrder();
    TVxPostalSortTableRec r = Record("BB");
    // With flags but no statement there is no mailing date to compare, and the adjustment raises
    // instead of assuming old or new levels.
    EXPECT_THROW(rules.AdjustPeriodicalRateLevel(r), EVxException);
    ASSERT_EQ(engine.AddOptionLine("[3541 Postage Statement Information]"), 1);
    // The unreadable date is accepted when the line is added; the error comes only when the
    // adjustment converts it.
    ASSERT_EQ(engine.AddOptionLine(FixedLine(100).Put(79, "someday").c_str()), 1);
    // The list has grown since the first call, so the order is prepared again before the weight
    // record is appended.
    options.PrepareSackOrder();
    auto w = std::make_unique<TVxWeightRecord>();
    w->RecordType = otWeightRecord;
    options.FillRecord(otWeightRecord, std::move(w));
    options.WeightFirstIndex = static_cast<std::int32_t>(options.Count()) - 1;
    EXPECT_THROW(rules.AdjustPeriodicalRateLevel(r), EConvertError);
}

TEST(CommonRoutines, XmlEscapeEscapesAmpersandAndLessThanOnly) {
    EXPECT_EQ(TVxPSCommonDataAndRoutines::XmlEscape("A&B<C"), "A&amp;B&lt;C");
    EXPECT_EQ(TVxPSCommonDataAndRoutines::XmlEscape("&&"), "&amp;&amp;");
    EXPECT_EQ(TVxPSCommonDataAndRoutines::XmlEscape("a>b \"c\" 'd'"), "a>b \"c\" 'd'");
    const std::string longText = std::string(5000, 'x') + "&" + std::string(4000, 'y');
    // The one ampersand becomes five characters, so 9001 characters grow to 9005 and nothing is
    // cut from a long text.
    EXPECT_EQ(TVxPSCommonDataAndRoutines::XmlEscape(longText).size(), longText.size() + 4);
}

TEST(CommonRoutines, Base36) {
    EXPECT_EQ(Base36Encode("0"), "00000000");
    EXPECT_EQ(Base36Encode("36"), "00000010");
    // 1295 is 35 * 36 + 35, the largest two-digit value. Results are padded with zeros to eight
    // characters.
    EXPECT_EQ(Base36Encode("1295"), "000000ZZ");
    // Twelve decimal digits always fit, since 36 to the eighth power is about 2.8 million million.
    EXPECT_EQ(Base36Encode("999999999999"), "CRE66I9R");
    EXPECT_THROW(Base36Encode("12A"), EConvertError);
    EXPECT_THROW(Base36Encode("-1"), EConvertError);
}

TEST(CommonRoutines, ContainerIdUnderAFixedClock) {
    TVxPostalSort engine(SharedTables::Path());
    ASSERT_EQ(engine.AddOptionLine("[Sorting Flags]"), 1);
    ASSERT_EQ(engine.AddOptionLine(SortingFlagsLine(SharedTables::Zip(0)).Put(474, "0000000000").c_str()), 1);
    TVxPSCommonDataAndRoutines& common = *engine.Context().PSCommon;
    // The id contains the current time, so the clock is replaced to make it repeatable.
    common.Clock = [] { return EncodeDateTime(2026, 12, 31, 23, 59, 59, 0); };
    const std::string id = common.BuildContainerId("   7");
    // The time goes in as month, day, two-digit year, hour, minute and second: 123126235959. Each
    // twelve-digit half becomes eight characters, and ten blanks bring the id to 26. The blanks
    // before the 7 count as zeros.
    EXPECT_EQ(id, Base36Encode("123126235959") + Base36Encode("000100000007") + std::string(10, ' '));
    EXPECT_EQ(id.size(), 26u);
    // Only the last four digits of a longer number are used, so 12345 ends as 2345 and gives the
    // same id as 2345 would.
    EXPECT_EQ(common.BuildContainerId("12345"), Base36Encode("123126235959") + Base36Encode("000100002345") +
                                                    std::string(10, ' '));
}

TEST(SortingFlagsLine, WrittenLineReadsBack) {
    TVxSortFlags f;
    f.IsPeriodicals = true;
    f.EntryZip = "12345";
    f.ShapeCode = 'L';
    f.Automation = true;
    f.MaxPiecesPerPackage = 75;
    f.PieceWeight = 0.4;
    f.MaxPiecesPerTray = 300;
    f.EntryLevel = "S";
    f.AdcEntry = "YES";
    f.ListName = "THE WEEKLY GAZETTE";
    f.MaxPiecesPerTub = 40;
    f.EntryPlus4 = "12";
    f.UsesInserts = true;
    f.MaxPalletWeightOverride = 1800;
    f.UseCountyCodes = true;
    f.ListNumber = 12;
    f.MaxSackWeight = 90;
    f.InCountyPostOffice = "12399";
    f.MailerId = "123456";
    f.PalletSerial = 123456789012LL;
    f.TraySerial = 42;
    f.FullServiceRequested = true;
    f.UseSerialRank = true;
    f.SerialRank = 7;
    f.FirmBundleMinimum = 4;
    f.SmallPackageSize = 3;
    f.SpecialPalletMinWeight = 250;
    f.ContainerIdNumber = 987654321;
    f.PalletTare = 50;
    const std::string line = WriteSortingFlagsLine(f);
    ASSERT_EQ(line.size(), 499u);
    EXPECT_EQ(line.substr(0, 3), "010");
    // Positions here count from 0, so this is column 74. YES is written in mixed case and padded
    // to five; reading turns it back into capitals.
    EXPECT_EQ(line.substr(73, 5), "Yes  ");
    EXPECT_EQ(line.substr(175, 4), "0012");
    EXPECT_EQ(line.substr(346, 12), "123456789012");
    EXPECT_EQ(line.substr(359, 8), "00000042");  // Periodicals serials are zero-filled
    // The switch and its rank are neighbours, and the rank is padded with a blank, not a zero.
    EXPECT_EQ(line.substr(419, 3), "Y 7");
    EXPECT_EQ(line.substr(235, 7), "   1800");
    EXPECT_EQ(line.substr(259, 7), "0000000");  // Marketing pallet weights unused for Periodicals
    TVxSortFlags r;
    ReadSortingFlagsLine(line, r, "05/15/2026");
    EXPECT_TRUE(r.IsPeriodicals);
    EXPECT_EQ(r.EntryZip.View(), "12345");
    EXPECT_EQ(r.ShapeCode, 'L');
    EXPECT_TRUE(r.Automation);
    EXPECT_EQ(r.MaxPiecesPerPackage, 75);
    EXPECT_DOUBLE_EQ(r.PieceWeight, 0.4);
    EXPECT_EQ(r.MaxPiecesPerTray, 300);
    EXPECT_EQ(r.EntryLevel.View(), "S");
    EXPECT_EQ(r.AdcEntry.View(), "YES");
    EXPECT_EQ(r.ListName.View(), "THE WEEKLY GAZETTE");
    EXPECT_EQ(r.MaxPiecesPerTub, 40);
    // The round trip is not exact for short values: "12" was padded to four digits on writing and
    // comes back that way.
    EXPECT_EQ(r.EntryPlus4.View(), "0012");
    // FullService was never set in the source record; reading a line that requests full service
    // turns it on.
    EXPECT_TRUE(r.UsesInserts && r.UseCountyCodes && r.FullServiceRequested && r.FullService && r.UseSerialRank);
    EXPECT_EQ(r.MaxPalletWeightOverride, 1800);
    EXPECT_EQ(r.ListNumber, 12);
    EXPECT_EQ(r.MaxSackWeight, 70);  // written between 010 and 070
    EXPECT_EQ(r.InCountyPostOffice.View(), "12399");
    EXPECT_EQ(r.MailerId.View(), "123456");
    EXPECT_EQ(r.PalletSerial, 123456789012LL);
    EXPECT_EQ(r.TraySerial, 42);
    EXPECT_EQ(r.SerialRank, 7);
    EXPECT_EQ(r.FirmBundleMinimum, 4);
    EXPECT_EQ(r.SmallPackageSize, 3);
    EXPECT_EQ(r.SpecialPalletMinWeight, 250);
    EXPECT_EQ(r.ContainerIdNumber, 987654321);
    EXPECT_EQ(r.PalletTare, 50);
    EXPECT_FALSE(r.UseSpecialFirm);

    // The same record is reused as Marketing Mail, so differences in the line come from the mail
    // class alone.
    f.IsPeriodicals = false;
    f.IsMarketing = true;
    const std::string marketing = WriteSortingFlagsLine(f);
    EXPECT_EQ(marketing.substr(10, 1), "S");
    EXPECT_EQ(marketing.substr(16, 1), "M");
    EXPECT_EQ(marketing.substr(359, 8), "      42");  // blanks in front for Marketing Mail
    TVxSortFlags m;
    ReadSortingFlagsLine(marketing, m, "");
    EXPECT_TRUE(m.IsMarketing);
    // The serial reads back the same whether its field was filled with zeros or blanks.
    EXPECT_EQ(m.TraySerial, 42);
}

TEST(StatementRecords, MailingDateAfterJuly11th2026TakesTheNewFlatLimit) {
    TVxPostalSort engine(SharedTables::Path());
    ASSERT_EQ(engine.AddOptionLine("[Sorting Flags]"), 1);
    ASSERT_EQ(engine.AddOptionLine(SortingFlagsLine(SharedTables::Zip(0)).c_str()), 1);
    ASSERT_EQ(engine.AddOptionLine("[3541 Postage Statement Information]"), 1);
    FixedLine line(700);
    // The values are untidy on purpose: the small n must come back as a capital, and the blanks
    // around the texts and numbers must be dropped.
    line.Put(1, "n").Put(3, "  PUB-123").Put(79, "07/12/2026").Put(234, "25.5 ").Put(240, "0.3000").Put(254, " OWNER ");
    ASSERT_EQ(engine.AddOptionLine(line.c_str()), 1) << engine.ResultText();
    // Reading the statement is enough to change the limit; no rate adjustment has been run.
    EXPECT_DOUBLE_EQ(engine.Context().SortRules->FlatWeightLimit, 1.3999);
    const auto* s = engine.Context().OptionsList->CurrentAs<TVxUSPS3541Data>(otUsps3541);
    EXPECT_EQ(s->RateCategory.View(), "N");
    EXPECT_EQ(s->PublicationNumber.View(), "PUB-123");
    EXPECT_DOUBLE_EQ(s->AdvertisingPercentage, 25.5);
    EXPECT_DOUBLE_EQ(s->StatementWeight, 0.3);
    EXPECT_EQ(s->OwnerOrAgentName.View(), "OWNER");
}

}  // namespace
