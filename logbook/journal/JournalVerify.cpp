#include "logbook/journal/JournalVerify.h"

#include "logbook/core/Numbers.h"
#include "logbook/journal/JournalReplay.h"
#include "logbook/journal/TripJournal.h"
#include "runtime/keyed/ErrorCodes.h"
#include "runtime/keyed/KeyedFile.h"
#include "runtime/keyed/LogTable.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace kw {
namespace {

using keyed::RowView;
using keyed::StoredType;

// The trip's canonical form from six columns AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2.
void AppendTripColumns(const RowView& row, int first, std::string& out) {
    for (int column = first; column < first + 4; ++column) {
        AppendNumber(row.Int(column), out);
        out += '|';
    }
    for (int column = first + 4; column < first + 6; ++column) {
        const std::string_view text = row.Text(column);
        AppendNumber(static_cast<std::int64_t>(text.size()), out);
        out += ':';
        out += text;
        if (column == first + 4) {
            out += '|';
        }
    }
}

std::string EntryName(std::int64_t number, std::string_view time, std::string_view kind) {
    return "Eintrag " + FormatWhole(number) + " (" + ShowJournalTime(time) + ", " + std::string(kind) + ")";
}

JournalVerdict Broken(std::string message, std::int64_t entries = 0) {
    JournalVerdict verdict;
    verdict.entries = entries;
    verdict.message = std::move(message);
    return verdict;
}

JournalVerdict Unreadable(int error) {
    JournalVerdict verdict;
    verdict.error = error;
    verdict.message =
        "Das Änderungsprotokoll konnte nicht gelesen werden - Fehlercode " + FormatWhole(error) + '.';
    return verdict;
}

// The newest entry's number: as many entries as an intact journal has.
std::int64_t EntryCount(keyed::LogTable& table) {
    keyed::RowCursor last = table.Last();
    return last.Next() ? last.Row().Int(kEntryNumber) : 0;
}

bool Before(const JournalTrip& a, const JournalTrip& b) {
    return std::tie(a.vehicle, a.date, a.startKm) < std::tie(b.vehicle, b.date, b.startKm);
}

constexpr const char* kNumberColumns[] = {"AUTONR", "DATUM", "STARTKM", "ENDKM"};

// The first of AUTONR, DATUM, STARTKM, ENDKM (columns 0 to 3) that does not hold an integer: the
// program would read a cut number, and the sums of the documented SQL would differ from its own.
const char* NotWhole(const RowView& row) {
    for (int column = 0; column < 4; ++column) {
        if (row.Type(column) != StoredType::Integer) {
            return kNumberColumns[column];
        }
    }
    return nullptr;
}

// Whether the program reads the row's trip as it stands: texts of plain ASCII that fit their fields
// and numbers that fit the record.
bool ReadsAsStored(const RowView& row) {
    const std::int64_t vehicle = row.Int(0);
    const std::int64_t date = row.Int(1);
    const std::int64_t start = row.Int(2);
    const std::int64_t end = row.Int(3);
    const auto fits32 = [](std::int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; };
    return vehicle >= INT16_MIN && vehicle <= INT16_MAX && date >= 0 && date <= UINT32_MAX && fits32(start) &&
           fits32(end) && TextReadsAsStored(row.Text(4)) && TextReadsAsStored(row.Text(5));
}

// Compares the stored trips with what the replay leaves, each in the form the program reads it; the
// message names the first trip that differs, in the order of vehicle, date and start km.
std::string CompareTrips(keyed::KeyedFile& file, JournalReplay& replay, int& error) {
    // Columns 6 and 7: the reserved bytes, which the program always stores as NULL.
    keyed::RowCursor rows = file.ReadStored(
        {"AUTONR", "DATUM", "STARTKM", "ENDKM", "TEXT1", "TEXT2", "INTERN", "EXTRA", "LFDNR"});
    std::string key;
    std::string broken;
    std::optional<JournalTrip> extra;
    // A row is counted off one row late, so that its slot is fetched while the next row is read.
    std::string pending;
    bool pendingPlain = false; // its reserved bytes are NULL, as the program stores them
    bool havePending = false;
    const auto countOff = [&replay, &extra](const std::string& form, bool plain) {
        std::int32_t* found = replay.Trips().Find(form);
        if (!plain || found == nullptr || *found == 0) {
            const JournalTrip trip = JournalTripOfCanonical(form);
            if (!extra || Before(trip, *extra)) {
                extra = trip;
            }
            return;
        }
        --*found;
    };
    while (rows.Next()) {
        const RowView& row = rows.Row();
        if (const char* column = NotWhole(row)) {
            broken = "Fahrt weicht vom Änderungsprotokoll ab: die Zeile " + FormatWhole(row.Int(8)) +
                     " der Tabelle FAHRTEN hat in " + column + " keine ganze Zahl.";
            break;
        }
        key.clear();
        if (ReadsAsStored(row)) {
            AppendTripColumns(row, 0, key);
        } else {
            const JournalTrip stored{row.Int(0),
                                     row.Int(1),
                                     row.Int(2),
                                     row.Int(3),
                                     std::string(row.Text(4)),
                                     std::string(row.Text(5))};
            AppendCanonicalTrip(TripAsRead(stored), key);
        }
        replay.Trips().Prefetch(key);
        const bool plain = row.Type(6) == StoredType::Null && row.Type(7) == StoredType::Null;
        if (havePending) {
            countOff(pending, pendingPlain);
        }
        std::swap(key, pending);
        pendingPlain = plain;
        havePending = true;
    }
    if (havePending && broken.empty()) {
        countOff(pending, pendingPlain);
    }
    error = rows.Error();
    if (error != keyed::kOk || !broken.empty()) {
        return broken;
    }
    if (extra) {
        return "Fahrt weicht vom Änderungsprotokoll ab: " + DescribeTrip(*extra) +
               " steht in der Datei, aber nicht so im Protokoll.";
    }
    std::optional<JournalTrip> missing;
    replay.Trips().ForEachLeft([&missing](std::string_view form) {
        const JournalTrip trip = JournalTripOfCanonical(form);
        if (!missing || Before(trip, *missing)) {
            missing = trip;
        }
    });
    if (!missing) {
        return {};
    }
    return "Fahrt weicht vom Änderungsprotokoll ab: " + DescribeTrip(*missing) +
           " steht im Protokoll, fehlt aber in der Datei.";
}

// The table of open take-outs must name exactly the take-outs the replay leaves open: the start puts
// back only what it names, so a row removed there would hide a taken-out trip.
std::string CompareTakeOuts(TripJournal& journal, const JournalReplay& replay, int& error) {
    if (!journal.TakeOutsKept()) {
        return journal.TakeOutsExpected()
                   ? "Änderungsprotokoll verletzt: die Tabelle ENTNAHMEN wurde aus der Datei entfernt."
                   : std::string();
    }
    const std::vector<std::int64_t> open = replay.OpenTakeOuts();
    std::vector<std::int64_t> kept;
    keyed::RowCursor rows = journal.TakeOutTable()->ReadAll();
    while (rows.Next()) {
        kept.push_back(rows.Row().Int(0));
    }
    error = rows.Error();
    const auto [inOpen, inKept] = std::mismatch(open.begin(), open.end(), kept.begin(), kept.end());
    if (error != keyed::kOk || (inOpen == open.end() && inKept == kept.end())) {
        return {};
    }
    if (inKept == kept.end() || (inOpen != open.end() && *inOpen < *inKept)) {
        return "Änderungsprotokoll verletzt: die offene Entnahme Eintrag " + FormatWhole(*inOpen) +
               " fehlt in der Tabelle ENTNAHMEN.";
    }
    return "Änderungsprotokoll verletzt: die Tabelle ENTNAHMEN nennt Eintrag " + FormatWhole(*inKept) +
           ", der keine offene Entnahme ist.";
}

// Entries written together share their time stamp: it is read once for all of them.
class TimeStamps {
public:
    std::optional<std::int64_t> Seconds(std::string_view time) {
        if (!known_ || time != time_) {
            time_.assign(time);
            seconds_ = JournalTimeSeconds(time);
            known_ = true;
        }
        return seconds_;
    }

private:
    bool known_ = false;
    std::string time_;
    std::optional<std::int64_t> seconds_;
};

struct EntryCheck {
    std::int64_t entries = 0;
    std::int64_t existing = 0;
    std::string firstTime;
    char chain[64];
    std::string broken; // what is broken first; empty when all holds
    int error = 0;
};

// Runs through the journal in order: the numbers without gaps, each chain value, time stamps that
// never run backwards, and the replay. The visitor sees every entry, also after a break.
void CheckEntries(keyed::LogTable& table, JournalReplay& replay, JournalVisitor* visitor, Sha256& sha,
                  EntryCheck& check) {
    keyed::RowCursor rows = table.ReadAll();
    std::string canonical;
    char computed[64];
    std::int64_t lastSeconds = INT64_MIN;
    TimeStamps stamps;
    while (rows.Next()) {
        const RowView& row = rows.Row();
        const std::int64_t number = row.Int(kEntryNumber);
        const std::string_view time = row.Text(kEntryTime);
        const std::string_view kind = row.Text(kEntryKind);
        const std::int64_t reference = row.Int(kEntryReference);
        canonical.clear();
        AppendCanonicalHead(number, time, kind, reference, canonical);
        const std::size_t tripStart = canonical.size();
        AppendTripColumns(row, kEntryVehicle, canonical);
        const std::string_view trip = std::string_view(canonical).substr(tripStart);
        replay.Trips().Prefetch(trip);
        if (visitor != nullptr) {
            visitor->Visit(number, time, kind, reference, trip);
        }
        if (!check.broken.empty()) {
            continue;
        }
        if (number != check.entries + 1) {
            check.broken =
                "Änderungsprotokoll verletzt: Eintrag " + FormatWhole(check.entries + 1) + " fehlt.";
        } else if (sha.Chain({check.chain, 64}, canonical, computed);
                   row.Text(kEntryChain) != std::string_view(computed, 64)) {
            check.broken = "Änderungsprotokoll verletzt: " + EntryName(number, time, kind) +
                           " passt nicht zur Prüfkette, er wurde nachträglich verändert.";
        } else if (const std::optional<std::int64_t> seconds = stamps.Seconds(time);
                   !seconds || *seconds < lastSeconds) {
            check.broken =
                "Änderungsprotokoll verletzt: " + EntryName(number, time, kind) +
                (seconds ? " ist älter als der Eintrag davor." : " hat keinen lesbaren Zeitpunkt.");
        } else if (std::string why = replay.Apply(number, kind, reference, trip); !why.empty()) {
            check.broken = "Änderungsprotokoll verletzt: " + EntryName(number, time, kind) +
                           " passt nicht zum Verlauf: " + why + '.';
        } else {
            lastSeconds = *seconds;
            std::copy(computed, computed + 64, check.chain);
            if (check.entries == 0) {
                check.firstTime = time;
            }
            ++check.entries;
            check.existing += kind == ChangeKindName(ChangeKind::Existing) ? 1 : 0;
        }
        if (!check.broken.empty() && visitor == nullptr) {
            break;
        }
    }
    check.error = rows.Error();
}

std::string IntactMessage(const EntryCheck& check, const std::string& chain) {
    std::string message = "Fahrtenbuch unverändert: " + FormatWhole(check.entries) +
                          (check.entries == 1 ? " Eintrag" : " Einträge");
    if (check.existing > 0) {
        message += " (davon " + FormatWhole(check.existing) + " Bestand)";
    }
    message += ", Prüfwert " + CheckValueOf(chain);
    if (!check.firstTime.empty()) {
        message += ", Protokoll seit " + ShowJournalTime(check.firstTime).substr(0, 10);
    }
    return message;
}

} // namespace

