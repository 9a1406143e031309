// The text rules of sublist conditions: what passes, and why the rest is
// refused before any statement is built from it.
#include "session/list/VxSublistCondition.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include <gtest/gtest.h>

TEST(VxSublistCondition, TextRules)
{
    struct Case {
        const char* condition;
        const char* fault;  // a word of the reason; empty when it passes
    };
    const Case cases[] = {
        {"CARRT = 'C001'", ""},
        {"(ZIP starting with '123') and (STATUS_ID = 1)", ""},
        {"NAME_LAST = 'O''Brien; -- not a comment'", ""},
        {"\"ZIP\" in ('12345', '12346')", ""},
        {"SIMPLE_SAMPLE", ""},
        {"  ", "empty"},
        {"ZIP = '1'); delete from TBL_RATE where (1 = 1", "did not open"},
        {"(ZIP = '1'", "open"},
        {"ZIP = '1'; delete from TBL_RATE", "semicolon"},
        {"ZIP = '1' -- and the rest", "comment"},
        {"ZIP = '1' /* hidden */", "comment"},
        {"NAME_LAST = 'open", "not closed"},
        {"gen_id(GEN_TBL_ADDRESS_ID, 1000) > 0", "generators"},
        {"ADDRESS_ID < NEXT  VALUE FOR GEN_TBL_ADDRESS_ID", "generators"},
        {"NEXT_VALUE = 1", ""},
    };
    for (const Case& c : cases) {
        const std::string fault = SublistConditionFault(c.condition);
        if (*c.fault == 0)
            EXPECT_EQ(fault, "") << c.condition;
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << c.condition << " -> " << fault;
    }
    EXPECT_TRUE(IsSimpleSampleCondition("simple_sample"));
    EXPECT_FALSE(IsSimpleSampleCondition("ZIP = '12345'"));
}

TEST(VxSublistCondition, RenamesTheWholeColumnOutsideLiterals)
{
    EXPECT_EQ(RenameSublistColumn("zip like '490%' and ALT_ZIP = 'ZIP' or \"ZIP\" = 1 or (Zip='1')", "ZIP", "ZIP_5"),
              "ZIP_5 like '490%' and ALT_ZIP = 'ZIP' or \"ZIP\" = 1 or (ZIP_5='1')");
}

// The close's read of a sublist on a real list: a plain select between a
// savepoint and its rollback; every condition that could change data, end
// the statement or draw a generator is refused before it runs.
TEST(VxSublistCondition, ReadsTheRowsAndRefusesTheRest)
{
    VxTempFolder tmp;
    TVxFBDatabase db;
    db.DatabaseName = RestoreTestList(tmp.File("sublist.zcl"));
    db.Connect();
    TVxFBTransaction tr(db);
    TVxFBQuery q(db, tr);
    for (const char* zip : {"49001", "49002-1234", "12345"}) {
        q.SetSQL(std::string("insert into TBL_ADDRESS (NAME_LAST, ZIP) values ('Able', '") + zip + "')");
        q.ExecQuery();
    }
    auto generator = [&] {
        q.SetSQL("select gen_id(GEN_TBL_ADDRESS_ID, 0) from RDB$DATABASE");
        q.ExecQuery();
        const std::int64_t value = q.Fields(0).AsInt64();
        q.Close();
        return value;
    };
    const std::int64_t before = generator();
    for (const char* refused : {"gen_id(GEN_TBL_ADDRESS_ID, 1000) > 0", "1=1) or (1=1", "x --",
                                "a; delete from TBL_ADDRESS"})
        EXPECT_THROW(VxReadSublistRows(db, tr, "ADDRESS_ID", "TBL_ADDRESS", "NAME_LAST = 'Able'", refused),
                     EVxSublistCondition)
            << refused;
    EXPECT_EQ(generator(), before);
    const auto rows = VxReadSublistRows(db, tr, "ZIP", "TBL_ADDRESS", "NAME_LAST = 'Able'", "ZIP like '490%'");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "49001");
    EXPECT_EQ(rows[1][0], "49002-1234");
    EXPECT_THROW(VxReadSublistRows(db, tr, "ZIP", "TBL_ADDRESS", "", "NO_SUCH_COLUMN = 1"), EVxFBError);
    tr.Rollback();
}
