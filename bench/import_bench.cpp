// Importing a CSV file of 100,000 consecutive trips of one vehicle, beside the floor of inserting the
// same rows with plain SQLite in one transaction into a table with the same indexes; into an empty trip
// file, and into the trip file of 1,000,000 trips (MillionTripFile.h) after the last trip of its vehicle
// 1 (there also 10 rows, as a small import).
//
// The import reads the file's bytes, splits and checks every row against the vehicle's trips before and
// after it, and adds it with its journal entry; all of it as one batch. The first floor only inserts
// rows prepared in advance; the journal floors also write each row's journal entry with its chain
// value, which is the work the import cannot leave out. The floors keep SQLite's rollback journal
// (synchronous FULL), the program's trip file its write-ahead log: measured side by side, the two cost
// the same CPU time for this work within a few per cent.
//
// Peak memory: the import of the same rows from a CSV file, as `kilometerwart-cli import` runs it, in a
// child process of its own, beside the floor of the plain SQLite inserts in a child of its own. Each
// child starts with what it shares with this program (the rows and the CSV text); growth_kb is what
// the work itself needs.

#include "BenchSupport.h"
#include "MillionTripFile.h"
#include "PlainChain.h"
#include "logbook/core/Dates.h"
#include "logbook/exchange/TripImport.h"
#include "logbook/journal/JournalChain.h"
#include "logbook/journal/TripFile.h"
#include "logbook/journal/TripJournal.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// Ten trips a day from the first date, each `length` km long and starting `gap` km after the one
// before ended.
std::vector<Row> MakeRows(int count, int firstKm, int length, int gap, std::uint32_t firstDate) {
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    std::int64_t day = kw::DayCount(firstDate);
    std::uint32_t date = firstDate;
    for (int i = 0; i < count; ++i) {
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
        row.startKm = firstKm + (length + gap) * i;
        row.endKm = row.startKm + length;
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
    std::string csvPath;
};

Shared* shared = nullptr;

void Setup() {
    shared = new Shared;
    shared->rows = MakeRows(kTrips, 1, 3, 2, kw::PackDate(1, 1, 1990));
    shared->csv = MakeCsv(shared->rows);
    shared->csvPath = shared->folder.File("Fahrten.csv");
    std::ofstream(shared->csvPath, std::ios::binary) << shared->csv;
    if (std::filesystem::file_size(shared->csvPath) != shared->csv.size()) {
        Fail("write the CSV file");
    }
}

void Teardown() {
    delete shared; // the folder goes with it
}

std::string FreshPath(const char* name) {
    std::string path = shared->folder.File(name);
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

// The floors' trip file: the trip table with the same indexes, and the journal table as ours.
sqlite3* OpenFloor(const char* name, const char* journalMode = "DELETE") {
    const std::string path = FreshPath(name);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Fail("sqlite3_open_v2");
    }
    Exec(db, std::string("PRAGMA journal_mode = ") + journalMode);
    Exec(db, "PRAGMA synchronous = FULL");
    Exec(db, "CREATE TABLE FAHRTEN (LFDNR INTEGER PRIMARY KEY, INTERN BLOB, AUTONR INTEGER NOT NULL, "
             "DATUM INTEGER NOT NULL, STARTKM INTEGER NOT NULL, ENDKM INTEGER NOT NULL, "
             "TEXT1 TEXT NOT NULL, TEXT2 TEXT NOT NULL, EXTRA BLOB)");
    Exec(db, "CREATE INDEX KEYSTARTKM ON FAHRTEN (AUTONR, STARTKM)");
    Exec(db, "CREATE INDEX KEYENDKM ON FAHRTEN (AUTONR, ENDKM)");
    Exec(db, "CREATE INDEX KEYDATUM ON FAHRTEN (AUTONR, DATUM, STARTKM)");
    Exec(db, kw::keyed::LogCreateSql(kw::JournalLayout()));
    return db;
}

void InsertTrip(sqlite3* db, sqlite3_stmt* insert, const Row& row) {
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

constexpr char kInsertTripSql[] =
    "INSERT INTO FAHRTEN (INTERN, AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, EXTRA) "
    "VALUES (NULL, 1, ?1, ?2, ?3, ?4, ?5, NULL)";

// The first floor's work: every row in one transaction.
void InsertAllRows(sqlite3* db) {
    sqlite3_stmt* insert = kw::bench::Prepare(db, kInsertTripSql);
    Exec(db, "BEGIN");
    for (const Row& row : shared->rows) {
        InsertTrip(db, insert, row);
    }
    Exec(db, "COMMIT");
    sqlite3_finalize(insert);
}

void BM_ImportTrips_SqliteFloor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = OpenFloor("Floor.dat");
        state.ResumeTiming();

        InsertAllRows(db);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTrips);
}

