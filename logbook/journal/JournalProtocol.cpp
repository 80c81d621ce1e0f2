#include "logbook/journal/JournalProtocol.h"

#include "logbook/core/Dates.h"
#include "logbook/core/EntryRules.h"
#include "logbook/core/Numbers.h"
#include "logbook/core/TripFile.h"
#include "logbook/journal/TripJournal.h"
#include "runtime/keyed/ErrorCodes.h"

#include <map>

namespace kw {
namespace {

bool InYear(const std::optional<JournalTrip>& trip, std::int16_t vehicle, int year) {
    return trip && trip->vehicle == vehicle && DateYear(static_cast<std::uint32_t>(trip->date)) == year;
}

constexpr char kLastEnd[] = "Beim letzten Programmende war eine Fahrt zur Bearbeitung herausgenommen.";

std::string TripLine(const JournalTrip& trip) {
    return "Auto " + FormatWhole(trip.vehicle) + ": " + FormatDate(static_cast<std::uint32_t>(trip.date)) +
           " / Start-km: " + FormatWhole(trip.startKm) + " / End-km: " + FormatWhole(trip.endKm);
}

} // namespace

int ReadJournalPrint(TripJournal& journal, std::int16_t vehicle, int year, JournalPrint& print) {
    print = JournalPrint{};
    print.present = journal.Present();
    if (!print.present) {
        return keyed::kOk;
    }
    std::map<std::int64_t, JournalEntry> open;
    std::string chain(kChainStart);
    const int error = journal.ForEach([&](const JournalEntry& entry) {
        chain = entry.chain;
        const std::optional<ChangeKind> kind = ChangeKindFromName(entry.kind);
        if (kind == ChangeKind::TakenOut) {
            open.emplace(entry.number, entry);
        } else if (kind == ChangeKind::Changed || kind == ChangeKind::Deleted ||
                   kind == ChangeKind::ReturnedUnchanged) {
            const auto out = open.find(entry.reference);
            if (out != open.end()) {
                ProtocolRow row{entry.time, entry.kind, out->second.trip, std::nullopt};
                if (kind != ChangeKind::Deleted) {
                    row.after = entry.trip;
                }
                // Taking a trip out and storing it as it was changes nothing worth printing.
                if (kind != ChangeKind::ReturnedUnchanged &&
                    (InYear(row.before, vehicle, year) || InYear(row.after, vehicle, year))) {
                    print.protocol.push_back(std::move(row));
                }
                open.erase(out);
            }
        }
        return true;
    });
    // A trip out of the file right now is missing from the printed list: say so.
    for (const auto& [number, entry] : open) {
        ProtocolRow row{entry.time, entry.kind, entry.trip, std::nullopt};
        if (InYear(row.before, vehicle, year)) {
            print.protocol.push_back(std::move(row));
        }
    }
    print.checkValue = CheckValueOf(chain);
    return error;
}

std::optional<TakenOutTrip> RestoreTakenOutTrips(TripFile& file, NoticePresenter& notices) {
    std::vector<JournalEntry> takeOuts;
    if (file.Journal().OpenTakeOuts(takeOuts) != keyed::kOk) {
        return std::nullopt;
    }
    std::optional<TakenOutTrip> refused;
    for (const JournalEntry& entry : takeOuts) {
        const TripRecord trip = TripRecordOf(entry.trip);
        const auto vehicle = static_cast<std::int16_t>(trip.AUTONR);
        std::optional<Notice> refusal = CheckRequiredFields(trip);
        if (!refusal) {
            refusal = CheckAgainstStoredTrips(file, vehicle, trip);
        }
        if (!refusal) {
            if (const int error = file.PutBack(trip, entry.number); error != 0) {
                refusal = MiddleNotice("Die Fahrt konnte nicht gespeichert werden - Fehlercode " +
                                           FormatWhole(error),
                                       "Sie steht in den Eingabefeldern.");
            } else {
                notices.Show(Notice{kLastEnd, "Sie wurde wieder ins Fahrtenbuch eingetragen:",
                                    TripLine(entry.trip), entry.trip.text1});
                continue;
            }
        }
        // Only one trip fits into the entry fields; any further one waits for the next start.
        if (!refused) {
            notices.Show(Notice{kLastEnd, "Sie passt nicht mehr und steht in den Eingabefeldern:",
                                TripLine(entry.trip), entry.trip.text1});
            notices.Show(*refusal);
            refused = TakenOutTrip{trip, entry.number};
        }
    }
    return refused;
}

} // namespace kw
