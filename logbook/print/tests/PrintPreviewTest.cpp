#include "logbook/print/PrintPreview.h"

#include "logbook/core/Notice.h"
#include "logbook/print/LogbookReport.h"
#include "logbook/print/tests/LogbookRows.h"
#include "runtime/report/tests/PaintRecorder.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kw {
namespace {

class RecordedNotices final : public NoticePresenter {
public:
    std::vector<Notice> shown;
    bool Show(const Notice& notice) override {
        shown.push_back(notice);
        return true;
    }
};

// A logbook of that many pages of 3-unit rows (77 rows fill a body).
class PreviewTest : public ::testing::Test {
protected:
    void Produce(int pages) {
        const int rows = pages == 1 ? 10 : 77 * (pages - 1) + 20;
        logbook.Produce(test::Trips(rows, [](int) { return false; }), 2014, "Firmenwagen    ");
        ASSERT_EQ(int(logbook.report().Pages().size()), pages);
    }
    template <typename T = QWidget> T* Control(PrintPreview& preview, const char* name) {
        T* control = preview.findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    LogbookReport logbook;
    RecordedNotices notices_;
};

struct PagingCase {
    const char* name;
    int pages;
    const char* steps; // n/p: the buttons; N/P: PgDn/PgUp to the window; D/U: PgDn/PgUp to a focused button
    std::vector<int> expected; // the page shown after each step
};

class PreviewPagingTest : public PreviewTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PreviewPagingTest, PagingStaysWithinTheReport) {
    const PagingCase& c = GetParam();
    Produce(c.pages);
    PrintPreview preview(logbook.report(), nullptr, notices_);
    preview.show();
    EXPECT_EQ(preview.CurrentPage(), 1);
    auto* previous = Control<QPushButton>(preview, "PreviousPage");
    auto* next = Control<QPushButton>(preview, "NextPage");
    auto* cancel = Control<QPushButton>(preview, "Cancel");
    ASSERT_TRUE(previous && next && cancel);
    for (std::size_t i = 0; c.steps[i] != '\0'; ++i) {
        switch (c.steps[i]) {
        case 'n':
            QTest::mouseClick(next, Qt::LeftButton);
            break;
        case 'p':
            QTest::mouseClick(previous, Qt::LeftButton);
            break;
        case 'N':
            QTest::keyClick(&preview, Qt::Key_PageDown);
            break;
        case 'P':
            QTest::keyClick(&preview, Qt::Key_PageUp);
            break;
        case 'D':
            QTest::keyClick(cancel, Qt::Key_PageDown);
            break;
        case 'U':
            QTest::keyClick(cancel, Qt::Key_PageUp);
            break;
        }
        EXPECT_EQ(preview.CurrentPage(), c.expected.at(i)) << "after step " << i + 1;
    }
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(int(logbook.report().Pages().size()), c.pages);
}

INSTANTIATE_TEST_SUITE_P(Paging, PreviewPagingTest,
                         ::testing::Values(PagingCase{"OnePage", 1, "npNPDU", {1, 1, 1, 1, 1, 1}},
                                           PagingCase{"Buttons", 3, "pnnnpp p", {1, 2, 3, 3, 2, 1, 1, 1}},
                                           PagingCase{"Keys", 3, "PNNNPPP", {1, 2, 3, 3, 2, 1, 1}},
                                           PagingCase{"KeysOnAButton", 3, "DDDUUU", {2, 3, 3, 2, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, ClickOnThePageTogglesTheZoomAndTwoClicksRestoreTheWindow) {
    Produce(3);
    PrintPreview preview(logbook.report(), nullptr, notices_);
    preview.show();
    const DialogUnits& du = preview.Units();
    auto* area = Control(preview, "ZoomArea");
    auto* sheet = Control(preview, "Sheet");
    auto* image = Control<QScrollArea>(preview, "PageImage");
    auto* previous = Control(preview, "PreviousPage");
    auto* next = Control(preview, "NextPage");
    auto* print = Control(preview, "PrintPages");
    auto* cancel = Control(preview, "Cancel");
    ASSERT_TRUE(area && sheet && image && previous && next && print && cancel);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPointF offCentre = QRectF(preview.frameGeometry()).center() - QRectF(screen).center();
    EXPECT_LE(std::abs(offCentre.x()), 2);
    EXPECT_LE(std::abs(offCentre.y()), 2);
    const QPoint start = preview.pos();
    const auto expectNormal = [&] {
        EXPECT_FALSE(preview.IsZoomed());
        EXPECT_EQ(preview.size(), du.ToPixels(QSize(280, 334)));
        EXPECT_EQ(preview.pos(), start);
        EXPECT_EQ(area->geometry(), du.ToPixels(QRect(7, 7, 210, 297)));
        EXPECT_EQ(sheet->geometry(), du.ToPixels(QRect(7, 7, 212, 299)));
        EXPECT_EQ(image->geometry(), du.ToPixels(QRect(8, 8, 210, 297)));
        EXPECT_EQ(image->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(previous->geometry(), du.ToPixels(QRect(226, 100, 34, 12)));
        EXPECT_EQ(next->geometry(), du.ToPixels(QRect(226, 120, 34, 12)));
        EXPECT_EQ(print->geometry(), du.ToPixels(QRect(226, 160, 24, 20)));
        EXPECT_EQ(cancel->geometry(), du.ToPixels(QRect(226, 200, 35, 20)));
        // The whole page fits into the control.
        EXPECT_LE(image->widget()->height(), image->height());
    };
    const auto expectZoomed = [&] {
        EXPECT_TRUE(preview.IsZoomed());
        EXPECT_EQ(preview.size(), du.ToPixels(QSize(490, 334)));
        EXPECT_EQ(preview.pos(), start - QPoint(du.XToPixels(125), 0));
        EXPECT_EQ(area->geometry(), du.ToPixels(QRect(7, 7, 412, 297)));
        EXPECT_EQ(sheet->geometry(), du.ToPixels(QRect(7, 7, 422, 299)));
        EXPECT_EQ(image->geometry(), du.ToPixels(QRect(8, 8, 420, 297)));
        EXPECT_EQ(image->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(previous->geometry(), du.ToPixels(QRect(436, 100, 34, 12)));
        EXPECT_EQ(next->geometry(), du.ToPixels(QRect(436, 120, 34, 12)));
        EXPECT_EQ(print->geometry(), du.ToPixels(QRect(436, 160, 24, 20)));
        EXPECT_EQ(cancel->geometry(), du.ToPixels(QRect(436, 200, 35, 20)));
        // The page is drawn larger than the control and scrolls.
        EXPECT_GT(image->widget()->height(), image->height());
        EXPECT_GT(image->verticalScrollBar()->maximum(), 0);
    };

    expectNormal();
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(20, 20));
    expectZoomed();
    QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.CurrentPage(), 2);
    expectZoomed();
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(20, 20));
    expectNormal();
}

struct PrintCase {
    const char* name;
    bool altD; // else the print button
};

class PreviewPrintTest : public PreviewTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PreviewPrintTest, PrintingFromPageFiveOfSevenPrintsAllPagesInOrder) {
    Produce(7);
    test::RecordingPrinter printer;
    logbook.report().SetPrinter(&printer);
    PrintPreview preview(logbook.report(), nullptr, notices_);
    preview.show();
    for (int i = 0; i < 4; ++i) {
        preview.NextPage();
    }
    ASSERT_EQ(preview.CurrentPage(), 5);
    if (GetParam().altD) {
        QTest::keyClick(&preview, Qt::Key_D, Qt::AltModifier);
    } else {
        QTest::mouseClick(Control<QPushButton>(preview, "PrintPages"), Qt::LeftButton);
    }

    EXPECT_TRUE(preview.PrintedFlag());
    EXPECT_EQ(preview.result(), QDialog::Accepted);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_TRUE(logbook.report().Pages().empty());
    EXPECT_EQ(printer.docName(), QStringLiteral("Mein Kilometer-Wart"));
    ASSERT_EQ(printer.engine.pages.size(), 7u);
    for (std::size_t p = 0; p < 7; ++p) {
        const auto& page = printer.engine.pages[p];
        // The page number follows "Seite" in the header.
        const auto* seite = page.Find(QStringLiteral("Seite"));
        ASSERT_NE(seite, nullptr);
        const test::RecordedText* number = nullptr;
        for (const auto& text : page.texts) {
            if (text.baseline.y() == seite->baseline.y() && text.baseline.x() > seite->baseline.x()) {
                number = &text;
            }
        }
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->text, QString::number(p + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Print, PreviewPrintTest,
                         ::testing::Values(PrintCase{"Button", false}, PrintCase{"AltD", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CancelCase {
    const char* name;
    int way; // 0: "Abbruch", 1: the close box, 2: Esc
};

class PreviewCancelTest : public PreviewTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(PreviewCancelTest, LeavingWithoutPrintPrintsNothing) {
    Produce(3);
    test::RecordingPrinter printer;
    logbook.report().SetPrinter(&printer);
    PrintPreview preview(logbook.report(), nullptr, notices_);
    preview.show();
    auto* cancel = Control<QPushButton>(preview, "Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Abbruch"));
    switch (GetParam().way) {
    case 0:
        QTest::mouseClick(cancel, Qt::LeftButton);
        break;
    case 1:
        preview.close();
        break;
    case 2:
        QTest::keyClick(&preview, Qt::Key_Escape);
        break;
    }
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(preview.PrintedFlag());
    EXPECT_EQ(logbook.report().Pages().size(), 3u);
    logbook.report().Close();
    EXPECT_TRUE(logbook.report().Pages().empty());
    ASSERT_EQ(printer.engine.pages.size(), 1u);
    EXPECT_TRUE(printer.engine.pages[0].texts.empty());
}

INSTANTIATE_TEST_SUITE_P(Cancel, PreviewCancelTest,
                         ::testing::Values(CancelCase{"Abbruch", 0}, CancelCase{"CloseBox", 1},
                                           CancelCase{"Escape", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, FailedPrintIsToldAndKeepsEveryPage) {
    Produce(2);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("fehlt/Fahrtenbuch 2014.pdf")));
    logbook.report().SetPrinter(&printer);
    RecordedNotices notices;
    PrintPreview preview(logbook.report(), nullptr, notices);
    preview.show();
    preview.NextPage();
    preview.PrintAllPages();

    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.shown[0].a, "Die PDF-Datei konnte nicht geschrieben werden:");
    EXPECT_EQ(notices.shown[0].b, "Fahrtenbuch 2014.pdf");
    EXPECT_TRUE(preview.isVisible());
    EXPECT_FALSE(preview.PrintedFlag());
    EXPECT_EQ(preview.CurrentPage(), 2);
    EXPECT_EQ(logbook.report().Pages().size(), 2u);
    // The next attempt asks for a file again.
    EXPECT_TRUE(printer.outputFileName().isEmpty());
}

} // namespace
} // namespace kw
