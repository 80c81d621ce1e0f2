#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace kw {

struct PrinterChoiceTexts {
    QString printerDialogTitle;
    QString pdfDialogTitle;
    QString pdfFilter;
    QString pdfDefaultName; // file name only; the folder is the user's documents folder
};

bool PrintersInstalled();

// The standard printer choice. Where no printer is installed the printer writes a PDF file, and the user
// is asked for that file instead. The answer is not examined: after a cancel the printer stays as it was
// (a PDF printer then has no file yet, see EnsurePrinterOutput).
void ChoosePrinter(QWidget* parent, QPrinter& printer, bool printersInstalled,
                   const PrinterChoiceTexts& texts);

// Asks for the file of a PDF printer that has none yet. False when the user cancels.
bool EnsurePrinterOutput(QWidget* parent, QPrinter& printer, const PrinterChoiceTexts& texts);

} // namespace kw
