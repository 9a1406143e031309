// Unit-carrying lengths and page geometry.
#include "printengine/core/PageGeometry.h"

#include <gtest/gtest.h>

#include <sstream>

// The right operand is converted into the left one's unit and the two doubles are then compared
// exactly. Equality is therefore not symmetric, and swapping the sides of a comparison can change
// its result.
TEST(LinearScaleableDouble, ComparisonConvertsTheRightOperandWithoutTolerance)
{
    struct Case {
        LinearScaleableDouble a, b;
        bool equal;
    } cases[] = {
        {points(72), inches(1), true},    // 1 in is exactly 72.0 pt
        {inches(1), points(72), false},   // 72 pt is 1.0000000000000002 in
        {LinearScaleableDouble(25.4, UNIT_MM), inches(1), true},
        {inches(1), LinearScaleableDouble(25.4, UNIT_MM), true},
        {LinearScaleableDouble(8500), inches(8.5), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(points(72).in(UNIT_IN), 1.0000000000000002);
    // Ordering converts the same way: 72 pt becomes 1.0000000000000002 in, so 1 in counts as less.
    EXPECT_TRUE(inches(1) < points(72));
}

TEST(LinearScaleableDouble, ArithmeticKeepsTheLeftUnit)
{
    LinearScaleableDouble a = inches(1) + points(36);
    EXPECT_EQ(a.unit(), UNIT_IN);
    EXPECT_DOUBLE_EQ(a.magnitude(), 1.5);
    // 72 pt does not convert to exactly 1 in, hence the tolerance on the next check.
    a -= points(72);
    EXPECT_NEAR(a.magnitude(), 0.5, 1e-12);
    a.addPlain(2);
    EXPECT_DOUBLE_EQ(a.magnitude(), 2.5);

    LinearScaleableDouble b(0, UNIT_PT);
    // The target keeps its own unit, so half an inch is stored as 36 pt.
    b.assign(inches(0.5));
    EXPECT_EQ(b.magnitude(), 36);
    b.setInUnit(1, UNIT_IN);
    EXPECT_EQ(b.magnitude(), 72);
    b.changeUnit(UNIT_IN);
    EXPECT_EQ(b.unit(), UNIT_IN);
}

TEST(LinearScaleableDouble, WritesMagnitudeAndUnitName)
{
    std::ostringstream s;
    s << points(12) << "|" << LinearScaleableDouble(3, 7) << "|" << LinearScaleableDouble(1, UNIT_HUNDREDTH_MM);
    EXPECT_EQ(s.str(), "12 pt|3 invalid unit|1  1/100th mm");
    EXPECT_EQ(LinearScaleableDouble(2, 7).in(UNIT_MICRONS), 2);  // an unknown unit converts with factor 1
}

TEST(PageGeometry, LetterPageWithMarginsHasAnEightByTenPrintableArea)
{
    Rectangle r;
    EXPECT_EQ(r.paperCorner(1), Point(8.5, 11.0, UNIT_IN));
    EXPECT_EQ(r.printableCorner(0), Point(0, 11.0, UNIT_IN));
    // The first two margins are vertical, the last two horizontal: 8.5 - 0.25 - 0.25 = 8 in wide
    // and 11 - 0.5 - 0.5 = 10 in high. Corners run clockwise from the top left with y growing
    // upwards, so corner 2 is the bottom right.
    r.setMargins(Margin(0.5, 0.5, 0.25, 0.25, UNIT_IN));
    const Dimension printable = r.printableSize();
    EXPECT_EQ(printable.width, inches(8.0));
    EXPECT_EQ(printable.height, inches(10.0));
    EXPECT_EQ(r.printableCorner(2), Point(8.25, 0.5, UNIT_IN));
    EXPECT_EQ(r.paperCorner(9), Point());

    const Dimension d(8.5, 11.0, UNIT_IN);
    EXPECT_EQ(d.height, inches(11.0));
    EXPECT_EQ(d.width, inches(8.5));
    EXPECT_EQ(Dimension().width, LinearScaleableDouble(8.5));
}

TEST(PageGeometry, PositionKeyOrderDependsOnTheMode)
{
    // Mode 3 puts higher points first and, at equal height, the one further left. Mode 0 gives the
    // reverse for these points. A key is not less than itself, as sorted containers require.
    const Point a(1, 10, UNIT_IN), b(2, 10, UNIT_IN), c(1, 9, UNIT_IN);
    EXPECT_TRUE(PositionKey(a, 3) < PositionKey(b, 3));
    EXPECT_TRUE(PositionKey(a, 3) < PositionKey(c, 3));
    EXPECT_TRUE(PositionKey(b, 0) < PositionKey(a, 0));
    EXPECT_TRUE(PositionKey(c, 0) < PositionKey(a, 0));
    EXPECT_FALSE(PositionKey(a, 0) < PositionKey(a, 0));
}
