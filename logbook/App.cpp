#include "logbook/App.h"

#include "logbook/core/Parameters.h"
#include "logbook/core/Startup.h"
#include "logbook/dialogs/NoticeWindow.h"
#include "logbook/journal/JournalProtocol.h"
#include "logbook/journal/TripFile.h"
#include "logbook/uninstall/window/WinUninstall.h"
#include "logbook/window/LogbookWindow.h"
#include "runtime/os/Os.h"
#include "runtime/window/Keyboard.h"
#include "runtime/window/StartMeasure.h"

#include <QApplication>
#include <QTimer>

namespace kw {
namespace {

// How often the window looks whether the check of the whole file has ended.
constexpr int kCheckPollMilliseconds = 100;

// The check that reads every page of the trip file runs once the window shows, so that the start does
// not grow with the file. Writes wait for it; a damaged file ends the program as the start would have
// ended it, with nothing written.
void WatchWholeFileCheck(TripFile& tripFile, NoticePresenter& notices, QWidget& window, QTimer& poll) {
    poll.setInterval(kCheckPollMilliseconds);
    QObject::connect(&poll, &QTimer::timeout, &window, [&tripFile, &notices, &poll] {
        int verdict = 0;
        if (!tripFile.WholeFileCheckDone(verdict)) {
            return;
        }
        poll.stop();
        if (verdict != 0) {
            notices.Show(TripFileCannotOpen(verdict));
            QApplication::exit(0);
        }
    });
    QTimer::singleShot(0, &window, [&tripFile, &poll] {
        tripFile.StartWholeFileCheck();
        poll.start();
    });
}

// The logbook window runs here, with the open trip file and the parameters, until the user closes it.
void RunLogbookWindow(const StartupResult& start, TripFile& tripFile,
                      const std::optional<TakenOutTrip>& takenOut, Parameters& parameters,
                      const ParameterKeeper& parameterFile, NoticePresenter& notices) {
    Keyboard keyboard;
    keyboard.Install(qApp);
    LogbookSetup setup;
    setup.tripFile = &tripFile;
    setup.parameters = &parameters;
    setup.parameterFile = parameterFile;
    setup.dataFolder = start.paths.dataFolder;
    setup.year = start.ChosenYear;
    setup.keyboard = &keyboard;
    setup.takenOut = takenOut;
    WinFahrtenbuch window(std::move(setup));
    window.show();
    QTimer checkPoll;
    WatchWholeFileCheck(tripFile, notices, window, checkPoll);
    EndWhenFirstExposedIfMeasured(window);
    // Returns once the logbook window and the help and start windows have all closed.
    QApplication::exec();
}

} // namespace

int RunProgram() {
    const auto system = os::CreateSystemOs();
    NoticeWindowPresenter notices;
    TripFile tripFile;
    tripFile.SetWholeFileCheck(keyed::WholeFileCheck::Deferred);
    const StartupResult start = StartLogbook(*system, notices, tripFile);
    if (start.outcome == StartupOutcome::Uninstall) {
        return RunUninstall(*system, start.commandTail);
    }
    if (start.outcome != StartupOutcome::Run) {
        return 0;
    }
    // Right after the start, before the parameters: its notices come in that order.
    const std::optional<TakenOutTrip> takenOut = RestoreTakenOutTrips(tripFile, notices);
    Parameters parameters;
    ParameterKeeper parameterFile(start.paths.parameterFileName);
    if (!parameterFile.Read(parameters, notices)) {
        tripFile.Close();
        return 0;
    }
    RunLogbookWindow(start, tripFile, takenOut, parameters, parameterFile, notices);
    tripFile.Close();
    return 0;
}

} // namespace kw
