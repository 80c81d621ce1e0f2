/*
 * Tests of Report that look at what its pages really draw. Page images are played onto
 * RecordingDevice sheets at 1200 dpi, the page images' own logical resolution, and the recorded
 * device pixels are turned back into report units, so positions compare directly with the layout's
 * numbers. Most tests share TestLayout, whose band 1 is a grey row with two text lines and whose
 * band 2 is a red marker showing where the next band starts. Further tests print through
 * RecordingPrinter and into PDF files, and compare production straight onto a device with played
 * page images.
 */
#include "runtime/report/Report.h"

#include "runtime/os/tests/FileSizeLimit.h"
#include "runtime/report/tests/PaintRecorder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace kw {
namespace {

using test::RecordedPage;
using test::RecordingDevice;
using test::RecordingPrinter;

// Equal to kLogicalDpi, so a played page lands at its recorded size and Units(px, kDpi) gives
// exact report units.
constexpr int kDpi = 1200;
// Only marker rectangles carry this colour, so RectsOf can pick them out by their fill.
const QColor kMarker(255, 0, 0);

// A number other than 0 makes the control reachable by SetControlFill and SetControlHeight while
// printing.
ReportControl Fill(int number, double x, double y, double width, double height, QColor fill) {
    ReportControl control;
    control.number = number;
    control.kind = ControlKind::FilledRectangle;
    control.x = x;
    control.y = y;
    control.width = width;
    control.height = height;
    control.fill = fill;
    return control;
}

// width stays 0, so the text is as wide as what it prints; a height of 0 takes the height of the
// font's line.
ReportControl Text(double x, double y, double height, TextSource source) {
    ReportControl control;
    control.x = x;
    control.y = y;
    control.height = height;
    control.font.points = 8;
    control.text = std::move(source);
    return control;
}

// Header: the page number at 100, 5. Band 1: a row background (control 1) and two lines of text, the
// second bound to `second`. Band 2: a red marker at the band's corner.
ReportLayout TestLayout(const QString* second) {
    ReportLayout layout;
    layout.jobName = QStringLiteral("Probedruck");
    layout.header.controls = {Text(100, 5, 0, PageNumber())};
    // The second text reads *second at print time through the captured pointer, so the string must
    // outlive the printing and may change between bands.
    layout.bands = {
        {1,
         {Fill(1, 0, 0, 166, 3, Qt::lightGray), Text(1, 0, 3, Literal(QStringLiteral("oben"))),
          Text(1, 3, 3, [second](int) { return *second; })}},
        {2, {Fill(0, 0, 0, 5, 1, kMarker)}},
    };
    return layout;
}

// Pages played onto recording sheets.
std::vector<RecordedPage> Record(const Report& report) {
    // Each page goes onto a fresh sheet, whose engine holds it in pages.front(); painter.end()
    // finishes the drawing before the record is copied.
    std::vector<RecordedPage> pages;
    for (const QPicture& picture : report.Pages()) {
        RecordingDevice device(kDpi);
        QPainter painter(&device);
        PlayPageAtDeviceSize(painter, picture);
        painter.end();
        pages.push_back(device.engine.pages.front());
    }
    return pages;
}

std::vector<QRectF> RectsOf(const RecordedPage& page, const QColor& fill) {
    std::vector<QRectF> found;
    for (const auto& rect : page.rects) {
        if (rect.fill == fill) {
            // Pixels back to units at kDpi: a rectangle at x = 1200 px lies at 25 units, the
            // body's left edge.
            found.push_back(QRectF(test::Units(rect.rect.x(), kDpi), test::Units(rect.rect.y(), kDpi),
                                   test::Units(rect.rect.width(), kDpi),
                                   test::Units(rect.rect.height(), kDpi)));
        }
    }
    return found;
}

// One case: the text bound to the second line, the height given to the row background, and the
// expected top of band 2.
struct HeightCase {
    const char* name;
    const char* second;
    double fillHeight;
    double expected; // where the next band starts, relative to the body
};

class BandHeightTest : public ::testing::TestWithParam<HeightCase> {};

// "zweite" with a 3-high background ends at the second line's bottom, 3 + 3 = 6. A blank or empty
// second line prints nothing, so band 1 ends at 3, where the first line and the background end. A
// 6-high background pushes it to 6, and a background of height 0 leaves the 6 of the second line.
TEST_P(BandHeightTest, NextBandStartsBelowTheLowestControlThatPrints) {
    const HeightCase& c = GetParam();
    QString second = QString::fromUtf8(c.second);
    Report report(TestLayout(&second));
    report.Open();
    report.SetControlHeight(1, c.fillHeight);
    report.PrintBand(1);
    report.PrintBand(2);
    report.EndPage();

    const auto pages = Record(report);
    ASSERT_EQ(pages.size(), 1u);
    const auto markers = RectsOf(pages[0], kMarker);
    ASSERT_EQ(markers.size(), 1u);
    // The body starts 25 units from the page's top and left edges, so the marker's offsets from 25
    // are where band 2 starts.
    EXPECT_NEAR(markers[0].y() - 25, c.expected, 1e-6);
    EXPECT_NEAR(markers[0].x(), 25, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Bands, BandHeightTest,
                         ::testing::Values(HeightCase{"SecondLine", "zweite", 3, 6},
                                           HeightCase{"BlankSecondLine", "   ", 3, 3},
                                           HeightCase{"EmptySecondLine", "", 3, 3},
                                           HeightCase{"TallBackground", "", 6, 6},
                                           HeightCase{"NoBackground", "zweite", 0, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// One case: a band of one height printed a number of times, the pages that must result and where
// the last band lands.
struct FillingCase {
    const char* name;
    double height;
    int bands;
    int pages;
    double lastTop; // top of the last band on the last page, relative to the body
};

class PageFillingTest : public ::testing::TestWithParam<FillingCase> {};

// The body is 232 units high. With 8-unit bands exactly 29 fit, the last at 28 × 8 = 224, and the
// 30th opens page 2 at 0. With 3-unit bands 232 / 3 admits 77, the last at 76 × 3 = 228, and 155
// bands fill 77 + 77 and put one on page 3. A 300-unit band never fits, yet each still gets a page
// of its own.
TEST_P(PageFillingTest, BandThatNoLongerFitsStartsANewPageWithHeader) {
    const FillingCase& c = GetParam();
    ReportLayout layout;
    layout.header.controls = {Text(100, 5, 0, PageNumber())};
    layout.bands = {{-1, {Fill(0, 0, 0, 10, c.height, kMarker)}}};
    Report report(layout);
    report.Open();
    for (int i = 0; i < c.bands; ++i) {
        report.PrintBand(-1);
    }
    report.EndPage();

    const auto pages = Record(report);
    ASSERT_EQ(int(pages.size()), c.pages);
    int bands = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The only text on a page is the header's page number, which counts 1, 2, 3 in page order.
        ASSERT_EQ(pages[p].texts.size(), 1u);
        EXPECT_EQ(pages[p].texts[0].text, QString::number(p + 1));
        const auto rects = RectsOf(pages[p], kMarker);
        ASSERT_FALSE(rects.empty());
        // A page's first band always begins at the body's top.
        EXPECT_NEAR(rects.front().y(), 25, 1e-6) << "page " << p + 1;
        // A band taller than the body overflows by its size alone, so the bottom bound is checked
        // only for bands that fit.
        if (c.height <= 232) {
            EXPECT_LE(rects.back().bottom(), 25 + 232 + 1e-6);
        }
        bands += int(rects.size());
        if (p + 1 == pages.size()) {
            EXPECT_NEAR(rects.back().y() - 25, c.lastTop, 1e-6);
        }
    }
    EXPECT_EQ(bands, c.bands);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageFillingTest,
                         ::testing::Values(FillingCase{"ExactlyOneBody", 8, 29, 1, 224},
                                           FillingCase{"OneBandMore", 8, 30, 2, 0},
                                           FillingCase{"ThreeUnitRows", 3, 77, 1, 228},
                                           FillingCase{"ThreeUnitRowsOneMore", 3, 78, 2, 0},
                                           FillingCase{"ThirdPage", 3, 155, 3, 0},
                                           FillingCase{"TallerThanBody", 300, 2, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fill and height are set before each band: grey 3 high, white 6, blue 3, so the bands start at 0,
// 3 and 9 and end at 12, the empty second line adding nothing. The page is then rasterised at two
// resolutions other than the recording's to see that a played page keeps its size.
TEST(ReportTest, FillAndHeightSetPerBandAtAnyResolution) {
    const QString second;
    Report report(TestLayout(&second));
    report.Open();
    const struct {
        QColor fill;
        double height;
    } rows[] = {{QColor(224, 224, 224), 3}, {QColor(255, 255, 255), 6}, {QColor(0, 0, 255), 3}};
    for (const auto& row : rows) {
        report.SetControlFill(1, row.fill);
        report.SetControlHeight(1, row.height);
        report.PrintBand(1);
    }
    report.EndPage();
    ASSERT_EQ(report.Pages().size(), 1u);

    for (const int dpi : {100, 300}) {
        // An A4 image at dpi with matching dots per metre, so playing at device size scales to it:
        // at 100 dpi, 827 by 1169 pixels and 3937 dots per metre.
        QImage image(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi), QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        // A colour no control uses, so a pixel outside every band shows it.
        image.fill(QColor(10, 20, 30));
        QPainter painter(&image);
        PlayPageAtDeviceSize(painter, report.Pages().front());
        painter.end();
        auto pixel = [&](double x, double y) {
            // Units to pixels: 185 units at 100 dpi is pixel 740.
            return image.pixelColor(qRound(x * dpi / 25), qRound(y * dpi / 25));
        };
        // Right of the texts, in the middle of each row's height: 25 + 1.5, 25 + 3 + 3, 25 + 9 + 1.5.
        EXPECT_EQ(pixel(25 + 160, 26.5), rows[0].fill) << dpi;
        EXPECT_EQ(pixel(25 + 160, 31), rows[1].fill) << dpi;
        EXPECT_EQ(pixel(25 + 160, 35.5), rows[2].fill) << dpi;
        // 38 lies below the last row's end at 25 + 12 = 37; x = 25 + 167 lies just right of the
        // 166-wide background, which ends at 191.
        EXPECT_EQ(pixel(25 + 160, 38), QColor(10, 20, 30)) << dpi;
        EXPECT_EQ(pixel(25 + 167, 26.5), QColor(10, 20, 30)) << dpi;
    }
}

// A new production of that many bands 1, one below the other.
void PrintBands(Report& report, int count) {
    // Open first, so the page list holds only this production's pages.
    report.Open();
    for (int i = 0; i < count; ++i) {
        report.PrintBand(1);
    }
    report.EndPage();
}

TEST(ReportTest, OpenEmptiesThePageListAndAnEmptyReportHasOnePage) {
    const QString second = QStringLiteral("zweite");
    Report report(TestLayout(&second));
    // With "zweite" each band 1 is 6 high and 232 / 6 admits 38 per page, so 60 bands make two
    // pages.
    PrintBands(report, 60);
    ASSERT_EQ(report.Pages().size(), 2u);

    report.Open();
    EXPECT_TRUE(report.Pages().empty());
    // No band printed: EndPage still yields one page, with only the header's page number and no
    // rectangles.
    report.EndPage();
    const auto pages = Record(report);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].texts.size(), 1u);
    EXPECT_EQ(pages[0].texts[0].text, QStringLiteral("1"));
    EXPECT_TRUE(pages[0].rects.empty());
}

TEST(ReportTest, PrintAllPlaysEveryPageInOrderAsOneNamedJob) {
    const QString second = QStringLiteral("zweite");
    Report report(TestLayout(&second));
    // 100 bands of 6 at 38 per page: 38, 76, then the last 24 on a third page.
    PrintBands(report, 100);
    ASSERT_EQ(report.Pages().size(), 3u);
    const auto expected = Record(report);

    RecordingPrinter printer;
    ASSERT_TRUE(report.PrintAll(printer));
    // The job carries the layout's jobName.
    EXPECT_EQ(printer.docName(), QStringLiteral("Probedruck"));
    EXPECT_TRUE(report.Pages().empty());
    ASSERT_EQ(printer.engine.pages.size(), 3u);
    for (std::size_t p = 0; p < 3; ++p) {
        const RecordedPage& page = printer.engine.pages[p];
        ASSERT_FALSE(page.texts.empty());
        EXPECT_EQ(page.texts[0].text, QString::number(p + 1));
        // The printer's resolution is the recording's, so the page lands at its real size.
        ASSERT_EQ(page.rects.size(), expected[p].rects.size());
        // The tolerance is 0.01 unit in device pixels, resolution / 25 being pixels per unit: at
        // 1200 dpi, 0.48 pixels.
        EXPECT_NEAR(page.rects.back().rect.bottom(), expected[p].rects.back().rect.bottom(),
                    0.01 * printer.resolution() / 25);
    }
}

// Counts page objects: "/Type /Page" is 11 bytes long, and a match followed by "s" is the page
// tree's "/Type /Pages" and is skipped.
int CountPdfPages(const QByteArray& pdf) {
    int count = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1)) {
        if (pdf.mid(at + 11, 1) != "s") {
            ++count;
        }
    }
    return count;
}

TEST(ReportTest, PrintAllIntoPdfAndKeepsThePagesWhenTheJobFails) {
    const QString second = QStringLiteral("zweite");
    Report report(TestLayout(&second));
    PrintBands(report, 100);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The folder "fehlt" does not exist inside the temporary directory, so the file cannot be
    // created, the job fails and all three pages stay.
    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    broken.setOutputFileName(dir.filePath(QStringLiteral("fehlt/Bericht.pdf")));
    EXPECT_FALSE(report.PrintAll(broken));
    EXPECT_EQ(report.Pages().size(), 3u);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("Bericht.pdf")));
    report.SetPrinter(&printer);
    // Through the report's printer with no before-print function set, the job goes ahead and
    // reports Printed.
    EXPECT_EQ(report.PrintAll(), PrintResult::Printed);
    EXPECT_TRUE(report.Pages().empty());
    QFile file(printer.outputFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(CountPdfPages(file.readAll()), 3);
}

QByteArray FileContent(const QString& path) {
    QFile file(path);
    // An unreadable file yields an empty array, so the comparisons below fail instead of stopping
    // the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The disk fills up while the PDF is written: whether the report goes to a PDF printer or straight
// into a file, the job fails, the PDF saved before stays as it was and the pages stay for another try.
TEST(ReportTest, APdfThatCannotBeWrittenWholeLeavesTheOldFileAndThePages) {
    const QString second = QStringLiteral("zweite");
    Report report(TestLayout(&second));
    PrintBands(report, 100);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Bericht.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Eight bytes of a PDF saved earlier, which every failed attempt must leave exactly as
        // they are.
        ASSERT_EQ(old.write("%PDF-alt"), 8);
    }
    constexpr int kRoom = 4096;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    {
        // While full is in scope, all three routes must fail: a PDF printer, PrintAllToPdfFile,
        // and production straight into WritePdfFile's writer.
        const testing::FileSizeLimit full(kRoom);
        ASSERT_TRUE(full.Active());
        EXPECT_FALSE(report.PrintAll(printer));
        EXPECT_FALSE(report.PrintAllToPdfFile(path));
        // A second report produces onto the writer instead of into a page list; the lambda fails
        // when the writer cannot be painted on or CloseDevice finds a failed page.
        Report direct(TestLayout(&second));
        EXPECT_FALSE(WritePdfFile(path, {}, [&](QPdfWriter& writer) {
            if (!direct.OpenOnDevice(writer)) {
                return false;
            }
            for (int i = 0; i < 100; ++i) {
                direct.PrintBand(1);
            }
            direct.EndPage();
            return direct.CloseDevice();
        }));
    }
    EXPECT_EQ(FileContent(path), QByteArray("%PDF-alt"));
    // Hidden files count too, so no other file may remain beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Bericht.pdf")});
    EXPECT_EQ(report.Pages().size(), 3u);

    EXPECT_TRUE(report.PrintAll(printer));
    const QByteArray pdf = FileContent(path);
    // The finished PDF is larger than kRoom, which shows the limit really did cut the failed
    // attempts short.
    EXPECT_GT(pdf.size(), kRoom) << "the limit cut the PDF short";
    EXPECT_EQ(CountPdfPages(pdf), 3);
}

// Every kind of control: a title as wide as its text, a right-aligned number in the width of a sample,
// a text cut at its width, shapes and a fill that changes from band to band.
ReportLayout EveryControlLayout(const QString* text) {
    ReportLayout layout;
    ReportControl title = Text(30, 5, 0, Literal(QStringLiteral("Überschrift")));
    title.font = ReportFont{QStringLiteral("Arial"), 10, true};
    ReportControl page = Text(150, 5, 0, PageNumber());
    page.widthSample = QStringLiteral("0000");
    page.alignRight = true;
    ReportControl frame = Fill(0, 25, 4, 166, 6, Qt::white);
    frame.kind = ControlKind::RoundedFrame;
    // Fill supplies position and width; the kind is then changed to Line.
    ReportControl line = Fill(0, 25, 12, 166, 0, Qt::black);
    line.kind = ControlKind::Line;
    // Reads *text at print time, 30 units wide, dropping the characters beyond; the number beside
    // it shows the text's length right-aligned in the width of "000000".
    ReportControl cut = Text(10, 0, 3, [text](int) { return *text; });
    cut.width = 30;
    cut.cutAtWidth = true;
    ReportControl number = Text(60, 0, 3, [text](int) { return QString::number(text->size()); });
    number.widthSample = QStringLiteral("000000");
    number.alignRight = true;
    layout.header.controls = {title, page, frame, line};
    layout.bands = {{1, {Fill(1, 0, 0, 166, 3, Qt::lightGray), cut, number}}};
    return layout;
}

// Half a device pixel: a page image keeps a text's place only to whole pixels of the font's ascent.
constexpr double kHalfPixel = 0.5;

// Both coordinates must agree to within half a device pixel.
template <typename Point> void ExpectNear(const Point& a, const Point& b) {
    EXPECT_NEAR(a.x(), b.x(), kHalfPixel);
    EXPECT_NEAR(a.y(), b.y(), kHalfPixel);
}

// Without a preview the report goes straight onto the device's pages; what lands there is exactly what
// its page images play.
TEST(ReportTest, ProducedOntoADeviceDrawsWhatThePageImagesPlay) {
    QString text;
    Report report(EveryControlLayout(&text));
    const auto printBands = [&] {
        // 170 bands of 3 units at 77 per page: 77, 154, then 16 on page 3. Every third band gets
        // the long text and the fill alternates, so cut text and changing fills appear on every
        // page.
        for (int i = 0; i < 170; ++i) {
            text = i % 3 == 0 ? QStringLiteral("ein Text, der viel zu lang für sein Feld ist")
                              : QStringLiteral("kurz");
            report.SetControlFill(1, i % 2 == 0 ? Qt::lightGray : Qt::white);
            report.PrintBand(1);
        }
        report.EndPage();
    };
    report.Open();
    printBands();
    // At a resolution other than the page images' own.
    RecordingPrinter played;
    played.setResolution(600);
    // This job empties the page list, so the direct run below starts from the same state.
    ASSERT_TRUE(report.PrintAll(played));

    RecordingPrinter direct;
    direct.setResolution(600);
    ASSERT_EQ(direct.resolution(), 600);
    // printBands runs the same sequence of texts and fills again, so both devices receive the same
    // bands.
    ASSERT_TRUE(report.OpenOnDevice(direct));
    printBands();
    ASSERT_TRUE(report.CloseDevice());
    // Producing onto a device records no page images.
    EXPECT_TRUE(report.Pages().empty());

    ASSERT_EQ(direct.engine.pages.size(), 3u);
    ASSERT_EQ(direct.engine.pages.size(), played.engine.pages.size());
    for (std::size_t p = 0; p < played.engine.pages.size(); ++p) {
        const RecordedPage& want = played.engine.pages[p];
        const RecordedPage& got = direct.engine.pages[p];
        ASSERT_EQ(got.texts.size(), want.texts.size());
        for (std::size_t i = 0; i < want.texts.size(); ++i) {
            EXPECT_EQ(got.texts[i].text, want.texts[i].text);
            EXPECT_EQ(got.texts[i].font.pixelSize(), want.texts[i].font.pixelSize());
            EXPECT_EQ(got.texts[i].font.bold(), want.texts[i].font.bold());
            ExpectNear(got.texts[i].baseline, want.texts[i].baseline);
            EXPECT_NEAR(got.texts[i].width, want.texts[i].width, kHalfPixel);
        }
        ASSERT_EQ(got.rects.size(), want.rects.size());
        for (std::size_t i = 0; i < want.rects.size(); ++i) {
            EXPECT_EQ(got.rects[i].fill, want.rects[i].fill);
            ExpectNear(got.rects[i].rect.topLeft(), want.rects[i].rect.topLeft());
            ExpectNear(got.rects[i].rect.bottomRight(), want.rects[i].rect.bottomRight());
        }
        ASSERT_EQ(got.lines.size(), want.lines.size());
        for (std::size_t i = 0; i < want.lines.size(); ++i) {
            ExpectNear(got.lines[i].p1(), want.lines[i].p1());
            ExpectNear(got.lines[i].p2(), want.lines[i].p2());
        }
        // Outlines are compared by count only.
        ASSERT_EQ(got.outlines.size(), want.outlines.size());
    }
    // The cut text is there, cut.
    const RecordedPage& first = direct.engine.pages.front();
    // Page 1 holds band 0, the first with the long text, so its cut form must be found there and
    // be shorter.
    const auto cut = std::find_if(first.texts.begin(), first.texts.end(), [](const auto& t) {
        return t.text.startsWith(QStringLiteral("ein Text"));
    });
    ASSERT_NE(cut, first.texts.end());
    EXPECT_LT(cut->text.size(), QStringLiteral("ein Text, der viel zu lang für sein Feld ist").size());
}

TEST(ReportTest, PrintAllAsksBeforeTheJobAndACancelPrintsNothing) {
    const QString second;
    Report report(TestLayout(&second));
    report.Open();
    report.PrintBand(1);
    report.EndPage();
    // No printer is set yet, so the job fails without asking anything.
    EXPECT_EQ(report.PrintAll(), PrintResult::Failed); // no printer chosen

    RecordingPrinter printer;
    report.SetPrinter(&printer);
    int asked = 0;
    // The function gets the report's printer and returns false, which cancels the job.
    report.SetBeforePrint([&](QPrinter& p) {
        ++asked;
        EXPECT_EQ(&p, &printer);
        return false;
    });
    EXPECT_EQ(report.PrintAll(), PrintResult::Cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(report.Pages().size(), 1u);
    // The engine's first page stays empty: nothing was drawn, as the job never started.
    EXPECT_TRUE(printer.engine.pages.front().texts.empty());

    // Close drops the kept pages, leaving the list empty.
    report.Close();
    EXPECT_TRUE(report.Pages().empty());
}

} // namespace
} // namespace kw
