// The year's list, the checks of a new trip and a whole take-over on a trip file of 1,000,000 trips
// (MillionTripFile.h), each beside plain prepared SQLite statements doing the same reads on the same
// file and indexes.

#include "BenchSupport.h"
#include "MillionTripFile.h"
#include "PlainJournal.h"
#include "logbook/core/Dates.h"
#include "logbook/core/EntryRules.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/FixedText.h"
#include "logbook/journal/TripFile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace kw;
using bench::Fail;

using bench::ForEachGeneratedTrip;
constexpr int kSmallYear = 2024; // a year of 1000 trips, and the last one
constexpr int kLargeYear = 2023; // a year of 8000 trips

// A trip that fits into a gap of 1 km of the file: both checks run their search, and both pass.
std::vector<TripRecord> GapEntries(std::size_t wanted) {
    std::vector<TripRecord> all;
    ForEachGeneratedTrip([&all](const TripRecord& trip, int serial) {
        if (serial % 3 == 2 && serial % 61 == 2) {
            TripRecord entry = trip;
            entry.STARTKM = trip.ENDKM;
            entry.ENDKM = trip.ENDKM + 1;
            SetFixed(entry.TEXT1, "neu");
            all.push_back(entry);
        }
    });
    std::vector<TripRecord> picked;
    const std::size_t step = all.size() / wanted;
    for (std::size_t i = 0; i < wanted; ++i) {
        // Spread over the file, vehicles and years alike.
        picked.push_back(all[(i * step + i * 7919) % all.size()]);
    }
    return picked;
}

struct Shared {
    bench::TempFolder folder{"kw-bench"};
    std::string path;
    TripFile file;
    sqlite3* db = nullptr; // the same file, read-only
    std::string table;
    std::vector<TripRecord> gapEntries;
    std::int32_t lastEndKm = 0; // end of vehicle 1's last trip
    long buildPeakKb = 0;
};

Shared* shared = nullptr;

sqlite3_stmt* Prepare(const std::string& sql) {
    return bench::Prepare(shared->db, sql);
}

void Setup() {
    shared = new Shared;
    ::setenv("KILOMETERWART_HIVE", shared->folder.File("hive").c_str(), 1);
    shared->path = shared->folder.File("Kilometerwart.dat");
    bench::BuildMillionTripFile(shared->path);
    shared->buildPeakKb = bench::PeakRssKb(true);

    if (const int error = shared->file.Open(shared->path); error != 0) {
        Fail("Open: error " + std::to_string(error));
    }
    // Without SQLite's per-call mutex, as the trip file itself opens it: the floor is the fastest
    // plain reading of the same rows.
    if (sqlite3_open_v2(shared->path.c_str(), &shared->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Fail("sqlite3_open_v2");
    }
    sqlite3_stmt* find =
        Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE '%STARTKM%'");
    if (sqlite3_step(find) != SQLITE_ROW) {
        Fail("no trip table");
    }
    shared->table = reinterpret_cast<const char*>(sqlite3_column_text(find, 0));
    sqlite3_finalize(find);
    shared->gapEntries = GapEntries(4096);
    ForEachGeneratedTrip([](const TripRecord& trip, int) {
        if (trip.AUTONR == 1) {
            shared->lastEndKm = trip.ENDKM;
        }
    });
}

void Teardown() {
    sqlite3_close(shared->db);
    shared->file.Close();
    delete shared; // the folder goes with it
}

void MemoryCounters(benchmark::State& state, const TripList& list) {
    state.counters["peak_rss_kb"] = static_cast<double>(bench::PeakRssKb());
    state.counters["list_kb"] = static_cast<double>(list.rows.capacity() * sizeof(TripListRow)) / 1024;
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(shared->path)) / 1024;
    state.counters["build_peak_rss_kb"] = static_cast<double>(shared->buildPeakKb);
}

// --- The year's list -------------------------------------------------------------------------------

