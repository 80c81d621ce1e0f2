#include "logbook/cli/CliYearList.h"

#include "logbook/cli/CliArguments.h"
#include "logbook/cli/CliCommands.h"
#include "logbook/cli/CliTripFile.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/Numbers.h"
#include "logbook/exchange/TripImport.h"
#include "logbook/journal/TripFile.h"

#include <ostream>

namespace kw::cli {

int ReadYearList(const Arguments& arguments, const ProgramPaths& paths, TripList& list, std::ostream& err,
                 JournalPrint* journal) {
    TripFile file;
    // A year's list and its printout read a small part of the file; a page they come upon damaged fails
    // their read. The whole file is checked here only after a writer was cut short, and by verify.
    if (std::string error = OpenTripFileForReading(file, paths, keyed::WholeFileCheck::AfterUncleanEnd);
        !error.empty()) {
        err << error << '\n';
        return kExitFailed;
    }
    if (const int error =
            FillTripList(file, static_cast<std::int16_t>(arguments.vehicle), arguments.year, list);
        error != 0) {
        err << JoinNoticeLines(ListReadNotice(error)) << '\n';
        return kExitFailed;
    }
    if (journal != nullptr) {
        if (const int error = ReadJournalPrint(file.Journal(), static_cast<std::int16_t>(arguments.vehicle),
                                               arguments.year, *journal);
            error != 0) {
            err << "Das Änderungsprotokoll konnte nicht gelesen werden - Fehlercode " << FormatWhole(error)
                << ".\n";
            return kExitFailed;
        }
    }
    return kExitDone;
}

} // namespace kw::cli
