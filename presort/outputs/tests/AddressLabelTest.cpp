// Address label lines: one line per piece in print order, the break marks
// on a record's last label, the barcode codes, the occupant rule and the
// number fields that keep their columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presort/bundles/tests/BundleTestTable.h"

namespace {

// Runs one whole pass and leaves "[Done]" out of the result. The engine holds the position, so a
// test that wants full output must not have taken lines beforehand.
std::vector<std::string> Labels(TVxPostalSort& engine) {
    std::vector<std::string> lines;
    for (const char* line = engine.GetAddressLabelLine(); std::string(line) != "[Done]"; line = engine.GetAddressLabelLine())
        lines.push_back(line);
    return lines;
}

// Columns count from 1 and both ends are included: 8 to 13 takes six characters from offset 7. A
// line shorter than the first column makes substr throw.
std::string Column(const std::string& line, int first, int last) { return line.substr(first - 1, last - first + 1); }

// A record of `pieces` addresses in bundle `bundle` of container `container`.
TVxPostalSortTableRec& Piece(BundleTestTable& t, int pieces, int bundle, int container) {
    // Every record shares one ZIP and route, so the breaks a test sees come from the bundle and
    // container numbers alone.
    TVxPostalSortTableRec& r = t.Add(SharedTables::Zip(1), "C001", pieces);
    r.PackageNumber = r.OriginalPackageNumber = bundle;
    r.ContainerNumber = r.ContainerLabelNumber = container;
    r.ContainerLevel = 11;
    r.PackageLevel = 6;
    return r;
}

TEST(AddressLabels, AnEmptySortGivesDoneAtOnce) {
    BundleTestTable t;
    t.End();
    EXPECT_EQ(std::string(t.Engine.GetAddressLabelLine()), "[Done]");
}

TEST(AddressLabels, OneLinePerPieceWithMarksOnlyOnTheLastOfABundleOrContainer) {
    BundleTestTable t;
    Piece(t, 3, 1, 1);
    Piece(t, 1, 2, 1);
    Piece(t, 1, 3, 2);
    t.End();
    // Rising IDs make the print order visible: piece 3 must show 000103 in its first six columns.
    for (int i = 0; i < 5; ++i) t.Ctx.AddressList->Items[i].AddressId = 100 + i;
    const std::vector<std::string> lines = Labels(t.Engine);
    ASSERT_EQ(lines.size(), 5u);
    // One expected mark per piece. Pieces 0 to 2 form bundle 1, whose last gets "#" because
    // container 1 goes on; piece 3 ends bundle 2 and container 1 together, and piece 4 ends
    // container 2, so both get "*".
    const char* marks = "  #**";
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].size(), 94u);  // without the full address
        EXPECT_EQ(Column(lines[i], 1, 6), "00010" + std::to_string(i));
        EXPECT_EQ(lines[i][76], marks[i]);
        EXPECT_EQ(lines[i].back(), ' ');
    }
    EXPECT_EQ(Column(lines[0], 8, 13), "S 0001");
    EXPECT_EQ(Labels(t.Engine), lines);  // after "[Done]" a new pass starts
}

TEST(AddressLabels, BarcodeCodesFollowTheMailerIdAndTheAddress) {
    // The rows take away one thing at a time: the delivery point, then the add-on as well, and
    // last the piece kind, where 0 leaves the code blank even though the address is complete.
    struct Case {
        const char* zip4;
        const char* point;
        int kind;
        const char* code;
    } cases[] = {{"1234", "56", 1, "11"}, {"1234", "", 1, "09"}, {"", "", 1, "05"}, {"1234", "56", 0, "  "}};
    for (const Case& c : cases) {
        BundleTestTable t;
        t.Flags().MailerId = "123456";
        Piece(t, 1, 1, 1);
        t.End();
        TVxAddress& a = t.Ctx.AddressList->Items[0];
        a.Zip4 = c.zip4;
        a.DeliveryPoint = c.point;
        a.PieceKind = static_cast<std::uint8_t>(c.kind);
        const std::vector<std::string> lines = Labels(t.Engine);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(Column(lines[0], 63, 64), c.code) << c.zip4 << "/" << c.point << "/" << c.kind;
    }
}

TEST(AddressLabels, FullAddressLinesKeepTheirColumns) {
    BundleTestTable t('S', 'L');  // letters: flats would turn the occupant option to "A"
    t.Flags().PassFullAddress = true;
    t.Flags().UnnamedChar206 = "O";  // occupant addressing
    TVxPostalSortTableRec& r = Piece(t, 1, 1, 1);
    // A negative number shows that the zero fill goes in front of the sign, giving "0000-5" in six
    // columns.
    r.OriginalPackageNumber = -5;
    // This field is filled with blanks instead, so 12 takes six columns as four blanks and the
    // number.
    r.LabelGroupNumber = 12;
    t.End();
    TVxAddress& a = t.Ctx.AddressList->Items[0];
    a.Name = "JANE DOE";
    a.Address1 = "po box 12";
    // One digit more than the field holds; the last five, 23456, are kept so that later columns do
    // not shift.
    a.WalkSequence = 123456;
    const std::vector<std::string> lines = Labels(t.Engine);
    ASSERT_EQ(lines.size(), 1u);
    const std::string& l = lines[0];
    EXPECT_EQ(l.size(), 427u);
    EXPECT_EQ(Column(l, 15, 20), "0000-5");
    EXPECT_EQ(Column(l, 95, 124), std::string(30, ' '));
    EXPECT_EQ(Column(l, 126, 155), "Current Box Holder            ");
    EXPECT_EQ(Column(l, 270, 274), "23456");
    EXPECT_EQ(Column(l, 396, 399), "ALTA");
    EXPECT_EQ(Column(l, 401, 406), "    12");
    EXPECT_EQ(t.Ctx.AddressList->Items[0].PieceKind, 4);
}

}  // namespace
