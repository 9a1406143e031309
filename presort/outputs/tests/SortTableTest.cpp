// Address preparation, sort keys, sample routes, the sort-table build and
// its record line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <functional>
#include <fstream>
#include <sstream>

#include "base/VxException.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPresortInput.h"
#include "presort/core/tests/PresortLines.h"
#include "presort/core/tests/SharedTables.h"
#include "presort/outputs/VxPostalSortSteps.h"

namespace {

// The tests drive a real engine with fixed-column option and address lines, then call single steps
// of the sort and check what they leave behind. PreparationTest covers the steps that change or
// order the address list, BuildTest goes on from the ordered list to the sort table, and the last
// test checks the text of one table record. Options come first, since the steps read the current
// sorting flags; PrepareSackOrder follows them, and only then does a step run on the addresses.
// Some tests set address fields directly to reach a state without spelling out a full line. Cases
// that need different flags build an engine of their own.
class PreparationTest : public ::testing::Test {
protected:
    // Files the section heading, the flags line and any further sections, then prepares the
    // options once all are in. A failed ASSERT leaves only this helper, not the test that called
    // it.
    void Flags(const FixedLine& line, std::initializer_list<std::string> more = {}) {
        ASSERT_EQ(engine.AddOptionLine("[Sorting Flags]"), 1);
        ASSERT_EQ(engine.AddOptionLine(line.c_str()), 1) << engine.ResultText();
        for (const std::string& l : more) ASSERT_EQ(engine.AddOptionLine(l.c_str()), 1) << l;
        engine.Context().OptionsList->PrepareSackOrder();
    }
    // Returns the stored address so that a test can change it. Use the reference before the next
    // Add, which may move the items.
    TVxAddress& Add(const FixedLine& line) {
        EXPECT_EQ(engine.AddAddressLine(line.c_str()), 1) << engine.ResultText();
        return list.Items.back();
    }
    // Must stay the first member: the references below are bound to objects of this engine, and
    // members are initialised in the order of their declaration.
    TVxPostalSort engine{SharedTables::Path()};
    TVxAddressList& list = *engine.Context().AddressList;
    TVxPostalSortOptionsList& options = *engine.Context().OptionsList;
    const std::string zip = SharedTables::Zip(0);
};

TEST_F(PreparationTest, PostOfficeBoxesOfB001Zips) {
    Flags(SortingFlagsLine(zip).Put(51, "Y"), {"[B001 Exceptions]", zip});
    struct Case {
        // A number is used as it is. Otherwise the result is 1000000 plus the characters' values
        // (0 to 9, then A as 10 up to Z as 35) weighted by 1, 36 and 72 from the left: A1 gives 10
        // + 1 * 36 = 46. A line without a box number gets 1999999.
        const char* line;
        std::int32_t walk;
    } cases[] = {{"PO BOX 123", 123}, {"PO BOX A1", 1000046}, {"BOX", 1999999}, {"PO BOX", 1999999}, {"PO BOX  7", 7}, {"P O BOX ZZZ", 1000000 + 35 + 35 * 36 + 35 * 72}};
    for (const Case& c : cases) {
        // The addresses come in on route B002; the listed ZIP is what turns them into B001.
        Add(AddressLine(1, zip).Put(44, vxrt::PadRight(c.line, 45)).Put(96, "1234").Put(101, "01").Put(104, "B002"));
    }
    list.CheckWalkSequenceAndB001();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(list.Items[i].CarrierRoute.View(), "B001");
        EXPECT_EQ(list.Items[i].WalkSequence, cases[i].walk) << cases[i].line;
    }
}

TEST_F(PreparationTest, InCountyShareNeedsMoreThanHalfFrom10000Pieces) {
    for (auto [count, kept] : {std::pair{10001, false}, {10000, true}}) {
        TVxPostalSort fresh(SharedTables::Path());
        fresh.AddOptionLine("[Sorting Flags]");
        fresh.AddOptionLine(SortingFlagsLine(zip).Put(276, "Y").c_str());
        TVxAddressList& l = *fresh.Context().AddressList;
        l.Items.resize(count);
        // Both cases mark the 5000 even positions below 10000. That is exactly half of 10000,
        // which keeps the in-county rates, but just under half of 10001, which loses them.
        for (int i = 0; i < count; ++i) l.Items[i].InCounty = i % 2 == 0 && i < 10000;
        l.CheckInCountyShare();
        EXPECT_EQ(fresh.Context().OptionsList->CurrentSortFlags()->AllowInCountyRates, kept) << count;
        // Refusing the rates must also clear the mark on the addresses, or later steps would still
        // see in-county pieces.
        EXPECT_EQ(l.Items[0].InCounty, kept) << count;
    }
}

