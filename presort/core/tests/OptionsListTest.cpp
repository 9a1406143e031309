// The options list: section headers, record filing, sorting-flags
// completion, preparation and its lookups.
#include <gtest/gtest.h>

#include <functional>

#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/tests/PresortLines.h"
#include "presort/core/tests/SharedTables.h"

namespace {

// Runs option lines through an engine and checks what the options list files, completes and
// changes when prepared. A header selects the section, the lines after it are read by that
// section's columns, and CurrentAs gives the record filed last. Flags and statement records also
// set values in the rules object, so the fixture holds both. PrepareSackOrder comes after the
// lines and rewrites and sorts records, so checks behind it see a changed list.
class OptionsTest : public ::testing::Test {
protected:
    TVxPostalSort engine{SharedTables::Path()};
    TVxPostalSortOptionsList& options = *engine.Context().OptionsList;
    TVxPostalSortRules& rules = *engine.Context().SortRules;

    void Lines(std::initializer_list<std::string> lines) {
        for (const std::string& l : lines) ASSERT_EQ(engine.AddOptionLine(l.c_str()), 1) << engine.ResultText();
    }
    // Dereferences at once, so a flags record must have been filed before.
    TVxSortFlags& Flags() { return *options.CurrentSortFlags(); }
};

TEST_F(OptionsTest, HeadersMatchExactly) {
    Lines({"[Sorting Flags]"});
    EXPECT_EQ(options.CurrentSection, otSortingFlags);
    // Near misses in case or with a trailing blank are still answered with 1, so the return value
    // does not tell that a header was passed over; only the open section does.
    for (const char* header : {"[SORTING FLAGS]", "[Sack Order Table] ", "[Skip Sack Label Table]", "[ADDRESS RECORDS]"}) {
        Lines({header});
        EXPECT_EQ(options.CurrentSection, otSortingFlags) << header;
    }
    Lines({"[Skip Sack label table]"});
    EXPECT_EQ(options.CurrentSection, otSkipSackLabel);
    Lines({"[EXTRA INCOUNTY ZIPS]"});
    EXPECT_EQ(options.CurrentSection, otExtraInCountyZip);
}

TEST_F(OptionsTest, RecordLinesBeforeAnyFlagsOrWithBadNumbersAreRejected) {
    Lines({"[Sack Order Table]"});
    // Refused only for want of flags: the same line is taken further down, once they are filed.
    EXPECT_EQ(engine.AddOptionLine("123   005 00042"), -1);
    EXPECT_EQ(std::string(engine.ResultText()).substr(0, 4), "201 ");
    Lines({"[Sorting Flags]", SortingFlagsLine(SharedTables::Zip(0)), "[Sack Order Table]"});
    EXPECT_EQ(engine.AddOptionLine("123   0A5 00042"), -1);
    EXPECT_EQ(options.Count(), 1u);  // only the flags were filed
    EXPECT_EQ(options.Current(otSackOrder), nullptr);
    Lines({"123   005 00042"});
    const auto* s = options.CurrentAs<TVxSackOrder>(otSackOrder);
    EXPECT_EQ(s->Key.View(), "123");
    // The key starts in column 1, the order number is in 7-9 and the entry number in 11-15; the
    // "0A5" above failed in the second of these.
    EXPECT_EQ(s->OrderNumber, 5);
    EXPECT_EQ(s->EntryNumber, 42);
}

// A star line closes a group, and its entry number replaces those of the lines before it: 123 goes
// from 5 to 7 and 456 from 9 to 11. No star line follows 789, so it keeps 13.
TEST_F(OptionsTest, SackOrderGroupsTakeTheEntryOfTheirStarLine) {
    Lines({"[Sorting Flags]", SortingFlagsLine(SharedTables::Zip(0)), "[Sack Order Table]", "123   001 00005",
           "*     002 00007", "456   003 00009", "*     004 00011", "789   005 00013"});
    options.PrepareSackOrder();
    std::vector<std::pair<std::string, int>> entries;
    for (std::size_t i = 0; i < options.Count(); ++i)
        if (options.At(i).RecordType == otSackOrder) {
            // The cast rests on the record type tested above, as the list also holds the flags
            // record.
            const auto& s = static_cast<const TVxSackOrder&>(options.At(i));
            entries.emplace_back(s.Key.Str(), s.EntryNumber);
        }
    // Sorted by padded key afterwards: "*ZZZZZ" first.
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{
                           {"*", 7}, {"*", 11}, {"123", 7}, {"456", 11}, {"789", 13}}));
    EXPECT_TRUE(options.SackOrderHasStar);
}

