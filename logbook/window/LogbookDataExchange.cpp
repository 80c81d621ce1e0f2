// The logbook window's menu commands that take the year's list out of the program or bring trips in:
// the printed logbook as PDF, the list as CSV, and the import of a CSV file.
#include "logbook/window/LogbookDataExchange.h"

#include "logbook/core/EntryRules.h"
#include "logbook/core/FixedText.h"
#include "logbook/exchange/CsvFile.h"
#include "logbook/exchange/CsvTripListExport.h"
#include "logbook/exchange/TripImport.h"
#include "logbook/journal/TripFile.h"
#include "logbook/print/PrintLogbook.h"
#include "logbook/window/LogbookWindow.h"
#include "runtime/window/UserEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressDialog>
#include <QString>
#include <algorithm>

namespace kw {
namespace {

constexpr char kCsvFilter[] = "CSV-Dateien (*.csv);;Alle Dateien (*)";
// A long import shows its progress after this long, and lets the window's events through this often.
constexpr int kProgressDelayMs = 400;
constexpr int kEventIntervalMs = 40;

} // namespace

std::string ChooseFileWithDialog(QWidget* parent, bool save, const std::string& title,
                                 const std::string& suggestedName, const std::string& filter) {
    const QString caption = QString::fromStdString(title);
    const QString filters = QString::fromStdString(filter);
    const QString path =
        save ? QFileDialog::getSaveFileName(parent, caption, QString::fromStdString(suggestedName), filters)
             : QFileDialog::getOpenFileName(parent, caption, QString(), filters);
    return path.toStdString();
}

bool WinFahrtenbuch::EntryAllowsExchange() {
    c_.entry.Read(entry_);
    if (IsEntryEmpty(entry_)) {
        return true;
    }
    ShowMessage(MiddleNotice("Zum Wechsel müssen die Datensatz-Eingabefelder leer sein.",
                             "Bitte die Eingabefelder entweder löschen oder bestätigen."));
    FocusDate();
    return false;
}

std::string WinFahrtenbuch::ChooseExchangeFile(bool save, const char* title, const char* extension,
                                               const char* filter) {
    if (!setup_.companions.chooseFile) {
        return {};
    }
    const std::string suggested = "Fahrtenbuch " + std::to_string(listedYear_) + extension;
    return setup_.companions.chooseFile(this, save, title, suggested, filter);
}

JournalPrint WinFahrtenbuch::CheckedJournalPrint() {
    JournalPrint journal;
    ReadJournalPrint(file_.Journal(), params_.CurrentVehicle, listedYear_, journal);
    if (journal.present && !journal.covered) {
        ShowMessage(WrappedNotice(std::string(kUncoveredPrint) + ". " + journal.verdict));
    }
    return journal;
}

void WinFahrtenbuch::SavePdf() {
    if (!EntryAllowsExchange()) {
        return;
    }
    const std::string path = ChooseExchangeFile(true, "Als PDF speichern", ".pdf", "PDF-Dateien (*.pdf)");
    if (!path.empty()) {
        const auto& name = params_.VehicleName[static_cast<std::size_t>(params_.CurrentVehicle - 1)];
        const JournalPrint journal = CheckedJournalPrint();
        const std::string error = WriteFileThroughPart(path, [&](const std::string& part) {
            return WriteLogbookPdf(QString::fromStdString(part), list_, listedYear_,
                                   std::string_view(name.data(), name.size()), &journal);
        });
        if (!error.empty()) {
            ShowMessage(WrappedNotice(error));
        }
    }
    FocusDate();
}

void WinFahrtenbuch::ExportCsv() {
    if (!EntryAllowsExchange()) {
        return;
    }
    const std::string path = ChooseExchangeFile(true, "CSV exportieren", ".csv", kCsvFilter);
    if (!path.empty()) {
        if (const std::string error = WriteTripListCsvFile(path, list_); !error.empty()) {
            ShowMessage(WrappedNotice(error));
        }
    }
    FocusDate();
}

TripImportResult WinFahrtenbuch::ImportWithProgress(const std::string& path) {
    std::string bytes;
    if (std::string error = ReadCsvFile(path, bytes); !error.empty()) {
        return ImportTripsFromFile(file_, params_.CurrentVehicle, path); // words the failure as ever
    }
    const auto lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    // Shown only when the import takes a while; it stays responsive and can stop the import, which
    // then stores nothing.
    QProgressDialog progress(QStringLiteral("Die Fahrten werden importiert …"), QStringLiteral("Abbrechen"),
                             0, lines, this);
    progress.setObjectName(QStringLiteral("importProgress"));
    progress.setWindowTitle(QStringLiteral("CSV importieren"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelayMs);
    progress.setAutoReset(false);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    bool firstRow = true; // events get through at once, so a stop is possible from the start
    return ImportTrips(file_, params_.CurrentVehicle, bytes, [&](int line) {
        if (firstRow || sinceEvents.elapsed() >= kEventIntervalMs) {
            firstRow = false;
            progress.setValue(std::min(line, lines));
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !progress.wasCanceled();
    });
}

void WinFahrtenbuch::ImportCsv() {
    if (!EntryAllowsExchange()) {
        return;
    }
    const std::string path = ChooseExchangeFile(false, "CSV importieren", ".csv", kCsvFilter);
    if (path.empty()) {
        FocusDate();
        return;
    }
    const TripImportResult result = ImportWithProgress(path);
    FillList();
    ShowList();
    ShowMessage(ImportSummaryNotice(result));
    PostUserEvent(this, UserEvent::ListRefreshed);
}

} // namespace kw
