#pragma once

#include "logbook/core/Notice.h"
#include "logbook/core/ProgramPaths.h"
#include "logbook/core/TripFile.h"
#include "logbook/core/base/WriteAccess.h"
#include "logbook/journal/JournalProtocol.h"

#include <cstdint>
#include <functional>
#include <memory>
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
    std::unique_ptr<TripFile> tripFile; // open exactly when outcome is Run
    // A trip that was taken out when the program last ended and could not go back: for the entry fields.
    std::optional<TakenOutTrip> takenOut;
};

// The year of today's date, local time.
int CurrentYear();

// Everything from the process start up to the reading of the parameters: mode, data folder, first-start
// marker, the trip file (refusing a second running copy, creating a missing file, putting back a trip
// that was taken out when the program last ended) and the year.
StartupResult StartLogbook(os::Os& os, NoticePresenter& notices,
                           const std::function<int()>& currentYear = CurrentYear);

} // namespace kw
