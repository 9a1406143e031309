// The selection SQL: the lines made from select items, the values bound in
// place of every literal and answer, and each prepared on the list's
// database. Where the older texts showed a quoted value the lines hold a
// parameter, and the value is checked beside them.
#include "reports/gather/keys/SortKeys.h"
#include "reports/gather/select/SelectionSql.h"
#include "reports/gather/tests/GatherTestList.h"

#include "reports/engine/values/ReportFields.h"
#include "reports/gather/run/GatherState.h"
#include "testsupport/VxTestCommands.h"

#include <filesystem>

namespace {

using gathertest::GatherListTest;

// Turns select items into the lines of a Where clause with bound values, then runs them on the
// sample list and checks both the text and the ADDRESS_IDs found. Items arrive in two ways: as XML
// through DefinitionSelect and Define, or as bytes that WriteUserSelect puts into ReportImage.
// BuildSelectionLines fills the shared Selection from both, and Prepared hands its lines to
// PrepareSelectSql, which settles null tests and constant comparisons before the engine sees the
// text. The order is therefore Define, user select, build, prepare. The last two tests check the
// sort keys instead.
struct TItem {
    std::string Field1, Condition, Field2, Continuation;
};

// The user-select bytes the sort and select dialog writes.
void WriteUserSelect(const std::vector<TItem>& items)
{
    std::string bytes;
    // A symbol code takes two bytes, low byte first: 0x0102 would be written as 02 01.
    const auto code = [&](TSymbolCode c) { bytes += char(c & 0xFF), bytes += char(c >> 8); };
    const auto operand = [&](const std::string& text) {
        // An operand that starts with a brace is a literal: the brace code, one byte of length,
        // then the text with both braces. '{Boston}' gets length 8. With a single length byte the
        // text must stay within 255 characters.
        if (!text.empty() && text[0] == '{') {
            code(kCodeBrace);
            bytes += char(text.size());
            bytes += text;
        } else {
            code(FindReportSymbolCode(text));
        }
    };
    for (const TItem& item : items) {
        operand(item.Field1);
        code(FindReportSymbolCode(item.Condition));
        operand(item.Field2);
        code(FindReportSymbolCode(item.Continuation));
    }
    WriteUserSelectItems(ReportImage, bytes);
}

std::string DefinitionSelect(const std::vector<TItem>& items)
{
    std::string xml = "<Select>";
    for (const TItem& item : items) {
        std::string condition = item.Condition;
        // Only '<' must be escaped inside an XML attribute here; '>' may stand, so '<>' becomes
        // '&lt;>'. The search goes on behind the inserted '&'. The other fields are copied as
        // given and must hold no quote, '<' or '&'.
        for (std::size_t at = condition.find('<'); at != std::string::npos; at = condition.find('<', at + 1))
            condition.replace(at, 1, "&lt;");
        xml += "<Item Field1=\"" + item.Field1 + "\" Condition=\"" + condition + "\" Field2=\"" + item.Field2 +
               "\" Continuation=\"" + item.Continuation + "\"/>";
    }
    return xml + "</Select>";
}

std::string Question(const std::string& type, const std::string& answer)
{
    // The default answer serves as the answer, and the question is number 1, which the select
    // items name as Rmfq1.
    return "<Questions><Question Number=\"1\" QuestionString=\"Q\" AnswerType=\"" + type +
           "\" LengthOfAnswer=\"30\" DefaultAnswer=\"" + answer + "\"/></Questions>";
}

// at() throws for a name that was not bound, so a missing parameter fails the test instead of
// quietly adding an empty one.
std::string Literal(const std::string& name) { return Selection.Literals.at(name).Value.AsString(); }

class SelectionSqlTest : public GatherListTest {
protected:
    // Prepares the selection over TBL_ADDRESS and runs it; the ADDRESS_IDs.
    std::vector<std::string> Prepared(bool* selects = nullptr)
    {
        TVxLines text {"Select * ", "From TBL_ADDRESS "};
        // The selection lines bring their own 'Where', so they fit between the From line and the
        // Order by, which keeps the returned IDs in a fixed order for comparing.
        text.insert(text.end(), Selection.Lines.begin(), Selection.Lines.end());
        text.push_back("Order by ADDRESS_ID");
        TVxFBQuery& query = list_->Query("ibq_RFile1");
        // The result is false when no row can match; the query is still runnable then and gives no
        // rows.
        const bool result = PrepareSelectSql(query, text, "TBL_ADDRESS");
        if (selects)
            *selects = result;
        // Tests that ignore the returned IDs still rely on this: a text the engine cannot take
        // fails here.
        query.Prepare();  // the engine takes the statement
        std::vector<std::string> ids;
        for (query.ExecQuery(); !query.Eof(); query.Next())
            ids.push_back(query.FieldByName("ADDRESS_ID").AsString());
        query.Close();
        return ids;
    }
    std::string PreparedText()
    {
        std::string text;
        // LastPreparedText holds the latest preparation only, so Prepared must run before this is
        // read.
        for (const std::string& line : LastPreparedText)
            text += line + "\n";
        return text;
    }
};

TEST_F(SelectionSqlTest, NoSelectItemsGiveNoLines)
{
    Define("<Sort><Field Name=\"Af9\"/></Sort>");
    EXPECT_FALSE(BuildSelectionLines());
    EXPECT_TRUE(Selection.Lines.empty());
}

TEST_F(SelectionSqlTest, OrGroupsOfTheUserSelectAndTheDefinition)
{
    // The user select is written second but comes first in the lines, so it takes SEL1 and SEL2
    // and the definition SEL3 and SEL4. The two blocks are joined by AND: a row must satisfy both.
    Define(DefinitionSelect({{"Af9", "<>", "{00000}", "And"}, {"Af10", "<>", "{CA}", "End"}}));
    WriteUserSelect({{"Af7", "=", "{Boston}", "Or"}, {"Af8", "=", "{MA}", "End"}});
    ASSERT_TRUE(BuildSelectionLines());
    // Each 'Or' closes one bracket and opens the next, so the 'And' items of a group stay
    // together.
    const TVxLines expected {"Where ((",
                             "(\"TBL_ADDRESS\".\"CITY\" = :SEL1) ",
                             ") Or (",
                             "(\"TBL_ADDRESS\".\"STATE\" = :SEL2) ",
                             "))",
                             "AND",
                             "( ",
                             "(\"TBL_ADDRESS\".\"ZIP\" <> :SEL3) And",
                             "(\"TBL_ADDRESS\".\"COUNTRY\" <> :SEL4) ",
                             ") "};
    EXPECT_EQ(Selection.Lines, expected);
    EXPECT_EQ(Literal("SEL1"), "Boston");
    EXPECT_EQ(Literal("SEL2"), "MA");
    EXPECT_EQ(Literal("SEL4"), "CA");
    Exec("update TBL_ADDRESS set CITY = 'Boston' where ADDRESS_ID = 2");
    // The city is set to Salem so that row 9 can match through its state alone, as row 2 does
    // through its city.
    Exec("update TBL_ADDRESS set STATE = 'MA', CITY = 'Salem' where ADDRESS_ID = 9");
    Exec("update TBL_ADDRESS set COUNTRY = null");
    // COUNTRY is null everywhere, so "<> 'CA'" holds for no row.
    EXPECT_TRUE(Prepared().empty());
    Exec("update TBL_ADDRESS set COUNTRY = 'US'");
    std::vector<std::string> ids = Prepared();
    EXPECT_EQ(ids, (std::vector<std::string> {"2", "9"}));
}

TEST_F(SelectionSqlTest, OperatorsAreWrittenAsSqlHasThem)
{
    Define(DefinitionSelect({{"Af31", "=<", "{3}", "And"}, {"Af31", "=>", "{1}", "End"}}));
    ASSERT_TRUE(BuildSelectionLines());
    // '=<' and '=>' are turned into the SQL forms '<=' and '>='. The number for this integer
    // column stands in the line itself, without a SEL parameter.
    EXPECT_EQ(Selection.Lines[1], "(\"TBL_ADDRESS\".\"FIRM_COUNT\" <=  3 ) And");
    EXPECT_EQ(Selection.Lines[2], "(\"TBL_ADDRESS\".\"FIRM_COUNT\" >=  1 ) ");
    Prepared();
}

TEST_F(SelectionSqlTest, FiveDigitZipBecomesALikeOnTheZip)
{
    Exec("update TBL_ADDRESS set ZIP = '12345-6789' where ADDRESS_ID = 4");
    Exec("update TBL_ADDRESS set ZIP = '12399' where ADDRESS_ID = 6");
    // '{123*}' and '{123}' give the same pattern, 123%, which reaches both 12345-6789 and 12399.
    // The answer 12345 gives 12345%, which reaches only the ZIP+4 of address 4.
    const std::pair<std::string, std::string> cases[] = {
        {DefinitionSelect({{"Af53", "=", "{123*}", "End"}}), "123%"},
        {DefinitionSelect({{"Af53", "=", "{123}", "End"}}), "123%"},
        {Question("String", "12345") + DefinitionSelect({{"Af53", "=", "Rmfq1", "End"}}), "12345%"},
    };
    for (const auto& [sections, pattern] : cases) {
        SCOPED_TRACE(sections);
        Define(sections);
        ASSERT_TRUE(BuildSelectionLines());
        EXPECT_TRUE(Selection.ZipFiveSelected);
        std::vector<std::string> ids = Prepared();
        EXPECT_NE(PreparedText().find("(\"ZIP\" Like :ZIP1)"), std::string::npos) << PreparedText();
        EXPECT_EQ(Literal("ZIP1"), pattern);
        const std::vector<std::string> expected =
            pattern == "12345%" ? std::vector<std::string> {"4"} : std::vector<std::string> {"4", "6"};
        EXPECT_EQ(ids, expected);
    }
}

TEST_F(SelectionSqlTest, BooleanFieldsCompareWithTOrF)
{
    // The first address field the report language stores as a Boolean.
    std::string name;
    // Positions run from 1, and the loop ends as soon as a name is found. The test on *s.Column
    // passes over symbols with an empty column name, which could not be compared in SQL.
    for (int position = 1; position <= kReportSymbolCount && name.empty(); ++position) {
        ReportSymbolInfo info;
        const ReportSymbol& s = ReportSymbolAt(position);
        GetReportSymbolByCode(SymbolCode(s.Kind, s.Number), 0, info, true);
        if (s.Kind == 7 && info.FieldEntry.Type == rftBoolean && *s.Column)
            name = s.Name;
    }
    ASSERT_FALSE(name.empty());
    // Yes and no are taken in any case of letters and bound as the stored letters: '{no}' as F,
    // '{TRUE}' as T.
    for (const auto& [value, letter] : {std::pair {"{Yes}", "T"}, {"{no}", "F"}, {"{TRUE}", "T"}}) {
        Define(DefinitionSelect({{name, "=", value, "End"}}));
        ASSERT_TRUE(BuildSelectionLines());
        EXPECT_EQ(Literal("SEL1"), letter) << value;
        Prepared();
    }
}

TEST_F(SelectionSqlTest, WildcardsOfTheUserSelectBecomeLike)
{
    Exec("update TBL_ADDRESS set NAME_LAST = 'Smithers' where ADDRESS_ID = 11");
    Define("");
    WriteUserSelect({{"Af61", "=", "{Smi*}", "End"}});
    ASSERT_TRUE(BuildSelectionLines());
    EXPECT_EQ(Selection.Lines[1], "(\"TBL_ADDRESS\".\"NAME_LAST\" Like :SEL1) ");
    EXPECT_EQ(Literal("SEL1"), "Smi%");
    const std::vector<std::string> ids = Prepared();
    EXPECT_NE(std::find(ids.begin(), ids.end(), "11"), ids.end());

    // The definition's own items keep their "*".
    Define(DefinitionSelect({{"Af61", "=", "{Smi*}", "End"}}));
    ASSERT_TRUE(BuildSelectionLines());
    EXPECT_EQ(Selection.Lines[1], "(\"TBL_ADDRESS\".\"NAME_LAST\" = :SEL1) ");
    // Left as it is, the '*' is an ordinary character, and '=' looks for a name that is literally
    // 'Smi*'.
    EXPECT_EQ(Literal("SEL1"), "Smi*");

    // A String answer with "*" makes the line a Like on its pattern.
    Define(Question("String", "Sm*s") + DefinitionSelect({{"Af61", "=", "Rmfq1", "End"}}));
    ASSERT_TRUE(BuildSelectionLines());
    EXPECT_EQ(Selection.Lines[1], "(\"TBL_ADDRESS\".\"NAME_LAST\" Like :RMFQ01W) ");
    // A pattern from an answer is kept in Patterns under its own parameter, RMFQ01W, and not among
    // the Literals. 'Sm*s' becomes 'Sm%s', which Smithers fits from its first letters to its last.
    EXPECT_EQ(Selection.Patterns.at("RMFQ01W").Text, "Sm%s");
    EXPECT_EQ(Prepared(), std::vector<std::string> {"11"});
}

TEST_F(SelectionSqlTest, UserDefinedFieldsAreCastByTheirType)
{
    // The type in TBL_UDF picks the cast: 5 gives Integer and 3 gives Currency. Af47 to Af49 stand
    // for USER_DEFINED_3 to USER_DEFINED_5.
    Exec("insert into TBL_UDF (UDF_ID, NAME, UDF_TYPE_ID) values (3, 'Copies', 5)");
    Exec("insert into TBL_UDF (UDF_ID, NAME, UDF_TYPE_ID) values (4, 'Deposit', 3)");
    Exec("update TBL_ADDRESS set USER_DEFINED_3 = '12', USER_DEFINED_4 = '7.5' where ADDRESS_ID = 8");
    Define(DefinitionSelect({{"Af47", "=", "{12}", "And"}, {"Af48", ">", "{7.25}", "And"}, {"Af49", "=", "{x}", "End"}}));
    ASSERT_TRUE(BuildSelectionLines());
    // USER_DEFINED_5 has no TBL_UDF row: its condition is dropped.
    ASSERT_EQ(Selection.Lines.size(), 4u);
    EXPECT_EQ(Selection.Lines[1], "(Cast(\"TBL_ADDRESS\".\"USER_DEFINED_3\"as Integer) = :SEL1) And");
    // This line keeps its trailing 'And' although the condition after it was dropped; the
    // preparation has to cope with that, as the row found below shows.
    EXPECT_EQ(Selection.Lines[2], "(Cast(\"TBL_ADDRESS\".\"USER_DEFINED_4\"as Currency) > :SEL2) And");
    EXPECT_EQ(Literal("SEL1"), "12");
    EXPECT_EQ(Prepared(), std::vector<std::string> {"8"});
}

TEST_F(SelectionSqlTest, NullLiteralsBecomeNullTests)
{
    Exec("update TBL_ADDRESS set CITY = null where ADDRESS_ID = 12");
    Define(DefinitionSelect({{"Af7", "=", "{null}", "End"}}));
    ASSERT_TRUE(BuildSelectionLines());
    // The null test is made during preparation, so it is looked for in the prepared text. A plain
    // '= null' would hold for no row in SQL.
    EXPECT_EQ(Prepared(), std::vector<std::string> {"12"});
    EXPECT_NE(PreparedText().find("(\"TBL_ADDRESS\".\"CITY\" IS NULL)"), std::string::npos) << PreparedText();

    Define(DefinitionSelect({{"Af7", "<>", "{NULL}", "End"}}));
    ASSERT_TRUE(BuildSelectionLines());
    // Only address 12 has no city, so the other 19 of the list's 20 subscribers remain. The word
    // null is accepted in capitals too.
    EXPECT_EQ(Prepared().size(), 19u);
}

TEST_F(SelectionSqlTest, ConstantComparisonsAreDecidedByTheirValues)
{
    Exec("update TBL_ADDRESS set CITY = 'Erie' where ADDRESS_ID = 3");
    Exec("update TBL_ADDRESS set STATE = 'PA' where ADDRESS_ID = 5");
    // Each Or group pairs a comparison of the answer with one on a column. With the answer 'abc'
    // only CITY = 'Erie' is left, so address 3 is found and address 5 is not.
    const std::string items = DefinitionSelect({{"Rmfq1", "=", "{abc}", "And"},
                                                {"Af7", "=", "{Erie}", "Or"},
                                                {"Rmfq1", "=", "{xyz}", "And"},
                                                {"Af8", "=", "{PA}", "End"}});
    // 'abc' = 'abc' is true: only its line goes; 'abc' = 'xyz' is false:
    // its whole Or group goes.
    Define(Question("String", "abc") + items);
    ASSERT_TRUE(BuildSelectionLines());
    bool selects = false;
    EXPECT_EQ(Prepared(&selects), std::vector<std::string> {"3"});
    EXPECT_TRUE(selects);
    // The decided comparisons must be gone from the text, since Firebird cannot give a type to a
    // comparison between two bare parameters.
    EXPECT_EQ(PreparedText().find("Rmfq"), std::string::npos) << PreparedText();

    // Every group false: nothing can be selected.
    Define(Question("String", "nothing") + items);
    // 'nothing' equals neither 'abc' nor 'xyz', so both groups fall away and PrepareSelectSql
    // reports false.
    ASSERT_TRUE(BuildSelectionLines());
    EXPECT_TRUE(Prepared(&selects).empty());
    EXPECT_FALSE(selects);
}

// With the report debug switch every step of the selection leaves its
// lines in the debug folder, the constant comparisons with their marks;
// without it none.
TEST_F(SelectionSqlTest, TheDebugSwitchKeepsEveryStepOfTheSelection)
{
    const VxTempFolder debug;
    ReportDebugFolder = debug.Path() + "/";
    Define(Question("String", "abc") + DefinitionSelect({{"Rmfq1", "=", "{abc}", "And"},
                                                         {"Af7", "=", "{Erie}", "Or"},
                                                         {"Rmfq1", "=", "{xyz}", "And"},
                                                         {"Af8", "=", "{PA}", "End"}}));
    const char* const steps[] = {"wherea.txt",  "wherea1.txt",    "wherea2.txt",    "wherea4.txt",   "wherea5.txt",
                                 "wherea6.txt", "whereb.txt",     "selectsqla.txt", "selectsqlb.txt", "selectsqlc.txt"};
    // The pass without debugging must come first: both passes share one folder, and files left by
    // the other would make its check for absent files fail.
    for (const bool debugging : {false, true}) {
        SCOPED_TRACE(debugging ? "debug" : "no debug");
        DebugReports = debugging;
        ASSERT_TRUE(BuildSelectionLines());
        Prepared();
        for (const char* step : steps)
            EXPECT_EQ(std::filesystem::exists(debug.File(step)), debugging) << step;
    }
    // Both settings are global, so they are put back before the files are read, or later tests
    // would go on writing debug files.
    DebugReports = false;
    ReportDebugFolder.clear();
    const std::string marked = VxReadText(debug.File("selectsqlb.txt"));
    // 'abc' = 'abc' holds, 'abc' = 'xyz' does not.
    EXPECT_NE(marked.find("(:Rmfq01 = :SEL1) And  @@@@OUT@@@@\r\n"), std::string::npos) << marked;
    // Literals are numbered in item order, abc, Erie, xyz, PA, which makes the false comparison
    // SEL3. OUT marks a line that goes alone, DELETE one that takes its whole group with it.
    EXPECT_NE(marked.find("(:Rmfq01 = :SEL3) And  @@@@DELETE@@@@\r\n"), std::string::npos) << marked;
    // rfind from position 0 can match only at the start, so this checks that the text begins with
    // 'Where '.
    EXPECT_EQ(VxReadText(debug.File("wherea6.txt")).rfind("Where ", 0), 0u);
}

TEST_F(SelectionSqlTest, YesNoAnswerLeavesColumnNamesAlone)
{
    Exec("update TBL_ADDRESS set DO_NOT_CALL = 'T' where ADDRESS_ID in (13, 14)");
    Define(Question("YesNo", "Yes") + DefinitionSelect({{"Af67", "=", "Rmfq1", "End"}}));
    ASSERT_TRUE(BuildSelectionLines());
    // The line keeps the parameter :Rmfq01 and the column name untouched; the 'Yes' is turned into
    // 'T' in the question's value, where it is bound.
    EXPECT_EQ(Selection.Lines[1], "(\"TBL_ADDRESS\".\"DO_NOT_CALL\" = :Rmfq01) ");
    EXPECT_EQ(QuestionValue(1).Text, "T");
    EXPECT_EQ(Prepared(), (std::vector<std::string> {"13", "14"}));
}

TEST_F(SelectionSqlTest, LongLiteralsAreBoundWhole)
{
    const std::string name(70, 'Q');
    Exec("update TBL_ADDRESS set EMAIL = '" + name + "' where ADDRESS_ID = 15");
    Define(DefinitionSelect({{"Af65", "=", "{" + name + "}", "End"}}));
    ASSERT_TRUE(BuildSelectionLines());
    // The 70 characters live in the Literals and the line holds only :SEL1, so a line stays short
    // however long the value is.
    for (const std::string& line : Selection.Lines)
        EXPECT_LE(line.size(), 200u);
    EXPECT_EQ(Literal("SEL1"), name);
    EXPECT_EQ(Prepared(), std::vector<std::string> {"15"});
}

TEST(SortKeyTest, AddressLinesSortByStreetFirst)
{
    // The key has a street part of 28 characters, then the house number in 10, then the rest of
    // the line.
    const auto house = [](const std::string& line) { return ParseAddressLineForSort(line).substr(28, 10); };
    // Fractions, the part behind a hyphen and a letter after the house number do not count, so
    // such addresses sort as equals.
    EXPECT_EQ(ParseAddressLineForSort("123 1/2 Main St"), ParseAddressLineForSort("123 Main St"));
    EXPECT_EQ(house("12-40 Elm"), house("12 Elm"));
    EXPECT_EQ(house("12B Elm"), house("12 Elm"));
    // The number is set to the right so that text order is number order: 12 comes before 100.
    EXPECT_EQ(house("12 Elm"), "        12");
    EXPECT_EQ(ParseAddressLineForSort("123 Main St Apt 4"),
              "Main St " + std::string(20, ' ') + "       123 Apt 4");
    const std::string box = ParseAddressLineForSort("PO Box 12");
    // A box has no house number: its 9 characters are filled to the 28 of the street, and only six
    // blanks follow instead of ten.
    EXPECT_EQ(box, "PO Box 12" + std::string(19, ' ') + " " + std::string(5, ' '));
    const std::string unit = ParseAddressLineForSort("100 Main St #5");
    // The '#' stays with the street while the unit number goes behind the house number: 28 + 10 +
    // 1 blank puts it at position 39.
    EXPECT_EQ(unit.substr(0, 9), "Main St #");
    EXPECT_EQ(unit.substr(39), "5");
}

TEST_F(SelectionSqlTest, SortKeySegmentsOfASubscriber)
{
    Exec("update TBL_ADDRESS set NAME_TYPE_ID = 1, NAME_LAST = 'Smith', NAME_FIRST = 'John', NAME_SUFFIX = null, "
         "NAME_PREFIX = null, START_DATE = null, RENEWAL_DATE = '2024-03-07', FIRM_COUNT = 7, GIFT_FROM = 999999, "
         "ZIP = '16501' where ADDRESS_ID = 1");
    TVxFBQuery& rows = list_->Query("ibq_RFile1");
    rows.Close();
    rows.SetSQL("select * from TBL_ADDRESS where ADDRESS_ID = 1");
    rows.ExecQuery();
    // The lambda reads the current row of rows by reference, so the same call works on each
    // statement opened below, provided a row is open.
    const auto segment = [&](const char* name) {
        ReportSymbolInfo info;
        GetReportSymbolByCode(FindReportSymbolCode(name), 0, info, true);
        return BuildSortKeySegment(info, rows, '0', "From TBL_ADDRESS ");
    };
    // Last and first name in capitals, filled to 30 characters: 10 of text and 20 blanks.
    EXPECT_EQ(segment("Af3"), "SMITH JOHN" + std::string(20, ' '));
    // A missing date takes the earliest one and so sorts before every real date. With year first,
    // text order is date order.
    EXPECT_EQ(segment("Af28"), "0001/01/01");
    EXPECT_EQ(segment("Af27"), "2024/03/07");
    // Filled with zeros to ten digits, since as plain text 7 would sort after 10.
    EXPECT_EQ(segment("Af31"), "0000000007");
    EXPECT_EQ(segment("Af53"), "16501");
    // A gift giver that is no subscriber gives blanks, not another row's ZIP.
    EXPECT_EQ(segment("Af54"), "     3");
    rows.Close();

    // The join condition is never true, so the one row of RDB$DATABASE comes back with a null
    // PAYMENT_ID and a known amount, without any payment being stored.
    rows.SetSQL("select PAYMENT_ID, cast(12.5 as numeric(18,4)) as AMOUNT from RDB$DATABASE "
                "left join TBL_PAYMENT on 1 = 0");
    rows.ExecQuery();
    EXPECT_EQ(segment("Axfp6"), "000000012.50000");
    rows.Close();
    rows.SetSQL("select cast(null as numeric(18,4)) as AMOUNT from RDB$DATABASE");
    rows.ExecQuery();
    // A null amount gives zeros in the same 15 characters as a real one, so the parts of the key
    // behind it keep their place.
    EXPECT_EQ(segment("Axfp6"), "0000000000.0000");
    rows.Close();
}

}  // namespace