void BM_FillTripList(benchmark::State& state) {
    const int year = static_cast<int>(state.range(0));
    TripList list;
    for (auto _ : state) {
        if (FillTripList(shared->file, 1, year, list) != 0) {
            state.SkipWithError("FillTripList failed");
            break;
        }
        benchmark::DoNotOptimize(list.rows.data());
    }
    state.counters["rows"] = static_cast<double>(list.rows.size());
    MemoryCounters(state, list);
}

// The text as the list holds it, written plainly: 60 bytes of Windows-1252, blank-padded. The file's
// texts hold ASCII and U+00A0..U+00FF only, which keep their number as the byte.
void PlainField(const unsigned char* utf8, int length, char (&field)[60]) {
    int out = 0;
    for (int i = 0; i < length && out < 60; ++i) {
        unsigned c = utf8[i];
        if ((c == 0xC2 || c == 0xC3) && i + 1 < length) {
            c = (c & 0x1Fu) << 6 | (utf8[++i] & 0x3Fu);
        }
        field[out++] = static_cast<char>(c);
    }
    std::memset(field + out, ' ', static_cast<std::size_t>(60 - out));
}

// The floor: one statement on the KEYDATUM index, and from its rows the same list as ours (a row per
// trip with its texts as the list holds them, a row for each gap, the sums) in a plain vector. With
// `wholeRecord` it also reads the columns a trip record has beyond the list's (order number, vehicle,
// reserved bytes), as the trip file does for every record.
// A row of the year's list as the floors build it: the layout and the work of the list's own rows.
struct PlainRow {
    std::uint32_t date;
    std::int32_t start, end;
    char text1[60];
    std::int32_t privateKm, businessKm;
    std::uint8_t separator;
    char text2[60];
};

// The year's list from a bound statement selecting DATUM, STARTKM, ENDKM, TEXT1, TEXT2 (and with
// `wholeRecord` LFDNR, INTERN, AUTONR, EXTRA): the gap rows, the fixed Windows-1252 texts and the sums,
// as the list builds them. Resets the statement.
void BuildPlainList(sqlite3_stmt* statement, bool wholeRecord, std::vector<PlainRow>& rows,
                    std::int64_t (&sums)[2]) {
    rows.clear();
    sums[0] = sums[1] = 0;
    bool first = true;
    std::int32_t previousEnd = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        PlainRow row;
        row.start = sqlite3_column_int(statement, 1);
        if (!first && row.start != previousEnd) {
            row.date = 0;
            row.end = row.start;
            row.start = previousEnd;
            std::memcpy(row.text1, "- privat -", 10);
            std::memset(row.text1 + 10, ' ', 50);
            row.privateKm = row.end - row.start;
            row.businessKm = 0;
            row.separator = 0;
            std::memset(row.text2, ' ', 60);
            sums[0] += row.privateKm;
            rows.push_back(row);
            row.start = row.end;
        }
        row.date = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0));
        row.end = sqlite3_column_int(statement, 2);
        PlainField(sqlite3_column_text(statement, 3), sqlite3_column_bytes(statement, 3), row.text1);
        PlainField(sqlite3_column_text(statement, 4), sqlite3_column_bytes(statement, 4), row.text2);
        row.privateKm = 0;
        row.businessKm = row.end - row.start;
        row.separator = 0;
        sums[1] += row.businessKm;
        if (wholeRecord) {
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, 5));
            benchmark::DoNotOptimize(sqlite3_column_blob(statement, 6));
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, 7));
            benchmark::DoNotOptimize(sqlite3_column_blob(statement, 8));
        }
        rows.push_back(row);
        previousEnd = row.end;
        first = false;
    }
    sqlite3_reset(statement);
    benchmark::DoNotOptimize(rows.data());
    benchmark::DoNotOptimize(sums);
}

