// The form-field expression language: values evaluated in a table, and form
// data documents read into one.
#include "printengine/jobs/FormData.h"
#include "printengine/jobs/FormValue.h"

#include <gtest/gtest.h>

namespace {
// Owns copies of the strings, because the table and the Value they come from end with evaluate().
struct Outcome {
    std::string text;
    std::string type;
    bool done;
};

// Evaluates the table of (name, expression) pairs; the outcome of "v".
Outcome evaluate(const std::vector<std::pair<std::string, std::string>>& values, int* passes = nullptr)
{
    ValueTable table;
    // The whole set goes in before evaluateAll(), so an expression may name a value listed after
    // it: "=a+b" stands ahead of a and b in the cases.
    for (const auto& [name, expression] : values)
        table.insert(Value(name, expression), false);
    table.evaluateAll();
    if (passes)
        *passes = table.passCount();
    // find() also selects the value that current() returns, so it must come first. It is an EXPECT
    // because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(table.find("v"));
    const Value& v = table.current();
    return {v.getText(), v.getTypeName(), v.isDone()};
}
}  // namespace

TEST(FormValue, ExpressionOutcomes)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> values;
        // Compared character by character, so "2.50" and "2.500000000000" count as different
        // results. Plain arithmetic is expected with twelve decimals, while @ROUND(x,2) keeps two
        // until further arithmetic, as in @ROUND(x)+1, brings the twelve back.
        std::string text;
        // The type does not tell whether the text is a number: the unquoted words Hardware Store
        // keep their text and still report numeric.
        std::string type;
    };
    // Keys 1, 3 and 13 with their rates. The cases expect 2.2, between two keys, to give the 0.58
    // of key 3; 0, below the first key, to give 0.41; and 20, beyond the last, to give 1.20.
    const std::string rates = "=@DICT(1:0.41;3:0.58;13:1.20)";
    // The rounding rows fix that halves go away from zero: 2.5 gives 3, 0.005 gives 0.01 and
    // -2.345 gives -2.35.
    const Case cases[] = {
        {{{"v", "  \"ABC\"  "}}, "ABC", "string"},
        {{{"v", "\""}}, "", "string"},
        {{{"v", "=a+b"}, {"a", "2"}, {"b", "3"}}, "5.000000000000", "numeric"},
        {{{"v", "=\"Total: \" a"}, {"a", "12.50"}}, "Total: 12.50", "string"},
        {{{"v", "Hardware Store"}}, "Hardware Store", "numeric"},
        {{{"v", "123-45"}}, "78.000000000000", "numeric"},
        {{{"v", "#a"}, {"a", "\"X"}}, "X", "string"},
        {{{"v", "=@ROUND(a*b,2)"}, {"a", "1.5"}, {"b", "3"}}, "4.50", "numeric"},
        {{{"v", "=@ROUND(x)+1"}, {"x", "2.4"}}, "3.000000000000", "numeric"},
        {{{"v", "=@round(2.5)"}}, "3", "numeric"},
        {{{"v", "=@ROUND(-2.345,2)"}}, "-2.35", "numeric"},
        {{{"v", "=@ROUND(0.005,2)"}}, "0.01", "numeric"},
        {{{"v", "=@ROUND(30000000.125,2)"}}, "30000000.13", "numeric"},  // beyond 32 bits once scaled
        {{{"v", "=@BLANK0(@ROUND(0,2))"}}, "", "numeric"},
        {{{"v", "=@BLANK0(7.25)"}}, "7.25", "numeric"},
        {{{"v", "=@ABS(-2)"}}, "2.000000000000", "numeric"},
        {{{"v", "=@ABS(2.50)"}}, "2.50", "numeric"},
        {{{"v", "=@IF(x,\"Yes\")"}, {"x", "0"}}, "", "string"},
        {{{"v", "=@IF(x,\"Yes\")"}, {"x", "1"}}, "Yes", "string"},
        {{{"v", "=@FINDRATE(\"rates\",2.2)"}, {"rates", rates}}, "0.580000000000", "numeric"},
        {{{"v", "=@FINDRATE(\"rates\",20)"}, {"rates", rates}}, "1.200000000000", "numeric"},
        {{{"v", "=@FINDRATE(\"rates\",0)"}, {"rates", rates}}, "0.410000000000", "numeric"},
        {{{"v", "=2*@FINDRATE(\"zrates\",2.2)"}, {"zrates", rates}}, "1.160000000000", "numeric"},
        {{{"v", "=@SUMR(\"line3\",3)"}, {"line3", "1"}, {"line4", "=line3+1"}, {"line5", "3"}}, "6.000000000000",
         "numeric"},
        {{{"v", "=@SUMR(\"line\",2)"}, {"line1", "1.5"}, {"line2", "2"}}, "3.500000000000", "numeric"},
        {{{"v", "=@FOO(1)+2"}}, "+2", "numeric"},
        {{{"v", "=@ABS(1,2)"}}, "", "numeric"},
        {{{"v", "=@NOT(\"\")"}}, "1.000000000000", "numeric"},
        {{{"v", "=@MAX(a,4)"}, {"a", "=@MIN(7,5)"}}, "5.000000000000", "numeric"},
    };
    // The failure messages print the first pair's expression, so "v" has to stay first in a new
    // case, although evaluate() finds it by name.
    for (const Case& c : cases) {
        const Outcome outcome = evaluate(c.values);
        EXPECT_EQ(outcome.text, c.text) << c.values[0].second;
        EXPECT_EQ(outcome.type, c.type) << c.values[0].second;
        EXPECT_TRUE(outcome.done) << c.values[0].second;
    }
}

