// The engine object: versions, price versions, result codes of Sort, and
// engines that live side by side without sharing their working state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "presort/core/VxAddressList.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/tests/PresortLines.h"
#include "presort/core/tests/SharedTables.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/outputs/VxPostalSortSteps.h"
#include "presort/outputs/tests/FixtureSort.h"

namespace {

// Feeds an engine in the order it expects: flags section, flags line, address section, addresses.
// It returns nothing because ASSERT_EQ can be used only in a function without a result; a failure
// leaves this helper, not the test that called it.
void Feed(TVxPostalSort& engine, const FixedLine& flags, std::initializer_list<std::string> zips) {
    ASSERT_EQ(engine.AddOptionLine("[Sorting Flags]"), 1);
    ASSERT_EQ(engine.AddOptionLine(flags.c_str()), 1) << engine.ResultText();
    ASSERT_EQ(engine.AddOptionLine("[ADDRESS RECORDS]"), 1);
    // Ids count from 1 in the order given, so a test can tell the addresses apart after the sort
    // has moved them.
    int id = 1;
    for (const std::string& zip : zips) {
        FixedLine line = AddressLine(id++, zip);
        // ZIPs that begin with ZZ stand for foreign pieces, which need a country in the address
        // line.
        if (zip.rfind("ZZ", 0) == 0) line.Put(130, "JAPAN");
        ASSERT_EQ(engine.AddAddressLine(line.c_str()), 1) << engine.ResultText();
    }
}

TEST(PostalSort, VersionTextsAndTablesStamp) {
    VxTempFolder dir;
    SyntheticPostalOptions options;
    options.ZoneDate = "06/01/2022";
    // The engine reads its tables when it is made, so they have to be in the folder before that.
    WriteSyntheticPostalTables(dir.Path(), options);
    TVxPostalSort engine(dir.Path());
    EXPECT_STREQ(engine.GetVersion(), "VXE 1.4.B.S.2026.07.12");
    EXPECT_EQ(engine.FirstEngineVersion, "VXE 1.1.1.H.2006.05.01");
    EXPECT_EQ(engine.EngineVersions[4], "VXE 1.4.A.R.2017.01.22");
    // The last version checked in the list is the current one, so a new engine version has to be
    // added to the list as well.
    EXPECT_EQ(engine.EngineVersions[19], engine.EngineVersion);
    // The zone date 06/01/2022 is turned round to year, month and day, 20220601, behind the fixed
    // part.
    EXPECT_EQ(engine.TablesStamp, "ZAP-ZC20220601");
    EXPECT_EQ(engine.PriceVersion, 1);
    EXPECT_EQ(engine.GetDelStatDate(), "05/15/2026");
}

TEST(PostalSort, PriceVersionOfTheMailingDate) {
    struct Case {
        int y, m, d;
        // Pairs of neighbouring days pin down where a price starts: January 21, 2023 still has 16
        // and January 22 has 30; July 11, 2026 has 36 and July 12 has 37.
        int version;
    } cases[] = {{2023, 1, 21, 16}, {2023, 1, 22, 30}, {2023, 7, 9, 31},  {2024, 1, 20, 31},
                 {2024, 1, 21, 32}, {2025, 7, 13, 35}, {2026, 7, 11, 36}, {2026, 7, 12, 37}};
    // The added 0.75 is a time of day, three quarters into the date. It must not push the last day
    // of an old price into the new one.
    for (const Case& c : cases)
        EXPECT_EQ(TVxPostalSort::PriceVersionForMailingDate(EncodeDate(c.y, c.m, c.d) + 0.75), c.version)
            << c.m << "/" << c.d << "/" << c.y;
}

TEST(PostalSort, ResultCodes) {
    const std::string zip = SharedTables::Zip(2);
    {
        TVxPostalSort engine(SharedTables::Path());
        // No address at all is what fails with code 001; the message speaks of less than 2, but
        // the next case shows that one is enough.
        Feed(engine, SortingFlagsLine(zip), {});
        EXPECT_EQ(engine.Sort(PostalSortSteps()), -1);
        EXPECT_STREQ(engine.ResultText(), "001 Less than 2 addresses to sort");
    }
    {
        TVxPostalSort engine(SharedTables::Path());
        Feed(engine, SortingFlagsLine(zip), {zip});
        EXPECT_EQ(engine.Sort(PostalSortSteps()), 1);  // a single address is sorted
        EXPECT_STREQ(engine.ResultText(), "");
    }
    // The two sides of the limit: 99,999 pieces to a bundle pass and 100,000 are refused.
    for (auto [bundle, result] : {std::pair{"99999", 1}, {"100000", -1}}) {
        TVxPostalSort engine(SharedTables::Path());
        TVxSortFlags flags;
        flags.MailClassCode = "F";
        flags.ShapeCode = 'L';
        flags.EntryZip = zip;
        flags.MaxPiecesPerPackage = std::stoi(bundle);
        flags.PieceWeight = 0.01;
        flags.MaxSackWeight = 70000;
        // Here the flags go in as a record instead of a text line, and an address line can follow
        // without the section headings.
        ASSERT_EQ(engine.SetSortingFlagsRecord(flags, 1), 1) << engine.ResultText();
        ASSERT_EQ(engine.AddAddressLine(AddressLine(1, zip).c_str()), 1);
        // The flags were accepted above; the bundle size is refused only when the sort starts.
        EXPECT_EQ(engine.Sort(PostalSortSteps()), result) << bundle;
        if (result < 0) {
            EXPECT_STREQ(engine.ResultText(), "002 Bundle has more than 99,999 pieces in it");
        }
    }
}

TEST(PostalSort, ForeignPiecesFormListAndSubList32767) {
    const std::string zip = SharedTables::Zip(2);
    TVxPostalSort engine(SharedTables::Path());
    Feed(engine, SortingFlagsLine(zip), {zip, "ZZZZW"});
    // Counts the list names kept for the foreign list. It asks the engine afresh at each call, so
    // it can be used before and after a second sort.
    auto countForeignRecords = [&] {
        int n = 0;
        const auto& options = *engine.Context().OptionsList;
        for (std::size_t i = 0; i < options.Count(); ++i)
            if (options.At(i).ListNumber == 32767 && options.At(i).RecordType == otInsertName) ++n;
        return n;
    };
    ASSERT_EQ(engine.Sort(PostalSortSteps()), 1) << engine.ResultText();
    const auto& items = engine.Context().AddressList->Items;
    EXPECT_EQ(items[0].ListNumber, 1);  // without inserts: the list of the sort
    EXPECT_EQ(items[1].Zip.View(), "ZZZZW");
    // 32767 is the largest signed 16-bit value, so the foreign pieces come after the lists with
    // lower numbers.
    EXPECT_EQ(items[1].ListNumber, 32767);
    EXPECT_EQ(items[1].SubListNumber, 32767);
    EXPECT_EQ(countForeignRecords(), 1);
    ASSERT_EQ(engine.Sort(PostalSortSteps()), 1);
    // A second sort of the same engine adds its record again and does not replace the first.
    EXPECT_EQ(countForeignRecords(), 2);  // once per sort
}

TEST(PostalSort, PreSortedInputPassesOnlyNumbered) {
    // Pre-sorted input takes its packages and containers per ZIP; a sort
    // that passes has numbered every record that holds pieces.
    const std::string zip = SharedTables::Zip(2);
    TVxPostalSort engine(SharedTables::Path());
    // Column 294 of the flags line marks the input as pre-sorted. Put gives the line back, so it
    // can be changed in the call itself.
    Feed(engine, SortingFlagsLine(zip).Put(294, "Y"), {zip, zip});
    ASSERT_EQ(engine.Sort(PostalSortSteps()), 1) << engine.ResultText();
    int numbered = 0;
    for (const auto& record : engine.Context().SortTable->Records) {
        // Records of another ZIP, such as an end marker, carry no pieces of this mailing and may
        // be without numbers.
        if (record->Zip.View() != zip) continue;
        EXPECT_GT(record->PackageNumber, 0);
        EXPECT_GT(record->ContainerNumber, 0);
        ++numbered;
    }
    // Without this the test would also pass if the loop had skipped every record.
    EXPECT_GT(numbered, 0);
}

TEST(PostalSort, MissingTablesFailEverySortWithTheirCode) {
    VxTempFolder dir;
    WriteSyntheticPostalTables(dir.Path());
    // Cuts the file off 47 bytes into the destinations, so the tables before them are whole and
    // this one is too short.
    std::filesystem::resize_file(dir.File("PTDATA.FIL"), vxpt::DestinationsOffset + 47);
    TVxPostalSort engine(dir.Path());
    // Making the engine does not throw; the error waits in ResultText. The 41 characters compared
    // are the code and the fixed text, and what follows is left open.
    EXPECT_EQ(std::string(engine.ResultText()).substr(0, 41), "102 modl table info not the correct size.");
    // Options and addresses are still accepted one by one; only the sort fails, and with the same
    // code as before.
    Feed(engine, SortingFlagsLine("12345"), {"12345"});
    EXPECT_EQ(engine.Sort(PostalSortSteps()), -1);
    EXPECT_EQ(std::string(engine.ResultText()).substr(0, 4), "102 ");
    // The stamp has no date behind its fixed part, as the tables were not loaded.
    EXPECT_EQ(engine.TablesStamp, "ZAP-ZC");
}

TEST(PostalSort, LookupForwardsReportBadZipsInsteadOfThrowing) {
    TVxPostalSort engine(SharedTables::Path());
    std::int32_t cursor = -1, group = 0;
    // Letters are no ZIP: the call gives an empty text and leaves code 203 in ResultText.
    EXPECT_EQ(engine.FindNextZipInGroup("ABCDE", cursor, group), "");
    EXPECT_EQ(std::string(engine.ResultText()).substr(0, 4), "203 ");
    std::string city;
    engine.GetCityForZip(SharedTables::Zip(0).c_str(), city);
    EXPECT_NE(city.find(SharedTables::Zip(0)), std::string::npos);
    // GetCityForZip gives the city with the ZIP in it, and the short name is the part before the
    // first blank.
    EXPECT_EQ(engine.GetCityName(SharedTables::Zip(0).c_str()), city.substr(0, city.find(' ')));
}

TEST(PostalSort, EnginesSideBySideKeepTheirOwnState) {
    const std::string a = SharedTables::Zip(2), b = SharedTables::Zip(100);
    TVxPostalSort sorting(SharedTables::Path());
    Feed(sorting, SortingFlagsLine(a, 'P'), {a, a, b});
    // An about box, an in-county check and a report gatherer on another thread.
    std::thread other([&] {
        for (int i = 0; i < 20; ++i) {
            TVxPostalSort probe(SharedTables::Path());
            EXPECT_EQ(probe.GetTablesVersionText(), sorting.GetTablesVersionText());
            // Class, shape and entry ZIP all differ from the other engine's, so any state the two
            // shared would show in the checks at the end.
            Feed(probe, SortingFlagsLine(b, 'S', 'L'), {b});
            EXPECT_EQ(probe.Sort(PostalSortSteps()), 1);
        }
    });
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sorting.Sort(PostalSortSteps()), 1) << sorting.ResultText();
    // The thread uses locals of this test by reference, so it has to end before they are checked
    // and go out of scope.
    other.join();
    // Still 3 after 20 sorts: sorting again adds no addresses, and those of the probes have not
    // got in.
    EXPECT_EQ(sorting.Context().AddressList->Count(), 3u);
    EXPECT_EQ(sorting.Context().OptionsList->CurrentSortFlags()->EntryZip.View(), a);
    EXPECT_TRUE(sorting.Context().OptionsList->CurrentSortFlags()->IsPeriodicals);
    // The working state is each engine's own, but the table data matches that of tables opened
    // anew from the same folder.
    EXPECT_EQ(sorting.Context().PostalTables->Data(), TVxPostalTables(SharedTables::Path()).Data());
}

