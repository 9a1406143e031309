// PS 8125 entry documents: one per additional entry office in the order the
// offices occur, their counts, weight and entry marks, the heading of each
// class, and an entry office without its record.
#include <functional>
#include <map>
#include <sstream>

#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/tests/StatementFixture.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Drives the PS 8125 writer on handmade sort records and compares the datum lines it emits. Each
// test restores a finished sort, swaps its table for records from Record(), calls Begin and then
// Write8125Forms, and reads the boxes back by name. Settings such as mail class, pallet weight or
// price version are changed on the restored sort before the writer runs.
struct EntryForms {
    RestoredSort Sort;
    std::vector<std::string> Text;

    EntryForms() : Sort("first-class-apoe-pv34.stats", 34) {}
    TVxPresortContext& Ctx() { return Sort.Engine.Context(); }
    TVxSortFlags& Flags() { return *Ctx().OptionsList->CurrentSortFlags(); }
    // Replaces list 3 by `records` and writes its entry documents.
    std::vector<std::string> Write(std::vector<Rec> records) {
        // The table's last record is kept as its end. It is moved out first because clear() would
        // destroy it, and goes back behind the new records.
        auto& table = Ctx().SortTable->Records;
        auto end = std::move(table.back());
        table.clear();
        for (Rec& r : records) table.push_back(std::make_unique<Rec>(r));
        table.push_back(std::move(end));
        // Begin ties the writer to the engine and to Text, so it has to come before the forms are
        // written. Text is a member, so it lives as long as the writer does.
        Sort.Statements->Begin(Sort.Engine, Text);
        Sort.Statements->Write8125Forms(3, 3, 0);
        return Text;
    }
};

// A record of list 3 with 10 pieces in container 1 and bundle 1, entered at office `entry`. The
// optional `fill` runs last and can override any of these defaults; the check is needed because
// calling an empty std::function throws.
Rec Record(std::int32_t entry, const std::function<void(Rec&)>& fill = {}) {
    Rec r;
    r.ListNumber = 3;
    r.ContainerNumber = 1;
    r.ContainerLabelNumber = 1;
    r.PackageNumber = 1;
    r.Pieces = 10;
    r.EntryRecordNumber = entry;
    r.Zip = "10005";
    if (fill) fill(r);
    return r;
}

// Counts the lines equal to `tag` as a whole. The edition line opens each document, so its count
// is the number of documents. The cast makes the signed result comparable with 2u.
std::size_t Documents(const std::vector<std::string>& text, const std::string& tag) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), tag));
}

}  // namespace

TEST(EntryForms, OneDocumentPerEntryOfficeInOrderOfFirstAppearance) {
    EntryForms f;
    // Office 6 occurs before office 5, so its document comes first and sums two records to 20
    // pieces, while office 5 has 10. The two records of entry number 0 produce no document.
    const auto text = f.Write({Record(0), Record(6), Record(5), Record(6), Record(0)});
    ASSERT_EQ(Documents(text, "8125 - 202607"), 2u);
    EXPECT_EQ(Datums(text, "box7"), (std::vector<std::string>{"\"Milford, DE 19963\"", "\"Lewes, DE 19958\""}));
    EXPECT_EQ(Datums(text, "box15"), (std::vector<std::string>{"\"Piece count:  20\"", "\"Piece count:  10\""}));
    EXPECT_EQ(Datums(text, "box0ln"), (std::vector<std::string>{"\"L3\"", "\"L3\""}));

    // Entered entirely at the post office of entry: no document.
    EntryForms home;
    EXPECT_TRUE(home.Write({Record(0), Record(0)}).empty());
    // A caller at the prices before 2025 gets the older edition.
    EntryForms older;
    older.Sort.Engine.PriceVersion = 33;
    EXPECT_EQ(older.Write({Record(5)}).front(), "8125 - 202501");
}