TEST_F(PreparationTest, AddedPiecesOfHighDensityRoutesAreNumberedFrom15001) {
    Flags(SortingFlagsLine(zip).Put(51, "Y"));
    // 125 sequenced pieces make the route high density; two more have no walk sequence.
    for (int i = 0; i < 127; ++i) {
        FixedLine line = AddressLine(i + 1, zip).Put(96, "1234").Put(101, "01").Put(104, "C001");
        // The sequences are given backwards, 125 down to 1, so the ascending order checked below
        // has to come from the step itself. The last two pieces get 00000, which means no
        // sequence.
        line.Put(109, i < 125 ? vxrt::PadLeft(std::to_string(125 - i), 5) : "00000");
        Add(line);
    }
    for (TVxAddress& a : list.Items) a.CarrierRoute = "C001";
    list.AddHdWsPieces();
    ASSERT_EQ(list.Count(), 127u);
    EXPECT_EQ(list.Items[0].WalkSequence, 1);
    EXPECT_EQ(list.Items[1].WalkSequence, 2);
    // The pieces without a sequence go behind the 125 others, with numbers far above them. Sort
    // keys mark walk sequences from 15000 as added pieces.
    EXPECT_EQ(list.Items[125].WalkSequence, 15001);
    EXPECT_EQ(list.Items[126].WalkSequence, 15002);
}

TEST_F(PreparationTest, AddressKeys) {
    TVxAddress a;
    a.AddressLine = "123 1/2 MAIN ST APT 4";
    a.CarrierRoute = "C001";
    a.Zip4 = "1234";
    // The key holds the street in 30 columns, the ZIP+4, the house number right-aligned in 10, a
    // marker byte and the unit word in 5. The fraction 1/2 and the unit's own number 4 are left
    // out.
    EXPECT_EQ(TVxAddressList::AddressKey(a), vxrt::PadRight("MAIN ST", 30) + "1234" + "       123" + std::string(1, '\2') + " APT ");
    a.AddressLine = "12B ELM RD";
    EXPECT_EQ(TVxAddressList::AddressKey(a), vxrt::PadRight("ELM RD", 30) + "1234" + "        12" + std::string(1, '\2') + "     ");
    a.AddressLine = "PO BOX 77";
    a.CarrierRoute = "B001";
    // A box has the number zero-filled to ten digits and a zero byte as marker. The byte is added
    // as a one-character string because a zero inside a literal would end it.
    EXPECT_EQ(TVxAddressList::AddressKey(a), vxrt::PadRight("PO Box", 30) + "1234" + "0000000077" + std::string(1, '\0'));
    a.AddressLine = "";
    // An empty address line blanks the whole key, the ZIP+4 included.
    EXPECT_EQ(TVxAddressList::AddressKey(a), std::string(60, ' '));
}

TEST_F(PreparationTest, SortKeyLayout) {
    Flags(SortingFlagsLine(zip, 'S', 'L').Put(51, "Y").Put(19, "Y").Put(15, "Y"));
    TVxAddress a;
    a.ListNumber = 1;
    a.Zip = "12345";
    a.CarrierRoute = "C001";
    a.Zip4 = "1234";
    a.DeliveryPoint = "12";
    a.PieceKind = 1;
    a.SequenceKind = "W";
    a.WalkSequence = 12;
    list.BuildSortKey(a);
    // From position 0 stands the list number in ten digits, from 18 the ZIP, from 23 the route and
    // from 29 the walk order in ten digits. The last character marks added pieces.
    EXPECT_EQ(a.SortKey.View(), "0000000001000000001234" "5C001" "11" "0000000012" "000000" "0");
    EXPECT_EQ(a.SortKey.Length(), 46u);
    options.CurrentSortFlags()->WalkSequenceAscending = false;
    list.BuildSortKey(a);
    // Keys are compared in ascending byte order, so a descending walk is stored as its complement:
    // 99999 - 12 = 99987.
    EXPECT_EQ(a.SortKey.View().substr(29, 10), "0000099987");
    options.CurrentSortFlags()->UseEcrRates = false;
    list.BuildSortKey(a);
    // Without these rates the route is blanked, not removed, so all later fields keep their
    // positions.
    EXPECT_EQ(a.SortKey.View().substr(23, 4), "    ");
    // Line of travel.
    options.CurrentSortFlags()->WalkSequenceAscending = true;
    a.SequenceKind = "L";
    a.LotNumber = 25;
    a.Zip4 = "6789";
    a.DeliveryPoint = "07";
    a.LotDirection = 'D';
    list.BuildSortKey(a);
    // Line of travel puts the number 0025, the ZIP+4 6789 and the delivery point into the same ten
    // characters. Direction D against an ascending walk reverses the delivery point: 99 - 07 = 92.
    EXPECT_EQ(a.SortKey.View().substr(29, 10), "0025678992");
    a.LotDirection = 'A';
    list.BuildSortKey(a);
    EXPECT_EQ(a.SortKey.View().substr(29, 10), "0025678907");
    options.CurrentSortFlags()->WalkSequenceAscending = false;
    a.LotNumber = -1;
    list.BuildSortKey(a);
    // Letters come after digits in byte order, so a piece with this line-of-travel number sorts
    // behind those that have four digits here.
    EXPECT_EQ(a.SortKey.View().substr(29, 4), "AAAA");
}

