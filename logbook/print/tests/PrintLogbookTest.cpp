#include "logbook/print/PrintLogbook.h"

#include "logbook/core/Notice.h"
#include "logbook/print/PrintPreview.h"
#include "logbook/print/tests/LogbookRows.h"
#include "runtime/report/tests/ModalAnswer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kw {
namespace {

using test::AnswerNextModal;

class NoNotices final : public NoticePresenter {
public:
    int shown = 0;
    bool Show(const Notice&) override {
        ++shown;
        return true;
    }
};

QByteArray PdfText(const QString& text) {
    QByteArray bytes("\xfe\xff");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

// Seven pages of 3-unit rows.
const TripList& SevenPages() {
    static const TripList list = test::Trips(77 * 6 + 20, [](int) { return false; });
    return list;
}

void AcceptFile(QFileDialog* dialog, const QString& path) {
    // Typed into the name field: selectFile() of another folder settles only once its listing loaded.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    static_cast<QDialog*>(dialog)->accept();
}

void Click(PrintPreview* preview, const char* button) {
    auto* found = preview->findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(found, nullptr) << button;
    QTest::mouseClick(found, Qt::LeftButton);
}

class PrintLogbookTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    NoNotices notices;
};

TEST_F(PrintLogbookTest, WithoutPrinterTheLogbookGoesIntoTheChosenPdfFile) {
    const QString path = Path("Fahrtenbuch Firmenwagen.pdf");
    QString title;
    QString proposed;
    AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        AcceptFile(dialog, path);
    });
    int pagesShown = 0;
    AnswerNextModal<PrintPreview>([&](PrintPreview* preview) {
        pagesShown = preview->PageCount();
        for (int i = 0; i < 4; ++i) {
            Click(preview, "NextPage");
        }
        Click(preview, "PrintPages");
    });

    EXPECT_TRUE(PrintLogbook(nullptr, SevenPages(), 2014, "Firmenwagen    ", false, notices));
    EXPECT_EQ(title, QStringLiteral("Fahrtenbuch als PDF-Datei speichern"));
    EXPECT_EQ(proposed, QStringLiteral("Fahrtenbuch 2014.pdf"));
    EXPECT_EQ(pagesShown, 7);
    EXPECT_EQ(test::CountPdfPages(path), 7);
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().contains("/Title (" + PdfText(QStringLiteral("Mein Kilometer-Wart")) + ")"));
    EXPECT_EQ(notices.shown, 0);
}

TEST_F(PrintLogbookTest, CancelledFileChoiceStillOpensThePreviewAndPrintAsksAgain) {
    const QString path = Path("spaeter.pdf");
    AnswerNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    AnswerNextModal<PrintPreview>([&](PrintPreview* preview) {
        // First the question is cancelled again: nothing printed, the preview stays.
        AnswerNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        Click(preview, "PrintPages");
        EXPECT_TRUE(preview->isVisible());
        EXPECT_EQ(preview->PageCount(), 1);
        AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) { AcceptFile(dialog, path); });
        Click(preview, "PrintPages");
    });

    EXPECT_TRUE(PrintLogbook(nullptr, TripList{}, 2014, "", false, notices));
    EXPECT_EQ(test::CountPdfPages(path), 1);
}

TEST_F(PrintLogbookTest, AbbruchWritesNothing) {
    AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) { AcceptFile(dialog, Path("nie.pdf")); });
    AnswerNextModal<PrintPreview>([](PrintPreview* preview) { Click(preview, "Cancel"); });

    EXPECT_FALSE(PrintLogbook(nullptr, SevenPages(), 2014, "Firmenwagen    ", false, notices));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(PrintLogbookTest, PrinterChoiceIsTitledAndItsCancelStillOpensThePreview) {
    QString title;
    AnswerNextModal<QPrintDialog>([&](QPrintDialog* dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    bool previewShown = false;
    AnswerNextModal<PrintPreview>([&](PrintPreview* preview) {
        previewShown = true;
        Click(preview, "Cancel");
    });

    EXPECT_FALSE(PrintLogbook(nullptr, SevenPages(), 2014, "Firmenwagen    ", true, notices));
    EXPECT_EQ(title, QStringLiteral("Drucker auswählen"));
    EXPECT_TRUE(previewShown);
}

TEST_F(PrintLogbookTest, PdfWithoutAnyWindow) {
    const struct {
        const TripList* list;
        int pages;
    } cases[] = {{&SevenPages(), 7}, {nullptr, 1}};
    int n = 0;
    for (const auto& c : cases) {
        const QString path = Path(("Fahrtenbuch " + std::to_string(++n) + ".pdf").c_str());
        EXPECT_EQ(WriteLogbookPdf(path, c.list != nullptr ? *c.list : TripList{}, 2014, "Firmenwagen    "),
                  "");
        EXPECT_EQ(test::CountPdfPages(path), c.pages);
    }
    EXPECT_EQ(WriteLogbookPdf(Path("fehlt/Fahrtenbuch.pdf"), SevenPages(), 2014, "Firmenwagen    "),
              "Die Datei \"" + Path("fehlt/Fahrtenbuch.pdf").toStdString() +
                  "\" kann nicht geschrieben werden.");
    EXPECT_FALSE(QFileInfo::exists(Path("fehlt/Fahrtenbuch.pdf")));
}

} // namespace
} // namespace kw
