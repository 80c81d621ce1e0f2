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
#include "runtime/window/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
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
                                 const std::string& start, const std::string& filter) {
    const QString caption = QString::fromStdString(title);
    const QString filters = QString::fromStdString(filter);
    const QString from = QString::fromStdString(start);
    const QString path = save ? QFileDialog::getSaveFileName(parent, caption, from, filters)
                              : QFileDialog::getOpenFileName(parent, caption, from, filters);
    return path.toStdString();
}

std::string FileNamePart(std::string_view name) {
    std::string part(name);
    for (char& c : part) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) {
            c = '-';
        }
    }
    // Windows drops dots and blanks at the end of a file name.
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) {
        part.pop_back();
    }
    return part;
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

std::string WinFahrtenbuch::ChooseExchangeFile(bool save, const std::string& title, const char* extension,
                                               const char* filter) {
    if (!setup_.companions.chooseFile) {
        return {};
    }
    // The documents first, then wherever the user went last; never the folder the program runs in.
    const QString folder = exchangeFolder_.isEmpty() ? DocumentsFolder() : exchangeFolder_;
    std::string name = "Fahrtenbuch " + std::to_string(listedYear_);
    if (const std::string vehicle = FileNamePart(VehicleName(params_.CurrentVehicle)); !vehicle.empty()) {
        name += ' ' + vehicle;
    }
    const QString start = save ? QDir(folder).filePath(QString::fromStdString(name + extension)) : folder;
    std::string path = setup_.companions.chooseFile(this, save, title, start.toStdString(), filter);
    if (!path.empty()) {
        exchangeFolder_ = QFileInfo(QString::fromStdString(path)).absolutePath();
    }
    return path;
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
        const std::string error = WriteLogbookPdf(QString::fromStdString(path), list_, listedYear_,
                                                  std::string_view(name.data(), name.size()), &journal);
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

TripImportResult WinFahrtenbuch::ImportWithProgress(const std::string& path, bool& stopped) {
    stopped = false;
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
        // A stop after the last row comes too late: the import goes through.
        stopped = progress.wasCanceled();
        return !stopped;
    });
}

void WinFahrtenbuch::ShowImportResult(const TripImportResult& result, bool stopped) {
    if (stopped) {
        ShowMessage(MiddleNotice("CSV-Import abgebrochen: es wurde keine Fahrt gespeichert."));
        return;
    }
    const Notice summary = ImportSummaryNotice(result);
    if (result.refusals.empty() || !result.error.empty() || !setup_.companions.showImportResult) {
        ShowMessage(summary);
        return;
    }
    // Every refused row with its reason, as the command line lists them.
    std::vector<std::string> refusals;
    refusals.reserve(result.refusals.size());
    for (const TripRefusal& refusal : result.refusals) {
        refusals.push_back(RefusalLine(refusal));
    }
    setup_.companions.showImportResult(this, summary.a, refusals);
}

void WinFahrtenbuch::ImportCsv() {
    if (!EntryAllowsExchange()) {
        return;
    }
    // The caption names the vehicle that receives the trips.
    const std::string name = VehicleName(params_.CurrentVehicle);
    const std::string receiver = name.empty() ? std::to_string(params_.CurrentVehicle) + ". Auto" : name;
    const std::string path = ChooseExchangeFile(false, "CSV importieren für " + receiver, ".csv", kCsvFilter);
    if (path.empty()) {
        FocusDate();
        return;
    }
    bool stopped = false;
    const TripImportResult result = ImportWithProgress(path, stopped);
    FillList();
    ShowList();
    ShowImportResult(result, stopped);
    PostUserEvent(this, UserEvent::ListRefreshed);
}

} // namespace kw
