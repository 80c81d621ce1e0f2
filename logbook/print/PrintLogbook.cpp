#include "logbook/print/PrintLogbook.h"

#include "logbook/core/Utf8Text.h"
#include "logbook/print/LogbookReport.h"
#include "logbook/print/PrintPreview.h"
#include "runtime/report/PrinterChoice.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QPrinter>

namespace kw {

namespace {

PrinterChoiceTexts ChoiceTexts(int year) {
    return PrinterChoiceTexts{
        QStringLiteral("Drucker auswählen"), QStringLiteral("Fahrtenbuch als PDF-Datei speichern"),
        QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("Fahrtenbuch %1.pdf").arg(year)};
}

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

bool PrintLogbook(QWidget* parent, const TripList& list, int year, std::string_view vehicleName15,
                  bool printersInstalled, NoticePresenter& notices, const JournalPrint* journal) {
    LogbookReport logbook;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    const PrinterChoiceTexts texts = ChoiceTexts(year);
    ChoosePrinter(parent, printer, printersInstalled, texts);
    {
        WaitCursor wait;
        logbook.Produce(list, year, vehicleName15, journal);
    }
    Report& report = logbook.report();
    report.SetPrinter(&printer);
    report.SetBeforePrint(
        [parent, texts](QPrinter& chosen) { return EnsurePrinterOutput(parent, chosen, texts); });
    const bool printed = ShowPrintPreview(parent, report, notices);
    report.Close();
    return printed;
}

std::string WriteLogbookPdf(const QString& path, const TripList& list, int year,
                            std::string_view vehicleName15, const JournalPrint* journal) {
    LogbookReport logbook;
    // Without a preview the pages need no page images: they go straight into the file.
    if (WritePdfFile(path, QStringLiteral("Mein Kilometer-Wart"), [&](QPdfWriter& writer) {
            return logbook.ProduceOnto(writer, list, year, vehicleName15, journal);
        })) {
        return {};
    }
    return "Die Datei \"" + VisibleControls(path.toStdString()) + "\" kann nicht geschrieben werden.";
}

} // namespace kw
