#include "logbook/print/LogbookReport.h"

#include "logbook/core/Dates.h"
#include "logbook/print/tests/LogbookRows.h"
#include "runtime/report/tests/PaintRecorder.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

namespace kw {
namespace {

using test::RecordedPage;
using test::Row;

constexpr int kDpi = 1200;

std::vector<RecordedPage> Record(Report& report) {
    std::vector<RecordedPage> pages;
    for (const QPicture& picture : report.Pages()) {
        test::RecordingDevice device(kDpi);
        QPainter painter(&device);
        PlayPageAtDeviceSize(painter, picture);
        painter.end();
        pages.push_back(device.engine.pages.front());
    }
    return pages;
}

double Units(double pixels) {
    return test::Units(pixels, kDpi);
}

// Where a recorded text starts and ends, in report units of the page.
double Left(const test::RecordedText& text) {
    return Units(text.baseline.x());
}
double Right(const test::RecordedText& text) {
    return Units(text.baseline.x() + text.width);
}

struct TitleCase {
    const char* name;
    int year;
    std::string vehicle; // Windows-1252
    const char* expected;
};

class LogbookTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(LogbookTitleTest, YearAndNameWithoutTrailingBlanks) {
    const TitleCase& c = GetParam();
    EXPECT_EQ(LogbookTitle(c.year, c.vehicle), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Titles, LogbookTitleTest,
    ::testing::Values(TitleCase{"Named", 2014, "Firmenwagen    ", "Fahrtenbuch 2014 für Firmenwagen"},
                      TitleCase{"Unnamed", 2014, std::string(15, ' '), "Fahrtenbuch 2014 für"},
                      TitleCase{"NeverNamed", 2099, std::string(15, '\0'), "Fahrtenbuch 2099 für"},
                      TitleCase{"Umlaut", 1980,
                                "Gro\xdf"
                                "er B\xfc"
                                "ssing ",
                                "Fahrtenbuch 1980 für Großer Büssing"},
                      TitleCase{"FifteenOnly", 2014, "ABCDEFGHIJKLMNOPQRS",
                                "Fahrtenbuch 2014 für ABCDEFGHIJKLMNO"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogbookRowTextsTest, GapRowShowsItsZerosButNoDate) {
    struct Case {
        TripListRow row;
        RowTexts expected;
    } cases[] = {
        {Row(PackDate(2, 1, 2014), 1000, 1100, "Kunde Schäfer", 0, 100, "Angebot"),
         {"02.01.2014", "1000", "1100", "Kunde Schäfer", "0", "100", "Angebot"}},
        {Row(0, 1250, 1400, "- privat -", 150, 0), {"", "1250", "1400", "- privat -", "150", "0", ""}},
        {Row(PackDate(31, 12, 2014), 0, 0, "Null", 0, 0), {"31.12.2014", "0", "0", "Null", "0", "0", ""}},
        {Row(PackDate(1, 1, 2014), 100000, 250000, "weit", 0, 150000),
         {"01.01.2014", "100000", "250000", "weit", "0", "150000", ""}},
    };
    for (const Case& c : cases) {
        const RowTexts texts = LogbookRowTexts(c.row);
        EXPECT_EQ(texts.date, c.expected.date);
        EXPECT_EQ(texts.startKm, c.expected.startKm);
        EXPECT_EQ(texts.endKm, c.expected.endKm);
        EXPECT_EQ(texts.text1, c.expected.text1);
        EXPECT_EQ(texts.kmPrivate, c.expected.kmPrivate);
        EXPECT_EQ(texts.kmBusiness, c.expected.kmBusiness);
        EXPECT_EQ(texts.text2, c.expected.text2);
    }
}

TEST(LogbookReportTest, EmptyListGivesOnePageWithHeaderAndTotals) {
    LogbookReport logbook;
    logbook.Produce(TripList{}, 2014, "Firmenwagen    ");
    const auto pages = Record(logbook.report());
    ASSERT_EQ(pages.size(), 1u);
    const RecordedPage& page = pages[0];

    const auto* title = page.Find(QStringLiteral("Fahrtenbuch 2014 für Firmenwagen"));
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(Left(*title), 75, 1e-6);
    EXPECT_TRUE(title->font.bold());
    const auto* seite = page.Find(QStringLiteral("Seite"));
    ASSERT_NE(seite, nullptr);
    EXPECT_NEAR(Left(*seite), 173, 1e-6);
    const auto* number = page.Find(QStringLiteral("1"));
    ASSERT_NE(number, nullptr);
    // Right-aligned in a field of eight digits from 171, so it stands right of "Seite".
    const QFontMetricsF digits(number->font);
    EXPECT_NEAR(Right(*number), 171 + Units(digits.horizontalAdvance(QStringLiteral("00000000"))), 0.05);
    EXPECT_GT(Left(*number), Right(*seite));

    for (const auto& [caption, x] :
         {std::pair{"Startkm", 45}, {"Endkm", 57}, {"km priv.", 169}, {"Gesch.", 182}}) {
        const auto* found = page.Find(QString::fromUtf8(caption));
        ASSERT_NE(found, nullptr) << caption;
        EXPECT_NEAR(Left(*found), x, 1e-6) << caption;
        EXPECT_TRUE(found->font.bold()) << caption;
    }

    // No trip band: the totals band stands at the top of the body, its line one unit down.
    EXPECT_TRUE(page.rects.empty());
    ASSERT_EQ(page.lines.size(), 2u);
    EXPECT_NEAR(Units(page.lines[0].y1()), 23, 1e-6);
    EXPECT_NEAR(Units(page.lines[1].y1()), 25 + 1, 1e-6);
    EXPECT_NEAR(Units(page.lines[1].x1()), 25, 1e-6);
    EXPECT_NEAR(Units(page.lines[1].x2()), 25 + 166, 1e-6);
    std::vector<QString> totals;
    for (const auto& text : page.texts) {
        if (Units(text.baseline.y()) > 25) {
            totals.push_back(text.text);
        }
    }
    EXPECT_EQ(totals, (std::vector<QString>{"0", "0", "0,00%", "0,00%"}));
    ASSERT_EQ(page.outlines.size(), 1u); // the rounded header frame
    EXPECT_NEAR(Units(page.outlines[0].left()), 25, 0.01);
    EXPECT_NEAR(Units(page.outlines[0].top()), 8, 0.01);
    EXPECT_NEAR(Units(page.outlines[0].width()), 166, 0.01);
    EXPECT_NEAR(Units(page.outlines[0].height()), 6, 0.01);
}

TEST(LogbookReportTest, TotalsShowSumsAndSharesRightAligned) {
    TripList list;
    list.rows.push_back(Row(PackDate(2, 1, 2014), 1000, 1700, "Kunde", 0, 700));
    list.rows.push_back(Row(0, 1700, 1800, "- privat -", 100, 0));
    list.SumPrivate = 100;
    list.SumBusiness = 700;
    list.PercentPrivate = 12.5;
    list.PercentBusiness = 87.5;
    LogbookReport logbook;
    logbook.Produce(list, 2014, "Firmenwagen    ");
    const auto pages = Record(logbook.report());
    ASSERT_EQ(pages.size(), 1u);
    const auto* share = pages[0].Find(QStringLiteral("12,50%"));
    const auto* business = pages[0].Find(QStringLiteral("87,50%"));
    const auto* sum = pages[0].Find(QStringLiteral("700"));
    ASSERT_NE(share, nullptr);
    ASSERT_NE(business, nullptr);
    ASSERT_NE(sum, nullptr);
    EXPECT_TRUE(share->font.bold());
    // Both shares end where their fields end, whatever the width of the number.
    EXPECT_NEAR(Right(*share) - 142, Right(*business) - 153, 0.01);
    EXPECT_NEAR(Right(*share), 25 + 142 + Units(QFontMetricsF(share->font).horizontalAdvance("000,00%")),
                0.05);
}

// The widest sums a year can hold, six digits each, stand apart in the totals band.
TEST(LogbookReportTest, SixDigitSumsStandApart) {
    TripList list;
    list.SumPrivate = 999999;
    list.SumBusiness = 888888;
    list.PercentPrivate = 52.94;
    list.PercentBusiness = 47.06;
    LogbookReport logbook;
    logbook.Produce(list, 2014, "Firmenwagen    ");
    const auto pages = Record(logbook.report());
    ASSERT_EQ(pages.size(), 1u);
    const auto* privateSum = pages[0].Find(QStringLiteral("999999"));
    const auto* businessSum = pages[0].Find(QStringLiteral("888888"));
    ASSERT_NE(privateSum, nullptr);
    ASSERT_NE(businessSum, nullptr);
    EXPECT_GT(Left(*businessSum) - Right(*privateSum), 1.0);
    EXPECT_LE(Right(*businessSum), 25 + 166);
}

TEST(LogbookReportTest, LongTextIsCutAtItsField) {
    const std::string longText(60, 'W');
    TripList list;
    list.rows.push_back(Row(PackDate(2, 1, 2014), 1000, 1100, longText.c_str(), 0, 100, longText.c_str()));
    LogbookReport logbook;
    logbook.Produce(list, 2014, "");
    const auto pages = Record(logbook.report());
    int cut = 0;
    for (const auto& text : pages.at(0).texts) {
        if (text.text.startsWith(QLatin1Char('W'))) {
            ++cut;
            EXPECT_LT(text.text.size(), 60);
            EXPECT_NEAR(Left(text), 25 + 43, 1e-6);
            EXPECT_LE(Right(text), 25 + 43 + 99 + 1e-6);
            EXPECT_GT(Right(text) + Units(QFontMetricsF(text.font).horizontalAdvance("W")), 25 + 43 + 99);
        }
    }
    EXPECT_EQ(cut, 2);
}

QImage Paint(const QPicture& page) {
    constexpr int dpi = 100;
    QImage image(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(QColor(1, 2, 3));
    QPainter painter(&image);
    PlayPageAtDeviceSize(painter, page);
    return image;
}

// The colour right of the numbers, at a height in report units of the page.
QColor RowColour(const QImage& image, double y) {
    return image.pixelColor((25 + 165) * 4, qRound(y * 4));
}

TEST(LogbookReportTest, RowsAlternateGreyAndWhiteAcrossThePageBreak) {
    // Rows 1 and 2 have a second line, so 75 rows fill the first body and the white row 76 opens page 2.
    const TripList list = test::Trips(80, [](int i) { return i == 0 || i == 1 || i == 77; });
    LogbookReport logbook;
    logbook.Produce(list, 2014, "Firmenwagen    ");
    ASSERT_EQ(logbook.report().Pages().size(), 2u);
    const QImage first = Paint(logbook.report().Pages()[0]);
    const QImage second = Paint(logbook.report().Pages()[1]);
    const QColor unprinted(1, 2, 3);

    const struct {
        const QImage* page;
        double y; // below the top of the body
        QColor colour;
    } samples[] = {
        {&first, 1.5, kShadedRow},   // row 1
        {&first, 4.5, kShadedRow},   // row 1, second line
        {&first, 7.5, kPlainRow},    // row 2
        {&first, 10.5, kPlainRow},   // row 2, second line
        {&first, 13.5, kShadedRow},  // row 3
        {&first, 16.5, kPlainRow},   // row 4
        {&first, 229.5, kShadedRow}, // row 75, the last on page 1
        {&first, 231.5, unprinted},  // row 76 does not fit
        {&second, 1.5, kPlainRow},   // row 76
        {&second, 4.5, kShadedRow},  // row 77
        {&second, 7.5, kPlainRow},   // row 78
        {&second, 10.5, kPlainRow},  // row 78, second line
        {&second, 13.5, kShadedRow}, // row 79
        {&second, 16.5, kPlainRow},  // row 80
        {&second, 18.5, unprinted},  // the totals band has no background
    };
    for (const auto& s : samples) {
        EXPECT_EQ(RowColour(*s.page, 25 + s.y), s.colour)
            << "page " << (s.page == &first ? 1 : 2) << " y " << s.y;
    }
}

struct CountCase {
    const char* name;
    int rows;
    int everyNthWithText2; // 0: none, 1: all
    int pages;
};

class LogbookPageCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(LogbookPageCountTest, PagesFollowTheRowHeights) {
    const CountCase& c = GetParam();
    const TripList list =
        test::Trips(c.rows, [&](int i) { return c.everyNthWithText2 > 0 && i % c.everyNthWithText2 == 0; });
    LogbookReport logbook;
    logbook.Produce(list, 2014, "");
    const auto pages = Record(logbook.report());
    ASSERT_EQ(int(pages.size()), c.pages);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        EXPECT_NE(pages[p].Find(QString::number(p + 1)), nullptr);
        EXPECT_NE(pages[p].Find(QStringLiteral("Seite")), nullptr);
    }
}

// The body holds 232 units; the totals band is 8 high.
INSTANTIATE_TEST_SUITE_P(Counts, LogbookPageCountTest,
                         ::testing::Values(CountCase{"ThreeUnitRowsAndTotalsFit", 74, 0, 1},
                                           CountCase{"OneRowMore", 75, 0, 2},
                                           CountCase{"SixUnitRowsAndTotalsFit", 37, 1, 1},
                                           CountCase{"OneSixUnitRowMore", 38, 1, 2},
                                           CountCase{"MixedThreePages", 120, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogbookReportTest, EveryReportStartsWithAnEmptyPageList) {
    LogbookReport logbook;
    logbook.Produce(test::Trips(200, [](int) { return true; }), 2014, "Erster       ");
    EXPECT_GT(logbook.report().Pages().size(), 3u);
    logbook.Produce(TripList{}, 2015, "Zweiter      ");
    const auto pages = Record(logbook.report());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].Find(QStringLiteral("Fahrtenbuch 2015 für Zweiter")), nullptr);
}

} // namespace
} // namespace kw

namespace kw {
namespace {

TEST(LogbookReportJournal, FooterGoesBelowTheBodyOfEveryPageAndMovesNothing) {
    const TripList list = test::Trips(150, [](int i) { return i % 3 == 0; });
    JournalPrint journal;
    journal.present = true;
    journal.covered = true;
    journal.checkValue = "0123-4567-89AB-CDEF";
    const QDateTime printedAt(QDate(2026, 12, 12), QTime(17, 16));
    LogbookReport plain;
    plain.Produce(list, 2014, "Firmenwagen    ");
    LogbookReport stamped;
    stamped.Produce(list, 2014, "Firmenwagen    ", &journal, printedAt);
    const auto before = Record(plain.report());
    const auto after = Record(stamped.report());
    ASSERT_GT(before.size(), 1u);
    ASSERT_EQ(after.size(), before.size());
    const QString footer = QStringLiteral("Prüfwert 0123-4567-89AB-CDEF · Stand 12.12.2026 17:16");
    for (std::size_t page = 0; page < after.size(); ++page) {
        std::vector<std::pair<QString, QPointF>> expected, found;
        for (const auto& text : before[page].texts) {
            expected.emplace_back(text.text, text.baseline);
        }
        for (const auto& text : after[page].texts) {
            if (text.text == footer) {
                EXPECT_GT(Units(text.baseline.y()), 257) << "page " << page + 1;
                EXPECT_NEAR(Left(text), 25, 0.01);
                continue;
            }
            found.emplace_back(text.text, text.baseline);
        }
        EXPECT_EQ(found, expected) << "page " << page + 1;
        EXPECT_EQ(after[page].texts.size(), before[page].texts.size() + 1) << "page " << page + 1;
    }
}

TEST(LogbookReportJournal, FooterOfAJournalThatFailedItsCheckWarnsInPlaceOfTheCheckValue) {
    JournalPrint journal;
    journal.present = true;
    journal.covered = false;
    journal.checkValue = "0123-4567-89AB-CDEF"; // must not be printed without the check
    const QDateTime printedAt(QDate(2026, 12, 12), QTime(17, 16));
    EXPECT_EQ(JournalFooter(journal, printedAt),
              QStringLiteral("Prüfkette verletzt – dieser Ausdruck ist nicht durch einen Prüfwert gedeckt"));
    journal.covered = true;
    EXPECT_EQ(JournalFooter(journal, printedAt),
              QStringLiteral("Prüfwert 0123-4567-89AB-CDEF · Stand 12.12.2026 17:16"));
    journal.present = false;
    EXPECT_EQ(JournalFooter(journal, printedAt), QString());
}

} // namespace
} // namespace kw