void AppendDecimal(std::int64_t value, std::string& out) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The journal floors' work: the rows, each with its journal row "importiert" sealed by a SHA-256 chain
// value over the previous one and the entry's canonical bytes, all in one transaction after reading
// the newest journal row to chain on.
class JournalFloor {
public:
    explicit JournalFloor(sqlite3* db)
        : db_(db), insert_(kw::bench::Prepare(db, kInsertTripSql)),
          entry_(kw::bench::Prepare(db, "INSERT INTO PROTOKOLL (LFDNR, ZEITPUNKT, ART, BEZUG, AUTONR, DATUM, "
                                        "STARTKM, ENDKM, TEXT1, TEXT2, KETTE) VALUES (?1, ?2, 'importiert', "
                                        "0, 1, ?3, ?4, ?5, ?6, ?7, ?8)")),
          last_(kw::bench::Prepare(db, "SELECT LFDNR, KETTE FROM PROTOKOLL ORDER BY LFDNR DESC LIMIT 1")),
          before_(kw::bench::Prepare(db, "SELECT AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2 FROM FAHRTEN "
                                         "WHERE AUTONR = ?1 AND STARTKM <= ?2 "
                                         "ORDER BY AUTONR DESC, STARTKM DESC LIMIT 1")),
          after_(kw::bench::Prepare(db, "SELECT AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2 FROM FAHRTEN "
                                        "WHERE AUTONR = ?1 AND ENDKM >= ?2 ORDER BY AUTONR, ENDKM LIMIT 1")) {
    }
    ~JournalFloor() {
        for (sqlite3_stmt* statement : {insert_, entry_, last_, before_, after_}) {
            sqlite3_finalize(statement);
        }
    }
    JournalFloor(const JournalFloor&) = delete;
    JournalFloor& operator=(const JournalFloor&) = delete;

    // With `seeks`, each row first makes the two index searches of the entry checks: the trip starting
    // at or below its start km and the trip ending at or above its end km.
    void Insert(const std::vector<Row>& rows, bool seeks = false) {
        Exec(db_, "BEGIN");
        std::int64_t number = 0;
        std::memset(chain_, '0', sizeof chain_);
        if (sqlite3_step(last_) == SQLITE_ROW) {
            number = sqlite3_column_int64(last_, 0);
            std::memcpy(chain_, sqlite3_column_text(last_, 1), sizeof chain_);
        }
        sqlite3_reset(last_);
        const std::string stamp = kw::JournalTimeNow();
        for (const Row& row : rows) {
            if (seeks) {
                Seek(before_, row.startKm);
                Seek(after_, row.endKm);
            }
            InsertTrip(db_, insert_, row);
            ++number;
            canonical_.clear();
            AppendDecimal(number, canonical_);
            canonical_ += '|';
            canonical_ += stamp;
            canonical_ += "|importiert|0|1|";
            AppendDecimal(row.date, canonical_);
            canonical_ += '|';
            AppendDecimal(row.startKm, canonical_);
            canonical_ += '|';
            AppendDecimal(row.endKm, canonical_);
            canonical_ += '|';
            AppendDecimal(static_cast<std::int64_t>(row.text1.size()), canonical_);
            canonical_ += ':';
            canonical_ += row.text1;
            canonical_ += '|';
            AppendDecimal(static_cast<std::int64_t>(row.text2.size()), canonical_);
            canonical_ += ':';
            canonical_ += row.text2;
            chainStep_({chain_, sizeof chain_}, canonical_, chain_);
            sqlite3_bind_int64(entry_, 1, number);
            sqlite3_bind_text(entry_, 2, stamp.data(), static_cast<int>(stamp.size()), SQLITE_STATIC);
            sqlite3_bind_int64(entry_, 3, row.date);
            sqlite3_bind_int(entry_, 4, row.startKm);
            sqlite3_bind_int(entry_, 5, row.endKm);
            sqlite3_bind_text(entry_, 6, row.text1.data(), static_cast<int>(row.text1.size()), SQLITE_STATIC);
            sqlite3_bind_text(entry_, 7, row.text2.data(), static_cast<int>(row.text2.size()), SQLITE_STATIC);
            sqlite3_bind_text(entry_, 8, chain_, sizeof chain_, SQLITE_STATIC);
            if (sqlite3_step(entry_) != SQLITE_DONE) {
                Fail(sqlite3_errmsg(db_));
            }
            sqlite3_reset(entry_);
        }
        Exec(db_, "COMMIT");
    }

private:
    void Seek(sqlite3_stmt* statement, std::int32_t km) {
        sqlite3_bind_int(statement, 1, 1);
        sqlite3_bind_int(statement, 2, km);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            seen_ += sqlite3_column_int(statement, 2) + sqlite3_column_bytes(statement, 4);
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(seen_);
    }

