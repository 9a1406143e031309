// Value conversions, named-parameter scanning, names of remote databases,
// the login setting and password hashes: the parts that need no engine.
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBValue.h"
#include "platform/fb/VxFBSqlParams.h"
#include "platform/fb/VxPasswordHash.h"

#include "base/VxException.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(VxFBValue, ReadsEachKindAsText)
{
    const struct {
        TVxFBValue value;
        const char* text;
    } cases[] = {
        {TVxFBValue::Null(), ""},
        {TVxFBValue::FromInt(-42), "-42"},
        {TVxFBValue::FromDecimal(12345678901, 4), "1234567.8901"},
        {TVxFBValue::FromDecimal(-5, 4), "-0.0005"},
        {TVxFBValue::FromDecimal(12345, 5), "0.12345"},
        {TVxFBValue::FromDouble(2.5), "2.5"},
        {TVxFBValue::FromDate(EncodeDate(2024, 2, 29)), "02/29/2024"},
        {TVxFBValue::FromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 0)), "02/29/2024 13:05:09"},
        {TVxFBValue::FromDateTime(EncodeDate(2024, 3, 1)), "03/01/2024"},
        {TVxFBValue::FromString("Caf\xE9"), "Caf\xE9"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.AsString(), c.text) << c.text;
}

TEST(VxFBValue, MoneyReadsExactlyAndRoundsHalfEvenBeyondFourPlaces)
{
    EXPECT_EQ(TVxFBValue::FromDecimal(12345678901, 4).AsCurrency(), Currency::FromString("1234567.8901"));
    EXPECT_EQ(TVxFBValue::FromDecimal(12345, 5).AsCurrency(), Currency::FromString("0.1234"));
    EXPECT_EQ(TVxFBValue::FromDecimal(12355, 5).AsCurrency(), Currency::FromString("0.1236"));
    EXPECT_EQ(TVxFBValue::FromDecimal(-125, 2).AsCurrency(), Currency::FromString("-1.25"));
    EXPECT_EQ(TVxFBValue::FromString("19.99").AsCurrency(), Currency::FromString("19.99"));
    EXPECT_EQ(TVxFBValue::FromCurrency(Currency::FromString("7.5")).AsString(), "7.5000");
    EXPECT_EQ(TVxFBValue::FromDecimal(25, 1).AsInt64(), 2);  // halves to even
    EXPECT_THROW(TVxFBValue::FromString("12x").AsInteger(), EConvertError);
}

TEST(VxFBValue, FlagsReadTrueOnlyForT)
{
    EXPECT_TRUE(TVxFBValue::FromString("T").AsFlag());
    EXPECT_FALSE(TVxFBValue::FromString("F").AsFlag());
    EXPECT_FALSE(TVxFBValue::Null().AsFlag());
    EXPECT_FALSE(TVxFBValue::FromString("t").AsFlag());
    EXPECT_EQ(TVxFBValue::FromFlag(true).AsString(), "T");
    EXPECT_EQ(TVxFBValue::FromFlag(false).AsString(), "F");
}

TEST(VxFBValue, TextReadsAsDateInUsAndEngineForms)
{
    const TDateTime day = EncodeDate(2024, 1, 2);
    EXPECT_EQ(TVxFBValue::FromString("01/02/2024").AsDateTime(), day);
    EXPECT_EQ(TVxFBValue::FromString("2024-01-02").AsDateTime(), day);
    EXPECT_EQ(TVxFBValue::FromString("2024-01-02 10:11:12.3450").AsDateTime(),
              EncodeDateTime(2024, 1, 2, 10, 11, 12, 345));
    EXPECT_THROW(TVxFBValue::FromString("2024-13-02").AsDateTime(), EConvertError);
    EXPECT_THROW(TVxFBValue::FromString("soon").AsDateTime(), EConvertError);
}

TEST(VxFBValue, DatesSurviveTheEngineForm)
{
    std::int32_t date = 0;
    std::uint32_t time = 0;
    VxDateTimeToFB(EncodeDate(1899, 12, 30), date, time);
    EXPECT_EQ(date, 15018);
    EXPECT_EQ(time, 0u);
    const TDateTime cases[] = {
        EncodeDateTime(2024, 2, 29, 13, 33, 33, 500), EncodeDateTime(1899, 12, 29, 6, 0, 0, 0),
        EncodeDate(1858, 11, 17), EncodeDateTime(2099, 12, 31, 23, 59, 59, 999), EncodeDate(1753, 1, 1),
    };
    for (TDateTime value : cases) {
        VxDateTimeToFB(value, date, time);
        EXPECT_NEAR(VxFBToDateTime(date, time), value, 1e-9) << value;
    }
}

