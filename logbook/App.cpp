#include "logbook/App.h"

#include "logbook/core/Parameters.h"
#include "logbook/core/Startup.h"
#include "logbook/dialogs/NoticeWindow.h"
#include "logbook/journal/JournalProtocol.h"
#include "logbook/journal/TripFile.h"
#include "logbook/uninstall/window/WinUninstall.h"
#include "logbook/window/LogbookWindow.h"
#include "runtime/os/Os.h"
#include "runtime/window/FirstExpose.h"
#include "runtime/window/Keyboard.h"
#include "runtime/window/StartMeasure.h"

#include <QApplication>
#include <QTimer>
#include <chrono>

namespace kw {
namespace {

// How often the window looks whether the check of the whole file has ended.
constexpr int kCheckPollMilliseconds = 100;
// A window that is never exposed (started minimized, say) still gets its file checked.
constexpr std::chrono::milliseconds kCheckAtTheLatest{2000};

// The check that reads every page of the trip file runs once the window shows on the screen, so that
// neither its reading nor its waiting lies on the way to the window. Writes wait for it; a damaged file
// ends the program as the start would have ended it, with nothing written.
class WholeFileWatch final : public QObject {
public:
    WholeFileWatch(TripFile& tripFile, NoticePresenter& notices, QWidget& window)
        : QObject(&window), tripFile_(tripFile), notices_(notices) {
        poll_.setInterval(kCheckPollMilliseconds);
        connect(&poll_, &QTimer::timeout, this, &WholeFileWatch::Look);
        AfterFirstExpose(
            window, [this] { Start(); }, kCheckAtTheLatest);
    }

private:
    void Start() {
        tripFile_.StartWholeFileCheck();
        poll_.start();
    }
    void Look() {
        int verdict = 0;
        if (!tripFile_.WholeFileCheckDone(verdict)) {
            return;
        }
        poll_.stop();
        if (verdict != 0) {
            notices_.Show(TripFileCannotOpen(verdict));
            QApplication::exit(0);
        }
    }

    TripFile& tripFile_;
    NoticePresenter& notices_;
    QTimer poll_;
};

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
    new WholeFileWatch(tripFile, notices, window);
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
