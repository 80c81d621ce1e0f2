/*
 * Verifies a trip journal against the trip table it guards. VerifyJournal walks the entries in
 * number order through ForEach, rebuilds each entry's canonical text and checks its hash-chain
 * link against the chain value before it. It then replays the entry through Apply into a Replay,
 * which counts how many copies of each trip the journal leaves in the file. Once the walk is
 * clean, CompareTrips reads FAHRTEN and uses up those counts: any row without a count, or any
 * count left over, is a difference. Both reads run inside one BEGIN/COMMIT, and FindCheckValue
 * separately searches for an entry by the leading digits of its chain value.
 */
#include "logbook/core/JournalVerify.h"

#include "logbook/core/Numbers.h"
#include "logbook/core/TripJournal.h"
#include "runtime/keyed/ErrorCodes.h"
#include "runtime/keyed/FileCheck.h"

#include <algorithm>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace kw {
namespace {

// State built up by Apply as the entries are replayed in order; CompareTrips then uses up the trip
// counts.
struct Replay {
    // Canonical trip form -> how many such trips the journal leaves in the file.
    std::unordered_map<std::string, std::int64_t> trips;
    // Open take-outs: entry number -> canonical trip form.
    std::unordered_map<std::int64_t, std::string> out;
    // Existing entries are accepted only before the first entry of any other kind; Apply clears
    // this flag on that first entry.
    bool existingAllowed = true;
};

// Label for messages: the entry's number, its time as ShowJournalTime renders it, and its kind
// name as stored.
std::string EntryName(const JournalEntry& entry) {
    return "Eintrag " + FormatWhole(entry.number) + " (" + ShowJournalTime(entry.time) + ", " + entry.kind +
           ")";
}

// Why the entry does not fit the entries before it; empty when it fits.
std::string Apply(Replay& replay, const JournalEntry& entry, const std::string& trip) {
    // A kind name that ChangeKindFromName does not recognise makes the entry fail at once.
    const std::optional<ChangeKind> kind = ChangeKindFromName(entry.kind);
    if (!kind) {
        return "unbekannte Art";
    }
    if (*kind == ChangeKind::Existing) {
        if (!replay.existingAllowed) {
            return "Bestand nach der ersten Änderung";
        }
        // An Existing entry counts its trip as already present in the file when the journal began.
        ++replay.trips[trip];
        return {};
    }
    // Any other kind ends the Existing phase, whether or not the entry itself is accepted below.
    replay.existingAllowed = false;
    switch (*kind) {
    case ChangeKind::Created:
    case ChangeKind::Imported:
        ++replay.trips[trip];
        return {};
    case ChangeKind::TakenOut: {
        // A take-out needs at least one remaining trip with the same canonical form; a count that
        // has dropped to zero fails just as an absent key does.
        const auto found = replay.trips.find(trip);
        if (found == replay.trips.end() || found->second == 0) {
            return "die herausgenommene Fahrt stand nicht im Fahrtenbuch";
        }
        --found->second;
        // The take-out stays open under its own entry number, so a later entry can refer to it;
        // the caller's consecutive-number check keeps these keys unique.
        replay.out.emplace(entry.number, trip);
        return {};
    }
    default:
        break;
    }
    // Every remaining kind must name, through entry.reference, a take-out that is still open.
    const auto open = replay.out.find(entry.reference);
    if (open == replay.out.end()) {
        return "Bezug auf Eintrag " + FormatWhole(entry.reference) + ", der keine offene Entnahme ist";
    }
    // Compares canonical forms. ReturnedUnchanged and Deleted need the same trip that was taken
    // out, while Changed needs a different one.
    const bool same = open->second == trip;
    if ((*kind == ChangeKind::ReturnedUnchanged || *kind == ChangeKind::Deleted) && !same) {
        return "die Fahrt ist nicht die herausgenommene";
    }
    if (*kind == ChangeKind::Changed && same) {
        return "als geändert vermerkt, aber unverändert";
    }
    // Deleted leaves the trip out of the file; every other closing kind puts the entry's own trip
    // back into the counts.
    if (*kind != ChangeKind::Deleted) {
        ++replay.trips[trip];
    }
    // Erasing closes the take-out, so a second entry that refers to it fails above.
    replay.out.erase(open);
    return {};
}

// Uses sqlite3_column_bytes so that the whole value is kept, embedded NULs included; a NULL column
// gives an empty string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr
               ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
               : std::string();
}