TEST(PostalSort, ProgressProcedureFirstRegistrationHolds) {
    TVxPostalSort engine(SharedTables::Path());
    std::vector<std::string> seen;
    // A lambda without captures can be passed as a plain function pointer; the list it fills
    // reaches it through the context argument.
    auto record = [](void* context, const char* text) { static_cast<std::vector<std::string>*>(context)->push_back(text); };
    engine.SetSortProgressCallback(record, &seen);
    // The second call, even with null, neither replaces nor removes the first callback, so the
    // step below still reaches the list.
    engine.SetSortProgressCallback(nullptr, nullptr);
    engine.Context().PSCommon->Step(std::string(300, 'x'));
    ASSERT_EQ(seen.size(), 1u);
    // The callback gets at most 255 characters, so 300 arrive cut short.
    EXPECT_EQ(seen[0].size(), 255u);
}

// The committed sample mailing, read line by line as the close writes it.
TEST(PostalSort, SampleMailingFromTestData) {
    TVxPostalSort engine(SharedTables::Path());
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/testdata/presort/periodicals-small.txt");
    ASSERT_TRUE(in);
    bool addresses = false;
    for (std::string line; std::getline(in, line);) {
        // The file may have Windows line ends, and getline leaves the carriage return on the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Once the heading has been seen this stays true for the rest of the file.
        addresses = addresses || line == "[ADDRESS RECORDS]";
        // Headings and empty lines go to the option call even among the addresses; only filled
        // lines after the heading are address records.
        const bool record = addresses && !line.empty() && line[0] != '[';
        ASSERT_EQ(record ? engine.AddAddressLine(line.c_str()) : engine.AddOptionLine(line.c_str()), 1)
            << engine.ResultText();
    }
    ASSERT_EQ(engine.Sort(PostalSortSteps()), 1) << engine.ResultText();
    const auto& items = engine.Context().AddressList->Items;
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(engine.Context().AddressList->FirmCount, 1);
    // The sort changes the order of the items, so an address is found by its id and not by its
    // place.
    auto byId = [&](int id) {
        return *std::find_if(items.begin(), items.end(), [&](const TVxAddress& a) { return a.AddressId == id; });
    };
    EXPECT_EQ(byId(6).Zip.View(), "ZZZZW");
    EXPECT_EQ(byId(7).Zip.View(), "ZZZZY");
    // A ZIP+4 with a letter in it is emptied, while the address itself is kept.
    EXPECT_EQ(byId(5).Zip4.View(), "");  // "12A4"
    EXPECT_EQ(items.back().Zip.View(), "ZZZZY");  // in sort-key order, foreign list last
    const auto& flags = *engine.Context().OptionsList->CurrentSortFlags();
    EXPECT_EQ(flags.ListName.View(), "SMALL WEEKLY");
    EXPECT_EQ(flags.SmallPackageSize, 3);
    // The sort has to have picked the new flat weight limit for this mailing.
    EXPECT_EQ(engine.Context().SortRules->FlatWeightLimit, engine.Context().SortRules->NewFlatWeightLimit);
}

}  // namespace

