/*
 * Checks ChoosePrinter and EnsurePrinterOutput by answering their modal dialogs from a timer. Each
 * test queues its answer with AnswerNextModal before the call that opens the dialog, because that
 * call blocks in the dialog's own event loop until it is answered. With false as third argument
 * the user is offered a PDF file dialog whose answer sets the printer's output file, and a
 * cancelled choice is asked again by EnsurePrinterOutput. With true a print dialog appears, and
 * cancelling it leaves the printer's earlier output as it was.
 */
#include "runtime/report/PrinterChoice.h"

#include "runtime/report/tests/ModalAnswer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kw {
namespace {

// The dialog texts; the tests compare the dialogs' titles and the proposed file name with members
// of this set.
const PrinterChoiceTexts kTexts{QStringLiteral("Drucker auswählen"),
                                QStringLiteral("Als PDF-Datei speichern"),
                                QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("Bericht 2014.pdf")};

TEST(PrinterChoiceTest, WithoutPrinterTheUserChoosesAPdfFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Mein Bericht.pdf"));
    QString title;
    QString proposed;
    test::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        // value(0) gives an empty string when nothing is selected, so a missing proposal shows as
        // a failed comparison below rather than a crash.
        proposed = dialog->selectedFiles().value(0);
        // Typed into the name field: selectFile() of another folder settles only once its listing loaded.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    // A default printer; with false as third argument no print dialog is expected, only the file
    // dialog answered above.
    QPrinter printer;
    ChoosePrinter(nullptr, printer, false, kTexts);
    EXPECT_EQ(title, kTexts.pdfDialogTitle);
    EXPECT_EQ(QFileInfo(proposed).fileName(), kTexts.pdfDefaultName);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), path);
    EXPECT_TRUE(EnsurePrinterOutput(nullptr, printer, kTexts)); // has its file: no question
}

TEST(PrinterChoiceTest, CancelledPdfChoiceIsAskedAgainBeforePrinting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer;
    // Rejecting leaves the printer switched to PDF but without a file name, the state
    // EnsurePrinterOutput has to catch.
    test::AnswerNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    ChoosePrinter(nullptr, printer, false, kTexts);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_TRUE(printer.outputFileName().isEmpty());

    test::AnswerNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    // A second rejection: the job would have no output file, so the answer is false.
    EXPECT_FALSE(EnsurePrinterOutput(nullptr, printer, kTexts));

    const QString path = dir.filePath(QStringLiteral("spaet.pdf"));
    test::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        // Typed into the name field: selectFile() of another folder settles only once its listing loaded.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    // Accepted this time: the name typed into the dialog becomes the printer's output file.
    EXPECT_TRUE(EnsurePrinterOutput(nullptr, printer, kTexts));
    EXPECT_EQ(printer.outputFileName(), path);
}

TEST(PrinterChoiceTest, PrinterDialogIsTitledAndACancelKeepsThePrinter) {
    QPrinter printer;
    // An output chosen earlier, so the test can see that a cancelled print dialog leaves it
    // untouched.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::temp().filePath(QStringLiteral("vorher.pdf")));
    QString title;
    test::AnswerNextModal<QPrintDialog>([&](QPrintDialog* dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    ChoosePrinter(nullptr, printer, true, kTexts);
    EXPECT_EQ(title, kTexts.printerDialogTitle);
    EXPECT_EQ(printer.outputFileName(), QDir::temp().filePath(QStringLiteral("vorher.pdf")));
}

} // namespace
} // namespace kw
