#pragma once

#include "logbook/core/Parameters.h"
#include "logbook/core/TripList.h"
#include "logbook/core/TripRecord.h"
#include "logbook/core/TripSuggestions.h"
#include "logbook/window/LogbookCompanions.h"
#include "logbook/window/LogbookLayout.h"
#include "runtime/window/DialogUnits.h"

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kw {

class Keyboard;
class TripFile;
struct Notice;
struct TripImportResult;

// What the logbook window works on; the caller owns all of it and keeps it alive.
struct LogbookSetup {
    TripFile* tripFile = nullptr;
    Parameters* parameters = nullptr;
    ParameterKeeper parameterFile; // Para.dat with its folder, after the read pass
    std::string dataFolder;        // shown by the installation info
    int year = 0;                  // ChosenYear and ListedYear at the start
    Keyboard* keyboard = nullptr;
    LogbookCompanions companions = DefaultCompanions();
    // Ends the program at once (exit code 0) when Para.dat has turned into a file that is not ours.
    std::function<void()> endProgram;
    // A trip taken out when the program last ended that could not go back: the entry fields hold it.
    std::optional<TakenOutTrip> takenOut;
};

// The main window: the year's list of the chosen vehicle with its sums, the entry fields of a new or
// changed trip, and the way to every other function.
class WinFahrtenbuch final : public QMainWindow {
    Q_OBJECT
public:
    explicit WinFahrtenbuch(LogbookSetup setup, QWidget* parent = nullptr);
    ~WinFahrtenbuch() override;

    const LogbookControls& Controls() const { return c_; }
    const DialogUnits& Units() const { return units_; }
    const TripRecord& EntryRecord() const { return entry_; }
    const TripList& List() const { return list_; }
    int ListedYear() const { return listedYear_; }
    int CurrentVehicle() const { return params_.CurrentVehicle; }
    // The running operating-help window, nullptr when none runs.
    QWidget* HelpThread() const { return helpThread_; }

    void SwitchVehicleOrYear(QWidget* control);
    void ClearEntry();
    void TakeOutTrip();
    void ArrangeBottomRow();
    void RefreshVehicleCaptions();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Opened();
    void FirstShown();
    void Quit();
    void ShowInfo();
    void StartOperatingHelp();
    void HelpClosed();
    void Print();
    // The menu's exchange commands (LogbookDataExchange.cpp).
    void SavePdf();
    void ExportCsv();
    void ImportCsv();
    // stopped: the user stopped the import, which then stored nothing.
    TripImportResult ImportWithProgress(const std::string& path, bool& stopped);
    void ShowImportResult(const TripImportResult& result, bool stopped);
    bool EntryAllowsExchange();
    std::string ChooseExchangeFile(bool save, const std::string& title, const char* extension,
                                   const char* filter);
    // The vehicle's name as UTF-8 without trailing blanks; empty when it has none.
    std::string VehicleName(int vehicle) const;
    void TakeOver();
    void AcceptDateField();
    void AcceptOtherField();
    void FocusChanged(QWidget* now);

    void FillList();
    void ShowList();
    // The start-km hint for the typed date: one search on the date key, never a reading of all trips.
    void HintStartKm();
    void ShowSums();
    void MarkCurrentVehicle();
    void SetButtons(bool takeOver, bool clear);
    void FocusDate();
    // Selects the trip's row, or the last row when the list does not show it.
    void SelectTrip(const TripRecord& trip);
    bool Save();
    void EndProgram();
    bool ShowMessage(const Notice& notice);
    // What the printout shows of the journal, checked; says so when the check fails.
    JournalPrint CheckedJournalPrint();
    // Asks before a close would throw away what the entry fields hold; true to go on closing.
    bool MayDiscardEntry();

    LogbookSetup setup_;
    TripFile& file_;
    Parameters& params_;
    DialogUnits units_;
    LogbookControls c_;
    TripRecord entry_{};
    TripList list_;
    // What the vehicle's stored trips offer for the next one, and the suggestions the text fields offer.
    SuggestionKeeper suggestions_;
    const TripSuggestions* offered_ = nullptr;
    // The texts of offered_ wait for the window's first picture: nobody types before it.
    bool firstShown_ = false;
    int listedYear_;
    // The trip as it was stored before TakeOutTrip took it into the entry fields, and the journal
    // entry of its take-out.
    std::optional<TripRecord> takenOut_;
    std::int64_t takeOut_ = 0;
    QPointer<QWidget> helpThread_;
    // The folder of the file last chosen for an export or import in this run; empty before.
    QString exchangeFolder_;
    QMetaObject::Connection focusConnection_;
    // How the focus last left the date field.
    Qt::FocusReason dateLeftBy_ = Qt::OtherFocusReason;
    bool opened_ = false;
    bool quitting_ = false;
};

} // namespace kw