// The key's last character marks a piece added to the walk: walk
// sequence 15000 and above (the saturation pieces and their numbering).
TEST_F(PreparationTest, SortKeyMarksAddedPiecesFromWalkSequence15000) {
    Flags(SortingFlagsLine(zip, 'S', 'L').Put(51, "Y").Put(19, "Y").Put(15, "Y"));
    for (const auto& [walk, mark] : {std::pair{1, '0'}, {14999, '0'}, {15000, '1'}, {15001, '1'}, {999999, '1'}}) {
        TVxAddress a;
        a.ListNumber = 1;
        a.Zip = "12345";
        a.CarrierRoute = "C001";
        a.PieceKind = 1;
        a.SequenceKind = "W";
        a.WalkSequence = walk;
        list.BuildSortKey(a);
        EXPECT_EQ(a.SortKey.View().back(), mark) << walk;
    }
}

TEST_F(PreparationTest, OrderingsAreStableByteOrder) {
    // Keys that begin one another, share long heads, hold zero bytes or are
    // equal: the ordering must be that of a stable sort of the fields. Enough
    // addresses that the keys are written on several threads.
    Flags(SortingFlagsLine(zip));
    std::uint32_t state = 12345;
    // A fixed seed makes every run build the same list, so a failure can be repeated. Dividing by
    // 65536 takes the high bits, because the low bits of such a generator repeat in short cycles.
    auto next = [&](std::uint32_t bound) { return (state = state * 1103515245u + 12345u) / 65536u % bound; };
    const char alphabet[] = {'A', 'B', '\0'};
    const int count = 210000;
    list.Items.reserve(count);
    for (int i = 0; i < count; ++i) {
        TVxAddress a;
        // Gives -1, 0 or 1, so the ordering must treat the list number as signed.
        a.ListNumber = static_cast<std::int32_t>(next(3)) - 1;
        std::string key(next(2) ? 40 : 0, 'A');  // a long shared head for some
        for (std::uint32_t n = next(12); n > 0; --n) key += alphabet[next(3)];
        a.SortKey = key;
        // Only four different IDs, so many addresses tie on all three fields and show whether the
        // ordering is stable.
        a.AddressId = static_cast<std::int32_t>(next(4));
        a.Name = std::to_string(i);  // the position before the ordering
        list.Items.push_back(a);
    }
    std::vector<std::string> expected;
    {
        // The reference result: list number, key and address ID are compared in that order, and
        // the name only travels along. Strings compare as unsigned bytes, with zero bytes counted
        // and a shorter key before a longer one that begins with it.
        std::vector<std::pair<std::tuple<std::int32_t, std::string, std::int32_t>, std::string>> keyed;
        for (const TVxAddress& a : list.Items) keyed.push_back({{a.ListNumber, a.SortKey.Str(), a.AddressId}, a.Name.Str()});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (auto& k : keyed) expected.push_back(std::move(k.second));
    }
    list.SortBySampleKey();
    ASSERT_EQ(list.Count(), expected.size());
    // Stops at the first difference, since one misplaced address would shift thousands after it.
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(list.Items[i].Name.View(), expected[i]) << i;
}

TEST_F(PreparationTest, SortKeyFailureOnAWorkerThreadReachesTheCaller) {
    // Sort keys are written on several threads for large lists; a key that
    // cannot be made raises on the caller's thread (the sort reports "301").
    Flags(SortingFlagsLine(zip));
    list.Items.resize(210000);
    // Lies well inside the list, away from the addresses at either end.
    TVxAddress& bad = list.Items[150000];
    bad.SequenceKind = "L";
    bad.Zip4 = "1234";
    bad.DeliveryPoint = "AB";
    bad.LotNumber = 5;
    // Picks the direction that runs against the walk. Only then is the delivery point subtracted
    // from 99 and has to be a number; in the other direction AB would be copied as text and
    // nothing would fail.
    bad.LotDirection = options.CurrentSortFlags()->WalkSequenceAscending ? 'D' : 'A';
    // An exception that escapes a worker thread ends the program, so it has to be caught there and
    // raised again here.
    EXPECT_THROW(list.SequenceForSortTable(), EConvertError);
}