    sqlite3* db_;
    sqlite3_stmt* insert_;
    sqlite3_stmt* entry_;
    sqlite3_stmt* last_;
    sqlite3_stmt* before_;
    sqlite3_stmt* after_;
    std::int64_t seen_ = 0;
    kw::bench::PlainChainStep chainStep_;
    char chain_[64];
    std::string canonical_;
};

void JournalFloorIntoEmpty(benchmark::State& state, const char* journalMode) {
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = OpenFloor("JournalFloor.dat", journalMode);
        state.ResumeTiming();

        {
            JournalFloor floor(db);
            floor.Insert(shared->rows);
        }

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTrips);
}

void BM_ImportTrips_JournalFloor(benchmark::State& state) {
    JournalFloorIntoEmpty(state, "DELETE");
}
// The same in the trip file's own journal mode: its commit also copies the write-ahead log of the
// whole import into the file.
void BM_ImportTrips_JournalFloorWal(benchmark::State& state) {
    JournalFloorIntoEmpty(state, "WAL");
}

// --- Into the trip file of 1,000,000 trips ------------------------------------------------------------

constexpr int kSmallImport = 10;

struct Million {
    std::string path;
    std::int64_t trips = 0; // rows of FAHRTEN and PROTOKOLL as built
    std::int64_t entries = 0;
    std::vector<Row> rows; // after vehicle 1's last trip, 1 km each: the readings stay below 1,000,000
    std::vector<Row> small;
    std::string csv;
    std::string smallCsv;
};

std::int64_t QueryNumber(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = kw::bench::Prepare(db, sql);
    if (sqlite3_step(statement) != SQLITE_ROW) {
        Fail(sql);
    }
    const std::int64_t number = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return number;
}

sqlite3* OpenPlain(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        Fail("sqlite3_open_v2");
    }
    return db;
}

// Built on first use: only the benchmarks that need it wait for it.
const Million& GetMillion() {
    static Million* million = nullptr;
    if (million != nullptr) {
        return *million;
    }
    million = new Million;
    million->path = shared->folder.File("Million.dat");
    kw::bench::BuildMillionTripFile(million->path);
    std::int32_t lastEnd = 0;
    kw::bench::ForEachGeneratedTrip([&lastEnd](const kw::TripRecord& trip, int) {
        if (trip.AUTONR == 1) {
            lastEnd = trip.ENDKM;
        }
    });
    million->rows = MakeRows(kTrips, lastEnd + 1, 1, 0, kw::PackDate(1, 1, 2025));
    million->small = MakeRows(kSmallImport, lastEnd + 1, 1, 0, kw::PackDate(1, 1, 2025));
    million->csv = MakeCsv(million->rows);
    million->smallCsv = MakeCsv(million->small);
    sqlite3* db = OpenPlain(million->path);
    million->trips = QueryNumber(db, "SELECT MAX(LFDNR) FROM FAHRTEN");
    million->entries = QueryNumber(db, "SELECT MAX(LFDNR) FROM PROTOKOLL");
    sqlite3_close(db);
    return *million;
}

