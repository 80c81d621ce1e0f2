#include "logbook/core/window/LogbookCompanions.h"

#include "logbook/core/window/LogbookDataExchange.h"
#include "logbook/print/PrintLogbook.h"
#include "logbook/windows/InstallInfoWindow.h"
#include "logbook/windows/NoticeWindow.h"
#include "logbook/windows/OperatingHelpWindow.h"
#include "logbook/windows/StartInfoWindow.h"
#include "logbook/windows/VehicleNameEditor.h"
#include "runtime/report/PrinterChoice.h"

#include <QString>

namespace kw {

LogbookCompanions DefaultCompanions() {
    LogbookCompanions companions;
    companions.showStartInfo = [](QWidget*) { ShowStartInfo(); };
    companions.showInstallInfo = [](QWidget* logbook, const std::string& dataFolder) {
        ShowInstallInfo(logbook, QString::fromStdString(dataFolder));
    };
    companions.showOperatingHelp = [](QWidget* logbook) -> QWidget* { return ShowOperatingHelp(logbook); };
    companions.editVehicleName = [](QWidget* logbook, int vehicle, std::array<char, 15>& name) {
        EditVehicleName(logbook, vehicle, name);
    };
    companions.printLogbook = [](QWidget* logbook, const TripList& list, int year, std::string_view name,
                                 const JournalPrint& journal) {
        NoticeWindowPresenter notices(logbook);
        PrintLogbook(logbook, list, year, name, PrintersInstalled(), notices, &journal);
    };
    companions.chooseFile = ChooseFileWithDialog;
    return companions;
}

} // namespace kw