TEST_F(PreparationTest, SpecialFirmRuns) {
    Flags(SortingFlagsLine(zip).Put(55, "Y").Put(424, "03"));
    auto copy = [&](int id, const char* line) { Add(AddressLine(id, zip).Put(44, vxrt::PadRight(line, 45))); };
    copy(1, "1 OAK ST"), copy(2, "1 OAK ST");                     // two copies: stay single
    copy(3, "2 ELM ST"), copy(4, "2 ELM ST"), copy(5, "2 ELM ST");  // three right after: a bundle
    copy(6, "3 ASH ST");
    list.MakeSpecialFirms();
    for (const TVxAddress& a : list.Items) {
        const bool elm = a.AddressLine == "2 ELM ST";
        // Pieces are recognised by their address line, not their position. Kind 3 and marker S go
        // together; a single piece keeps kind 1 and a blank marker.
        EXPECT_EQ(a.PieceKind, elm ? 3 : 1) << a.AddressId;
        EXPECT_EQ(a.FirmMarker.View(), elm ? "S" : " ") << a.AddressId;
    }
}

TEST_F(PreparationTest, SampleRouteGetsItsSaturationCount) {
    struct Case {
        int addresses, count, pieces;
    } cases[] = {{3, 5, 5}, {4, 2, 2}, {12, 3, 3}};
    // With inserts the address records carry their list number; without,
    // the mailing is the one list of the sort: the same pieces either way.
    for (const bool inserts : {true, false})
        for (const Case& c : cases) {
            TVxPostalSort fresh(SharedTables::Path());
            fresh.AddOptionLine("[Sorting Flags]");
            fresh.AddOptionLine(SortingFlagsLine(zip, 'S', 'L').Put(51, "Y").Put(208, inserts ? "Y" : "N").c_str());
            fresh.AddOptionLine("[Sample/Bundle Routes]");
            fresh.AddOptionLine((zip + " C001 00000").c_str());
            fresh.AddOptionLine("[Postal Saturation Table]");
            fresh.AddOptionLine((zip + " C001 " + vxrt::PadLeft(std::to_string(c.count), 4)).c_str());
            // Addresses of a neighbouring route around the sample route's own.
            ASSERT_EQ(fresh.AddAddressLine(AddressLine(900, zip).Put(96, "1234").Put(101, "01").Put(104, "C000").c_str()), 1);
            for (int i = 0; i < c.addresses; ++i)
                ASSERT_EQ(fresh.AddAddressLine(AddressLine(i + 1, zip).Put(96, "1234").Put(101, "01").Put(104, "C001").c_str()), 1);
            ASSERT_EQ(fresh.AddAddressLine(AddressLine(901, zip).Put(96, "1234").Put(101, "01").Put(104, "C002").c_str()), 1);
            TVxAddressList& l = *fresh.Context().AddressList;
            fresh.Context().OptionsList->PrepareSackOrder();
            // Orders the list first, so that each sample route's addresses stand together when the
            // next step replaces them.
            l.SortForSampleRoutes();
            l.AddSampleRoutes();
            int onRoute = 0, addressed = 0;
            std::vector<std::int32_t> others;
            for (const TVxAddress& a : l.Items) {
                if (a.CarrierRoute == "C001") ++onRoute, addressed += a.AddressId != 0;
                else others.push_back(a.AddressId);
                EXPECT_EQ(a.ListNumber, 1);
            }
            EXPECT_EQ(onRoute, c.pieces) << c.count << " inserts " << inserts;
            // Sample pieces carry address ID 0, so a count of zero shows that none of the route's
            // own addresses survived.
            EXPECT_EQ(addressed, 0) << c.count << " inserts " << inserts;
            EXPECT_EQ(others, (std::vector<std::int32_t>{900, 901})) << c.count << " inserts " << inserts;
            EXPECT_EQ(l.Count(), static_cast<std::size_t>(c.pieces + 2));
            // Position 0 holds the neighbour on C000, so this is the first sample piece,
            // recognisable by kind 0.
            EXPECT_EQ(l.Items[1].PieceKind, 0);
            EXPECT_EQ(l.Items[1].SequenceKind.View(), "W");
        }
}

TEST_F(PreparationTest, SampleRouteWithoutSaturationSectionIsLeftAlone) {
    Flags(SortingFlagsLine(zip, 'S', 'L').Put(51, "Y"), {"[Sample/Bundle Routes]", zip + " C001"});
    Add(AddressLine(1, zip).Put(96, "1234").Put(101, "01").Put(104, "C001"));
    list.AddSampleRoutes();
    // Without a saturation count there is no number of pieces to make, so the route's address must
    // be neither replaced nor dropped.
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Items[0].AddressId, 1);
}

