// Importing a CSV file of 100,000 consecutive trips of one vehicle, beside the floor of inserting the
// same rows with plain SQLite in one transaction into a table with the same indexes.
//
// The import reads the file's bytes, splits and checks every row, runs the two searches of the
// take-over for it and adds it with its journal entry; all of it as one batch. The first floor only
// inserts rows prepared in advance; the second also writes each row's journal entry with its chain
// value, which is the work the import cannot leave out.
//
// Peak memory: the import of the same rows from a CSV file, as `kilometerwart-cli import` runs it, in a
// child process of its own, beside the floor of the plain SQLite inserts in a child of its own. Each
// child starts with what it shares with this program (the rows and the CSV text); growth_kb is what
// the work itself needs.

#include "BenchSupport.h"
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
#include <openssl/evp.h>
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
    std::string csvPath;
};

Shared* shared = nullptr;

void Setup() {
    shared = new Shared;
    shared->rows = MakeRows();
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
sqlite3* OpenFloor(const char* name) {
    const std::string path = FreshPath(name);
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

// The same rows, each with its journal row "importiert" sealed by a SHA-256 chain value over the
// previous one and the entry's canonical bytes, all in one transaction.
void BM_ImportTrips_JournalFloor(benchmark::State& state) {
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (md == nullptr || context == nullptr) {
        Fail("SHA-256");
    }
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = OpenFloor("JournalFloor.dat");
        state.ResumeTiming();

        sqlite3_stmt* insert = kw::bench::Prepare(db, kInsertTripSql);
        sqlite3_stmt* entry = kw::bench::Prepare(
            db, "INSERT INTO PROTOKOLL (LFDNR, ZEITPUNKT, ART, BEZUG, AUTONR, DATUM, STARTKM, ENDKM, TEXT1, "
                "TEXT2, KETTE) VALUES (?1, ?2, 'importiert', 0, 1, ?3, ?4, ?5, ?6, ?7, ?8)");
        const std::string stamp = kw::JournalTimeNow();
        char chain[64];
        std::memset(chain, '0', sizeof chain);
        std::string canonical;
        static constexpr char kHex[] = "0123456789abcdef";
        Exec(db, "BEGIN");
        std::int64_t number = 0;
        for (const Row& row : shared->rows) {
            InsertTrip(db, insert, row);
            ++number;
            canonical.clear();
            AppendDecimal(number, canonical);
            canonical += '|';
            canonical += stamp;
            canonical += "|importiert|0|1|";
            AppendDecimal(row.date, canonical);
            canonical += '|';
            AppendDecimal(row.startKm, canonical);
            canonical += '|';
            AppendDecimal(row.endKm, canonical);
            canonical += '|';
            AppendDecimal(static_cast<std::int64_t>(row.text1.size()), canonical);
            canonical += ':';
            canonical += row.text1;
            canonical += '|';
            AppendDecimal(static_cast<std::int64_t>(row.text2.size()), canonical);
            canonical += ':';
            canonical += row.text2;
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_DigestInit_ex(context, md, nullptr);
            EVP_DigestUpdate(context, chain, sizeof chain);
            EVP_DigestUpdate(context, "|", 1);
            EVP_DigestUpdate(context, canonical.data(), canonical.size());
            EVP_DigestFinal_ex(context, digest, &length);
            for (unsigned int i = 0; i < 32; ++i) {
                chain[2 * i] = kHex[digest[i] >> 4];
                chain[2 * i + 1] = kHex[digest[i] & 0xF];
            }
            sqlite3_bind_int64(entry, 1, number);
            sqlite3_bind_text(entry, 2, stamp.data(), static_cast<int>(stamp.size()), SQLITE_STATIC);
            sqlite3_bind_int64(entry, 3, row.date);
            sqlite3_bind_int(entry, 4, row.startKm);
            sqlite3_bind_int(entry, 5, row.endKm);
            sqlite3_bind_text(entry, 6, row.text1.data(), static_cast<int>(row.text1.size()), SQLITE_STATIC);
            sqlite3_bind_text(entry, 7, row.text2.data(), static_cast<int>(row.text2.size()), SQLITE_STATIC);
            sqlite3_bind_text(entry, 8, chain, sizeof chain, SQLITE_TRANSIENT);
            if (sqlite3_step(entry) != SQLITE_DONE) {
                Fail(sqlite3_errmsg(db));
            }
            sqlite3_reset(entry);
        }
        Exec(db, "COMMIT");
        sqlite3_finalize(insert);
        sqlite3_finalize(entry);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md);
    state.SetItemsProcessed(state.iterations() * kTrips);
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
BENCHMARK(BM_ImportFile_PeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ImportFile_PeakMemory_SqliteFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return kw::bench::RunBenchmarks(argc, argv, Setup, Teardown);
}
