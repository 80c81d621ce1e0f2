#include "logbook/journal/JournalVerify.h"

#include "logbook/core/Numbers.h"
#include "logbook/journal/TripJournal.h"
#include "runtime/keyed/ErrorCodes.h"
#include "runtime/keyed/FileCheck.h"

#include <algorithm>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace kw {
namespace {

// How many trips of each canonical form: open addressing over one buffer of all forms, so that a
// journal of a hundred thousand trips costs no allocation per trip and one probe per look-up.
class TripCounts {
public:
    void Reserve(std::size_t count) {
        std::size_t capacity = 16;
        while (capacity < 2 * count) {
            capacity *= 2;
        }
        if (capacity > slots_.size()) {
            Rehash(capacity);
        }
    }
    // The count of the form, 0 when it was never counted.
    std::int64_t* Find(std::string_view form) {
        if (slots_.empty()) {
            return nullptr;
        }
        Slot& slot = Probe(form, std::hash<std::string_view>{}(form));
        return slot.offset == kEmpty ? nullptr : &slot.count;
    }
    void Add(std::string_view form) {
        if (2 * (used_ + 1) > slots_.size()) {
            Rehash(std::max<std::size_t>(16, 2 * slots_.size()));
        }
        const std::size_t hash = std::hash<std::string_view>{}(form);
        Slot& slot = Probe(form, hash);
        if (slot.offset == kEmpty) {
            slot = {hash, static_cast<std::uint32_t>(forms_.size()), static_cast<std::uint32_t>(form.size()),
                    0};
            forms_ += form;
            ++used_;
        }
        ++slot.count;
    }
    template <class Visit> void ForEachLeft(Visit&& visit) const {
        for (const Slot& slot : slots_) {
            if (slot.offset != kEmpty && slot.count > 0) {
                visit(std::string(forms_, slot.offset, slot.length));
            }
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t offset = kEmpty;
        std::uint32_t length = 0;
        std::int64_t count = 0;
    };

    Slot& Probe(std::string_view form, std::size_t hash) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.offset == kEmpty ||
                (slot.hash == hash && std::string_view(forms_).substr(slot.offset, slot.length) == form)) {
                return slot;
            }
        }
    }
    void Rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        const std::size_t mask = capacity - 1;
        for (const Slot& slot : old) {
            if (slot.offset != kEmpty) {
                std::size_t i = slot.hash & mask;
                while (slots_[i].offset != kEmpty) {
                    i = (i + 1) & mask;
                }
                slots_[i] = slot;
            }
        }
    }

    std::vector<Slot> slots_;
    std::string forms_;
    std::size_t used_ = 0;
};

struct Replay {
    // Canonical trip form -> how many such trips the journal leaves in the file.
    TripCounts trips;
    // Open take-outs: entry number -> canonical trip form.
    std::unordered_map<std::int64_t, std::string> out;
    bool existingAllowed = true;
};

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