TEST_F(PreparationTest, WalkOrLineOfTravelPerRouteGroup) {
    // Marketing Mail, package minimum 9. A group of 20: 12 with walk sequences, 5 with line of travel.
    Flags(SortingFlagsLine(zip, 'S', 'L').Put(51, "Y"));
    for (int i = 0; i < 20; ++i) {
        FixedLine line = AddressLine(i + 1, SharedTables::Zip(1)).Put(96, "1234").Put(101, "01").Put(104, "C009");
        // Pieces 0 to 11 get walk sequences 1 to 12, pieces 12 to 16 a line of travel, and the
        // last three neither.
        if (i < 12) line.Put(109, vxrt::PadLeft(std::to_string(i + 1), 5));
        else if (i < 17) line.Put(115, vxrt::PadLeft(std::to_string(i), 4)).Put(121, "A");
        Add(line);
    }
    // A group of three elsewhere: too small and no entry office.
    for (int i = 0; i < 3; ++i)
        Add(AddressLine(30 + i, SharedTables::Zip(2)).Put(96, "1234").Put(101, "01").Put(104, "C009").Put(109, "00001"));
    list.MakeWalkLotDecisions();
    int walk = 0, blanked = 0, small = 0;
    for (const TVxAddress& a : list.Items) {
        if (a.Zip == SharedTables::Zip(2)) {
            // The small group is not decided: its pieces get no sequence kind but keep their
            // route.
            small += a.SequenceKind.Empty() && a.CarrierRoute == "C009";
            continue;
        }
        walk += a.SequenceKind == "W";
        blanked += a.CarrierRoute == "    ";
    }
    EXPECT_EQ(walk, 12);
    // With 12 pieces against a minimum of 9 the group goes by walk sequence. The 5 with line of
    // travel and the 3 with nothing make the 8 whose route becomes four blanks.
    EXPECT_EQ(blanked, 8);  // the pieces without walk sequence lose their route
    EXPECT_EQ(small, 3);
}

TEST_F(PreparationTest, LineOfTravelBecomesWalkSequence) {
    Flags(SortingFlagsLine(zip, 'S', 'L').Put(51, "Y"));
    // Line of travel 3, 1, 2 (ascending); walk sequences 0, 5, 0.
    const char* lots[] = {"0003", "0001", "0002"};
    const char* walks[] = {"00000", "00005", "00000"};
    for (int i = 0; i < 3; ++i)
        Add(AddressLine(i + 1, zip).Put(96, "1234").Put(101, "0" + std::to_string(i + 1)).Put(104, "C001")
                .Put(109, walks[i]).Put(115, lots[i]).Put(121, "A"));
    list.ElotToWalkSequence();
    std::vector<std::pair<std::int32_t, std::int32_t>> order;
    for (const TVxAddress& a : list.Items) order.emplace_back(a.LotNumber, a.WalkSequence);
    // The list ends in line-of-travel order. Its first piece keeps its own walk sequence 5, and
    // the following ones count on from there as 6 and 7, replacing their zeros.
    EXPECT_EQ(order, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 5}, {2, 6}, {3, 7}}));
}

TEST_F(PreparationTest, MarketingListTooSmallForCarrierRoutesFailsWithSamples) {
    // Ten route runs of 15 pieces: 150 pieces at 0.2 lb (30 lb) make no carrier-route section.
    // The same with inserts (records carry their list) and without (one list).
    for (const char* inserts : {"Y", "N"})
    for (auto [weight, sample, result] : {std::tuple{"0.2000", false, 1}, {"0.4000", false, 1}, {"0.2000", true, -1}}) {
        SCOPED_TRACE(std::string("inserts ") + inserts);
        TVxPostalSort fresh(SharedTables::Path());
        fresh.AddOptionLine("[Sorting Flags]");
        fresh.AddOptionLine(SortingFlagsLine(zip, 'S', 'L').Put(51, "Y").Put(30, weight).Put(280, "Y").Put(208, inserts).c_str());
        int id = 1;
        for (int run = 0; run < 10; ++run)
            for (int k = 0; k < 15; ++k) {
                FixedLine line = AddressLine(id++, SharedTables::Zip(run));
                line.Put(96, "1234").Put(101, "01").Put(104, "C001").Put(109, vxrt::PadLeft(std::to_string(k + 1), 5));
                ASSERT_EQ(fresh.AddAddressLine(line.c_str()), 1);
            }
        if (sample) {
            // Kind 0 with address ID 0 is how AddSampleRoutes leaves a sample piece; setting both
            // here avoids the option sections it would need.
            fresh.Context().AddressList->Items[0].PieceKind = 0;
            fresh.Context().AddressList->Items[0].AddressId = 0;
        }
        EXPECT_EQ(fresh.Sort(PostalSortSteps()), result) << weight << sample << fresh.ResultText();
        if (result < 0) {
            EXPECT_EQ(std::string(fresh.ResultText()).substr(0, 3), "003");
        }
        const bool kept = std::string(weight) == "0.4000";
        // All pieces share one route name, so any one of them shows whether the routes were kept.
        EXPECT_EQ(fresh.Context().AddressList->Items[5].CarrierRoute == "C001", kept) << weight << sample;
    }
}