JournalVerdict VerifyJournal(TripJournal& journal, JournalVisitor* visitor) {
    keyed::KeyedFile* file = journal.File();
    if (file == nullptr) {
        return Unreadable(keyed::kFileNotOpen);
    }
    if (!journal.Present() && journal.Expected()) {
        return Broken("Änderungsprotokoll verletzt: die Tabelle PROTOKOLL wurde aus der Datei entfernt.");
    }
    if (!journal.Present()) {
        return Broken(
            "Die Datei hat noch kein Änderungsprotokoll: Kilometer-Wart legt es beim nächsten Start an.");
    }
    Sha256 sha;
    if (!sha.Ready()) {
        JournalVerdict verdict = Unreadable(keyed::kFileSystemError);
        verdict.message =
            "Die Prüfkette kann nicht berechnet werden: die Bibliothek libcrypto (OpenSSL) fehlt "
            "oder ist beschädigt.";
        return verdict;
    }
    keyed::LogTable& table = *journal.Table();
    // One read transaction, so that a running program's writes cannot fall between the two tables.
    file->BeginSnapshot();
    JournalReplay replay;
    replay.Reserve(static_cast<std::size_t>(std::max<std::int64_t>(EntryCount(table), 0)));
    EntryCheck check;
    std::copy(kChainStart.begin(), kChainStart.end(), check.chain);
    CheckEntries(table, replay, visitor, sha, check);
    int error = check.error;
    std::string broken = std::move(check.broken);
    if (error == keyed::kOk && broken.empty()) {
        broken = CompareTrips(*file, replay, error);
    }
    if (error == keyed::kOk && broken.empty()) {
        broken = CompareTakeOuts(journal, replay, error);
    }
    file->EndSnapshot();
    if (error != keyed::kOk) {
        return Unreadable(error);
    }
    if (!broken.empty()) {
        return Broken(std::move(broken), check.entries);
    }
    JournalVerdict verdict;
    verdict.intact = true;
    verdict.entries = check.entries;
    verdict.existing = check.existing;
    verdict.chain.assign(check.chain, 64);
    verdict.message = IntactMessage(check, verdict.chain);
    return verdict;
}

std::optional<JournalEntry> FindCheckValue(TripJournal& journal, std::string_view digits, int* error) {
    std::optional<JournalEntry> found;
    const int readError = journal.ForEach([&](const JournalEntry& entry) {
        if (entry.chain.compare(0, digits.size(), digits) == 0) {
            found = entry;
            return false;
        }
        return true;
    });
    if (error != nullptr) {
        *error = readError;
    }
    return found;
}

} // namespace kw
