// Sections D to G of the PS 3602 documents: counts, discount amounts and the
// counts of the discount lines, in the editions up to January 2026 and July
// 2026, from the quantities the totals leave for a list.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "statements/tests/StatementFixture.h"
#include "testsupport/VxTempFolder.h"

namespace {

using Expected = std::map<std::string, std::optional<std::string>>;

// A list's totals with the quantities of a case put in, then one writer.
struct SectionRun {
    // S is bound to *Sort.Statements, and members are initialized in declaration order, so Sort
    // has to stay declared ahead of S. With the two swapped, the reference would be taken from an
    // object that is not built yet.
    RestoredSort Sort;
    // Begin is given this vector and Write passes none, so the lines of each statement land here,
    // and the tests read them from here after Write.
    std::vector<std::string> Text;
    TVxPostageStatements& S;
    bool Jul2026;

    // Restores the fixture of the edition, attaches engine and text with Begin, then runs that
    // edition's totals for list 1. A case calls Put after this and before Write, because the
    // writers read the quantity tables as they stand at that moment.
    explicit SectionRun(bool jul2026)
        : Sort(jul2026 ? "marketing-letters-r-pv37.stats" : "marketing-letters-r-pv36.stats"), S(*Sort.Statements),
          Jul2026(jul2026) {
        // The July writers look for their rate file in this folder when they write, so a test may
        // point it elsewhere after construction.
        S.RateFileFolder = StatementFixturePath("forms");
        S.Begin(Sort.Engine, Text);
        std::int32_t position = 0;
        if (jul2026) S.SumMarketingTotalsJul2026(1, position, false);
        else S.SumMarketingTotals(1, position, false);
    }
    // Quantity `q` (2 pieces, 3 5-digit pallet, 4 SCF pallet, 5 flag E,
    // 7 full service) of line `letter``line`.
    void Put(char letter, int line, int q, std::int32_t pieces) {
        // July keeps the quantities of a line together, indexed by q itself. The totals do not run
        // again after a Put, so a case that expects the count of a discount line has to put that
        // line too, as it does with D12 and D15 beside D1.
        if (Jul2026) {
            S.StatementLines.At(letter, line).Values[q] = Currency::FromInt(pieces);
            return;
        }
        // From section C on, the older tables give a section 100 slots: D1 is 3 * 100 - 100 + 0 =
        // 200, F2 is 5 * 100 - 100 + 1 = 401. Sections A and B do not fit the formula, since B1 is
        // slot 50 and A1 would come to -100 before the cast, so Put takes C to G.
        const std::size_t i = static_cast<std::size_t>((letter - 'A') * 100 - 100 + line - 1);
        switch (q) {
            case 2: S.StatementCounts[i] = pieces; break;
            case 3: S.FiveDigitPalletCounts[i] = pieces; break;
            case 4: S.ScfPalletCounts[i] = pieces; break;
            case 5: S.FlagECounts[i] = pieces; break;
            default: S.FullServiceCounts[i] = pieces; break;
        }
    }
    void Write(char kind) {
        if (Jul2026 && kind == 'R') S.Write3602RStatementJul2026(1, 1, true, 0);
        else if (Jul2026) S.Write3602NStatementJul2026(1, 1, true, 0);
        else if (kind == 'R') S.Write3602RStatement(1, 1, true, 0);
        else S.Write3602NStatement(1, 1, true, 0);
    }
};

// Put fills the quantities, Kind picks the form and Datums holds the texts expected afterwards.
// Datums that a case does not list go unchecked.
struct Case {
    const char* Name;
    bool Jul2026;
    char Kind;
    std::function<void(SectionRun&)> Put;
    Expected Datums;
};

// EXPECT rather than ASSERT, so that one run reports each wrong datum of a case under its name.
void Check(const Case& c, SectionRun& run) {
    c.Put(run);
    run.Write(c.Kind);
    for (const auto& [name, value] : c.Datums) EXPECT_EQ(Datum(run.Text, name), value) << name;
}

// Stands for a datum that must be left out altogether; an empty text would not match it.
const std::nullopt_t none = std::nullopt;

}  // namespace