TEST_F(OptionsTest, LookupsSeeOnlyTheLastListBlock) {
    const std::string a = SharedTables::Zip(0), b = SharedTables::Zip(40), c = SharedTables::Zip(80);
    for (int list = 1; list <= 3; ++list) {
        FixedLine flags = SortingFlagsLine(list == 3 ? c : a);
        flags.Put(296, "000000000" + std::to_string(list));
        // Lists 1 and 2 have a as entry ZIP and b as additional office; list 3 has c and a. As b
        // is nowhere in list 3, finding it would mean that a lookup reached into an older block.
        Lines({"[Sorting Flags]", flags, "[Additional Post Office of Entries]", list == 3 ? a : b,
               "[EXTRA INCOUNTY ZIPS]", list == 1 ? b : c});
    }
    options.PrepareSackOrder();
    EXPECT_EQ(Flags().ListNumber, 3);
    EXPECT_TRUE(options.IsEntryOfficeZip(c, ""));
    EXPECT_TRUE(options.IsEntryOfficeZip(a, ""));    // an additional office of list 3
    EXPECT_FALSE(options.IsEntryOfficeZip(b, ""));   // list 1 and 2 only
    EXPECT_FALSE(options.IsEntryOfficeZip(c, a));    // entry ZIP with another second ZIP
    EXPECT_FALSE(options.IsEntryOfficeZip("ZZZZZ", ""));
    EXPECT_TRUE(options.IsExtraInCountyZip(c));
    EXPECT_FALSE(options.IsExtraInCountyZip(b));
}

TEST_F(OptionsTest, SkipSackLabelsKeepOnlyEntryOffices) {
    const std::string entry = SharedTables::Zip(0), other = SharedTables::Zip(5);
    Lines({"[Sorting Flags]", SortingFlagsLine(entry), "[Skip Sack label table]", entry, other});
    options.PrepareSackOrder();
    std::vector<std::string> zips;
    for (std::size_t i = 0; i < options.Count(); ++i)
        if (options.At(i).RecordType == otSkipSackLabel)
            zips.push_back(static_cast<const TVxSkipSackLabel&>(options.At(i)).Zip.Str());
    // The ZIP that is no entry office keeps its record, but the text in it is replaced by a fixed
    // one.
    EXPECT_EQ(zips, (std::vector<std::string>{entry, "A?$4Z"}));
}

TEST_F(OptionsTest, StatementDateSelectsTheFlatWeightLimit) {
    Lines({"[Sorting Flags]", SortingFlagsLine(SharedTables::Zip(0))});
    const double before = rules.FlatWeightLimit;
    Lines({"[3541 Postage Statement Information]", FixedLine(100).Put(79, "07/11/2026")});
    // One day before the date in the next line, where the new limit applies, so the pair pins the
    // switch to the exact day.
    EXPECT_EQ(rules.FlatWeightLimit, before);
    Lines({FixedLine(100).Put(79, "07/12/2026").Put(1, "r")});
    EXPECT_EQ(rules.FlatWeightLimit, rules.NewFlatWeightLimit);
    EXPECT_EQ(options.CurrentAs<TVxUSPS3541Data>(otUsps3541)->RateCategory.View(), "R");
    Lines({"[3602 Postage Statement Information]", FixedLine(700).Put(679, "Y y")});
    const auto* s = options.CurrentAs<TVxUSPS3602Data>(otUsps3602);
    EXPECT_TRUE(s->StatementBoxes[0]);
    EXPECT_FALSE(s->StatementBoxes[1]);  // a lower-case "y" is not ticked
    EXPECT_FALSE(s->CommingledMailing);   // beyond the end of the line
}