JournalTrip TripFromRow(sqlite3_stmt* statement) {
    // Reads columns 0 to 5 in the order of the SELECT in CompareTrips.
    return {sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1),
            sqlite3_column_int64(statement, 2), sqlite3_column_int64(statement, 3),
            ColumnText(statement, 4),           ColumnText(statement, 5)};
}

// A failed check: carries the message and the number of entries verified before the failure, and
// sets neither intact nor error.
JournalVerdict Broken(std::string message, std::int64_t entries = 0) {
    JournalVerdict verdict;
    verdict.entries = entries;
    verdict.message = std::move(message);
    return verdict;
}

// The journal or the table could not be read; the error code goes into both the verdict and the
// message.
JournalVerdict Unreadable(int error) {
    JournalVerdict verdict;
    verdict.error = error;
    verdict.message =
        "Das Änderungsprotokoll konnte nicht gelesen werden - Fehlercode " + FormatWhole(error) + '.';
    return verdict;
}

// Compares the stored trips with what the replay leaves; the message names the first trip that
// differs, in the order of vehicle, date and start km.
std::string CompareTrips(sqlite3* db, Replay& replay, int& error) {
    sqlite3_stmt* statement = nullptr;
    // Column 6 is 1 only when INTERN and EXTRA are both NULL. The ORDER BY fixes which differing
    // row is reported first. If prepare fails, rc is not SQLITE_OK, the loop is skipped, and the
    // failure is mapped below.
    int rc = sqlite3_prepare_v2(
        db,
        "SELECT AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, INTERN IS NULL AND EXTRA IS NULL"
        " FROM FAHRTEN ORDER BY AUTONR, DATUM, STARTKM, LFDNR",
        -1, &statement, nullptr);
    std::string key;
    std::string extra;
    // rc is set back to SQLITE_OK after each row, so a break leaves it OK and a full pass leaves
    // it SQLITE_DONE; both count as success.
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        const JournalTrip trip = TripFromRow(statement);
        key.clear();
        AppendCanonicalTrip(trip, key);
        const auto found = replay.trips.find(key);
        // A row fails when it carries INTERN or EXTRA data, or when no count is left for its
        // canonical form; each match uses up one count, so two identical rows need two journal
        // trips.
        if (sqlite3_column_int(statement, 6) == 0 || found == replay.trips.end() || found->second == 0) {
            extra = "Fahrt weicht vom Änderungsprotokoll ab: " + DescribeTrip(trip) +
                    " steht in der Datei, aber nicht so im Protokoll.";
            break;
        }
        --found->second;
    }
    sqlite3_finalize(statement);
    // A read failure takes precedence over any difference that was found.
    error = rc == SQLITE_DONE || rc == SQLITE_OK ? keyed::kOk : keyed::MapSqliteResult(rc);
    if (error != keyed::kOk || !extra.empty()) {
        return extra;
    }
    std::vector<std::string> missing;
    // Counts still above zero are trips the journal leaves in the file but the table lacks.
    for (const auto& [trip, count] : replay.trips) {
        if (count > 0) {
            missing.push_back(trip);
        }
    }
    if (missing.empty()) {
        return {};
    }
    // The canonical form does not sort by date; the journal entry that left the trip does tell it.
    std::vector<JournalTrip> trips;
    // Parses each canonical form back into a trip, as this code reads it: four numbers, each ended
    // by '|', then two texts written as length ':' text, each followed by one separator character.
    // With "4:Work", for example, 4 characters after the colon are taken and pos moves past them
    // and the separator.
    for (const std::string& form : missing) {
        JournalTrip trip;
        std::size_t pos = 0;
        std::int64_t* numbers[] = {&trip.vehicle, &trip.date, &trip.startKm, &trip.endKm};
        for (std::int64_t* number : numbers) {
            const std::size_t bar = form.find('|', pos);
            *number = std::stoll(form.substr(pos, bar - pos));
            pos = bar + 1;
        }
        for (std::string* text : {&trip.text1, &trip.text2}) {
            const std::size_t colon = form.find(':', pos);
            const std::size_t length = std::stoull(form.substr(pos, colon - pos));
            *text = form.substr(colon + 1, length);
            pos = colon + 1 + length + 1;
        }
        trips.push_back(std::move(trip));
    }
    // Selects the leftover trip that sorts first by vehicle, date and start km, matching the ORDER
    // BY used for rows in the file.
    const auto first =
        std::min_element(trips.begin(), trips.end(), [](const JournalTrip& a, const JournalTrip& b) {
            return std::tie(a.vehicle, a.date, a.startKm) < std::tie(b.vehicle, b.date, b.startKm);
        });
    return "Fahrt weicht vom Änderungsprotokoll ab: " + DescribeTrip(*first) +
           " steht im Protokoll, fehlt aber in der Datei.";
}

} // namespace