TEST(EntryForms, WeightAndCounts) {
    struct Case {
        const char* what;
        std::vector<Rec> records;
        int palletWeight;
        double rideAlong;
        // Datum name to expected value; nullopt demands that the document lacks the datum, which
        // differs from a printed zero.
        std::map<std::string, std::optional<std::string>> expected;
    };
    // Each pallet gets its own container and bundle number, so no two of them are counted as one.
    auto pallet = [](std::int32_t container) {
        return Record(5, [container](Rec& r) { r.ContainerNumber = container; r.ContainerType = 5; r.PackageNumber = container; });
    };
    // Worked values: 40 pieces x 0.25 lb are 10.0 lb, with the half pound 10.5, printed as 11. The
    // ride-along makes the unit weight 0.25 + 0.00005 = 0.25005, printed as 0.2501. In the
    // container case container 1 returns after container 2, yet the result is 2 containers and 3
    // bundles. Bundles on pallets go to the 13d boxes, so 13ei must be missing there.
    const Case cases[] = {
        {"three pallets at 50 lb add 150 lb before the half pound", {pallet(1), pallet(2), pallet(3)}, 50, 0,
         // 30 pieces x 0.25 lb = 7.5, + 150 + 0.5
         {{"box11", "\"  158\""}, {"box13d", "\"    3\""}, {"box8c", "\"  0.2500\""}}},
        {"an exact half rounds up: 10.0 lb gives 11", {Record(5, [](Rec& r) { r.Pieces = 40; })}, 0, 0,
         {{"box11", "\"   11\""}, {"box13d", std::nullopt}}},
        {"the unit weight takes the ride-along, a half rounded up", {Record(5)}, 0, 0.00005,
         {{"box8c", "\"  0.2501\""}}},
        {"a container counts once however its records lie",
         {Record(5, [](Rec& r) { r.ContainerType = 0; r.PackageNumber = 1; }),
          Record(5, [](Rec& r) { r.ContainerNumber = 2; r.ContainerType = 0; r.PackageNumber = 2; }),
          Record(5, [](Rec& r) { r.ContainerType = 0; r.PackageNumber = 3; })},
         0, 0, {{"box13eiii", "\"    2\""}, {"box13ei", "\"    3\""}}},
        {"bundles on pallets by level; group bundles not at all",
         {Record(5, [](Rec& r) { r.ContainerType = 5; r.PackageLevel = 6; }),
          Record(5, [](Rec& r) { r.ContainerType = 5; r.PackageNumber = 2; r.PackageLevel = 9; }),
          Record(5, [](Rec& r) { r.ContainerType = 5; r.PackageNumber = 3; r.PackageLevel = 9; r.GroupFlag = true; })},
         0, 0, {{"box13di", "\"    1\""}, {"box13dvi", "\"    1\""}, {"box13ei", std::nullopt}}},
        {"a tray inside another container counts by its level",
         {Record(5, [](Rec& r) { r.ContainerType = 4; r.PalletNumber = 9; r.ContainerLevel = 11; })}, 0, 0,
         {{"box13ai", "\"    1\""}, {"box13eii", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh restored sort for each case keeps flags and weights from leaking into the next
        // one.
        EntryForms f;
        f.Flags().PalletTare = c.palletWeight;
        TVxWeightRecord& weights = *f.Ctx().OptionsList->FindWeightRecord(3);
        weights.PieceWeight = 0.25;
        // The ride-along is switched on only for a case that gives it a weight; elsewhere the unit
        // weight stays at 0.25 lb.
        weights.UseRideAlong = c.rideAlong > 0;
        weights.RideAlongWeight = c.rideAlong;
        const auto text = f.Write(c.records);
        for (const auto& [name, value] : c.expected) EXPECT_EQ(Datum(text, name), value) << name;
    }
}

TEST(EntryForms, EntryMarksByClass) {
    struct Case {
        std::uint8_t mailClass;
        std::vector<std::uint8_t> entries;
        const char* containerEntry;
        std::vector<std::string> marks;  // in document order
    };
    // The same entry code marks different boxes by class: code 2 marks box14e in class 0 but one
    // of a, b or c in class 2. For code 9 in class 1 the container price code decides, 3DOS giving
    // box14e and 3DDS no mark.
    const Case cases[] = {
        {0, {10, 11, 13}, "", {"box14a", "box14c", "box14b"}},
        {0, {2}, "", {"box14e"}},
        {1, {4, 5, 6, 7}, "", {"box14a", "box14c", "box14b", "box14f"}},
        {1, {9}, "3DOS", {"box14e"}},
        {1, {9}, "3DDS", {}},
        {2, {1, 2, 3}, "", {"box14a", "box14c", "box14b"}},
        {2, {0, 6}, "", {"box14e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mailClass) + " " + std::to_string(c.entries.front()));
        EntryForms f;
        f.Ctx().SortRules->MailClass = c.mailClass;
        std::vector<Rec> records;
        // One record per entry code, all for office 5, so their marks gather in a single document.
        for (std::uint8_t entry : c.entries)
            records.push_back(Record(5, [&](Rec& r) { r.EntryCode = entry; r.ContainerPriceCode = c.containerEntry; }));
        const auto text = f.Write(records);
        std::vector<std::string> marks;
        // The prefix up to the opening quote has 13 characters, so substr(13, 6) cuts out a name
        // such as box14a.
        for (const std::string& line : text)
            if (line.rfind("<datum name=\"box14", 0) == 0) marks.push_back(line.substr(13, 6));
        EXPECT_EQ(marks, c.marks);
    }
}

TEST(EntryForms, PeriodicalsHeadingAndAnEntryOfficeWithoutItsRecord) {
    EntryForms f;
    f.Ctx().SortRules->MailClass = 1;
    f.Sort.Statements->Statement3541.OwnerOrAgentName = "Hart & Co";
    f.Sort.Statements->Statement3541.PublicationTitle = "Quarterly";
    std::ostringstream log;
    // The message about the unknown office goes to std::clog, which is redirected here to be read
    // below.
    auto* saved = std::clog.rdbuf(log.rdbuf());
    // Begin copies the records again: set the copy after it.
    auto& table = f.Ctx().SortTable->Records;
    auto end = std::move(table.back());
    table.clear();
    // Copies from three counts: 10 pieces from Record(), 2 firm copies and 3 outside-county pieces
    // make the 15 expected in box15.
    table.push_back(std::make_unique<Rec>(Record(5, [](Rec& r) { r.FirmCopies = 2; r.OutCountyPieces = 3; })));
    table.push_back(std::make_unique<Rec>(Record(9)));
    table.push_back(std::move(end));
    TVxPostageStatements& s = *f.Sort.Statements;
    s.Begin(f.Sort.Engine, f.Text);
    s.Statement3541.OwnerOrAgentName = "Hart & Co";
    s.Statement3541.PublicationTitle = "Quarterly";
    s.Statement3541.EntryPostOffice = "Dover, DE";
    s.Write8125Forms(3, 3, 0);
    // Restored before the first ASSERT, since a failing ASSERT leaves the function and would leave
    // std::clog writing to a destroyed buffer.
    std::clog.rdbuf(saved);
    ASSERT_EQ(Documents(f.Text, "8125 - 202607"), 2u);
    // The ampersand must arrive escaped, as the datum lines are markup.
    EXPECT_EQ(Datums(f.Text, "Box3"), (std::vector<std::string>{"\"Hart &amp; Co\"", "\"Hart &amp; Co\""}));
    EXPECT_EQ(Datums(f.Text, "box9a").size(), 2u);
    EXPECT_EQ(Datums(f.Text, "box12d").size(), 2u);  // whatever the shape
    EXPECT_EQ(Datums(f.Text, "box10"), (std::vector<std::string>{"\"Quarterly\"", "\"Quarterly\""}));
    // Copies of both counts: 10 + 2 + 3.
    EXPECT_EQ(Datums(f.Text, "box15").front(), "\"Piece count:  15\"");
    // Entry office 9 has no record: the mailing's post office of entry, no second address.
    EXPECT_EQ(Datums(f.Text, "box7").back(), "\"Dover, DE10001 0000\"");
    // The datum is still written for office 9, with an empty value; back() reads the second
    // document.
    EXPECT_EQ(Datums(f.Text, "box28").back(), "\"\"");
    EXPECT_NE(log.str().find("no entry office record 9"), std::string::npos) << log.str();
}