TEST(FormValue, UnresolvableValuesStopAfterAThousandPasses)
{
    // Neither expression can settle: one names a value that is not in the table, the other is no
    // valid expression. The text then stays as written, done stays false and the pass count ends
    // at its limit of 1000.
    for (const std::string expression : {"#missing", "Total @ 3"}) {
        int passes = 0;
        const Outcome outcome = evaluate({{"v", expression}}, &passes);
        EXPECT_FALSE(outcome.done) << expression;
        EXPECT_EQ(outcome.text, expression);
        EXPECT_EQ(passes, 1000);
    }
    // v needs a, and a needs b, so the values settle as b = 1, a = 2, v = 3. Three links may take
    // at most three passes, far from the limit above.
    int passes = 0;
    evaluate({{"v", "=a+1"}, {"a", "=b+1"}, {"b", "1"}}, &passes);
    EXPECT_LE(passes, 3) << "chains in reverse name order still end";
}

TEST(FormValue, SegmentsAndEscapes)
{
    // The pieces keep their quotes and blanks, so joining them gives the input back.
    EXPECT_EQ(splitQuoted("a \"b c\" 'd' e"), (std::vector<std::string>{"a ", "\"b c\"", " ", "'d'", " e"}));
    // An escaped quote does not close the segment, so the whole input is one piece.
    EXPECT_EQ(splitQuoted("\"x\\\"y\""), (std::vector<std::string>{"\"x\\\"y\""}));
    // A quote that is never closed runs to the end of the text and raises nothing.
    EXPECT_EQ(splitQuoted("\"open"), (std::vector<std::string>{"\"open"}));
    // The outer quotes go, and the escapes become a tab, a quote and a single backslash.
    EXPECT_EQ(unescapeText("\"a\\tb\\\"c\\\\\""), "a\tb\"c\\");
}

TEST(FormData, DocumentsReadIntoValues)
{
    FormData data("<?xml version=\"1.0\"?><data xmlns=\"urn:x\"><datum name=\"box\">\"X\"</datum>"
                  "<datum name=\"amount\">12.50</datum><datum name=\"amount\">13</datum>"
                  "<datum name=\"padded\">  \"A\"  </datum><datum name=\"kept\"><![CDATA[ \"a  b\" ]]></datum></data>");
    ValueTable& values = data.values();
    values.evaluateAll();
    // Five datum elements but four values, since the second "amount" replaces the first.
    ASSERT_EQ(values.size(), 4u);
    ASSERT_TRUE(values.find("box"));
    EXPECT_EQ(values.current().getText(), "X");
    EXPECT_TRUE(values.current().isString());
    ASSERT_TRUE(values.find("amount"));
    EXPECT_EQ(values.current().getText(), "13") << "the later datum wins";
    ASSERT_TRUE(values.find("padded"));
    EXPECT_EQ(values.current().getText(), "A");
    ASSERT_TRUE(values.find("kept"));
    // Blanks outside the quotes are dropped, and the two inside them are kept.
    EXPECT_EQ(values.current().getText(), "a  b");

    // A root other than data gives an empty table without an exception, and so does an empty text.
    EXPECT_EQ(FormData("<root><datum name=\"a\">1</datum></root>").values().size(), 0u);
    EXPECT_EQ(FormData("").values().size(), 0u);
    // Written as try and catch, not EXPECT_THROW, so that the message can be compared too. FAIL()
    // is reached when the constructor accepts the unclosed elements.
    try {
        FormData broken("<data><datum name=\"a\">1</datum><datum>");
        FAIL() << "a broken document raises";
    } catch (const FormException& e) {
        EXPECT_STREQ(e.what(), "FormData::Parse(FILE *) error parsing XML");
    }
}