TEST(VxFBValue, LocateMatchesNumbersByValueAndTextByOption)
{
    EXPECT_TRUE(VxFBValuesMatch(TVxFBValue::FromDecimal(150, 2), TVxFBValue::FromDecimal(15000, 4), false, false));
    EXPECT_TRUE(VxFBValuesMatch(TVxFBValue::FromInt(3), TVxFBValue::FromString("3"), false, false));
    EXPECT_FALSE(VxFBValuesMatch(TVxFBValue::FromInt(3), TVxFBValue::FromString("x"), false, false));
    EXPECT_TRUE(VxFBValuesMatch(TVxFBValue::FromString("Smithson"), TVxFBValue::FromString("SMITH"), true, true));
    EXPECT_FALSE(VxFBValuesMatch(TVxFBValue::FromString("Smithson"), TVxFBValue::FromString("SMITH"), false, true));
    EXPECT_FALSE(VxFBValuesMatch(TVxFBValue::FromString("Smithson"), TVxFBValue::FromString("Smith"), false, false));
    EXPECT_TRUE(VxFBValuesMatch(TVxFBValue::Null(), TVxFBValue::Null(), false, false));
    EXPECT_FALSE(VxFBValuesMatch(TVxFBValue::Null(), TVxFBValue::FromString(""), false, false));
}

TEST(VxFBSqlParams, NamesOutsideQuotesAndCommentsBecomeMarkers)
{
    const TVxFBParsedSql parsed = VxFBParseNamedParams(
        "update T set A = :a, S = ':B', \"Q:x\" = 1 -- :C\n where /* :D */ ID = :OLD_ID and A <> :A");
    EXPECT_EQ(parsed.Sql, "update T set A = ?, S = ':B', \"Q:x\" = 1 -- :C\n where /* :D */ ID = ? and A <> ?");
    EXPECT_EQ(parsed.Names, (std::vector<std::string>{"A", "OLD_ID", "A"}));
    EXPECT_EQ(VxFBParseNamedParams("select 'it''s :x' from T").Names.size(), 0u);
}

TEST(TVxFBDatabase, TellsServerNamesFromFiles)
{
    const struct {
        const char* name;
        bool remote;
    } cases[] = {
        {"/home/me/Weekly.zcl", false}, {"Weekly.zcl", false},         {"./lists/a:b.zcl", false},
        {"C:\\Lists\\a.zcl", false},     {"server:/data/a.zcl", true}, {"server/3051:/data/a.zcl", true},
        {"10.0.0.5:C:\\Lists\\a.zcl", true},
    };
    for (const auto& c : cases) EXPECT_EQ(TVxFBDatabase::IsRemoteName(c.name), c.remote) << c.name;
}

TEST(TVxFBLogin, DefaultsAreASettingReadFromTheEnvironment)
{
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");
    EXPECT_EQ(DefaultDatabaseLogin().UserName, "SYSDBA");
    EXPECT_EQ(DefaultDatabaseLogin().Password, "ploverdun");
    setenv("ISC_USER", "CLERK", 1);
    setenv("ISC_PASSWORD", "s3cret", 1);
    EXPECT_EQ(DefaultDatabaseLogin().UserName, "CLERK");
    EXPECT_EQ(DefaultDatabaseLogin().Password, "s3cret");
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");
}

TEST(VxPasswordHash, StoresASaltedHashThatOnlyTheRightPasswordMatches)
{
    const std::string stored = VxHashPassword("Tuesday#1");
    EXPECT_EQ(stored.find("Tuesday"), std::string::npos);
    EXPECT_LT(stored.size(), 128u);
    EXPECT_TRUE(VxPasswordMatches("Tuesday#1", stored));
    EXPECT_FALSE(VxPasswordMatches("tuesday#1", stored));
    EXPECT_FALSE(VxPasswordMatches("", stored));
    EXPECT_NE(VxHashPassword("Tuesday#1"), stored);  // a fresh salt each time
    for (const char* bad : {"", "Tuesday#1", "pbkdf2-sha256$x$00$00", "md5$1$00$00", "pbkdf2-sha256$1$zz$00"}) {
        EXPECT_FALSE(VxPasswordMatches("Tuesday#1", bad)) << bad;
    }
}
