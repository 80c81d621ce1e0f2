#pragma once

#include "logbook/core/TripList.h"
#include "logbook/journal/JournalProtocol.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace kw {

// The windows the logbook window opens besides notices. DefaultCompanions gives the program's own;
// an empty function opens nothing.
struct LogbookCompanions {
    // The start picture, non-modal; it closes by itself.
    std::function<void(QWidget* logbook)> showStartInfo;
    // The installation info with the data folder, modal.
    std::function<void(QWidget* logbook, const std::string& dataFolder)> showInstallInfo;
    // Opens the operating help, non-modal, and returns its window. It posts HelpClosed to the logbook
    // window when the user closes it; on CloseHelp it closes and asks the logbook window to close.
    std::function<QWidget*(QWidget* logbook)> showOperatingHelp;
    // The name editor over the vehicle's button; changes the blank-padded Windows-1252 name or not.
    std::function<void(QWidget* logbook, int vehicle, std::array<char, 15>& name)> editVehicleName;
    // The printed logbook of the list through the preview, with what it shows of the change journal.
    std::function<void(QWidget* logbook, const TripList& list, int year, std::string_view name,
                       const JournalPrint& journal)>
        printLogbook;
    // The result of an import that refused rows: the counts and one line per refused row, modal.
    std::function<void(QWidget* logbook, const std::string& summary,
                       const std::vector<std::string>& refusals)>
        showImportResult;
    // The file of an export (save) or an import: its path, empty when the user cancels. `start` is the
    // suggested file of an export, with its folder, or the folder an import starts in.
    std::function<std::string(QWidget* logbook, bool save, const std::string& title, const std::string& start,
                              const std::string& filter)>
        chooseFile;
};

LogbookCompanions DefaultCompanions();

} // namespace kw