TEST_F(OptionsTest, TableRecordsReadTheirColumns) {
    Lines({"[Sorting Flags]", SortingFlagsLine(SharedTables::Zip(0)), "[Exception Table]", "D12345 R", "D54321",
           "[Insert Names]", FixedLine(40).Put(1, "WEEKLY FLYER").Put(27, "012").Put(31, "0000").Put(36, "H").Str(),
           "[Sample/Bundle Routes]", "12345 C001 00012"});
    options.PrepareSackOrder();
    const auto* e = options.FindInSection<TVxException>(otException, [](const TVxException& x) { return x.Key == "D12345"; });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ExceptionCode.View(), "R");
    EXPECT_EQ(options.CurrentAs<TVxException>(otException)->ExceptionCode.View(), "");
    EXPECT_FALSE(options.CurrentAs<TVxInsertName>(otInsertName)->IsInsertLine);
    // The name keeps its full width of 25 columns, blanks included, so trim it before comparing.
    EXPECT_EQ(options.CurrentAs<TVxInsertName>(otInsertName)->InsertName.Length(), 25u);
    EXPECT_EQ(options.CurrentAs<TVxSampleBundle>(otSampleBundle)->SubListNumber, 0);  // UsesInserts off
    // The same flags line leaves these rates off in AddressListTest, so something filed after it
    // has switched them on.
    EXPECT_TRUE(Flags().UseEcrRates);
}

// A change to the default flags line and what must follow from it. Each pair in columns is a start
// column, counted from 1, and the text to put there; an empty list tests the defaults.
struct FlagsCase {
    const char* name;
    std::vector<std::pair<int, std::string>> columns;
    std::function<void(const TVxSortFlags&, const TVxPostalSortRules&)> check;
};