JournalVerdict VerifyJournal(TripJournal& journal) {
    sqlite3* db = journal.Connection();
    // Without a connection nothing can be read; this is reported as kFileNotOpen.
    if (db == nullptr) {
        return Unreadable(keyed::kFileNotOpen);
    }
    // A file with no journal is reported as broken, with 0 entries.
    if (!journal.Present()) {
        return Broken(
            "Die Datei hat noch kein Änderungsprotokoll: Kilometer-Wart legt es beim nächsten Start an.");
    }
    // One read transaction, so that a running program's writes cannot fall between the two tables.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    Replay replay;
    Sha256 sha;
    // The chain starts at kChainStart. Each entry's chain value must equal the hash of the
    // previous chain value combined with the entry's canonical text.
    std::string previous(kChainStart);
    std::string canonical;
    std::string trip;
    // Entry numbers must run 1, 2, 3 … without gaps; the first missing number is named in the
    // message.
    std::int64_t expected = 1;
    std::string broken;
    // Returning false from the callback stops the walk at the first broken entry.
    const int readError = journal.ForEach([&](const JournalEntry& entry) {
        if (entry.number != expected) {
            broken = "Änderungsprotokoll verletzt: Eintrag " + FormatWhole(expected) + " fehlt.";
            return false;
        }
        canonical.clear();
        canonical += FormatWhole(entry.number);
        canonical += '|';
        canonical += entry.time;
        canonical += '|';
        canonical += entry.kind;
        canonical += '|';
        canonical += FormatWhole(entry.reference);
        canonical += '|';
        // Marks where the trip's canonical form begins, so it can be cut out as the Replay key
        // without building it again.
        const std::size_t tripStart = canonical.size();
        AppendCanonicalTrip(entry.trip, canonical);
        if (sha.Chain(previous, canonical) != entry.chain) {
            broken = "Änderungsprotokoll verletzt: " + EntryName(entry) +
                     " passt nicht zur Prüfkette, er wurde nachträglich verändert.";
            return false;
        }
        // The trip key is the tail of canonical, the same text that AppendCanonicalTrip produces
        // for rows in CompareTrips.
        trip.assign(canonical, tripStart);
        if (std::string why = Apply(replay, entry, trip); !why.empty()) {
            broken =
                "Änderungsprotokoll verletzt: " + EntryName(entry) + " passt nicht zum Verlauf: " + why + '.';
            return false;
        }
        // previous moves on only after an entry has passed, so after the walk it holds the last
        // chain value, which becomes the reported check value.
        previous = entry.chain;
        ++expected;
        return true;
    });
    JournalVerdict verdict;
    // A read error takes precedence over a broken entry, and the table is compared only when the
    // whole journal has passed.
    if (readError != keyed::kOk) {
        verdict = Unreadable(readError);
    } else if (!broken.empty()) {
        // expected - 1 is the number of entries verified before the failing one: failing at entry
        // 5 gives 4.
        verdict = Broken(std::move(broken), expected - 1);
    } else {
        int compareError = 0;
        std::string differs = CompareTrips(db, replay, compareError);
        if (compareError != keyed::kOk) {
            verdict = Unreadable(compareError);
        } else if (!differs.empty()) {
            verdict = Broken(std::move(differs), expected - 1);
        } else {
            verdict.intact = true;
            verdict.entries = expected - 1;
            verdict.chain = previous;
            verdict.message = "Fahrtenbuch unverändert: " + FormatWhole(verdict.entries) +
                              (verdict.entries == 1 ? " Eintrag" : " Einträge") + ", Prüfwert " +
                              CheckValueOf(previous);
        }
    }
    // Ends the read transaction on every path after BEGIN.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return verdict;
}

// Returns the first entry whose chain value begins with digits, or nothing. The ForEach result is
// written through error only when a pointer is given.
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
