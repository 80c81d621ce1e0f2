#include "runtime/report/PrinterChoice.h"

#include "runtime/window/UserFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace kw {

namespace {

bool AskPdfFile(QWidget* parent, QPrinter& printer, const PrinterChoiceTexts& texts) {
    QString start = printer.outputFileName();
    if (start.isEmpty()) {
        start = QDir(DocumentsFolder()).filePath(texts.pdfDefaultName);
    }
    QFileDialog dialog(parent, texts.pdfDialogTitle, start, texts.pdfFilter);
    dialog.setObjectName(QStringLiteral("PdfFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dialog.selectedFiles().constFirst());
    return true;
}

} // namespace

bool PrintersInstalled() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void ChoosePrinter(QWidget* parent, QPrinter& printer, bool printersInstalled,
                   const PrinterChoiceTexts& texts) {
    if (!printersInstalled) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        AskPdfFile(parent, printer, texts);
        return;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrinterDialog"));
    dialog.setWindowTitle(texts.printerDialogTitle);
    dialog.exec();
}

bool EnsurePrinterOutput(QWidget* parent, QPrinter& printer, const PrinterChoiceTexts& texts) {
    if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        return true;
    }
    return AskPdfFile(parent, printer, texts);
}

} // namespace kw