void ReadYearPlain(benchmark::State& state, bool wholeRecord) {
    const int year = static_cast<int>(state.range(0));
    sqlite3_stmt* statement =
        Prepare(std::string("SELECT DATUM, STARTKM, ENDKM, TEXT1, TEXT2") +
                (wholeRecord ? ", LFDNR, INTERN, AUTONR, EXTRA" : "") + " FROM " + shared->table +
                " WHERE AUTONR = ?1 AND DATUM >= ?2 AND DATUM <= ?3 ORDER BY AUTONR, DATUM, STARTKM");
    std::vector<PlainRow> rows;
    std::int64_t sums[2] = {0, 0};
    for (auto _ : state) {
        sqlite3_bind_int(statement, 1, 1);
        sqlite3_bind_int64(statement, 2, PackDate(1, 1, year));
        sqlite3_bind_int64(statement, 3, PackDate(31, 12, year));
        BuildPlainList(statement, wholeRecord, rows, sums);
    }
    sqlite3_finalize(statement);
    state.counters["rows"] = static_cast<double>(rows.size());
}

// Below the floor, for comparison only: the same rows with the texts copied out as the file holds
// them, no gap rows, no sums; less than the list is. With `wholeRecord` also the other columns.
void ReadYearColumnsOnly(benchmark::State& state, bool wholeRecord) {
    const int year = static_cast<int>(state.range(0));
    sqlite3_stmt* statement =
        Prepare(std::string("SELECT DATUM, STARTKM, ENDKM, TEXT1, TEXT2") +
                (wholeRecord ? ", LFDNR, INTERN, AUTONR, EXTRA" : "") + " FROM " + shared->table +
                " WHERE AUTONR = ?1 AND DATUM >= ?2 AND DATUM <= ?3 ORDER BY AUTONR, DATUM, STARTKM");
    struct Plain {
        std::uint32_t date;
        std::int32_t start, end;
        char text1[60], text2[60];
    };
    std::vector<Plain> rows;
    std::size_t count = 0;
    for (auto _ : state) {
        rows.clear();
        sqlite3_bind_int(statement, 1, 1);
        sqlite3_bind_int64(statement, 2, PackDate(1, 1, year));
        sqlite3_bind_int64(statement, 3, PackDate(31, 12, year));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            Plain& row = rows.emplace_back();
            row.date = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0));
            row.start = sqlite3_column_int(statement, 1);
            row.end = sqlite3_column_int(statement, 2);
            const int n1 = sqlite3_column_bytes(statement, 3);
            std::memcpy(row.text1, sqlite3_column_text(statement, 3), n1 < 60 ? n1 : 60);
            const int n2 = sqlite3_column_bytes(statement, 4);
            if (n2 > 0) {
                std::memcpy(row.text2, sqlite3_column_text(statement, 4), n2 < 60 ? n2 : 60);
            }
            if (wholeRecord) {
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, 5));
                benchmark::DoNotOptimize(sqlite3_column_blob(statement, 6));
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, 7));
                benchmark::DoNotOptimize(sqlite3_column_blob(statement, 8));
            }
        }
        sqlite3_reset(statement);
        count = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(statement);
    state.counters["rows"] = static_cast<double>(count);
}

void BM_FillTripList_SqliteFloor(benchmark::State& state) {
    ReadYearPlain(state, false);
}
void BM_FillTripList_SqliteFloorWholeRecord(benchmark::State& state) {
    ReadYearPlain(state, true);
}
void BM_FillTripList_SqliteColumnsOnly(benchmark::State& state) {
    ReadYearColumnsOnly(state, false);
}
void BM_FillTripList_SqliteColumnsOnlyWholeRecord(benchmark::State& state) {
    ReadYearColumnsOnly(state, true);
}

