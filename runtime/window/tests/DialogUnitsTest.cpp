#include "runtime/window/DialogUnits.h"

#include <QFontMetrics>
#include <QWidget>
#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(DialogUnitsTest, AverageCharWidthRoundsHalfUp) {
    struct Case {
        int widthOf52;
        int expected;
    };
    // 364/52 = 7.0, 389/52 = 7.48, 390/52 = 7.5, 415/52 = 7.98
    for (const Case& c : {Case{364, 7}, Case{389, 7}, Case{390, 8}, Case{415, 8}, Case{0, 0}, Case{52, 1}}) {
        EXPECT_EQ(DialogUnits::AverageCharWidth(c.widthOf52), c.expected) << c.widthOf52;
    }
}

TEST(DialogUnitsTest, ConvertsWithRoundingToNearest) {
    const DialogUnits units(7, 13);
    struct Case {
        int dialog;
        int xPixels;
        int yPixels;
    };
    // x: dialog * 7 / 4, y: dialog * 13 / 8, halves away from zero as MulDiv.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 2, 2}, Case{2, 4, 3}, Case{4, 7, 7}, Case{35, 61, 57},
                          Case{200, 350, 325}, Case{-50, -88, -81}, Case{-1, -2, -2}}) {
        EXPECT_EQ(units.XToPixels(c.dialog), c.xPixels) << c.dialog;
        EXPECT_EQ(units.YToPixels(c.dialog), c.yPixels) << c.dialog;
    }
    EXPECT_EQ(units.XFromPixels(350), 200);
    EXPECT_EQ(units.YFromPixels(325), 200);
    EXPECT_EQ(units.XFromPixels(61), 35);
    EXPECT_EQ(units.XFromPixels(-88), -50);
}

TEST(DialogUnitsTest, BaseUnitsComeFromTheFont) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(12);
    const QFontMetrics metrics(font);
    const DialogUnits units(font);
    EXPECT_EQ(units.BaseHeight(), metrics.height());
    // The average of the letters lies between the narrowest and the widest of them.
    EXPECT_GE(units.BaseWidth(), metrics.horizontalAdvance(QLatin1Char('i')));
    EXPECT_LE(units.BaseWidth(), metrics.horizontalAdvance(QLatin1Char('W')));

    QFont larger = font;
    larger.setPointSize(24);
    const DialogUnits largerUnits(larger);
    EXPECT_GT(largerUnits.BaseWidth(), units.BaseWidth());
    EXPECT_GT(largerUnits.BaseHeight(), units.BaseHeight());
}

class DialogUnitsPlaceTest : public ::testing::TestWithParam<int> {};

TEST_P(DialogUnitsPlaceTest, PlacedControlReadsBackInTheSameUnits) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(GetParam());
    const DialogUnits units(font);
    QWidget window;
    window.setFont(font);
    QWidget control(&window);
    const QRect placed(35, 55, 50, 14);
    PlaceInUnits(&control, units, placed);
    EXPECT_EQ(control.geometry(), units.ToPixels(placed));
    EXPECT_EQ(control.x(), units.XToPixels(35));
    EXPECT_EQ(GeometryInUnits(&control, units), placed);

    PlaceInUnits(&window, units, -50, 3, 300, 80);
    EXPECT_EQ(GeometryInUnits(&window, units), QRect(-50, 3, 300, 80));
}

INSTANTIATE_TEST_SUITE_P(FontSizes, DialogUnitsPlaceTest, ::testing::Values(8, 10, 12, 20));

} // namespace
} // namespace kw