// Takes the rows of the last import out again, outside the measured time.
void RemoveImported(sqlite3* db, const Million& million) {
    Exec(db, "BEGIN");
    Exec(db, "DELETE FROM FAHRTEN WHERE LFDNR > " + std::to_string(million.trips));
    Exec(db, "DELETE FROM PROTOKOLL WHERE LFDNR > " + std::to_string(million.entries));
    Exec(db, "COMMIT");
}

void ImportIntoMillion(benchmark::State& state, bool small,
                       kw::StoredTripChecks checks = kw::StoredTripChecks::BySize) {
    const Million& million = GetMillion();
    kw::TripFile file;
    if (file.Open(million.path) != 0) {
        Fail("open the trip file of 1,000,000 trips");
    }
    sqlite3* plain = OpenPlain(million.path);
    const std::string& csv = small ? million.smallCsv : million.csv;
    const int count = small ? kSmallImport : kTrips;
    for (auto _ : state) {
        const kw::TripImportResult result = kw::ImportTrips(file, 1, csv, {}, checks);

        state.PauseTiming();
        if (result.stored != count || !result.refusals.empty() || !result.error.empty()) {
            Fail("import: " + std::to_string(result.stored) + " stored " + result.error);
        }
        state.counters["in_memory"] = result.checkedInMemory ? 1 : 0;
        RemoveImported(plain, million);
        file.Journal().Forget();
        state.ResumeTiming();
    }
    sqlite3_close(plain);
    file.Close();
    state.SetItemsProcessed(state.iterations() * count);
}

