#include "logbook/cli/CliJournal.h"

#include "logbook/cli/CliArguments.h"
#include "logbook/cli/CliCommands.h"
#include "logbook/core/Dates.h"
#include "logbook/core/Numbers.h"
#include "logbook/exchange/CsvWriter.h"
#include "logbook/journal/JournalVerify.h"
#include "logbook/journal/TripFile.h"
#include "logbook/journal/TripJournal.h"

#include <ostream>

namespace kw::cli {

const char* const kJournalCsvHeader =
    "Nr;Zeitpunkt;Art;Bezug;Fahrzeug;Datum;Start-km;End-km;Text1;Text2;Kette";

int RunVerify(const Arguments& arguments, TripFile& file, std::ostream& out, std::ostream& err) {
    const JournalVerdict verdict = VerifyJournal(file.Journal());
    if (verdict.error != 0) {
        err << verdict.message << '\n';
        return kExitFailed;
    }
    if (!verdict.intact) {
        err << verdict.message << '\n';
        return kExitRefused;
    }
    out << verdict.message << '\n';
    if (!arguments.checkValue.empty()) {
        int error = 0;
        const std::optional<JournalEntry> entry =
            FindCheckValue(file.Journal(), arguments.checkValue, &error);
        const std::string value = CheckValueOf(arguments.checkValue);
        if (error != 0) {
            err << "Das Änderungsprotokoll konnte nicht gelesen werden - Fehlercode " << FormatWhole(error)
                << ".\n";
            return kExitFailed;
        }
        if (!entry) {
            err << "Prüfwert " << value << " gehört nicht zu diesem Fahrtenbuch.\n";
            return kExitRefused;
        }
        out << "Prüfwert " << value << " gehört zu Eintrag " << FormatWhole(entry->number) << " vom "
            << ShowJournalTime(entry->time) << ".\n";
    }
    out << std::flush;
    return out ? kExitDone : kExitFailed;
}

int RunJournal(const Arguments& arguments, TripFile& file, std::ostream& out, std::ostream& err) {
    if (!file.Journal().Present()) {
        err << "Die Datei hat noch kein Änderungsprotokoll: Kilometer-Wart legt es beim nächsten Start an.\n";
        return kExitFailed;
    }
    std::string text = std::string(kJournalCsvHeader) + '\n';
    const int error = file.Journal().ForEach([&](const JournalEntry& entry) {
        const JournalTrip& trip = entry.trip;
        if ((arguments.vehicle != 0 && trip.vehicle != arguments.vehicle) ||
            (arguments.year != 0 && DateYear(static_cast<std::uint32_t>(trip.date)) != arguments.year)) {
            return true;
        }
        AppendCsvLine(text,
                      {FormatWhole(entry.number), entry.time, entry.kind, FormatWholeOrEmpty(entry.reference),
                       FormatWhole(trip.vehicle), FormatDate(static_cast<std::uint32_t>(trip.date)),
                       FormatWhole(trip.startKm), FormatWhole(trip.endKm), trip.text1, trip.text2,
                       entry.chain},
                      "\n");
        return true;
    });
    if (error != 0) {
        err << "Das Änderungsprotokoll konnte nicht gelesen werden - Fehlercode " << FormatWhole(error)
            << ".\n";
        return kExitFailed;
    }
    out << text << std::flush;
    return out ? kExitDone : kExitFailed;
}

} // namespace kw::cli