JournalTrip TripOfCanonical(const std::string& form) {
    JournalTrip trip;
    std::size_t pos = 0;
    for (std::int64_t* number : {&trip.vehicle, &trip.date, &trip.startKm, &trip.endKm}) {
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
    return trip;
}

std::string EntryName(std::int64_t number, std::string_view time, std::string_view kind) {
    return "Eintrag " + FormatWhole(number) + " (" + ShowJournalTime(time) + ", " + std::string(kind) + ")";
}

// Why the entry does not fit the entries before it; empty when it fits.
std::string Apply(Replay& replay, std::int64_t number, std::string_view kindName, std::int64_t reference,
                  const std::string& trip) {
    const std::optional<ChangeKind> kind = ChangeKindFromName(kindName);
    if (!kind) {
        return "unbekannte Art";
    }
    if (*kind == ChangeKind::Existing) {
        if (!replay.existingAllowed) {
            return "Bestand nach der ersten Änderung";
        }
        replay.trips.Add(trip);
        return {};
    }
    replay.existingAllowed = false;
    switch (*kind) {
    case ChangeKind::Created:
    case ChangeKind::Imported:
        replay.trips.Add(trip);
        return {};
    case ChangeKind::TakenOut: {
        std::int64_t* found = replay.trips.Find(trip);
        if (found == nullptr || *found == 0) {
            return "die herausgenommene Fahrt stand nicht im Fahrtenbuch";
        }
        --*found;
        replay.out.emplace(number, trip);
        return {};
    }
    default:
        break;
    }
    const auto open = replay.out.find(reference);
    if (open == replay.out.end()) {
        return "Bezug auf Eintrag " + FormatWhole(reference) + ", der keine offene Entnahme ist";
    }
    const bool same = open->second == trip;
    if ((*kind == ChangeKind::ReturnedUnchanged || *kind == ChangeKind::Deleted) && !same) {
        return "die Fahrt ist nicht die herausgenommene";
    }
    if (*kind == ChangeKind::Changed && same) {
        return "als geändert vermerkt, aber unverändert";
    }
    if (*kind != ChangeKind::Deleted) {
        replay.trips.Add(trip);
    }
    replay.out.erase(open);
    return {};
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

// Compares the stored trips with what the replay leaves; the message names the first trip that
// differs, in the order of vehicle, date and start km.
std::string CompareTrips(sqlite3* db, Replay& replay, int& error) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(
        db,
        "SELECT AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, INTERN IS NULL AND EXTRA IS NULL"
        " FROM FAHRTEN ORDER BY LFDNR",
        -1, &statement, nullptr);
    std::string key;
    std::optional<JournalTrip> extra;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        key.clear();
        AppendTripColumns(statement, 0, key);
        std::int64_t* found = replay.trips.Find(key);
        if (sqlite3_column_int(statement, 6) == 0 || found == nullptr || *found == 0) {
            const JournalTrip trip = TripOfCanonical(key);
            if (!extra || Before(trip, *extra)) {
                extra = trip;
            }
            continue;
        }
        --*found;
    }
    sqlite3_finalize(statement);
    error = rc == SQLITE_DONE || rc == SQLITE_OK ? keyed::kOk : keyed::MapSqliteResult(rc);
    if (error != keyed::kOk) {
        return {};
    }
    if (extra) {
        return "Fahrt weicht vom Änderungsprotokoll ab: " + DescribeTrip(*extra) +
               " steht in der Datei, aber nicht so im Protokoll.";
    }
    std::optional<JournalTrip> missing;
    replay.trips.ForEachLeft([&missing](const std::string& form) {
        const JournalTrip trip = TripOfCanonical(form);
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

// Runs through the journal in order: the numbers without gaps, each chain value, and the replay.
// Empty when all of it holds; else what is broken first.
std::string CheckEntries(sqlite3* db, Replay& replay, std::int64_t& entries, char* chain, int& error) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT ") + kJournalColumns + " FROM PROTOKOLL ORDER BY LFDNR";
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    Sha256 sha;
    std::string canonical;
    std::string trip;
    char computed[64];
    std::string broken;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        const std::int64_t number = sqlite3_column_int64(statement, 0);
        if (number != entries + 1) {
            broken = "Änderungsprotokoll verletzt: Eintrag " + FormatWhole(entries + 1) + " fehlt.";
            break;
        }
        const std::string_view time = Text(statement, 1);
        canonical.clear();
        AppendNumber(number, canonical);
        canonical += '|';
        canonical += time;
        canonical += '|';
        canonical += Text(statement, 2);
        canonical += '|';
        const std::int64_t reference = sqlite3_column_int64(statement, 3);
        AppendNumber(reference, canonical);
        canonical += '|';
        const std::size_t tripStart = canonical.size();
        AppendTripColumns(statement, 4, canonical);
        sha.Chain({chain, 64}, canonical, computed);
        if (Text(statement, 10) != std::string_view(computed, 64)) {
            broken = "Änderungsprotokoll verletzt: " + EntryName(number, time, Text(statement, 2)) +
                     " passt nicht zur Prüfkette, er wurde nachträglich verändert.";
            break;
        }
        trip.assign(canonical, tripStart);
        if (std::string why = Apply(replay, number, Text(statement, 2), reference, trip); !why.empty()) {
            broken = "Änderungsprotokoll verletzt: " + EntryName(number, time, Text(statement, 2)) +
                     " passt nicht zum Verlauf: " + why + '.';
            break;
        }
        std::copy(computed, computed + 64, chain);
        ++entries;
    }
    sqlite3_finalize(statement);
    error = rc == SQLITE_DONE || rc == SQLITE_OK ? keyed::kOk : keyed::MapSqliteResult(rc);
    return broken;
}

} // namespace

JournalVerdict VerifyJournal(TripJournal& journal) {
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
    Replay replay;
    std::int64_t rows = 0;
    if (QueryCount(db, rows) == keyed::kOk) {
        replay.trips.Reserve(static_cast<std::size_t>(rows));
    }
    std::int64_t entries = 0;
    char chain[64];
    std::copy(kChainStart.begin(), kChainStart.end(), chain);
    int error = 0;
    std::string broken = CheckEntries(db, replay, entries, chain, error);
    if (error == keyed::kOk && broken.empty()) {
        broken = CompareTrips(db, replay, error);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (error != keyed::kOk) {
        return Unreadable(error);
    }
    if (!broken.empty()) {
        return Broken(std::move(broken), entries);
    }
    JournalVerdict verdict;
    verdict.intact = true;
    verdict.entries = entries;
    verdict.chain.assign(chain, 64);
    verdict.message = "Fahrtenbuch unverändert: " + FormatWhole(entries) +
                      (entries == 1 ? " Eintrag" : " Einträge") + ", Prüfwert " + CheckValueOf(verdict.chain);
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
