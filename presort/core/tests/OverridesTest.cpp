// Special destinations: the override layer of the postal tables.
#include <gtest/gtest.h>

#include "base/VxException.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/tests/PresortLines.h"
#include "presort/core/tests/SharedTables.h"

namespace {

// Checks how special destinations laid over the postal tables are stored and found again. Adding
// an override files a destination record and marks table entries by class and level; a lookup then
// turns a ZIP, level and class into a record number, with 0 standing for no override. The fixture
// cases work on a tables object directly, starting from cleared overrides. The last case goes
// through the engine's option lines and shows when overrides are lost.
class OverridesTest : public ::testing::Test {
protected:
    void SetUp() override { tables.ClearOverrides(); }
    TVxPostalTables tables{SharedTables::Path()};
    const SyntheticPostalTables& fixture = SharedTables::Get().Tables;
};

TEST_F(OverridesTest, KeysNumberTheirRecords) {
    tables.AddOverride("P", "A", "12345", "NORTH", "PLANT", "D");
    tables.AddOverride("P", "A", "12346", "NORTH", "PLANT", "D");  // same key: same record
    // Clearing leaves one blank record at index 0, so the count is one more than the destinations
    // added: two calls with one key give 2, and the first real index is 1.
    EXPECT_EQ(tables.OverrideCount(), 2u);
    EXPECT_EQ(tables.GetOverrideIndex("12346", "D", "P"), 1);
    tables.AddOverride("P", "B", "12347", "SOUTH", "", "D");
    tables.AddOverride("P", "A", "12348", "NORTH", "PLANT", "D");  // A again after B: a third record
    EXPECT_EQ(tables.OverrideCount(), 4u);
    EXPECT_EQ(tables.GetOverrideIndex("12347", "D", "P"), 2);
    EXPECT_EQ(tables.GetOverrideIndex("12348", "D", "P"), 3);
    // The entry for 12345 already points to record 1 and keeps it, whatever key a later call
    // brings.
    tables.AddOverride("P", "C", "12345", "EAST", "", "D");  // the first override of an entry wins
    EXPECT_EQ(tables.GetOverrideIndex("12345", "D", "P"), 1);
    std::string name, code, tag;
    tables.GetSpecialDestination(3, name, code, tag);
    EXPECT_EQ(name, "NORTH PLANT");
    EXPECT_EQ(code, "A");
    EXPECT_EQ(tag, "P");
    // Record 0 reads as three empty strings, so a lookup that found nothing can be passed on
    // without a check.
    tables.GetSpecialDestination(0, name, code, tag);
    EXPECT_EQ(name + code + tag, "");
}

TEST_F(OverridesTest, ClassesAndLevelsAreSeparate) {
    tables.AddOverride("O", "K1", "12345", "X", "Y", "S");
    // Level S is marked by the first three digits, so the override given as 12345 also answers for
    // 12399.
    EXPECT_EQ(tables.GetOverrideIndex("12399", "S", "O"), 1);
    EXPECT_EQ(tables.GetOverrideIndex("12399", "S", "P"), 0);
    EXPECT_EQ(tables.GetOverrideIndex("12399", "A", "O"), 0);
    EXPECT_TRUE(tables.IsSpecialScf("12300", "O"));
    EXPECT_FALSE(tables.IsSpecialScf("123", "O"));  // needs five characters
    tables.AddOverride("S", "K2", "45600", "X", "Y", "A");
    EXPECT_TRUE(tables.IsSpecialAdc("456", "S"));   // three digits are enough
    tables.AddOverride("P", "K3", "45600", "X", "Y", "3");
    EXPECT_FALSE(tables.IsSpecial3Digit("456", "P"));
    EXPECT_TRUE(tables.IsSpecial3Digit("45611", "P"));
    // A letter among the digits makes a lookup answer false or 0 instead of raising; only adding
    // an override raises on such a ZIP.
    EXPECT_FALSE(tables.IsSpecial5Digit("A5611", "P"));
    EXPECT_EQ(tables.GetOverrideIndex("4X611", "3", "P"), 0);
    tables.AddOverride("Q", "K4", "77700", "X", "Y", "3");  // no such class: a record, no entry
    EXPECT_EQ(tables.OverrideCount(), 5u);
    EXPECT_FALSE(tables.IsSpecial3Digit("77700", "Q"));
}

TEST_F(OverridesTest, UsePtMarksTheAreasOfABaseRecord) {
    const std::string scfCode = tables.GetDestinationPart2(fixture.ScfRecordBase);  // first SCF area
    tables.AddOverride("P", scfCode, "USEPT", "SCF", "FACILITY", "S");
    int marked = 0;
    // IsSpecialScf wants five characters, so "01" is appended to each three-digit prefix. Each hit
    // adds 1 to the sum.
    for (int p : fixture.Prefixes) marked += tables.IsSpecialScf(std::to_string(p) + "01", "P");
    EXPECT_EQ(marked, 2);  // the two prefixes of the first SCF
    // With USEPT the code picks the areas from the base tables. A code found there nowhere marks
    // nothing and raises nothing.
    tables.AddOverride("P", "NOSUCH", "USEPT", "SCF", "", "S");
    EXPECT_EQ(tables.GetOverrideIndex("99901", "S", "P"), 0);
    tables.AddOverride("P", "M1", "USEPT", "MIXED", "", "M");
    EXPECT_TRUE(tables.IsSpecialMadc("001", "P"));
    EXPECT_TRUE(tables.IsSpecialMadc("999", "P"));
    // USEPT is accepted in either case, and at level 3 the code is itself the prefix to mark.
    tables.AddOverride("P", "250", "usept", "THREE", "", "3");
    EXPECT_TRUE(tables.IsSpecial3Digit("25001", "P"));
    const std::string omxCode = tables.GetDestinationPart2(fixture.OmxRecordBase + 1);  // OMX of the second ADC
    tables.AddOverride("S", omxCode, "USEPT", "OMX", "", "O");
    EXPECT_TRUE(tables.IsSpecialOmx(std::to_string(fixture.Prefixes[4]), "S"));
    EXPECT_FALSE(tables.IsSpecialOmx(std::to_string(fixture.Prefixes[0]), "S"));
}

TEST_F(OverridesTest, BadZipRaisesAfterTheRecordIsAdded) {
    // The record is appended before the ZIP is converted, so the count is 2 although no entry was
    // marked.
    EXPECT_THROW(tables.AddOverride("P", "Z1", "1X345", "A", "B", "3"), EConvertError);
    EXPECT_EQ(tables.OverrideCount(), 2u);
    tables.ClearOverrideTables();
    EXPECT_FALSE(tables.HasOverrideList());
    EXPECT_FALSE(tables.IsSpecial3Digit("12345", "P"));
}

TEST(EngineOverrides, StatementRecordsDiscardOverrides) {
    TVxPostalSort engine(SharedTables::Path());
    ASSERT_EQ(engine.AddOptionLine("[Sorting Flags]"), 1);
    ASSERT_EQ(engine.AddOptionLine(SortingFlagsLine(SharedTables::Zip(0)).c_str()), 1);
    engine.ClearTableOverrides();
    ASSERT_EQ(engine.AddTableOverride("P", "F1", "12345", "NORTH", "PLANT", "D"), 1);
    EXPECT_TRUE(engine.Context().PostalTables->IsSpecial5Digit("12345", "P"));
    // The engine turns the conversion error into a return of -1 and a result text starting with
    // its code.
    EXPECT_EQ(engine.AddTableOverride("P", "F2", "ABCDE", "NORTH", "PLANT", "D"), -1);
    EXPECT_EQ(std::string(engine.ResultText()).substr(0, 4), "201 ");
    ASSERT_EQ(engine.AddOptionLine("[3602 Postage Statement Information]"), 1);
    // Once the statement record is read, the overrides entered before it are gone, so a caller
    // must add them after the statement records.
    ASSERT_EQ(engine.AddOptionLine(FixedLine(100).Put(81, "07/01/2026").c_str()), 1);
    EXPECT_FALSE(engine.Context().PostalTables->IsSpecial5Digit("12345", "P"));
    // Another engine's overrides never show in this one.
    TVxPostalSort other(SharedTables::Path());
    other.ClearTableOverrides();
    other.AddTableOverride("P", "F1", "54321", "X", "Y", "D");
    EXPECT_FALSE(engine.Context().PostalTables->IsSpecial5Digit("54321", "P"));
}

}  // namespace
