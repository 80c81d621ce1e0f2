#include "logbook/App.h"

#include "logbook/core/Parameters.h"
#include "logbook/core/Startup.h"
#include "logbook/dialogs/NoticeWindow.h"
#include "logbook/uninstall/window/WinUninstall.h"
#include "logbook/window/LogbookWindow.h"
#include "runtime/os/Os.h"
#include "runtime/window/Keyboard.h"

#include <QApplication>

namespace kw {
namespace {

// The logbook window runs here, with the open trip file and the parameters, until the user closes it.
void RunLogbookWindow(StartupResult& start, Parameters& parameters, const ParameterKeeper& parameterFile) {
    Keyboard keyboard;
    keyboard.Install(qApp);
    LogbookSetup setup;
    setup.tripFile = start.tripFile.get();
    setup.parameters = &parameters;
    setup.parameterFile = parameterFile;
    setup.dataFolder = start.paths.dataFolder;
    setup.year = start.ChosenYear;
    setup.keyboard = &keyboard;
    setup.takenOut = start.takenOut;
    WinFahrtenbuch window(std::move(setup));
    window.show();
    // Returns once the logbook window and the help and start windows have all closed.
    QApplication::exec();
}

} // namespace

int RunProgram() {
    const auto system = os::CreateSystemOs();
    NoticeWindowPresenter notices;
    StartupResult start = StartLogbook(*system, notices);
    if (start.outcome == StartupOutcome::Uninstall) {
        return RunUninstall(*system, start.commandTail);
    }
    if (start.outcome != StartupOutcome::Run) {
        return 0;
    }
    Parameters parameters;
    ParameterKeeper parameterFile(start.paths.parameterFileName);
    if (!parameterFile.Read(parameters, notices)) {
        start.tripFile->Close();
        return 0;
    }
    RunLogbookWindow(start, parameters, parameterFile);
    start.tripFile->Close();
    return 0;
}

} // namespace kw
