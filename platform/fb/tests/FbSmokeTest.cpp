/*
 * Creates a database in a temporary folder, runs one parameterised select on it and reads both
 * columns back, naming parameter and field without regard to letter case.
 */
#include "FbTestSupport.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include <gtest/gtest.h>
TEST(Smoke, Works)
{
    TempFolder tmp;
    auto db = CreateTestDatabase(tmp.File("a.fdb"));
    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    q.SetSQL("select 1 as ONE, cast('x' as varchar(5)) S from rdb$database where 1 = :P");
    q.ParamByName("p").SetAsInteger(1);
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName("one").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("S").AsString(), "x");
}