TEST(SecondList, SeesItsOwnOptionSections) {
    // Two lists sorted one after the other on one engine: the second list's
    // [B001 Exceptions] is filed after the first sort and must be found.
    const std::string zip = SharedTables::Zip(3);
    TVxPostalSort engine(SharedTables::Path());
    ASSERT_EQ(engine.AddOptionLine("[Sorting Flags]"), 1);
    ASSERT_EQ(engine.AddOptionLine(SortingFlagsLine(zip).Put(51, "Y").c_str()), 1);
    ASSERT_EQ(engine.AddAddressLine(AddressLine(1, zip).Put(96, "1234").Put(101, "01").Put(104, "C001").c_str()), 1);
    ASSERT_EQ(engine.Sort(PostalSortSteps()), 1) << engine.ResultText();
    ASSERT_EQ(engine.AddOptionLine("[Sorting Flags]"), 1);
    // Ten digits at column 296 give these flags list number 2. The address below carries the same
    // number at column 318, which ties it to this second list.
    ASSERT_EQ(engine.AddOptionLine(SortingFlagsLine(zip).Put(51, "Y").Put(296, "0000000002").c_str()), 1);
    ASSERT_EQ(engine.AddOptionLine("[B001 Exceptions]"), 1);
    ASSERT_EQ(engine.AddOptionLine(zip.c_str()), 1);
    ASSERT_EQ(engine.AddAddressLine(AddressLine(2, zip).Put(44, vxrt::PadRight("PO BOX A1", 45)).Put(96, "1234")
                                        .Put(101, "01").Put(104, "B002").Put(318, "0000000002").c_str()),
              1);
    ASSERT_EQ(engine.Sort(PostalSortSteps()), 1) << engine.ResultText();
    const TVxPostalSortOptionsList& options = *engine.Context().OptionsList;
    EXPECT_EQ(options.CurrentSortFlags()->ListNumber, 2);
    // The lookup must see sections filed after the first sort, so nothing prepared for the first
    // list may answer for the second.
    EXPECT_TRUE(options.FindB001Exception(zip));
    bool found = false;
    // Searched by ID because the sort has reordered the list. The walk sequence 1000046 is the
    // value of box A1, as in the box test above.
    for (const TVxAddress& a : engine.Context().AddressList->Items)
        if (a.AddressId == 2) {
            found = true;
            EXPECT_EQ(a.CarrierRoute.View(), "B001");
            EXPECT_EQ(a.WalkSequence, 1000046);
        }
    EXPECT_TRUE(found);
}

// Holds one engine and runs the whole path from option lines to sort table. The returned table
// belongs to that engine, so it stays usable until the test ends.
class BuildTest : public ::testing::Test {
protected:
    // A sorted address list of `count` pieces of one ZIP and route, then the build.
    TVxPostalSortTable& Build(const FixedLine& flags, int count, std::function<void(TVxAddress&, int)> shape = {}) {
        engine.AddOptionLine("[Sorting Flags]");
        EXPECT_EQ(engine.AddOptionLine(flags.c_str()), 1) << engine.ResultText();
        engine.Context().OptionsList->PrepareSackOrder();
        TVxAddressList& list = *engine.Context().AddressList;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(engine.AddAddressLine(AddressLine(i + 1, zip).Put(96, "1234").Put(101, "01").c_str()), 1);
            // The hook changes an address after its line has been read and before the keys are
            // made, so its changes affect both the order and the build.
            if (shape) shape(list.Items.back(), i);
        }
        // The build gathers neighbouring addresses into records, so the list has to be in key
        // order first.
        list.SequenceForSortTable();
        engine.Context().SortTable->BuildSortTable();
        return *engine.Context().SortTable;
    }
    TVxPostalSort engine{SharedTables::Path()};
    const std::string zip = SharedTables::Zip(9);
};

TEST_F(BuildTest, RunsSplitAtTheBundleSizeForFlats) {
    TVxPostalSortTable& t = Build(SortingFlagsLine(SharedTables::Zip(0), 'S', 'F').Put(25, "0010"), 25);
    ASSERT_EQ(t.Count(), 4u);
    // A bundle size of 10 cuts 25 pieces into 10, 10 and 5; the fourth record is the end marker.
    EXPECT_EQ(t[0].Pieces, 10);
    EXPECT_EQ(t[1].Pieces, 10);
    EXPECT_EQ(t[2].Pieces, 5);
    EXPECT_FALSE(t[0].ShortPackageOk);
    EXPECT_TRUE(t[1].ShortPackageOk);  // package minimum 9 is below the 10 pieces before it
    EXPECT_TRUE(t[2].ShortPackageOk);
    EXPECT_EQ(t[3].Zip.View(), "LASTZ");
    EXPECT_EQ(t[3].RecordNumber, 999999);
    // Records are numbered from 1, while FirstAddressIndex counts from 0, so the second record
    // starts at address 10.
    EXPECT_EQ(t[2].RecordNumber, 3);
    EXPECT_EQ(t[0].ListNumber, 1);
    EXPECT_EQ(t[1].FirstAddressIndex, 10);
}