// The package limits are a weight divided by the piece weight, as a whole number: 20 / 0.1 gives
// 200, and a sack weight of 10 gives 10 / 0.3 = 33.3, so 33. A pallet weight of 2200 less a tare
// of 50 gives 2150.
TEST_F(OptionsTest, SortingFlagsCompletion) {
    const std::vector<FlagsCase> cases = {
        {"shape Y is flats", {{13, "Y"}}, [](auto& f, auto& r) { EXPECT_EQ(f.ShapeCode, 'F'); EXPECT_EQ(r.Shape, 0); }},
        {"lower y too", {{13, "y"}}, [](auto& f, auto&) { EXPECT_EQ(f.ShapeCode, 'F'); }},
        {"shape N is letters", {{13, "N"}}, [](auto& f, auto& r) { EXPECT_EQ(f.ShapeCode, 'L'); EXPECT_EQ(r.Shape, 1); }},
        {"blank special firm is on", {{55, " "}}, [](auto& f, auto&) { EXPECT_TRUE(f.UseSpecialFirm); }},
        {"special firm N", {{55, "N"}}, [](auto& f, auto&) { EXPECT_FALSE(f.UseSpecialFirm); }},
        {"zero weight", {{30, "000.00"}}, [](auto& f, auto&) {
             // The package limits divide by the piece weight, so a zero is replaced by a usable
             // value.
             EXPECT_DOUBLE_EQ(f.PieceWeight, 0.1234);
             EXPECT_EQ(f.MinPackagePieces, 15);
         }},
        {"Periodicals 0.4 lb", {{30, "0.4000"}}, [](auto& f, auto& r) {
             EXPECT_EQ(f.MaxPiecesPerPackage, 50);  // 20 / 0.4, below 70 / 0.4
             EXPECT_EQ(f.MinPackagePieces, 10);
             EXPECT_EQ(r.PackageMinimum, 5);
         }},
        {"Periodicals 0.1 lb", {{30, "0.1000"}}, [](auto& f, auto&) { EXPECT_EQ(f.MaxPiecesPerPackage, 200); }},
        {"Periodicals 0.3 lb, sack weight 10", {{30, "0.3000"}, {311, "010"}},
         [](auto& f, auto&) { EXPECT_EQ(f.MaxPiecesPerPackage, 33); }},  // 10 / 0.3 below round(66.67)
        {"Marketing flats 1.3 lb", {{11, "S"}, {30, "1.3000"}, {82, "Y"}}, [](auto& f, auto& r) {
             // Column 82 asks for machinable flats, but at 1.3 lb this is turned off; the next
             // case keeps it at 0.5 lb, so the limit lies between the two.
             EXPECT_FALSE(f.Machinable);
             EXPECT_FALSE(f.Afsm100Flats);
             EXPECT_EQ(f.MaxPiecesPerPackage, 15);
             EXPECT_EQ(r.MailClass, 2);
         }},
        {"Marketing flats 0.5 lb stay machinable", {{11, "S"}, {30, "0.5000"}, {82, "Y"}}, [](auto& f, auto& r) {
             EXPECT_TRUE(f.Machinable);
             EXPECT_TRUE(f.Afsm100Flats);
             EXPECT_EQ(r.MailClass, 2);
         }},
        {"machinable flats", {{82, "Y"}}, [](auto& f, auto&) {
             EXPECT_TRUE(f.Afsm100Flats && f.Afsm100ThreeDigitScheme && f.Afsm100FiveDigitScheme);
         }},
        {"pallet weight capped by tare", {{236, "   2200"}, {485, "050"}},
         [](auto& f, auto&) { EXPECT_EQ(f.MaxPalletWeightOverride, 2150); }},
        {"trays default", {}, [](auto& f, auto&) {
             EXPECT_EQ(f.MaxPiecesPerTray, 488);
             EXPECT_EQ(f.MaxPiecesPerShortTray, 238);
             EXPECT_EQ(f.MaxPiecesPerTub, 50);
             EXPECT_EQ(f.AdcEntry.View(), "None ");
         }},
        {"ADC entry yes", {{74, "yes"}}, [](auto& f, auto&) {
             // Only the digits are cut to two characters: a prefix of 627 gives ADC62, five
             // characters like the default "None ".
             EXPECT_EQ(f.AdcEntry.View(), "ADC" + std::to_string(SharedTables::Get().Tables.Prefixes[0]).substr(0, 2));
         }},
        {"home SCF", {}, [](auto& f, auto&) { EXPECT_EQ(f.HomeScf, SharedTables::Get().Tables.ScfRecordBase); }},
        {"tubs option cleared by tubs at all levels", {{163, "Y"}, {183, "Y"}, {167, "0020"}}, [](auto& f, auto&) {
             // Both tub settings are asked for, and the one for all levels wins. The 0020 from
             // column 167 then serves as the package maximum.
             EXPECT_FALSE(f.TubsOption);
             EXPECT_EQ(f.MaxPiecesPerPackage, 20);
         }},
    };
    for (const FlagsCase& c : cases) {
        // Flags also change the rules, so a new engine keeps one case from affecting the next.
        TVxPostalSort fresh(SharedTables::Path());
        FixedLine line = SortingFlagsLine(SharedTables::Zip(0));
        for (const auto& [column, text] : c.columns) line.Put(column, text);
        ASSERT_EQ(fresh.AddOptionLine("[Sorting Flags]"), 1);
        ASSERT_EQ(fresh.AddOptionLine(line.c_str()), 1) << c.name << ": " << fresh.ResultText();
        // Names the case in failures raised inside check, whose lambdas do not print it.
        SCOPED_TRACE(c.name);
        c.check(*fresh.Context().OptionsList->CurrentSortFlags(), *fresh.Context().SortRules);
    }
}

}  // namespace
