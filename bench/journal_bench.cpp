// What the change journal costs.
//
// Take-over: storing one trip through the take-over of the logbook window (checks, add, the year's list
// rebuilt) into a trip file with 500 trips in the year, once with the journal entry written in the same
// transaction and once without any journal.
//
// Verify: checking a trip file with 100,000 journal entries (trips stored, taken out and stored again,
// some changed), beside the floor of reading the same journal and trip rows with plain SQLite and
// computing the SHA-256 of the same bytes. Verify also checks the time stamps, replays the journal and
// compares it with the stored trips.

#include "BenchSupport.h"
#include "PlainChain.h"
#include "logbook/core/Dates.h"
#include "logbook/core/EntryRules.h"
#include "logbook/core/FixedText.h"
#include "logbook/journal/JournalVerify.h"
#include "logbook/journal/TripFile.h"
#include "logbook/journal/TripJournal.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using kw::bench::Fail;

constexpr int kYearTrips = 500;
constexpr int kJournalEntries = 100000;
constexpr int kTakeOutEvery = 8; // every eighth trip is taken out and stored again

kw::TripRecord Trip(std::uint32_t date, int startKm, int endKm, int number) {
    kw::TripRecord trip;
    kw::ClearRecord(trip);
    trip.AUTONR = 1;
    trip.DATUM = date;
    trip.STARTKM = startKm;
    trip.ENDKM = endKm;
    kw::SetFixed(trip.TEXT1, "Fahrt " + std::to_string(number) +
                                 " nach M\xFC"
                                 "nchen, Kunde Stra\xDF"
                                 "er");
    if (number % 2 == 0) {
        kw::SetFixed(trip.TEXT2, "Besprechung und R\xFC"
                                 "ckfahrt");
    }
    return trip;
}

struct Shared {
    kw::bench::TempFolder folder{"kw-journal-bench"};
    std::string journaled;
    std::string verified;
};

Shared* shared = nullptr;

void Fill(kw::TripFile& file, int trips, bool takeOuts, int* entries = nullptr) {
    if (file.BeginBatch() != 0) {
        Fail("begin");
    }
    int count = 0;
    for (int i = 0; (entries == nullptr && i < trips) || (entries != nullptr && count < *entries); ++i) {
        const std::uint32_t date = kw::PackDate(1 + i % 28, 1 + (i / 28) % 12, 1990 + i / 336);
        const int start = 1 + 10 * i;
        if (file.Add(Trip(date, start, start + 5, i)) != 0) {
            Fail("add");
        }
        ++count;
        if (takeOuts && i % kTakeOutEvery == 0 && (entries == nullptr || count + 2 <= *entries)) {
            kw::TripRecord out{};
            std::int64_t takeOut = 0;
            if (file.DeleteByStartKm(1, start, &out, &takeOut) != 0) {
                Fail("take out");
            }
            if (i % (2 * kTakeOutEvery) == 0) {
                kw::SetFixed(out.TEXT2, "nachgetragen");
            }
            if (file.PutBack(out, takeOut) != 0) {
                Fail("put back");
            }
            count += 2;
        }
    }
    if (file.CommitBatch() != 0) {
        Fail("commit");
    }
}

void Setup() {
    shared = new Shared;
    shared->verified = shared->folder.File("Verify.dat");
    kw::TripFile file;
    if (kw::TripFile::Create(shared->verified) != 0 || file.Open(shared->verified) != 0) {
        Fail("create the file to verify");
    }
    int entries = kJournalEntries;
    Fill(file, 0, true, &entries);
    kw::JournalEntry last;
    if (file.Journal().Last(last) != 0 || last.number != kJournalEntries) {
        Fail("journal of " + std::to_string(last.number) + " entries");
    }
}

void Teardown() {
    delete shared;
}