TEST_F(BuildTest, LettersStayOneRecord) {
    TVxPostalSortTable& t = Build(SortingFlagsLine(SharedTables::Zip(0), 'S', 'L').Put(25, "0010"), 25);
    // The same size of 10 does not split letters: one record and the end marker.
    ASSERT_EQ(t.Count(), 2u);
    EXPECT_EQ(t[0].Pieces, 25);
}

TEST_F(BuildTest, FirmCountsByMailClass) {
    auto firm = [](TVxAddress& a, int) { a.FirmBundleNumber = 1; };
    // In this class each of the firm's four pieces counts.
    TVxPostalSortTable& fc = Build(SortingFlagsLine(SharedTables::Zip(0), 'F', 'F'), 4, firm);
    EXPECT_EQ(fc[0].Pieces, 4);
    EXPECT_EQ(fc[0].FirmCopies, 0);
    EXPECT_TRUE(fc[0].FirmFlag);
    TVxPostalSort periodicals(SharedTables::Path());
    periodicals.AddOptionLine("[Sorting Flags]");
    periodicals.AddOptionLine(SortingFlagsLine(SharedTables::Zip(0)).c_str());
    periodicals.Context().OptionsList->PrepareSackOrder();
    TVxAddressList& list = *periodicals.Context().AddressList;
    for (int i = 0; i < 4; ++i) {
        periodicals.AddAddressLine(AddressLine(i + 1, zip).Put(128, "Y").c_str());
        list.Items.back().FirmBundleNumber = 1;
        list.Items.back().InCounty = true;
    }
    list.SequenceForSortTable();
    periodicals.Context().SortTable->BuildSortTable();
    const auto& r = (*periodicals.Context().SortTable)[0];
    // Here the firm bundle counts as one piece. The other three go to FirmCopies, while all four
    // remain in the subscriber count.
    EXPECT_EQ(r.Pieces, 1);
    EXPECT_EQ(r.FirmCopies, 3);
    EXPECT_EQ(r.SubscriberPieces, 4);
}

TEST_F(BuildTest, SingleFirmAddressIsNoFirmPackage) {
    TVxPostalSortTable& t = Build(SortingFlagsLine(SharedTables::Zip(0), 'F', 'F'), 1,
                                  [](TVxAddress& a, int) { a.FirmBundleNumber = 7; });
    // A firm number alone is not enough; a package takes more than one address.
    EXPECT_FALSE(t[0].FirmFlag);
}

TEST_F(BuildTest, NonSubscribersOver10PercentCountOutsideTheCounty) {
    TVxPostalSortTable& t = Build(SortingFlagsLine(SharedTables::Zip(0)).Put(135, "Y"), 3, [](TVxAddress& a, int i) {
        a.InCounty = true;
        // One subscriber and two others make the share two thirds, far over the limit. Pieces then
        // holds only the subscriber, and the two others move to the out-of-county counts.
        a.PaidStatus = i == 0 ? 'S' : 'N';
    });
    EXPECT_EQ(t[0].Pieces, 1);
    EXPECT_EQ(t[0].OutCountyPieces, 2);
    EXPECT_EQ(t[0].OutCountyOtherPieces, 2);
    // The address itself loses its mark too, so the list and the table agree.
    EXPECT_FALSE(engine.Context().AddressList->Items[1].InCounty);
}

TEST_F(BuildTest, ForeignRecordsGetNoPostalProfile) {
    TVxPostalSortTable& t = Build(SortingFlagsLine(SharedTables::Zip(0), 'F', 'F'), 2,
                                  [](TVxAddress& a, int i) { a.Zip = i == 0 ? "ZZZZV" : a.Zip; });
    const TVxPostalSortTableRec* foreign = nullptr;
    for (std::size_t i = 0; i < t.Count(); ++i)
        if (t[i].Zip == "ZZZZV") foreign = &t[i];
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(foreign->AdcNumber + foreign->ScfNumber + foreign->FiveDigitSchemeGroup, 0);
    // Digits sort before letters, so the domestic record comes first and shows that the profile is
    // filled for ordinary ZIPs.
    EXPECT_GT(t[0].ScfNumber, 0);
}

