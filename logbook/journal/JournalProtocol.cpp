#include "logbook/journal/JournalProtocol.h"

#include "logbook/core/Dates.h"
#include "logbook/core/EntryRules.h"
#include "logbook/core/Numbers.h"
#include "logbook/journal/JournalVerify.h"
#include "logbook/journal/TripFile.h"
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

// The protocol rows of one vehicle and year, from the entries as the check reads them.
class ProtocolCollector final : public JournalVisitor {
public:
    ProtocolCollector(std::int16_t vehicle, int year, std::vector<ProtocolRow>& rows)
        : vehicle_(vehicle), year_(year), rows_(rows) {}

    void Visit(std::int64_t number, std::string_view time, std::string_view kindName, std::int64_t reference,
               std::string_view trip) override {
        const std::optional<ChangeKind> kind = ChangeKindFromName(kindName);
        if (kind == ChangeKind::TakenOut) {
            open_.emplace(number, Out{std::string(time), std::string(kindName), std::string(trip)});
            return;
        }
        if (kind != ChangeKind::Changed && kind != ChangeKind::Deleted &&
            kind != ChangeKind::ReturnedUnchanged) {
            return;
        }
        const auto out = open_.find(reference);
        if (out == open_.end()) {
            return;
        }
        // Taking a trip out and storing it as it was changes nothing worth printing.
        if (kind != ChangeKind::ReturnedUnchanged) {
            ProtocolRow row{std::string(time), std::string(kindName),
                            JournalTripOfCanonical(out->second.trip), std::nullopt};
            if (kind != ChangeKind::Deleted) {
                row.after = JournalTripOfCanonical(trip);
            }
            if (InYear(row.before, vehicle_, year_) || InYear(row.after, vehicle_, year_)) {
                rows_.push_back(std::move(row));
            }
        }
        open_.erase(out);
    }

    // A trip out of the file right now is missing from the printed list: say so.
    void AddOpenTakeOuts() {
        for (const auto& [number, out] : open_) {
            ProtocolRow row{out.time, out.kind, JournalTripOfCanonical(out.trip), std::nullopt};
            if (InYear(row.before, vehicle_, year_)) {
                rows_.push_back(std::move(row));
            }
        }
    }

private:
    struct Out {
        std::string time;
        std::string kind;
        std::string trip;
    };
    std::int16_t vehicle_;
    int year_;
    std::vector<ProtocolRow>& rows_;
    std::map<std::int64_t, Out> open_;
};

} // namespace

int ReadJournalPrint(TripJournal& journal, std::int16_t vehicle, int year, JournalPrint& print) {
    print = JournalPrint{};
    print.present = journal.Present() || journal.Expected();
    if (!print.present) {
        return keyed::kOk;
    }
    ProtocolCollector collector(vehicle, year, print.protocol);
    const JournalVerdict verdict = VerifyJournal(journal, &collector);
    collector.AddOpenTakeOuts();
    print.covered = verdict.intact;
    print.verdict = verdict.message;
    if (verdict.intact) {
        print.checkValue = CheckValueOf(verdict.chain);
    }
    return verdict.error;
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
