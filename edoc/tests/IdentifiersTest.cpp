// The eDoc identifiers, the comparators and the report-line lookup.
#include "edoc/session/EDocComparators.h"
#include "edoc/session/MXEPIdentifiers.h"
#include "edoc/session/TpdgMXEP.h"

#include "CommunicatorStandIn.h"

#include "base/VxException.h"
#include "foundation/text/VxDateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>



TEST(EDocIdentifiers, TrackingIdsWriteTheDayInBase20AndTheTimeToTheMillisecond)
{
    struct Case {
        TDateTime moment;
        const char* expected;
    };
    const Case cases[] = {
        {EncodeDateTime(2024, 2, 1, 13, 5, 9, 45), "1C130509045001"},
        {EncodeDateTime(2024, 12, 31, 0, 0, 0, 0), "I6000000000001"},  // day 366
        {EncodeDateTime(2023, 12, 31, 23, 59, 59, 999), "I5235959999001"},
        {EncodeDateTime(2026, 1, 1, 0, 0, 0, 0), "01000000000001"},
    };
    for (const Case& c : cases) EXPECT_EQ(SubmitterTrackingIDAt(c.moment, "001"), c.expected);
}

TEST(EDocIdentifiers, TwoTrackingIdsOfOneMillisecondDiffer)
{
    EnsureQtApplication();
    TpdgMXEP dialog;
    std::string previous = dialog.NewSubmitterTrackingID();
    for (int i = 0; i < 200; ++i) {
        const std::string next = dialog.NewSubmitterTrackingID();
        ASSERT_NE(next, previous);
        ASSERT_EQ(next.size(), 14u);
        previous = next;
    }
}

TEST(EDocIdentifiers, Base36AndCheckDigits)
{
    EXPECT_EQ(Int64ToBase36("123199235959"), "1KLHN6UV");
    EXPECT_EQ(Int64ToBase36("070415093000"), "0WCJBTHK");
    EXPECT_EQ(Int64ToBase36("0"), "00000000");
    EXPECT_EQ(Int64ToBase36("2821109907455"), "ZZZZZZZZ");
    for (const char* bad : {"", "12a", "-5", "2821109907456"}) EXPECT_THROW(Int64ToBase36(bad), EConvertError) << bad;

    EXPECT_EQ(Mod10CheckDigit("9275790000000000000000000"), '5');
    EXPECT_EQ(Mod10CheckDigit("9275790000000000000012345"), '2');
    EXPECT_THROW(Mod10CheckDigit("92757900000000000000000"), EConvertError);
    EXPECT_THROW(Mod10CheckDigit("927579000000000000000000X"), EConvertError);

    EXPECT_EQ(StatementBarcode("12345"), "92757900000000000000123452");
    SetWorkingDate(true, EncodeDate(1999, 12, 31));
    EXPECT_EQ(TimestampDigits().substr(0, 6), "123199");
    EXPECT_EQ(NewBase36TimestampID().size(), 8u);
    SetWorkingDate(false, 0);
}

// Every send of a mailing group gets an id of its own that PostalOne! takes
// (digits and capitals, at most the twenty places the result line keeps),
// beginning with the Job ID it stands for.
TEST(EDocIdentifiers, CustomerGroupIdsBeginWithTheJobIDAndDifferForEverySend)
{
    const auto isBase36 = [](const std::string& id) {
        return id.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
    };
    struct Case {
        std::string jobID, prefix;
    };
    SetWorkingDate(true, EncodeDate(1999, 12, 31));
    const Case cases[] = {
        {"1KLHN6UV0000A1B2", "1KLHN6UV0000A1B2"},
        {"JOB0000001", "JOB0000001"},
        {"1KLHN6UV0000A1B2C3D4E5F6G", "1KLHN6UV0000A1B2"},  // a longer one gives its first sixteen
        {"job 7-b", "7"},                                      // only what PostalOne! takes
        {"", NewBase36TimestampID()},                          // no Job ID: the time stamp
    };
    for (const Case& c : cases) {
        std::set<std::string> ids;
        for (int send = 0; send < 50; ++send) {
            // Four random places after a sixteen-place Job ID: a send is
            // told the ids already taken, as the close tells it.
            const std::string id = NewCustomerGroupID(c.jobID, ids);
            EXPECT_EQ(id.size(), kCustomerGroupIDWidth) << id;
            EXPECT_EQ(id.rfind(c.prefix, 0), 0u) << c.jobID << ": " << id;
            EXPECT_TRUE(isBase36(id)) << id;
            ids.insert(id);
        }
        EXPECT_EQ(ids.size(), 50u) << c.jobID;
    }
    SetWorkingDate(false, 0);

    // An id the close already recorded is drawn again; bytes 252 to 255,
    // which would favour some digits, are passed over. A draw takes sixteen
    // bytes.
    std::vector<std::uint8_t> drawn(32, 253);
    const std::uint8_t first[] = {0, 255, 252, 1, 2, 3}, second[] = {4, 5, 6, 36 + 7};
    std::copy(std::begin(first), std::end(first), drawn.begin());
    std::copy(std::begin(second), std::end(second), drawn.begin() + 16);
    std::size_t next = 0;
    const auto random = [&](std::uint8_t* out, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) out[i] = drawn.at(next++);
        return true;
    };
    EXPECT_EQ(NewCustomerGroupID("1KLHN6UV0000A1B2", {"1KLHN6UV0000A1B20123"}, random), "1KLHN6UV0000A1B24567");
    EXPECT_THROW(NewCustomerGroupID("JOB1", {}, [](std::uint8_t*, std::size_t) { return false; }), EVxException);
}

TEST(EDocReportData, ComparatorsReadTheirColumnsRawAndFindReportLineMatchesWithBlanks)
{
    std::string a(820, ' '), b(820, ' ');
    a.replace(9, 6, " 12345");
    b.replace(9, 6, "12345 ");
    EXPECT_EQ(CompareSortRecords(a, b), -1);  // a blank sorts before a digit
    EXPECT_EQ(CompareSortRecords(b, a), 1);
    // The list comparators do not look at columns 10-15 at all.
    EXPECT_EQ(CompareSortRecordsByList(a, b), 0);
    b.replace(9, 6, " 12345");
    b.replace(810, 6, "000002");
    EXPECT_EQ(CompareSortRecords(a, b), -1);
    EXPECT_EQ(CompareSortRecordsShort(a, b), 0);  // column 811 is not one of its keys

    // Line items equal in kind, container, bundle and code compare equal.
    std::string item1(70, ' '), item2(70, ' ');
    item1[0] = item2[0] = 'P';
    item1[20] = '7';
    EXPECT_EQ(ComparePostageLineItems(item1, item2), 0);
    item2[0] = 'Z';
    EXPECT_EQ(ComparePostageLineItems(item1, item2), -1);

    EnsureQtApplication();
    TpdgMXEP dialog;
    EXPECT_FALSE(dialog.FindReportLine(" 12345"));
    std::string entry(300, ' ');
    entry[0] = 'E';
    entry.replace(9, 6, "12345 ");
    dialog.ReportLines = {entry};
    EXPECT_FALSE(dialog.FindReportLine(" 12345"));
    EXPECT_TRUE(dialog.FoundReportLine.empty());
    EXPECT_TRUE(dialog.FindReportLine("12345 "));
    EXPECT_EQ(dialog.FoundReportLine, entry);
}