void JournalFloorIntoMillion(benchmark::State& state, bool small, const char* journalMode = "DELETE",
                             bool seeks = false) {
    const Million& million = GetMillion();
    sqlite3* db = OpenPlain(million.path);
    Exec(db, std::string("PRAGMA journal_mode = ") + journalMode);
    Exec(db, "PRAGMA synchronous = FULL");
    // The import's rows go again through another connection, as they do for our import: each run then
    // finds its page cache outdated alike.
    sqlite3* cleaner = OpenPlain(million.path);
    sqlite3_busy_timeout(cleaner, 1000);
    {
        JournalFloor floor(db);
        const std::vector<Row>& rows = small ? million.small : million.rows;
        for (auto _ : state) {
            floor.Insert(rows, seeks);

            state.PauseTiming();
            RemoveImported(cleaner, million);
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
    }
    sqlite3_close(cleaner);
    Exec(db, "PRAGMA journal_mode = DELETE");
    sqlite3_close(db);
}

void BM_ImportTrips_IntoMillion(benchmark::State& state) {
    ImportIntoMillion(state, false);
}
// Each way of checking forced, for the choice between them: what the load of the vehicle's 250,000 trips
// costs beside what the index searches of a row cost.
void BM_ImportTrips_IntoMillion_IndexSearches(benchmark::State& state) {
    ImportIntoMillion(state, false, kw::StoredTripChecks::IndexSearches);
}
void BM_ImportTrips_IntoMillion_InMemory(benchmark::State& state) {
    ImportIntoMillion(state, false, kw::StoredTripChecks::InMemory);
}
void BM_ImportTenRows_IntoMillion_IndexSearches(benchmark::State& state) {
    ImportIntoMillion(state, true, kw::StoredTripChecks::IndexSearches);
}
void BM_ImportTenRows_IntoMillion_InMemory(benchmark::State& state) {
    ImportIntoMillion(state, true, kw::StoredTripChecks::InMemory);
}
void BM_ImportTrips_IntoMillion_JournalFloor(benchmark::State& state) {
    JournalFloorIntoMillion(state, false);
}
void BM_ImportTenRows_IntoMillion(benchmark::State& state) {
    ImportIntoMillion(state, true);
}
void BM_ImportTenRows_IntoMillion_JournalFloor(benchmark::State& state) {
    JournalFloorIntoMillion(state, true);
}
void BM_ImportTrips_IntoMillion_JournalFloorWal(benchmark::State& state) {
    JournalFloorIntoMillion(state, false, "WAL");
}
void BM_ImportTenRows_IntoMillion_JournalFloorWal(benchmark::State& state) {
    JournalFloorIntoMillion(state, true, "WAL");
}
// A small import checks each row with two index searches, which the floor above leaves out.
void BM_ImportTenRows_IntoMillion_JournalFloorWalSeeks(benchmark::State& state) {
    JournalFloorIntoMillion(state, true, "WAL", true);
}

void ReportMemory(benchmark::State& state, const kw::bench::ChildMemory& memory) {
    state.counters["start_rss_kb"] = static_cast<double>(memory.startKb);
    state.counters["peak_rss_kb"] = static_cast<double>(memory.peakKb);
    state.counters["growth_kb"] = static_cast<double>(memory.peakKb - memory.startKb);
}

void BM_ImportFile_PeakMemory(benchmark::State& state) {
    kw::bench::ChildMemory memory;
    for (auto _ : state) {
        memory = kw::bench::MeasureInChild([] {
            const std::string path = FreshPath("Kilometerwart.dat");
            kw::TripFile file;
            if (kw::TripFile::Create(path) != 0 || file.Open(path) != 0) {
                return false;
            }
            const kw::TripImportResult result = kw::ImportTripsFromFile(file, 1, shared->csvPath);
            return result.stored == kTrips && result.error.empty();
        });
    }
    ReportMemory(state, memory);
}

void BM_ImportFile_PeakMemory_SqliteFloor(benchmark::State& state) {
    kw::bench::ChildMemory memory;
    for (auto _ : state) {
        memory = kw::bench::MeasureInChild([] {
            sqlite3* db = OpenFloor("Floor.dat");
            InsertAllRows(db);
            return sqlite3_close(db) == SQLITE_OK;
        });
    }
    ReportMemory(state, memory);
}

BENCHMARK(BM_ImportTrips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportTrips_SqliteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportTrips_JournalFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportTrips_JournalFloorWal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportTrips_IntoMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportTrips_IntoMillion_IndexSearches)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ImportTrips_IntoMillion_InMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportTrips_IntoMillion_JournalFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ImportTrips_IntoMillion_JournalFloorWal)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ImportTenRows_IntoMillion)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_ImportTenRows_IntoMillion_IndexSearches)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(50);
BENCHMARK(BM_ImportTenRows_IntoMillion_InMemory)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(BM_ImportTenRows_IntoMillion_JournalFloor)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(50);
BENCHMARK(BM_ImportTenRows_IntoMillion_JournalFloorWal)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(50);
BENCHMARK(BM_ImportTenRows_IntoMillion_JournalFloorWalSeeks)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(50);
BENCHMARK(BM_ImportFile_PeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ImportFile_PeakMemory_SqliteFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// CPU medians, everything in this process. The journal floors do the import's work that plain SQLite
// cannot leave out, in SQLite's default rollback journal and in the trip file's write-ahead log.
const bool kIntoEmpty = kw::bench::AddRatio("BM_ImportTrips", "BM_ImportTrips_JournalFloor", 1.5);
const bool kIntoEmptyWal = kw::bench::AddRatio("BM_ImportTrips", "BM_ImportTrips_JournalFloorWal", 1.5);
const bool kIntoMillion =
    kw::bench::AddRatio("BM_ImportTrips_IntoMillion", "BM_ImportTrips_IntoMillion_JournalFloor", 1.5);
const bool kIntoMillionWal =
    kw::bench::AddRatio("BM_ImportTrips_IntoMillion", "BM_ImportTrips_IntoMillion_JournalFloorWal", 1.5);
const bool kSmallIntoMillion =
    kw::bench::AddRatio("BM_ImportTenRows_IntoMillion", "BM_ImportTenRows_IntoMillion_JournalFloor", 1.2);
const bool kSmallIntoMillionWal =
    kw::bench::AddRatio("BM_ImportTenRows_IntoMillion", "BM_ImportTenRows_IntoMillion_JournalFloorWal", 1.2);
const bool kSmallIntoMillionWalSeeks = kw::bench::AddRatio(
    "BM_ImportTenRows_IntoMillion", "BM_ImportTenRows_IntoMillion_JournalFloorWalSeeks", 1.2);

} // namespace

int main(int argc, char** argv) {
    return kw::bench::RunBenchmarks(argc, argv, Setup, Teardown);
}
