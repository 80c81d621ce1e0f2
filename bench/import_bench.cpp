// Importing a CSV file of 100,000 consecutive trips of one vehicle, beside the floor of inserting the
// same rows with plain SQLite in one transaction into a table with the same indexes.
//
// The import reads the file's bytes, splits and checks every row, runs the two searches of the
// take-over for it and adds it; all of it as one batch. The floor only inserts rows prepared in advance.

#include "BenchSupport.h"
#include "logbook/core/Dates.h"
#include "logbook/core/TripFile.h"
#include "logbook/exchange/TripImport.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kTrips = 100000;

struct Row {
    std::int64_t date;
    int startKm;
    int endKm;
    std::string text1; // UTF-8, as the trip file stores it
    std::string text2;
};

using kw::bench::Exec;
using kw::bench::Fail;

// Ten trips a day from 1 January 1990, each starting 2 km after the one before ended.
std::vector<Row> MakeRows() {
    std::vector<Row> rows;
    rows.reserve(kTrips);
    std::int64_t day = kw::DayCount(kw::PackDate(1, 1, 1990));
    std::uint32_t date = kw::PackDate(1, 1, 1990);
    for (int i = 0; i < kTrips; ++i) {
        if (i > 0 && i % 10 == 0) {
            // The next calendar day: try the day after, then the first of the next month or year.
            const int d = kw::DateDay(date), m = kw::DateMonth(date), y = kw::DateYear(date);
            date = kw::IsValidDate(d + 1, m, y) ? kw::PackDate(d + 1, m, y)
                   : m < 12                     ? kw::PackDate(1, m + 1, y)
                                                : kw::PackDate(1, 1, y + 1);
            ++day;
        }
        Row row;
        row.date = date;
        row.startKm = 1 + 5 * i;
        row.endKm = row.startKm + 3;
        row.text1 = "Fahrt " + std::to_string(i) + " nach München, Kunde Straßer";
        row.text2 = i % 2 == 0 ? "Besprechung und Rückfahrt" : "";
        rows.push_back(std::move(row));
    }
    if (kw::DayCount(date) != day) {
        Fail("calendar");
    }
    return rows;
}

std::string MakeCsv(const std::vector<Row>& rows) {
    std::string csv = "Datum;Start-km;End-km;Text1;Text2\r\n";
    for (const Row& row : rows) {
        csv += kw::FormatDate(static_cast<std::uint32_t>(row.date)) + ';' + std::to_string(row.startKm) +
               ';' + std::to_string(row.endKm) + ';' + row.text1 + ';' + row.text2 + "\r\n";
    }
    return csv;
}

struct Shared {
    kw::bench::TempFolder folder{"kw-import-bench"};
    std::vector<Row> rows;
    std::string csv;
};

Shared* shared = nullptr;

void Setup() {
    shared = new Shared;
    shared->rows = MakeRows();
    shared->csv = MakeCsv(shared->rows);
}

void Teardown() {
    delete shared; // the folder goes with it
}

std::string FreshPath(const char* name) {
    const std::string path = shared->folder.File(name);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return path;
}

void BM_ImportTrips(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = FreshPath("Kilometerwart.dat");
        kw::TripFile file;
        if (kw::TripFile::Create(path) != 0 || file.Open(path) != 0) {
            Fail("create the trip file");
        }
        state.ResumeTiming();

        const kw::TripImportResult result = kw::ImportTrips(file, 1, shared->csv);

        state.PauseTiming();
        if (result.stored != kTrips || !result.refusals.empty() || !result.error.empty()) {
            Fail("import: " + std::to_string(result.stored) + " stored " + result.error);
        }
        file.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTrips);
}

void BM_ImportTrips_SqliteFloor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = FreshPath("Floor.dat");
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            Fail("sqlite3_open_v2");
        }
        Exec(db, "PRAGMA journal_mode = DELETE");
        Exec(db, "PRAGMA synchronous = FULL");
        Exec(db, "CREATE TABLE FAHRTEN (LFDNR INTEGER PRIMARY KEY, INTERN BLOB, AUTONR INTEGER NOT NULL, "
                 "DATUM INTEGER NOT NULL, STARTKM INTEGER NOT NULL, ENDKM INTEGER NOT NULL, "
                 "TEXT1 TEXT NOT NULL, TEXT2 TEXT NOT NULL, EXTRA BLOB)");
        Exec(db, "CREATE INDEX KEYSTARTKM ON FAHRTEN (AUTONR, STARTKM)");
        Exec(db, "CREATE INDEX KEYENDKM ON FAHRTEN (AUTONR, ENDKM)");
        Exec(db, "CREATE INDEX KEYDATUM ON FAHRTEN (AUTONR, DATUM, STARTKM)");
        state.ResumeTiming();

        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(
                db,
                "INSERT INTO FAHRTEN (INTERN, AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, EXTRA) "
                "VALUES (NULL, 1, ?1, ?2, ?3, ?4, ?5, NULL)",
                -1, &insert, nullptr) != SQLITE_OK) {
            Fail(sqlite3_errmsg(db));
        }
        Exec(db, "BEGIN");
        for (const Row& row : shared->rows) {
            sqlite3_bind_int64(insert, 1, row.date);
            sqlite3_bind_int(insert, 2, row.startKm);
            sqlite3_bind_int(insert, 3, row.endKm);
            sqlite3_bind_text(insert, 4, row.text1.data(), static_cast<int>(row.text1.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, row.text2.data(), static_cast<int>(row.text2.size()), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                Fail(sqlite3_errmsg(db));
            }
            sqlite3_reset(insert);
        }
        Exec(db, "COMMIT");
        sqlite3_finalize(insert);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTrips);
}

BENCHMARK(BM_ImportTrips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportTrips_SqliteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return kw::bench::RunBenchmarks(argc, argv, Setup, Teardown);
}
