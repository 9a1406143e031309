// A user's filter condition made into SQL and run on a real database: the
// rows it selects, and the conditions that are refused because they would do
// more than compare one field with one value.
#include "foundation/text/VxStrUtil.h"
#include "base/VxException.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const TVxLines kFields = {"NAME", "CITY", "COPIES"};

class FilterConditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = CreateTestDatabase(tmp.File("filter.fdb"));
        ExecTestSql(*db, "create table T (NAME varchar(20), CITY varchar(20), COPIES integer, SECRET varchar(20))");
        const char* rows[] = {
            "insert into T values ('Smith', 'Boston', 1, 's1')",
            "insert into T values ('Smythe', 'Smith', 3, 's2')",
            "insert into T values ('O''Brien', 'Austin', 5, 's3')",
            "insert into T values ('x', 'Bern', 2, 's4')",
        };
        for (const char* row : rows) ExecTestSql(*db, row);
    }

    // The names the condition selects, in name order.
    std::string Select(const std::string& condition)
    {
        TVxFBTransaction tr(*db, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(*db, tr);
        q.SetSQL("select NAME from T where " + condition + " order by NAME");
        q.ExecQuery();
        std::string names;
        for (; !q.Eof(); q.Next()) names += (names.empty() ? "" : ",") + q.Fields(0).AsString();
        return names;
    }

    VxTempFolder tmp;
    std::unique_ptr<TVxFBDatabase> db;
};

}  // namespace

TEST_F(FilterConditionTest, SelectsWhatTheOneConditionSays)
{
    struct Case {
        const char* filter;
        const char* suffix;  // what the caller's statement puts after it
        const char* names;
    } cases[] = {
        {"NAME = 'Smith'", "", "Smith"},
        {"NAME = 'Sm*'", "", "Smith,Smythe"},
        {"NAME <> 'Sm*'", "", "O'Brien,x"},
        {"name = 'S*h*'", "", "Smith,Smythe"},
        {"NAME = 'O'Brien'", "", "O'Brien"},       // a typed quote stays inside the text
        {"NAME = 'O''Brien'", "", "O'Brien"},      // one already doubled too
        {"NAME = 'O'Br*'", "", "O'Brien"},
        {"COPIES >= 3", "", "O'Brien,Smythe"},
        {"COPIES < 2.5", "", "Smith,x"},
        {"NAME = CITY", "", ""},
        {"CITY = NAME", " or NAME = 'x'", "x"},
        {"(\"T\".\"NAME\" = 'Sm*') And", " COPIES > 1", "Smythe"},
        {"(T.CITY <> 'B*') Or", " NAME = 'Smith'", "O'Brien,Smith,Smythe"},
        // Quotes typed to end the text early only make a longer text.
        {"NAME = 'x' or 'a'='a'", "", ""},
        {"NAME = 'x' or NAME like '%'", "", ""},
        {"NAME = 'x*' or 'a'='a*'", "", ""},
        {"NAME = 'x'' or ''1''=''1'", "", ""},
    };
    for (const auto& c : cases) {
        std::string condition;
        ASSERT_NO_THROW(condition = FilterTextToSqlCondition(c.filter, kFields)) << c.filter;
        EXPECT_EQ(Select(condition + c.suffix), c.names) << c.filter << " -> " << condition;
    }
}

TEST_F(FilterConditionTest, RefusesWhatIsNotOneComparison)
{
    const char* refused[] = {
        "NAME = x* or 1=1 --",                 // a value that is not a text, number or field
        "NAME = 1* or 1=1 --",
        "NAME = 'a' union select SECRET from T",
        "NAME = 'a'; delete from T",
        "NAME = 'a' --",
        "SECRET = 's1'",                        // not a field of the data
        "\"T\".\"SECRET\" = 's1'",
        "1 = 1",
        "NAME is not null",
        "NAME = 'a') or (1 = 1",
        "(NAME = 'a') Or 1=1",
        "NAME = 'unclosed",
        "NAME = ",
        "NAME = SECRET",
        "",
    };
    for (const char* filter : refused) {
        try {
            const std::string condition = FilterTextToSqlCondition(filter, kFields);
            ADD_FAILURE() << filter << " gave " << condition;
        } catch (const EVxException& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + filter + "\""), std::string::npos) << e.what();
        }
    }
    // Whatever was refused, the data is all there.
    EXPECT_EQ(Select("1 = 1"), "O'Brien,Smith,Smythe,x");
}

TEST_F(FilterConditionTest, OrdinaryConditionsKeepTheirWording)
{
    EXPECT_EQ(FilterTextToSqlCondition("NAME = 'AB*'", kFields), "NAME  Like 'AB%'");
    EXPECT_EQ(FilterTextToSqlCondition("NAME <> 'A*B*'", kFields), "NAME  Not Like 'A%B%'");
    EXPECT_EQ(FilterTextToSqlCondition("NAME = 'AB'", kFields), "NAME = 'AB'");
}