// Where the time goes: the trip file's reading of the year alone, without building the list.
void BM_FillTripList_FileReadOnly(benchmark::State& state) {
    const int year = static_cast<int>(state.range(0));
    std::int64_t sum = 0;
    for (auto _ : state) {
        const int error =
            shared->file.ForEachTripOfYear(1, year, [&sum](const TripRecord& trip) { sum += trip.ENDKM; });
        if (error != 0) {
            state.SkipWithError("reading failed");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_FillTripList)->Arg(kSmallYear)->Arg(kLargeYear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillTripList_SqliteFloor)->Arg(kSmallYear)->Arg(kLargeYear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillTripList_SqliteFloorWholeRecord)
    ->Arg(kSmallYear)
    ->Arg(kLargeYear)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillTripList_FileReadOnly)->Arg(kSmallYear)->Arg(kLargeYear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillTripList_SqliteColumnsOnly)->Arg(kSmallYear)->Arg(kLargeYear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillTripList_SqliteColumnsOnlyWholeRecord)
    ->Arg(kSmallYear)
    ->Arg(kLargeYear)
    ->Unit(benchmark::kMicrosecond);
const bool kListRatios[] = {
    kw::bench::AddRatio("BM_FillTripList/2024", "BM_FillTripList_SqliteFloorWholeRecord/2024", 1.1),
    kw::bench::AddRatio("BM_FillTripList/2023", "BM_FillTripList_SqliteFloorWholeRecord/2023", 1.1),
    kw::bench::AddRatio("BM_FillTripList/2024", "BM_FillTripList_SqliteFloor/2024", 1.3),
    kw::bench::AddRatio("BM_FillTripList/2023", "BM_FillTripList_SqliteFloor/2023", 1.3),
    kw::bench::AddRatio("BM_FillTripList/2024", "BM_FillTripList_SqliteColumnsOnlyWholeRecord/2024", 0),
    kw::bench::AddRatio("BM_FillTripList/2023", "BM_FillTripList_SqliteColumnsOnlyWholeRecord/2023", 0),
    kw::bench::AddRatio("BM_FillTripList/2024", "BM_FillTripList_SqliteColumnsOnly/2024", 0),
    kw::bench::AddRatio("BM_FillTripList/2023", "BM_FillTripList_SqliteColumnsOnly/2023", 0),
};

// --- The two checks against the trip before and the trip after -----------------------------------

void BM_StoredTripChecks(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const TripRecord& entry = shared->gapEntries[i++ % shared->gapEntries.size()];
        const std::optional<Notice> refusal = CheckAgainstStoredTrips(shared->file, entry.AUTONR, entry);
        if (refusal) {
            state.SkipWithError(("refused: " + refusal->a).c_str());
            break;
        }
        benchmark::DoNotOptimize(refusal);
    }
}

// The floor: two index seeks with plain statements, each row's values read.
void BM_StoredTripChecks_SqliteFloor(benchmark::State& state) {
    const std::string columns = "SELECT AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2 FROM " + shared->table;
    sqlite3_stmt* before = Prepare(columns + " WHERE AUTONR = ?1 AND STARTKM <= ?2 ORDER BY AUTONR DESC, "
                                             "STARTKM DESC LIMIT 1");
    sqlite3_stmt* after =
        Prepare(columns + " WHERE AUTONR = ?1 AND ENDKM >= ?2 ORDER BY AUTONR, ENDKM LIMIT 1");
    std::size_t i = 0;
    for (auto _ : state) {
        const TripRecord& entry = shared->gapEntries[i++ % shared->gapEntries.size()];
        bool refused = false;
        sqlite3_bind_int(before, 1, entry.AUTONR);
        sqlite3_bind_int(before, 2, entry.STARTKM);
        if (sqlite3_step(before) == SQLITE_ROW) {
            refused =
                sqlite3_column_int(before, 3) > entry.STARTKM ||
                DayCount(static_cast<std::uint32_t>(sqlite3_column_int64(before, 1))) > DayCount(entry.DATUM);
            benchmark::DoNotOptimize(sqlite3_column_text(before, 4));
            benchmark::DoNotOptimize(sqlite3_column_text(before, 5));
        }
        sqlite3_reset(before);
        if (!refused) {
            sqlite3_bind_int(after, 1, entry.AUTONR);
            sqlite3_bind_int(after, 2, entry.ENDKM);
            if (sqlite3_step(after) == SQLITE_ROW) {
                refused = sqlite3_column_int(after, 2) < entry.ENDKM ||
                          DayCount(static_cast<std::uint32_t>(sqlite3_column_int64(after, 1))) <
                              DayCount(entry.DATUM);
                benchmark::DoNotOptimize(sqlite3_column_text(after, 4));
                benchmark::DoNotOptimize(sqlite3_column_text(after, 5));
            }
            sqlite3_reset(after);
        }
        if (refused) {
            state.SkipWithError("refused");
            break;
        }
    }
    sqlite3_finalize(before);
    sqlite3_finalize(after);
}

