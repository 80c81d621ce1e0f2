#pragma once

#include "logbook/core/Notice.h"
#include "logbook/core/ProgramPaths.h"
#include "logbook/core/TripStore.h"
#include "logbook/core/base/WriteAccess.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kw {

namespace os {
class Os;
class FileLock;
} // namespace os

enum class StartupOutcome {
    Run,       // the logbook is to run: the trip file is open
    End,       // the program is to end (exit code 0); the user has been told why, where there was a why
    Uninstall, // the command line asks for the uninstall mode
};

struct StartupResult {
    StartupOutcome outcome = StartupOutcome::End;
    std::string commandTail;
    ProgramPaths paths;
    bool FirstStart = false;
    std::int16_t ChosenYear = 0;
    std::int16_t ListedYear = 0;
    TripStore* tripFile = nullptr; // the caller's trip file, open exactly when outcome is Run
};

// "Kilometer-Wart kann die Fahrten nicht öffnen:" with the cause; the program then ends.
Notice TripFileCannotOpen(int error);

// The year of today's date, local time.
int CurrentYear();

// Everything from the process start up to the reading of the parameters: mode, data folder, first-start
// marker, the trip file (refusing a second running copy, creating a missing file) and the year. The
// trip file is opened in `tripFile`, which the caller keeps; what the change log keeps from the last
// run, such as a trip still taken out, is the caller's next step.
StartupResult StartLogbook(os::Os& os, NoticePresenter& notices, TripStore& tripFile,
                           const std::function<int()>& currentYear = CurrentYear);

} // namespace kw
