// Lookups over the prepared options: entry offices, exceptions, pallet
// keys, saturation, inserts, entry records, weight records, sack-order breaks.
#include <gtest/gtest.h>

#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/tests/PresortLines.h"
#include "presort/core/tests/SharedTables.h"

namespace {

// Files option lines into a presort engine and queries the prepared options list about them. Load
// puts in the flags, then the headers and records, and prepares the list last, so the lookups run
// over prepared records. Matching values often stand beside near misses, so that a change in how
// much of a key is compared shows up.
class LookupsTest : public ::testing::Test {
protected:
    // The flags go first because a table record filed before any flags is refused. Each entry of
    // lines is a section header or a record of the section opened last.
    void Load(const FixedLine& flags, std::initializer_list<std::string> lines) {
        ASSERT_EQ(engine.AddOptionLine("[Sorting Flags]"), 1);
        ASSERT_EQ(engine.AddOptionLine(flags.c_str()), 1) << engine.ResultText();
        for (const std::string& l : lines) ASSERT_EQ(engine.AddOptionLine(l.c_str()), 1) << l << engine.ResultText();
        options.PrepareSackOrder();
    }
    TVxPostalSort engine{SharedTables::Path()};
    TVxPostalSortOptionsList& options = *engine.Context().OptionsList;
    const std::string entry = SharedTables::Zip(0), office = SharedTables::Zip(10), other = SharedTables::Zip(20);
};

TEST_F(LookupsTest, EntryOffices) {
    Load(SortingFlagsLine(entry), {"[Additional Post Office of Entries]", office});
    EXPECT_TRUE(options.IsEntryOffice(entry, false));
    EXPECT_TRUE(options.IsEntryOffice(office, false));
    EXPECT_FALSE(options.IsEntryOffice(other, false));
    EXPECT_TRUE(options.IsEntryOfficeZip(office, ""));
    EXPECT_FALSE(options.IsEntryOfficeZip(entry, office));  // the entry ZIP is not also an additional office
    EXPECT_TRUE(options.IsListEntryOffice(office));
    EXPECT_FALSE(options.IsListEntryOffice("ZZZZZ"));
    EXPECT_TRUE(options.IsSackLabelAllowed(entry));  // no skip-sack-label records
    // The engine and the rules each keep this flag, so both are set. The entry ZIP that passed
    // above then no longer counts as an entry office.
    engine.PreSorted = true;
    engine.Context().SortRules->PreSorted = true;
    EXPECT_FALSE(options.IsEntryOffice(entry, false));
}

TEST_F(LookupsTest, EntryOfficesOfMarketingMailOnlyWithTheFlag) {
    // With class S the entry ZIP passes only when the second argument is true; under the default
    // line of the test above, false was enough.
    Load(SortingFlagsLine(entry, 'S'), {});
    EXPECT_FALSE(options.IsEntryOffice(entry, false));
    EXPECT_TRUE(options.IsEntryOffice(entry, true));
}

TEST_F(LookupsTest, ExceptionsPalletsAndZipTables) {
    Load(SortingFlagsLine(entry),
         {"[Exception Table]", "D12345 R", "3123", "[Pallet Exceptions]", "312", "[ST Pallet Exceptions]", "D99",
          "[B001 Exceptions]", "12345", "[Comingle Table]", "123", "[SCF Zips]", "456", "[SCF Zips Standard]", "789"});
    EXPECT_TRUE(options.IsInExceptionTable("D12345", "R"));
    EXPECT_FALSE(options.IsInExceptionTable("D12345", "C"));
    EXPECT_TRUE(options.IsInExceptionTable("3123", ""));
    EXPECT_FALSE(options.IsInExceptionTable("3123", "R"));  // only the first record is compared then
    // The number is how many characters are compared, and the "?" passes against the 1 of record
    // 312. With 3, "312XX" is cut to 312 and matches; with 4 it is 312X, longer than the record.
    EXPECT_TRUE(options.FindPalletException("3?", 2));
    EXPECT_TRUE(options.FindPalletException("312XX", 3));
    EXPECT_FALSE(options.FindPalletException("312XX", 4));
    EXPECT_TRUE(options.FindStPalletException("D99", 3));
    EXPECT_FALSE(options.FindStPalletException("312", 3));
    EXPECT_TRUE(options.FindB001Exception("12345"));
    EXPECT_TRUE(options.IsComingleZip("12399", false));
    EXPECT_FALSE(options.IsComingleZip("12399", true));
    EXPECT_TRUE(options.IsScfZip("456"));
    // 45601 is found by its first three digits, 456, where IsScfZip compares the text as given.
    EXPECT_TRUE(options.IsScfZipOrPrefix("45601"));
    EXPECT_TRUE(options.IsScfZipStandard("78900"));
    EXPECT_FALSE(options.IsScfZip("45601"));
}

TEST_F(LookupsTest, SaturationRoutes) {
    // Route counts of the synthetic tables: take a C001 line and its residential count.
    std::string line;
    // A line holds the ZIP in 5 characters, the route in 4, then the residential and total counts
    // in 5 each. The tables must have such a C001 line, or the substr calls below throw on an
    // empty text.
    for (const std::string& l : SharedTables::Get().Tables.DelStatLines)
        if (l.substr(5, 4) == "C001" && l.size() > 14) {
            line = l;
            break;
        }
    const std::string zip = line.substr(0, 5);
    const int residential = std::stoi(line.substr(9, 5)), total = std::stoi(line.substr(14, 5));
    Load(SortingFlagsLine(entry), {"[B001 Exceptions]", zip, "[Postal Saturation Table]"});
    bool partial = true;
    std::int32_t res = 0;
    char code = '?';
    EXPECT_TRUE(options.FindSaturationRoute("00501", "C001", 125, 125, partial, res, false, code));
    EXPECT_EQ(code, 'H');  // 125 pieces without any delivery counts
    // Ten pieces must stay below the limits of this route, so the synthetic counts may not become
    // very small. The residential count is handed back even though the route fails.
    EXPECT_FALSE(options.FindSaturationRoute(zip, "C001", 10, 10, partial, res, false, code));
    EXPECT_EQ(code, ' ');
    EXPECT_EQ(res, residential);
    // Three quarters, rounded up: 101 residential deliveries give (303 + 3) / 4 = 76, the first
    // whole number not below 75.75.
    const int threeQuarters = (residential * 3 + 3) / 4;
    EXPECT_TRUE(options.FindSaturationRoute(zip, "C001", threeQuarters, threeQuarters, partial, res, false, code));
    EXPECT_EQ(code, 'S');
    EXPECT_FALSE(partial);
    // Nine tenths, rounded up: 101 total deliveries give (909 + 9) / 10 = 91, the first whole
    // number not below 90.9.
    const int byTotal = (total * 9 + 9) / 10;
    EXPECT_TRUE(options.FindSaturationRoute(zip, "C001", 1, byTotal, partial, res, false, code));
    EXPECT_TRUE(partial);  // qualified by the total deliveries only
    // A quarter cut down, plus one, is above the exact quarter for any count: 101 gives 26 against
    // 25.25.
    EXPECT_TRUE(options.FindSaturationRoute(zip, "C001", residential / 4 + 1, 0, partial, res, true, code));
    EXPECT_EQ(code, 'H');  // the Periodicals quarter test
    EXPECT_FALSE(options.FindSaturationRoute(zip, "B001", 200, 200, partial, res, false, code));
    EXPECT_EQ(code, ' ');  // box routes of a B001 exception ZIP never qualify
}

TEST_F(LookupsTest, InsertNamesAndEntryRecords) {
    auto insert = [](const char* name, const char* sub, const char* ins, const char* entry) {
        return FixedLine(41).Put(1, name).Put(27, sub).Put(31, ins).Put(38, entry).Str();
    };
    FixedLine apoe(360);
    apoe.Put(1, "000007").Put(8, "NORTH PLANT").Put(39, "02").Put(42, "N").Put(44, "SPRINGFIELD IL").Put(75, "62701");
    apoe.Put(81, "1234").Put(86, "N").Put(88, "0.3125").Put(95, "Y").Put(97, "00012").Put(103, "N").Put(105, "00003");
    apoe.Put(111, "00004").Put(117, "N").Put(119, "00001").Put(125, "Y").Put(127, "EAST").Put(138, "2");
    apoe.Put(140, "1 DOCK RD").Put(171, "NORTH FACILITY").Put(233, "123456").Put(240, "P-77").Put(247, "Y");
    apoe.Put(249, "DROP FACILITY").Put(342, "62702").Put(360, "Y");
    // A sub-list's header line as the close writes it: its combination number, "H", its entry point.
    const std::string header = FixedLine(41).Put(1, "SUBLIST FOUR").Put(27, "004").Put(31, "0003").Put(36, "H").Put(38, "0002").Str();
    Load(SortingFlagsLine(entry),
         {"[Insert Names]", insert("ALPHA", "002", "0001", "0000"), insert("SUBLIST TWO", "002", "0000", "0007"),
          insert("BETA", "002", "0001", "0000"), insert("GAMMA", "003", "0001", "0000"),
          insert("DELTA", "004", "0003", "0000"), header, "[APOE Records]", apoe.Str()});
    EXPECT_EQ(options.GetSubListEntryNumber(2), 7);
    EXPECT_EQ(options.GetSubListEntryNumber(3), 0);  // insert lines only
    EXPECT_EQ(options.GetSubListEntryNumber(4), 2);
    std::int32_t cursor = 0;
    std::string name;
    std::vector<std::string> names;
    // The cursor carries the position from call to call, and an empty name ends the list. Insert 1
    // of sub-list 2 finds ALPHA and BETA; GAMMA has the same insert number but belongs to sub-list
    // 3.
    for (options.GetInsertName(1, 2, cursor, name); !name.empty(); options.GetInsertName(1, 2, cursor, name))
        names.push_back(vxrt::TrimRight(name));
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "BETA"}));
    const TVxEPOSWeights* r = options.FindApoeRecord(7);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->EntryName, "NORTH PLANT");
    EXPECT_EQ(r->MailingFormId, 2);
    EXPECT_DOUBLE_EQ(r->PieceWeight, 0.3125);
    EXPECT_TRUE(r->AutoSackCount);
    EXPECT_EQ(r->SackCount, 12);
    EXPECT_EQ(r->BundleCount, 3);
    EXPECT_EQ(r->TrayCount, 4);
    EXPECT_EQ(r->PalletCount, 1);
    EXPECT_EQ(r->Edition, "EAST");
    EXPECT_EQ(r->MailEntryTypeId, 2);
    EXPECT_EQ(r->FacilityAddress, "1 DOCK RD");
    EXPECT_EQ(r->FacilityName, "NORTH FACILITY");
    EXPECT_EQ(r->LocaleCode, "123456");
    EXPECT_EQ(r->Permit, "P-77");
    EXPECT_TRUE(r->CreateDropShipmentForm);
    EXPECT_EQ(r->DropShipmentFacilityName, "DROP FACILITY");
    EXPECT_EQ(r->DropShipmentZip, "62702");
    EXPECT_TRUE(r->CreatePostageForm);
    std::string text;
    options.GetApoeText(7, text);
    EXPECT_EQ(text, "SPRINGFIELD IL 62701 1234");
    // An unknown record empties the text, which still held the address of record 7.
    options.GetApoeText(8, text);
    EXPECT_EQ(text, "");
    EXPECT_DOUBLE_EQ(options.GetApoePieceWeight(7), 0.3125);
    EXPECT_DOUBLE_EQ(options.GetApoePieceWeight(8), 0.25);  // the sorting flags' weight
}