BENCHMARK(BM_StoredTripChecks);
BENCHMARK(BM_StoredTripChecks_SqliteFloor);

// --- A whole take-over: checks, durable add, rebuild of a year of 1000 trips ----------------------

// The trip both take-over benchmarks store: the last day of the listed year, after every stored trip.
void EnterNewTrip(TripRecord& entry) {
    ResetEntry(entry, 1);
    entry.DATUM = PackDate(31, 12, kSmallYear);
    entry.STARTKM = shared->lastEndKm + 5;
    entry.ENDKM = shared->lastEndKm + 25;
    SetFixed(entry.TEXT1, "Kundenbesuch K\xF6ln");
}

void BM_TakeOver(benchmark::State& state) {
    TripList list;
    TripRecord entry;
    for (auto _ : state) {
        EnterNewTrip(entry);
        const TakeOverResult result = TakeOverTrip(shared->file, 1, kSmallYear, entry, list);
        if (!result.stored) {
            state.SkipWithError("not stored");
            break;
        }
        state.PauseTiming();
        shared->file.DeleteByStartKm(1, shared->lastEndKm + 5);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(list.rows.size());
    MemoryCounters(state, list);
}

// The take-over's own part: the checks and the durable add with its journal entry, without the year read
// back, which BM_FillTripList measures.
void BM_StoreTrip(benchmark::State& state) {
    TripRecord entry;
    for (auto _ : state) {
        EnterNewTrip(entry);
        std::optional<Notice> refusal = CheckRequiredFields(entry);
        if (!refusal) {
            refusal = CheckAgainstStoredTrips(shared->file, 1, entry);
        }
        if (refusal || shared->file.Add(entry) != 0) {
            state.SkipWithError("not stored");
            break;
        }
        state.PauseTiming();
        shared->file.DeleteByStartKm(1, shared->lastEndKm + 5);
        state.ResumeTiming();
    }
}

// The floor: the same reads and writes with plain statements on a connection of its own, written as the
// trip file writes (write-ahead log, synchronous FULL, the trip and its journal entry in one transaction
// taken with BEGIN IMMEDIATE): the two seeks, the two rows with the chain value, and with `readYear` the
// year read back and built into the same list as the list's floor builds it. The trip and its entry go again
// outside the measuring, so that every iteration finds the same file.
void TakeOverFloor(benchmark::State& state, bool readYear) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(shared->path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        Fail("open");
    }
    sqlite3_busy_timeout(db, 1000);
    bench::Exec(db, "PRAGMA synchronous = FULL");
    {
        sqlite3_stmt* journalMode = bench::Prepare(db, "PRAGMA journal_mode");
        const bool wal =
            sqlite3_step(journalMode) == SQLITE_ROW &&
            std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(journalMode, 0)), "wal") == 0;
        sqlite3_finalize(journalMode);
        if (!wal) {
            Fail("the trip file is not in WAL mode as the program keeps it");
        }
    }
    auto prepare = [db](const std::string& sql) { return bench::Prepare(db, sql); };
    const std::string& t = shared->table;
    const std::string columns = "SELECT AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2 FROM " + t;
    sqlite3_stmt* before =
        prepare(columns + " WHERE AUTONR = ?1 AND STARTKM <= ?2 ORDER BY AUTONR DESC, STARTKM DESC LIMIT 1");
    sqlite3_stmt* after =
        prepare(columns + " WHERE AUTONR = ?1 AND ENDKM >= ?2 ORDER BY AUTONR, ENDKM LIMIT 1");
    sqlite3_stmt* begin = prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = prepare("COMMIT");
    // Every column of the record, the reserved ones NULL as the trip file stores zero bytes.
    sqlite3_stmt* insert =
        prepare("INSERT INTO " + t +
                " (INTERN, AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, EXTRA) VALUES (NULL, "
                "?, ?, ?, ?, ?, '', NULL)");
    sqlite3_stmt* year =
        prepare("SELECT DATUM, STARTKM, ENDKM, TEXT1, TEXT2 FROM " + t +
                " WHERE AUTONR = ?1 AND DATUM >= ?2 AND DATUM <= ?3 ORDER BY AUTONR, DATUM, STARTKM");
    sqlite3_stmt* remove = prepare("DELETE FROM " + t + " WHERE AUTONR = ?1 AND STARTKM = ?2");
    bench::PlainJournal journal(db);
    const std::int32_t start = shared->lastEndKm + 5;
    const std::uint32_t date = PackDate(31, 12, kSmallYear);
    const std::string text1 = "Kundenbesuch K\xC3\xB6ln";
    const std::string text2;
    std::int64_t sum = 0;
    std::vector<PlainRow> rows;
    std::int64_t sums[2] = {0, 0};
    for (auto _ : state) {
        sqlite3_bind_int(before, 1, 1);
        sqlite3_bind_int(before, 2, start);
        if (sqlite3_step(before) == SQLITE_ROW) {
            sum += sqlite3_column_int(before, 3);
        }
        sqlite3_reset(before);
        sqlite3_bind_int(after, 1, 1);
        sqlite3_bind_int(after, 2, start + 20);
        if (sqlite3_step(after) == SQLITE_ROW) {
            sum += sqlite3_column_int(after, 2);
        }
        sqlite3_reset(after);
        sqlite3_step(begin);
        int rc = sqlite3_reset(begin);
        sqlite3_bind_int(insert, 1, 1);
        sqlite3_bind_int64(insert, 2, date);
        sqlite3_bind_int(insert, 3, start);
        sqlite3_bind_int(insert, 4, start + 20);
        sqlite3_bind_text(insert, 5, text1.data(), static_cast<int>(text1.size()), SQLITE_STATIC);
        if (rc == SQLITE_OK) {
            sqlite3_step(insert);
            rc = sqlite3_reset(insert);
        }
        if (rc == SQLITE_OK) {
            rc = journal.Created(1, date, start, start + 20, text1, text2);
        }
        if (rc == SQLITE_OK) {
            sqlite3_step(commit);
            rc = sqlite3_reset(commit);
        }
        if (rc != SQLITE_OK) {
            Fail(std::string("store: ") + sqlite3_errmsg(db));
        }
        if (readYear) {
            sqlite3_bind_int(year, 1, 1);
            sqlite3_bind_int64(year, 2, PackDate(1, 1, kSmallYear));
            sqlite3_bind_int64(year, 3, date);
            BuildPlainList(year, false, rows, sums);
        }
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        sqlite3_bind_int(remove, 1, 1);
        sqlite3_bind_int(remove, 2, start);
        sqlite3_step(remove);
        sqlite3_reset(remove);
        journal.RemoveNewest();
        state.ResumeTiming();
    }
    for (sqlite3_stmt* statement : {before, after, begin, commit, insert, year, remove}) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

void BM_TakeOver_SqliteFloor(benchmark::State& state) {
    TakeOverFloor(state, true);
}
void BM_StoreTrip_SqliteFloor(benchmark::State& state) {
    TakeOverFloor(state, false);
}

BENCHMARK(BM_TakeOver)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TakeOver_SqliteFloor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StoreTrip)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StoreTrip_SqliteFloor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
const bool kTakeOver = bench::AddRatio("BM_TakeOver", "BM_TakeOver_SqliteFloor", 1.3);
const bool kStoreTrip = bench::AddRatio("BM_StoreTrip", "BM_StoreTrip_SqliteFloor", 1.3);

} // namespace

int main(int argc, char** argv) {
    return kw::bench::RunBenchmarks(argc, argv, Setup, Teardown);
}
