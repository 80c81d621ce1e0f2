// The open take-outs of a trip file of 1,000,000 trips with their journal: found at start in the
// table ENTNAHMEN, and that table made once from the journal when a file of the schema before it is
// first opened for writing, each beside plain SQLite doing the same reads and writes on the same file.
//
// The file: 4 vehicles of 250,000 trips each; 100 trips of vehicle 1 taken out and stored again, and
// one taken out and left out, as a program that ended with a trip in its entry fields leaves it.

#include "BenchSupport.h"
#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/journal/TripFile.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kw;
using bench::Fail;

constexpr int kVehicles = 4;
constexpr int kTripsPerVehicle = 250000;
constexpr int kChangeEvery = 2500;

struct Shared {
    bench::TempFolder folder{"kw-bench-take-outs"};
    std::string path;
};

Shared* shared = nullptr;

void BuildFile() {
    TripFile::Create(shared->path);
    TripFile file;
    int error = file.Open(shared->path);
    error = error != 0 ? error : file.BeginBatch();
    TripRecord trip;
    for (int vehicle = 1; vehicle <= kVehicles && error == 0; ++vehicle) {
        for (int serial = 0; serial < kTripsPerVehicle && error == 0; ++serial) {
            ClearRecord(trip);
            trip.AUTONR = static_cast<std::int16_t>(vehicle);
            trip.DATUM = PackDate(1 + serial % 28, 1 + serial % 336 / 28, 1985 + serial / 6250);
            trip.STARTKM = 1000 + 4 * serial;
            trip.ENDKM = trip.STARTKM + 3;
            char text[64];
            std::snprintf(text, sizeof text, "Fahrt %d nach M\xFCnchen", serial);
            SetFixed(trip.TEXT1, text);
            error = file.Add(trip);
        }
    }
    error = error != 0 ? error : file.CommitBatch();
    for (int serial = kChangeEvery; serial <= kTripsPerVehicle && error == 0; serial += kChangeEvery) {
        TripRecord out{};
        std::int64_t takeOut = 0;
        error = file.DeleteByStartKm(1, 1000 + 4 * (serial - 1), &out, &takeOut);
        if (error == 0 && serial < kTripsPerVehicle) {
            SetFixed(out.TEXT2, "ge\xE4ndert");
            error = file.PutBack(out, takeOut);
        }
    }
    if (error != 0) {
        Fail("building the trip file: error " + std::to_string(error));
    }
}

// The file as the schema before ENTNAHMEN left it.
void BackToEarlierSchema() {
    sqlite3* db = nullptr;
    if (sqlite3_open(shared->path.c_str(), &db) != SQLITE_OK) {
        Fail("open");
    }
    bench::Exec(db, "DROP TABLE IF EXISTS ENTNAHMEN; PRAGMA user_version = 2");
    sqlite3_close(db);
}

void Setup() {
    shared = new Shared;
    ::setenv("KILOMETERWART_HIVE", shared->folder.File("hive").c_str(), 1);
    shared->path = shared->folder.File("Kilometerwart.dat");
    BuildFile();
}

void Teardown() {
    delete shared;
}

// What the start asks: the open take-outs with their entries.
void BM_OpenTakeOuts(benchmark::State& state) {
    TripFile file;
    file.SetWholeFileCheck(keyed::WholeFileCheck::AfterUncleanEnd);
    if (file.OpenForReading(shared->path) != 0) {
        Fail("OpenForReading");
    }
    std::vector<JournalEntry> open;
    for (auto _ : state) {
        if (file.Journal().OpenTakeOuts(open) != 0 || open.size() != 1) {
            Fail("OpenTakeOuts");
        }
        benchmark::DoNotOptimize(open.data());
    }
}

// As ours: the scan of ENTNAHMEN is prepared for each call, the look-up of an entry is kept prepared.
void BM_OpenTakeOuts_SqliteFloor(benchmark::State& state) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(shared->path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        Fail("open");
    }
    sqlite3_stmt* entry =
        bench::Prepare(db, "SELECT LFDNR, ZEITPUNKT, ART, BEZUG, AUTONR, DATUM, STARTKM, ENDKM, "
                           "TEXT1, TEXT2, KETTE FROM PROTOKOLL WHERE LFDNR = ?");
    for (auto _ : state) {
        sqlite3_stmt* numbers = bench::Prepare(db, "SELECT LFDNR FROM ENTNAHMEN ORDER BY LFDNR");
        std::vector<std::string> texts;
        while (sqlite3_step(numbers) == SQLITE_ROW) {
            sqlite3_bind_int64(entry, 1, sqlite3_column_int64(numbers, 0));
            if (sqlite3_step(entry) == SQLITE_ROW) {
                texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(entry, 8)));
            }
            sqlite3_reset(entry);
        }
        sqlite3_finalize(numbers);
        if (texts.size() != 1) {
            Fail("floor found " + std::to_string(texts.size()));
        }
    }
    sqlite3_finalize(entry);
    sqlite3_close(db);
}

// The first open for writing of a file without ENTNAHMEN: one read of the journal fills it.
void BM_MigrateTakeOuts(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BackToEarlierSchema();
        TripFile file;
        // The check of every page is measured elsewhere; here only the step of the schema.
        file.SetWholeFileCheck(keyed::WholeFileCheck::AfterUncleanEnd);
        state.ResumeTiming();
        if (const int error = file.Open(shared->path); error != 0) {
            Fail("Open: error " + std::to_string(error));
        }
        state.PauseTiming();
        file.Close();
        state.ResumeTiming();
    }
}

void BM_MigrateTakeOuts_SqliteFloor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BackToEarlierSchema();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        if (sqlite3_open(shared->path.c_str(), &db) != SQLITE_OK) {
            Fail("open");
        }
        bench::Exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; BEGIN IMMEDIATE");
        sqlite3_stmt* scan = bench::Prepare(db, "SELECT LFDNR, ART, BEZUG FROM PROTOKOLL ORDER BY LFDNR");
        std::vector<std::int64_t> outs;
        std::vector<std::int64_t> closed;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            if (sqlite3_column_int64(scan, 2) != 0) {
                closed.push_back(sqlite3_column_int64(scan, 2));
            }
            if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(scan, 1))) ==
                "entnommen") {
                outs.push_back(sqlite3_column_int64(scan, 0));
            }
        }
        sqlite3_finalize(scan);
        std::sort(closed.begin(), closed.end());
        bench::Exec(db, "CREATE TABLE ENTNAHMEN (LFDNR INTEGER PRIMARY KEY)");
        sqlite3_stmt* insert = bench::Prepare(db, "INSERT INTO ENTNAHMEN (LFDNR) VALUES (?)");
        for (const std::int64_t out : outs) {
            if (!std::binary_search(closed.begin(), closed.end(), out)) {
                sqlite3_bind_int64(insert, 1, out);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
        bench::Exec(db, "PRAGMA user_version = 3; COMMIT");
        state.PauseTiming();
        bench::Exec(db, "PRAGMA journal_mode = DELETE");
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_OpenTakeOuts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenTakeOuts_SqliteFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MigrateTakeOuts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MigrateTakeOuts_SqliteFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
const bool kOpenRatio = kw::bench::AddRatio("BM_OpenTakeOuts", "BM_OpenTakeOuts_SqliteFloor", 2.0);
const bool kMigrateRatio = kw::bench::AddRatio("BM_MigrateTakeOuts", "BM_MigrateTakeOuts_SqliteFloor", 1.5);

} // namespace

int main(int argc, char** argv) {
    return kw::bench::RunBenchmarks(argc, argv, Setup, Teardown);
}