TEST_F(LookupsTest, WeightRecordsAndSackOrderBreaks) {
    Load(SortingFlagsLine(entry), {"[Sack Order Table]", "123   001", "*     004", "456   005", "*     009"});
    EXPECT_EQ(options.FindWeightRecord(1), nullptr);
    for (int group = 1; group <= 3; ++group) {
        auto w = std::make_unique<TVxWeightRecord>();
        w->RecordType = otWeightRecord;
        w->WeightGroup = group;
        options.FillRecord(otWeightRecord, std::move(w));
    }
    // Points at the first of the three records just filed at the end of the list, so the 3 must
    // change along with the loop.
    options.WeightFirstIndex = static_cast<std::int32_t>(options.Count()) - 3;
    EXPECT_EQ(options.FindWeightRecord(2)->WeightGroup, 2);
    EXPECT_EQ(options.FindWeightRecord(9)->WeightGroup, 1);  // none matches: the first
    // The star lines have orders 4 and 9, and a break counts only strictly between the two
    // numbers: 3 to 5 has 4 inside, 4 to 9 has both at its ends, 4 to 10 has 9 inside.
    EXPECT_TRUE(options.HasSackOrderBreak(3, 5));
    EXPECT_FALSE(options.HasSackOrderBreak(4, 9));
    EXPECT_TRUE(options.HasSackOrderBreak(4, 10));
}

}  // namespace
