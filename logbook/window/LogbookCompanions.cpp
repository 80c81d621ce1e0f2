#include "logbook/window/LogbookCompanions.h"

#include "logbook/dialogs/ImportResultWindow.h"
#include "logbook/dialogs/InstallInfoWindow.h"
#include "logbook/dialogs/NoticeWindow.h"
#include "logbook/dialogs/OperatingHelpWindow.h"
#include "logbook/dialogs/StartInfoWindow.h"
#include "logbook/dialogs/VehicleNameEditor.h"
#include "logbook/print/PrintLogbook.h"
#include "logbook/window/LogbookDataExchange.h"
#include "runtime/report/PrinterChoice.h"

#include <QString>
#include <QStringList>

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
    companions.showImportResult = [](QWidget* logbook, const std::string& summary,
                                     const std::vector<std::string>& refusals) {
        QStringList lines;
        for (const std::string& line : refusals) {
            lines << QString::fromStdString(line);
        }
        ShowImportResult(logbook, QString::fromStdString(summary), lines);
    };
    companions.chooseFile = ChooseFileWithDialog;
    return companions;
}

} // namespace kw