void TakeOver(benchmark::State& state, kw::JournalMode mode, const char* name) {
    const std::string path = shared->folder.File(name);
    std::filesystem::remove(path);
    kw::TripFile file(mode);
    if (kw::TripFile::Create(path) != 0 || file.Open(path) != 0) {
        Fail("create the trip file");
    }
    // The year 2014 with its trips, all in one batch.
    if (file.BeginBatch() != 0) {
        Fail("begin");
    }
    for (int i = 0; i < kYearTrips; ++i) {
        const int start = 1 + 10 * i;
        if (file.Add(Trip(kw::PackDate(1 + i % 28, 1 + i * 12 / kYearTrips, 2014), start, start + 5, i)) !=
            0) {
            Fail("add");
        }
    }
    if (file.CommitBatch() != 0) {
        Fail("commit");
    }
    int next = kYearTrips;
    kw::TripList list;
    for (auto _ : state) {
        const int start = 1 + 10 * next;
        // Dated in the next year, so that the listed year keeps its size and every iteration does the
        // same work, with and without the journal alike.
        kw::TripRecord entry = Trip(kw::PackDate(31, 12, 2015), start, start + 5, next);
        const kw::TakeOverResult result = kw::TakeOverTrip(file, 1, 2014, entry, list);
        if (!result.stored) {
            Fail("take-over refused");
        }
        ++next;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TakeOver_WithJournal(benchmark::State& state) {
    TakeOver(state, kw::JournalMode::Kept, "Journal.dat");
}

void BM_TakeOver_WithoutJournal(benchmark::State& state) {
    TakeOver(state, kw::JournalMode::Off, "Plain.dat");
}

// The file is opened once: its open checks (the schema, SQLite's quick check) are no part of verify.
void BM_Verify(benchmark::State& state) {
    kw::TripFile file;
    if (file.OpenForReading(shared->verified) != 0) {
        Fail("open");
    }
    for (auto _ : state) {
        const kw::JournalVerdict verdict = kw::VerifyJournal(file.Journal());
        if (!verdict.intact || verdict.entries != kJournalEntries) {
            Fail("verify: " + verdict.message);
        }
    }
    state.SetItemsProcessed(state.iterations() * kJournalEntries);
}

void AppendDecimal(std::int64_t value, std::string& out) {
    char digits[24];
    out.append(digits,
               static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

void AppendColumnText(sqlite3_stmt* rows, int column, std::string& out) {
    out.append(reinterpret_cast<const char*>(sqlite3_column_text(rows, column)),
               static_cast<std::size_t>(sqlite3_column_bytes(rows, column)));
}

// What verify reads, read with plain SQLite in one read transaction: the newest entry's number, every
// journal row in order with all its columns, and every trip row with the columns verify compares (their
// types first, as verify asks for them). What verify hashes, hashed: each entry's canonical bytes after
// the chain value before it, the result compared with the entry's chain value. Verify's own work on
// top (time stamps, replay, the comparison of the trips with it) has no counterpart in SQLite.
void BM_Verify_SqliteFloor(benchmark::State& state) {
    kw::bench::PlainChainStep chainStep;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(shared->verified.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        Fail("open");
    }
    std::string bytes;
    std::int64_t sum = 0;
    for (auto _ : state) {
        kw::bench::Exec(db, "BEGIN");
        sqlite3_stmt* last =
            kw::bench::Prepare(db, "SELECT LFDNR FROM PROTOKOLL ORDER BY LFDNR DESC LIMIT 1");
        if (sqlite3_step(last) != SQLITE_ROW || sqlite3_column_int64(last, 0) != kJournalEntries) {
            Fail("newest entry");
        }
        sqlite3_finalize(last);
        sqlite3_stmt* rows = kw::bench::Prepare(
            db, "SELECT LFDNR, ZEITPUNKT, ART, BEZUG, AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, KETTE"
                " FROM PROTOKOLL WHERE LFDNR >= ?1 ORDER BY LFDNR");
        sqlite3_bind_int64(rows, 1, INT64_MIN);
        char chain[64];
        std::copy(kw::kChainStart.begin(), kw::kChainStart.end(), chain);
        int count = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            bytes.clear();
            AppendDecimal(sqlite3_column_int64(rows, 0), bytes);
            bytes += '|';
            AppendColumnText(rows, 1, bytes);
            bytes += '|';
            AppendColumnText(rows, 2, bytes);
            for (int column = 3; column < 8; ++column) {
                bytes += '|';
                AppendDecimal(sqlite3_column_int64(rows, column), bytes);
            }
            for (int column = 8; column < 10; ++column) {
                bytes += '|';
                AppendDecimal(sqlite3_column_bytes(rows, column), bytes);
                bytes += ':';
                AppendColumnText(rows, column, bytes);
            }
            chainStep({chain, sizeof chain}, bytes, chain);
            if (sqlite3_column_bytes(rows, 10) != 64 ||
                std::memcmp(sqlite3_column_text(rows, 10), chain, sizeof chain) != 0) {
                Fail("chain of entry " + std::to_string(count + 1));
            }
            ++count;
        }
        sqlite3_finalize(rows);
        if (count != kJournalEntries) {
            Fail("rows");
        }
        sqlite3_stmt* trips = kw::bench::Prepare(db, "SELECT AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, "
                                                     "INTERN, EXTRA, LFDNR FROM FAHRTEN ORDER BY LFDNR");
        while (sqlite3_step(trips) == SQLITE_ROW) {
            for (int column : {0, 1, 2, 3, 6, 7}) {
                sum += sqlite3_column_type(trips, column);
            }
            for (int column = 0; column < 4; ++column) {
                sum += sqlite3_column_int64(trips, column);
            }
            for (int column = 4; column < 6; ++column) {
                benchmark::DoNotOptimize(sqlite3_column_text(trips, column));
                sum += sqlite3_column_bytes(trips, column);
            }
        }
        sqlite3_finalize(trips);
        kw::bench::Exec(db, "COMMIT");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kJournalEntries);
}

BENCHMARK(BM_TakeOver_WithJournal)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_TakeOver_WithoutJournal)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(3);
// The journal's share of a take-over: its CPU time, and the time until the trip is durable.
const bool kJournalShare = kw::bench::AddRatio("BM_TakeOver_WithJournal", "BM_TakeOver_WithoutJournal", 1.1);
const bool kJournalShareReal =
    kw::bench::AddRatio("BM_TakeOver_WithJournal", "BM_TakeOver_WithoutJournal", 1.1, true);
BENCHMARK(BM_Verify)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Verify_SqliteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU medians; everything runs in this process.
const bool kVerify = kw::bench::AddRatio("BM_Verify", "BM_Verify_SqliteFloor", 1.5);

} // namespace

int main(int argc, char** argv) {
    return kw::bench::RunBenchmarks(argc, argv, Setup, Teardown);
}