// In print order each container is one run of records under one label:
// a 5-digit scheme tub whose ZIPs print apart is two labelled tubs, and
// then two containers, not one number covering both.
TEST(PostalSort, EveryContainerNumberIsOneLabelledRunInPrintOrder) {
    for (const char* fixture : {"firstclass-flats", "firstclass-letters", "marketing-flats", "marketing-letters",
                                "periodicals-flats", "periodicals-letters", "periodicals-pallets"}) {
        SCOPED_TRACE(fixture);
        FixtureSort sort(fixture);
        ASSERT_EQ(sort.Result, 1) << sort.Engine.ResultText();
        const auto& table = sort.Engine.Context().SortTable->Records;
        // Holds each container number with the label under which its run was first met.
        std::map<std::int32_t, std::int32_t> labelOf;
        // The end marker closes the records in use, so the walk stops there even if the table is
        // longer.
        for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
            const TVxPostalSortTableRec& r = *table[i];
            // Looks only at the first record of each run: those in no container, or with the
            // number of the record before, are passed over.
            if (r.ContainerNumber <= 0 || (i > 0 && table[i - 1]->ContainerNumber == r.ContainerNumber)) continue;
            // emplace refuses a number that is already there, so a container that comes back after
            // another one fails: with numbers 7, 7, 8, 7 the last 7 starts a second run. The
            // message then names both labels.
            EXPECT_TRUE(labelOf.emplace(r.ContainerNumber, r.ContainerLabelNumber).second)
                << "container " << r.ContainerNumber << " again at label " << r.ContainerLabelNumber << ", first at label "
                << labelOf[r.ContainerNumber];
        }
        // With one container or none no number could come back, so the fixture has to give at
        // least two.
        EXPECT_GT(labelOf.size(), 1u);
    }
}