TEST(Marketing3602Sections, CountsDiscountAmountsAndDiscountLines) {
    const Case cases[] = {
        {"D1: 1,234 full-service pieces, 200 on SCF pallets", false, 'R',
         [](SectionRun& r) {
             // The quantities overlap: 200 of the 1,234 full-service pieces also lie on SCF
             // pallets, and both discounts add up in one amount. 200 x 0.0030 + 1234 x 0.0050 =
             // 0.6000 + 6.1700 = 6.7700.
             r.Put('D', 1, 2, 1234);
             r.Put('D', 1, 7, 1234);
             r.Put('D', 1, 4, 200);
         },
         {{"pd1", "0.7700"}, {"pd8", "0.6240"}, {"ppd8", "0.7450"}, {"cntd1", "1234"}, {"dtd1", "6.7700"},
          {"cntd16", "200"}, {"cntd17", none}, {"cntd18", none}, {"cntd19", "1234"}, {"pd15", none}}},
        {"D: only the 5-digit lines make the 5-digit pallet total", false, 'N',
         [](SectionRun& r) {
             // D5 feeds cntd16 with 20 and D2 feeds cntd17 with 30. At 0.0030 a piece that makes
             // 0.0600 and 0.0900. D3 has pieces but no pallet quantity, so its count is printed
             // and its amount left out.
             r.Put('D', 2, 2, 100), r.Put('D', 2, 4, 30);
             r.Put('D', 5, 2, 50), r.Put('D', 5, 4, 20);
             r.Put('D', 3, 2, 10);
         },
         {{"pd1", "0.5030"}, {"ppd12", "0.3780"}, {"dtd2", "0.0900"}, {"dtd5", "0.0600"}, {"cntd3", "10"},
          {"dtd3", none}, {"cntd16", "20"}, {"cntd17", "30"}, {"cntd19", none}}},
        {"E2 on a PS 3602-N: 800 pieces, 450 on SCF pallets", false, 'N',
         [](SectionRun& r) {
             // Only the pieces on pallets earn the discount: 450 x 0.0030 (pe16) = 1.3500,
             // although all 800 are counted on the line.
             r.Put('E', 2, 2, 800);
             r.Put('E', 2, 4, 450);
         },
         {{"pe2", "0.7790"}, {"pe16", "0.0030"}, {"pe18", "0.0010"}, {"cnte2", "800"}, {"dte2", "1.3500"},
          {"cnte16", none}, {"cnte17", "450"}, {"cnte18", none}, {"pe15", none}}},
        {"F2: pallets, flag E and full service", false, 'R',
         [](SectionRun& r) {
             r.Put('F', 2, 2, 1000);
             r.Put('F', 2, 3, 400);
             r.Put('F', 2, 4, 300);
             r.Put('F', 2, 5, 200);
             r.Put('F', 2, 7, 100);
         },
         {{"pf2", "0.3510"}, {"ppf18", "0.7100"}, {"pf60", "0.0050"}, {"cntf2", "1000"}, {"dtf2", "23.4000"},
          {"cntf38", "400"}, {"cntf43", "300"}, {"cntf48", "200"}, {"cntf60", "100"}, {"cntf36", none},
          {"pf35", none}}},
        {"F: a counted line earning nothing shows 0.0000; the price lines never an amount", false, 'N',
         [](SectionRun& r) {
             r.Put('F', 10, 2, 5);
             r.Put('F', 13, 2, 7);
             r.Put('F', 19, 2, 3);
         },
         {{"cntf10", "5"}, {"dtF10", "0.0000"}, {"dtf10", none}, {"cntf13", "7"}, {"dtf13", none},
          {"dtF19", "0.0000"}, {"pf1", "0.1800"}, {"ppf34", "0.2770"}}},
        {"F: the regular form spells line 10 small; T-marked block 3 flag E on line 53", false, 'R',
         [](SectionRun& r) {
             r.Put('F', 10, 2, 5);
             r.Put('F', 17, 2, 40);
             r.Put('F', 17, 5, 40);
         },
         {{"dtf10", "0.0000"}, {"dtF10", none}, {"dtf17", "0.9600"}, {"cntf53", "40"}, {"cntf52", none}}},
        {"G by piece and not barcoded", false, 'R',
         [](SectionRun& r) {
             r.Put('G', 1, 2, 200);
             r.Put('G', 4, 2, 50);
             r.Put('G', 7, 2, 200);
         },
         {{"pg1", "3.6510"}, {"pg16", "0.0010"}, {"ppg13", "1.4200"}, {"cntg1", "200"}, {"cntg4", "50"},
          {"cntg7", "200"}, {"pg15", none}}},
        {"July D1: the rate file prices the discounts", true, 'R',
         [](SectionRun& r) {
             // In the July fixture a rate spells its own line: D is the fourth section, so D15 is
             // 0.0415, and the pound prices have a 1 in front, as 1.0406 for D6. A value read from
             // the wrong line thus tells which line it came from.
             r.Put('D', 1, 2, 1234);
             r.Put('D', 1, 7, 1234);
             r.Put('D', 1, 4, 200);
             r.Put('D', 12, 2, 200);
             r.Put('D', 15, 2, 1234);
         },
         // 1234 x 0.0415 + 200 x 0.0412
         {{"pd1", "0.0401"}, {"ppd6", "1.0406"}, {"cntd1", "1234"}, {"dtd1", "59.4510"}, {"cntd12", "200"},
          {"cntd15", "1234"}, {"pd11", none}, {"ppd11", none}, {"cntd16", none}}},
        {"July E2 and E3: no amount without SCF-pallet pieces", true, 'N',
         [](SectionRun& r) {
             // E13 serves twice: its quantity is printed as cnte13, and its rate prices the 450
             // pieces of E2.
             r.Put('E', 2, 2, 800);
             r.Put('E', 2, 4, 450);
             r.Put('E', 3, 2, 9);
             r.Put('E', 13, 2, 450);
         },
         // 450 x 0.0513
         {{"pe14", "0.0514"}, {"cnte2", "800"}, {"dte2", "23.0850"}, {"cnte3", "9"}, {"dte3", none},
          {"cnte13", "450"}, {"pe11", none}}},
        {"July F: lower-case names, no amount of zero", true, 'N',
         [](SectionRun& r) {
             r.Put('F', 10, 2, 5);
             r.Put('F', 2, 2, 1000);
             r.Put('F', 2, 3, 400);
             r.Put('F', 2, 7, 100);
             r.Put('F', 38, 2, 400);
         },
         // 400 x 0.0638 + 100 x 0.0660
         {{"cntf10", "5"}, {"dtf10", none}, {"dtF10", none}, {"dtf2", "32.1200"}, {"cntf38", "400"},
          {"cntf60", none}}},
        {"July G: its own line numbers", true, 'R',
         [](SectionRun& r) {
             // An unbarcoded flat that counts on G7 in the earlier editions counts on G6 in July,
             // so line numbers cannot be carried over from the G case above.
             r.Put('G', 1, 2, 200);
             r.Put('G', 3, 2, 50);
             r.Put('G', 6, 2, 200);
             r.Put('G', 14, 2, 3);
         },
         {{"pg14", "0.0714"}, {"ppg7", "1.0707"}, {"ppg12", none}, {"pg13", none}, {"cntg1", "200"}, {"cntg3", "50"},
          {"cntg6", "200"}, {"cntg14", "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh run for each case keeps the quantities of one out of the next.
        SectionRun run(c.Jul2026);
        Check(c, run);
    }
}

// No case quantities are put here, yet the price datums of D to G are expected: prices are written
// for lines without pieces too.
TEST(Marketing3602Sections, SectionsFollowInOrderAndCloseTheDocument) {
    for (bool jul2026 : {false, true}) {
        SectionRun run(jul2026);
        run.Write('R');
        // Finds the first line that starts with the datum. A missing name is reported and yields
        // 0, so the remaining checks still run. Both returns have to be std::size_t, because the
        // return type is deduced.
        auto at = [&](const std::string& name) {
            const std::string head = "<datum name=\"" + name + "\">";
            for (std::size_t i = 0; i < run.Text.size(); ++i)
                if (run.Text[i].rfind(head, 0) == 0) return i;
            ADD_FAILURE() << name;
            return std::size_t{0};
        };
        EXPECT_LT(at("pc61"), at("pd1"));
        EXPECT_LT(at("pd1"), at("pe1"));
        EXPECT_LT(at("pe1"), at("pf1"));
        EXPECT_LT(at("pf60"), at("ppf18"));
        EXPECT_LT(at("ppf34"), at("pg1"));
        EXPECT_EQ(run.Text.back(), "</data>");
        // The last datum stands just above the closing tag, hence size() - 2. rfind from position
        // 0 gives 0 exactly when the line starts with the text.
        EXPECT_EQ(run.Text[run.Text.size() - 2].rfind(jul2026 ? "<datum name=\"ppg11\">" : "<datum name=\"ppg13\">", 0),
                  0u);
    }
}

// A rate file without a line a section prices (its price, or the rate of a
// discount) refuses the statement naming the line: no price or discount is
// made from a zero for a line the file does not give.
TEST(Marketing3602Sections, AMissingRateLineRefusesTheStatementNamingIt) {
    // Each entry is the start of a line in the rate file: the letter, two spaces, the number. D15
    // and F38 hold discount rates, which are needed for the quantities put below; G14 holds a
    // price, which is needed without any quantity.
    for (const char* missing : {"D  15", "F  38", "G  14"}) {
        SCOPED_TRACE(missing);
        VxTempFolder folder;
        {
            // Copies the rate file without the missing line. The enclosing block closes both
            // streams, so the copy is flushed before the writer opens it.
            std::ifstream in(StatementFixturePath("forms/ps-3602R-0712026-B.txt"));
            std::ofstream out(folder.Path() + "/ps-3602R-0712026-B.txt", std::ios::binary);
            for (std::string line; std::getline(in, line);)
                if (line.rfind(missing, 0) != 0) out << line << "\n";
        }
        SectionRun run(true);
        run.S.RateFileFolder = folder.Path();
        // Full-service pieces on D3 call for the rate of D15, and pieces on 5-digit pallets on F2
        // for the rate of F38.
        run.Put('D', 3, 2, 10);
        run.Put('D', 3, 7, 10);
        run.Put('F', 2, 2, 10);
        run.Put('F', 2, 3, 10);
        // Emptied so that the final check sees only what the writer adds.
        run.Text.clear();
        // A try block instead of EXPECT_THROW, because the message has to name the missing line.
        try {
            run.Write('R');
            ADD_FAILURE() << "priced";
        } catch (const EVxException& e) {
            // Skipping three characters drops the letter and both spaces, so the line is rebuilt
            // with one space, as the message spells it.
            const std::string line = std::string(1, missing[0]) + " " + std::string(missing + 3);
            EXPECT_NE(std::string(e.what()).find("The rate file gives no line " + line + ", which the statement prices"),
                      std::string::npos) << e.what();
        }
        // A refused statement leaves no partial text, not even the sections ahead of the missing
        // line.
        EXPECT_TRUE(run.Text.empty());
    }
}