TEST_F(BuildTest, EntryRecordSetsTheBundleSize) {
    // The flags ask for bundles of 100, which would leave all 80 pieces in one record. With an
    // entry record that size no longer holds: its 12 is used as given, and its zero leads to a
    // first record of 67.
    for (auto [bundle, first] : {std::pair{"00000", 67}, {"00012", 12}}) {
        TVxPostalSort fresh(SharedTables::Path());
        fresh.AddOptionLine("[Sorting Flags]");
        fresh.AddOptionLine(SortingFlagsLine(SharedTables::Zip(0), 'S', 'F').Put(25, "0100").c_str());
        fresh.AddOptionLine("[APOE Records]");
        FixedLine apoe(360);
        apoe.Put(1, "000001").Put(39, "01").Put(42, "Y").Put(86, "N").Put(88, "0.3000").Put(97, "00000");
        apoe.Put(103, "Y").Put(105, bundle).Put(111, "00000").Put(119, "00000").Put(138, "1");
        ASSERT_EQ(fresh.AddOptionLine(apoe.c_str()), 1) << fresh.ResultText();
        fresh.Context().OptionsList->PrepareSackOrder();
        TVxAddressList& list = *fresh.Context().AddressList;
        for (int i = 0; i < 80; ++i) {
            ASSERT_EQ(fresh.AddAddressLine(AddressLine(i + 1, zip).c_str()), 1);
            // Ties each address to entry record 000001 filed above, which also supplies the piece
            // weight of 0.3.
            list.Items.back().EntryRecordNumber = 1;
        }
        list.SequenceForSortTable();
        fresh.Context().SortTable->BuildSortTable();
        const TVxPostalSortTable& t = *fresh.Context().SortTable;
        EXPECT_EQ(t[0].Pieces, first) << bundle;
        EXPECT_DOUBLE_EQ(t[0].PieceWeight, 0.3);
        EXPECT_EQ(t[0].EntryRecordNumber, 1);
    }
}

TEST_F(BuildTest, EmptyListGivesTheEndMarkerOnly) {
    TVxPostalSortTable& t = Build(SortingFlagsLine(SharedTables::Zip(0)), 0);
    // The marker is there even without addresses, so a table that has been built is never empty.
    ASSERT_EQ(t.Count(), 1u);
    EXPECT_EQ(t[0].CarrierRoute.View(), "NOPR");
}

TEST(RecordLine, ColumnsOfTheLine) {
    TVxPostalSort engine(SharedTables::Path());
    TVxPostalSortTable& table = *engine.Context().SortTable;
    TVxPostalSortTableRec r;
    r.Zip = "12345";
    r.EntryCode = 5;
    r.TrayBarcode = std::string(24, '7');
    r.ContainerId = "ABCDEFGH12345678";
    r.ContainerLabelNumber = -3;
    r.PieceWeight = 0.0625;
    r.ListShare = 10000;
    r.ContainerLevel = 20;
    r.PalletLevel = 20;
    const std::string line = table.FormatRecordLine(r);
    ASSERT_EQ(line.size(), 1026u);
    EXPECT_EQ(line[0], '?');
    // Positions here count from zero, so 143 is column 144 of the line.
    EXPECT_EQ(line.substr(143, 5), "12345");
    EXPECT_EQ(line.substr(197, 5), "p_SCF");
    EXPECT_EQ(line.substr(709, 25), std::string(24, '7') + " ");
    EXPECT_EQ(line.substr(1001, 25), "ABCDEFGH12345678         ");
    // Negative numbers are right-aligned with blanks in six columns, while the piece weight below
    // is filled with zeros.
    EXPECT_EQ(line.substr(567, 6), "    -3");
    EXPECT_EQ(line.substr(558, 8), "000.0625");
    // The share is held in ten-thousandths and written with two decimals, so 10000 becomes 1.00.
    EXPECT_EQ(line.substr(537, 6), "  1.00");
    EXPECT_EQ(line.substr(23, 4), "PR  ");
    EXPECT_EQ(line.substr(830, 4), "%%%%");
    EXPECT_EQ(line.substr(673, 2), "  ");
    EXPECT_EQ(r.ListLetters.View(), "  ");  // padded in the record too
    EXPECT_EQ(line.substr(808, 1), "1");
    // A value wider than its columns is written whole; the fields after it move right.
    r.ListShare = 12345678;  // 1,234.5678
    const std::string wide = table.FormatRecordLine(r);
    ASSERT_EQ(wide.size(), 1027u);
    // 1234.5678 rounds to 1234.57, seven characters in a field of six. The line grows by one, and
    // the container ID starts at 1002 instead of 1001.
    EXPECT_EQ(wide.substr(536, 9), " 1234.57 ");
    EXPECT_EQ(wide.substr(1002, 25), "ABCDEFGH12345678         ");
    TVxPostalSortTableRec end = TVxPostalSortTable::EndMarker();
    const std::string last = table.FormatRecordLine(end);
    // The marker's record number fills its six columns exactly, so its line is as long as any
    // ordinary one.
    EXPECT_EQ(last.substr(2, 6), "999999");
    EXPECT_EQ(last.size(), 1026u);
}

}  // namespace
