#include "logbook/journal/JournalVerify.h"

#include "logbook/core/Numbers.h"
#include "logbook/journal/JournalReplay.h"
#include "logbook/journal/TripJournal.h"
#include "runtime/keyed/ErrorCodes.h"
#include "runtime/keyed/FileCheck.h"

#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace kw {
namespace {

std::string_view Text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return {text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// The trip's canonical form from six columns AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2.
void AppendTripColumns(sqlite3_stmt* statement, int first, std::string& out) {
    for (int column = first; column < first + 4; ++column) {
        AppendNumber(sqlite3_column_int64(statement, column), out);
        out += '|';
    }
    for (int column = first + 4; column < first + 6; ++column) {
        const std::string_view text = Text(statement, column);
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
int QueryCount(sqlite3* db, std::int64_t& count) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT max(LFDNR) FROM PROTOKOLL", -1, &statement, nullptr);
    if (rc == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return keyed::MapSqliteResult(rc);
}

bool Before(const JournalTrip& a, const JournalTrip& b) {
    return std::tie(a.vehicle, a.date, a.startKm) < std::tie(b.vehicle, b.date, b.startKm);
}

constexpr const char* kNumberColumns[] = {"AUTONR", "DATUM", "STARTKM", "ENDKM"};

// The first of AUTONR, DATUM, STARTKM, ENDKM (columns 0 to 3) that does not hold an integer: the
// program would read a cut number, and the sums of the documented SQL would differ from its own.
const char* NotWhole(sqlite3_stmt* statement) {
    for (int column = 0; column < 4; ++column) {
        if (sqlite3_column_type(statement, column) != SQLITE_INTEGER) {
            return kNumberColumns[column];
        }
    }
    return nullptr;
}

// Whether the program reads the row's trip as it stands: texts of plain ASCII that fit their fields
// and numbers that fit the record.
bool ReadsAsStored(sqlite3_stmt* statement) {
    const std::int64_t vehicle = sqlite3_column_int64(statement, 0);
    const std::int64_t date = sqlite3_column_int64(statement, 1);
    const std::int64_t start = sqlite3_column_int64(statement, 2);
    const std::int64_t end = sqlite3_column_int64(statement, 3);
    const auto fits32 = [](std::int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; };
    return vehicle >= INT16_MIN && vehicle <= INT16_MAX && date >= 0 && date <= UINT32_MAX && fits32(start) &&
           fits32(end) && TextReadsAsStored(Text(statement, 4)) && TextReadsAsStored(Text(statement, 5));
}

// Compares the stored trips with what the replay leaves, each in the form the program reads it; the
// message names the first trip that differs, in the order of vehicle, date and start km.
std::string CompareTrips(sqlite3* db, JournalReplay& replay, int& error) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(
        db,
        "SELECT AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, INTERN IS NULL AND EXTRA IS NULL, LFDNR"
        " FROM FAHRTEN ORDER BY LFDNR",
        -1, &statement, nullptr);
    std::string key;
    std::string broken;
    std::optional<JournalTrip> extra;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        if (const char* column = NotWhole(statement)) {
            broken = "Fahrt weicht vom Änderungsprotokoll ab: die Zeile " +
                     FormatWhole(sqlite3_column_int64(statement, 7)) + " der Tabelle FAHRTEN hat in " +
                     column + " keine ganze Zahl.";
            break;
        }
        key.clear();
        if (ReadsAsStored(statement)) {
            AppendTripColumns(statement, 0, key);
        } else {
            const JournalTrip stored{sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1),
                                     sqlite3_column_int64(statement, 2), sqlite3_column_int64(statement, 3),
                                     std::string(Text(statement, 4)),    std::string(Text(statement, 5))};
            AppendCanonicalTrip(TripAsRead(stored), key);
        }
        std::int64_t* found = replay.Trips().Find(key);
        if (sqlite3_column_int(statement, 6) == 0 || found == nullptr || *found == 0) {
            const JournalTrip trip = JournalTripOfCanonical(key);
            if (!extra || Before(trip, *extra)) {
                extra = trip;
            }
            continue;
        }
        --*found;
    }
    sqlite3_finalize(statement);
    error = rc == SQLITE_DONE || rc == SQLITE_OK ? keyed::kOk : keyed::MapSqliteResult(rc);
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
void CheckEntries(sqlite3* db, JournalReplay& replay, JournalVisitor* visitor, EntryCheck& check) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT ") + kJournalColumns + " FROM PROTOKOLL ORDER BY LFDNR";
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    Sha256 sha;
    std::string canonical;
    char computed[64];
    std::int64_t lastSeconds = INT64_MIN;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        const std::int64_t number = sqlite3_column_int64(statement, 0);
        const std::string_view time = Text(statement, 1);
        const std::string_view kind = Text(statement, 2);
        const std::int64_t reference = sqlite3_column_int64(statement, 3);
        canonical.clear();
        AppendNumber(number, canonical);
        canonical += '|';
        canonical += time;
        canonical += '|';
        canonical += kind;
        canonical += '|';
        AppendNumber(reference, canonical);
        canonical += '|';
        const std::size_t tripStart = canonical.size();
        AppendTripColumns(statement, 4, canonical);
        const std::string_view trip = std::string_view(canonical).substr(tripStart);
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
                   Text(statement, 10) != std::string_view(computed, 64)) {
            check.broken = "Änderungsprotokoll verletzt: " + EntryName(number, time, kind) +
                           " passt nicht zur Prüfkette, er wurde nachträglich verändert.";
        } else if (const std::optional<std::int64_t> seconds = JournalTimeSeconds(time);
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
    sqlite3_finalize(statement);
    check.error = rc == SQLITE_DONE || rc == SQLITE_OK ? keyed::kOk : keyed::MapSqliteResult(rc);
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
    sqlite3* db = journal.Connection();
    if (db == nullptr) {
        return Unreadable(keyed::kFileNotOpen);
    }
    if (!journal.Present() && journal.Expected()) {
        return Broken("Änderungsprotokoll verletzt: die Tabelle PROTOKOLL wurde aus der Datei entfernt.");
    }
    if (!journal.Present()) {
        return Broken(
            "Die Datei hat noch kein Änderungsprotokoll: Kilometer-Wart legt es beim nächsten Start an.");
    }
    // One read transaction, so that a running program's writes cannot fall between the two tables.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    JournalReplay replay;
    std::int64_t rows = 0;
    if (QueryCount(db, rows) == keyed::kOk) {
        replay.Reserve(static_cast<std::size_t>(rows));
    }
    EntryCheck check;
    std::copy(kChainStart.begin(), kChainStart.end(), check.chain);
    CheckEntries(db, replay, visitor, check);
    int error = check.error;
    std::string broken = std::move(check.broken);
    if (error == keyed::kOk && broken.empty()) {
        broken = CompareTrips(db, replay, error);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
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
