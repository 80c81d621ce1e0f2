// The keyed-file layer beside plain prepared SQLite statements doing the same work on the same file:
// runs of ReadNext, one seek and read (the shape of the trip checks), get by key, and adds in a batch.
//
// The file: 200,000 records in 4 groups; per record two numbers, a day and two texts of about 40
// characters with umlauts, as in a trip.

#include "BenchSupport.h"
#include "runtime/keyed/KeyedFile.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace {

using namespace kw::keyed;
using kw::bench::Fail;

// The raw record that the keyed layer stores: GRP at offset 0, the unused PAD at 2, DAY at 4, A at
// 8, B at 12, and the texts at 16 and 76, for 136 bytes in all. PAD is not described in the
// layout.
struct Entry {
    std::int16_t GRP;
    std::uint16_t PAD;
    std::uint32_t DAY;
    std::int32_t A;
    std::int32_t B;
    char TEXT1[60];
    char TEXT2[60];
};

// The enumerator values 0 and 1 index layout.keys, so their order must match the key list in
// EntryLayout.
enum EntryKey : std::size_t { KEYA, KEYDAY };

// Four groups of 50,000 records each, 200,000 records in all.
constexpr int kGroups = 4;
constexpr int kPerGroup = 50000;

Layout EntryLayout() {
    Layout layout;
    layout.table = "ENTRIES";
    layout.applicationId = 0x42454E43;
    layout.recordSize = sizeof(Entry);
    // offsetof keeps the field offsets tied to Entry. The text lengths of 60 match the size of the
    // char arrays.
    layout.fields = {
        {"GRP", FieldKind::Int16, offsetof(Entry, GRP), 0},
        {"DAY", FieldKind::UInt32, offsetof(Entry, DAY), 0},
        {"A", FieldKind::Int32, offsetof(Entry, A), 0},
        {"B", FieldKind::Int32, offsetof(Entry, B), 0},
        {"TEXT1", FieldKind::Text, offsetof(Entry, TEXT1), 60},
        {"TEXT2", FieldKind::Text, offsetof(Entry, TEXT2), 60},
    };
    layout.keys = {{"KEYA", {"GRP", "A"}, false}, {"KEYDAY", {"GRP", "DAY", "A"}, false}};
    return layout;
}

Entry MakeEntry(int group, int serial) {
    Entry entry{};
    entry.GRP = static_cast<std::int16_t>(group);
    // Puts 1985 in the high 16 bits and serial / 40 in the low bits, so 40 consecutive serials
    // share a day: serials 0–39 give 0, and serial 40,000 gives 1000.
    entry.DAY = static_cast<std::uint32_t>(1985 << 16 | serial / 40);
    // A takes the multiples of 4 from 0 to 199,996 within each group, and B is always A + 3.
    entry.A = serial * 4;
    entry.B = serial * 4 + 3;
    // The texts are padded with blanks, not zero-terminated. Only the n formatted bytes are
    // copied, so the terminator from snprintf stays out.
    std::memset(entry.TEXT1, ' ', sizeof entry.TEXT1);
    std::memset(entry.TEXT2, ' ', sizeof entry.TEXT2);
    char text[64];
    const int n = std::snprintf(text, sizeof text,
                                "Fahrt %d nach M\xFCnchen, Kunde Stra\xDF"
                                "er",
                                serial);
    std::memcpy(entry.TEXT1, text, static_cast<std::size_t>(n));
    // Only even serials get a second text of 25 bytes; odd ones keep it all blank.
    if (serial % 2 == 0) {
        std::memcpy(entry.TEXT2,
                    "Besprechung und R\xFC"
                    "ckfahrt",
                    25);
    }
    return entry;
}

struct Shared {
    kw::bench::TempFolder folder{"kw-keyed-bench"};
    std::string path;
    // The keyed file, and db after it, are a second connection to the same file. db is used only
    // by the floor benchmarks.
    KeyedFile file{EntryLayout()};
    sqlite3* db = nullptr;
};

Shared* shared = nullptr;

sqlite3_stmt* Prepare(const std::string& sql) {
    return kw::bench::Prepare(shared->db, sql);
}

// Creates the file, opens it for writing with others denied write access, and adds all 200,000
// entries in a single batch. Only after the commit does it open the plain SQLite connection.
void Setup() {
    shared = new Shared;
    shared->path = shared->folder.File("Entries.dat");
    if (KeyedFile::Create(shared->path, EntryLayout()) != kOk ||
        shared->file.Open(shared->path, Access::ReadWrite, Sharing::DenyWrite) != kOk ||
        shared->file.Begin() != kOk) {
        Fail("create");
    }
    for (int group = 1; group <= kGroups; ++group) {
        for (int serial = 0; serial < kPerGroup; ++serial) {
            const Entry entry = MakeEntry(group, serial);
            if (shared->file.Add(&entry) != kOk) {
                Fail("add");
            }
        }
    }
    if (shared->file.Commit() != kOk) {
        Fail("commit");
    }
    // The floor queries rely on the table ENTRIES and on a column LFDNR that the layout does not
    // declare.
    if (sqlite3_open_v2(shared->path.c_str(), &shared->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        Fail("sqlite3_open_v2");
    }
}

// The plain connection is closed before the keyed file. Deleting shared then removes the temporary
// folder.
void Teardown() {
    sqlite3_close(shared->db);
    shared->file.Close();
    delete shared; // the folder goes with it
}

// What the floor copies out of a row: the numbers and the texts as stored.
struct Plain {
    std::int64_t order;
    std::int32_t group, a, b;
    std::uint32_t day;
    char text1[60], text2[60];
};

// The column indices follow the select list in kColumns. Each text copies at most 60 bytes, the
// size of the arrays.
void CopyRow(sqlite3_stmt* statement, Plain& row) {
    row.order = sqlite3_column_int64(statement, 0);
    row.group = sqlite3_column_int(statement, 1);
    row.day = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 2));
    row.a = sqlite3_column_int(statement, 3);
    row.b = sqlite3_column_int(statement, 4);
    const int n1 = sqlite3_column_bytes(statement, 5);
    std::memcpy(row.text1, sqlite3_column_text(statement, 5), static_cast<std::size_t>(n1 < 60 ? n1 : 60));
    const int n2 = sqlite3_column_bytes(statement, 6);
    std::memcpy(row.text2, sqlite3_column_text(statement, 6), static_cast<std::size_t>(n2 < 60 ? n2 : 60));
}

const std::string kColumns = "SELECT LFDNR, GRP, DAY, A, B, TEXT1, TEXT2 FROM ENTRIES";

// --- A run of reads in key order ---------------------------------------------------------------------

void BM_ReadNextRun(benchmark::State& state) {
    // The run length comes from Arg: 1000 or 8000.
    const auto count = state.range(0);
    Entry buffer{};
    std::int64_t sum = 0;
    for (auto _ : state) {
        // Group 2 at A 40,000 is serial 10,000. Even 8000 reads (serials 10,000–17,999) stay
        // inside the group.
        buffer.GRP = 2;
        buffer.A = 40000;
        shared->file.PositionForward(KEYA, &buffer);
        // A failed ReadNext ends the run early. The item count below still assumes the full count.
        for (std::int64_t i = 0; i < count && shared->file.ReadNext(&buffer) == kOk; ++i) {
            sum += buffer.B;
        }
        shared->file.EndReading();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ReadNextRun_SqliteFloor(benchmark::State& state) {
    const auto count = state.range(0);
    // Prepared once outside the loop. The reset after each run lets the statement step again with
    // new bindings.
    sqlite3_stmt* statement = Prepare(kColumns + " WHERE GRP = ?1 AND A >= ?2 ORDER BY GRP, A");
    Plain row{};
    std::int64_t sum = 0;
    for (auto _ : state) {
        sqlite3_bind_int(statement, 1, 2);
        sqlite3_bind_int(statement, 2, 40000);
        for (std::int64_t i = 0; i < count && sqlite3_step(statement) == SQLITE_ROW; ++i) {
            CopyRow(statement, row);
            sum += row.b;
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(statement);
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_ReadNextRun)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadNextRun_SqliteFloor)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// --- One seek backwards and one read, as the check against the trip before ------------------------

void BM_SeekBackwardOne(benchmark::State& state) {
    Entry buffer{};
    std::int32_t probe = 0;
    for (auto _ : state) {
        buffer.GRP = static_cast<std::int16_t>(1 + probe % kGroups);
        // Here the modulus is 200,000, so the probe A is often not a multiple of 4 and falls
        // between stored values. Probe 1 looks in group 2 below 7919 and finds A 7916.
        buffer.A = (probe * 7919) % (kPerGroup * 4);
        shared->file.PositionBackward(KEYA, &buffer);
        // The result of the read is kept from being optimized away but is not checked.
        benchmark::DoNotOptimize(shared->file.ReadPrevious(&buffer));
        shared->file.EndReading();
        ++probe;
    }
}

void BM_SeekBackwardOne_SqliteFloor(benchmark::State& state) {
    sqlite3_stmt* statement =
        Prepare(kColumns + " WHERE GRP = ?1 AND A <= ?2 ORDER BY GRP DESC, A DESC, LFDNR DESC LIMIT 1");
    Plain row{};
    std::int32_t probe = 0;
    for (auto _ : state) {
        sqlite3_bind_int(statement, 1, 1 + probe % kGroups);
        sqlite3_bind_int(statement, 2, (probe * 7919) % (kPerGroup * 4));
        if (sqlite3_step(statement) == SQLITE_ROW) {
            CopyRow(statement, row);
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(row);
        ++probe;
    }
    sqlite3_finalize(statement);
}

BENCHMARK(BM_SeekBackwardOne);
BENCHMARK(BM_SeekBackwardOne_SqliteFloor);

// --- Get by key ----------------------------------------------------------------------------------------

void BM_Get(benchmark::State& state) {
    Entry buffer{};
    std::int32_t probe = 0;
    for (auto _ : state) {
        buffer.GRP = static_cast<std::int16_t>(1 + probe % kGroups);
        // This is parsed as ((probe * 7919) % 50,000) * 4, so the key is always a stored multiple
        // of 4. Probe 1 asks for A 31,676.
        buffer.A = (probe * 7919) % kPerGroup * 4;
        benchmark::DoNotOptimize(shared->file.Get(KEYA, &buffer));
        ++probe;
    }
}

void BM_Get_SqliteFloor(benchmark::State& state) {
    // LFDNR orders rows with equal keys, so LIMIT 1 returns the earliest stored one.
    sqlite3_stmt* statement = Prepare(kColumns + " WHERE GRP = ?1 AND A = ?2 ORDER BY GRP, A, LFDNR LIMIT 1");
    Plain row{};
    std::int32_t probe = 0;
    for (auto _ : state) {
        sqlite3_bind_int(statement, 1, 1 + probe % kGroups);
        sqlite3_bind_int(statement, 2, (probe * 7919) % kPerGroup * 4);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            CopyRow(statement, row);
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(row);
        ++probe;
    }
    sqlite3_finalize(statement);
}

BENCHMARK(BM_Get);
BENCHMARK(BM_Get_SqliteFloor);

// --- Adds in one batch (rolled back, so that the file stays the same) ------------------------------

void BM_AddBatch(benchmark::State& state) {
    const auto count = state.range(0);
    for (auto _ : state) {
        // Group 5 is outside groups 1–4. Rollback discards every add, so later benchmarks see the
        // same 200,000 records.
        shared->file.Begin();
        for (std::int64_t i = 0; i < count; ++i) {
            // MakeEntry runs inside the timed loop, so its formatting cost is counted. The floor
            // below does the same.
            const Entry entry = MakeEntry(5, static_cast<int>(i));
            benchmark::DoNotOptimize(shared->file.Add(&entry));
        }
        shared->file.Rollback();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_AddBatch_SqliteFloor(benchmark::State& state) {
    const auto count = state.range(0);
    // The keyed file holds the write lock with DenyWrite, so it is closed for the floor and
    // reopened after the loop for Teardown.
    shared->file.Close(); // the floor needs the write lock of the file
    sqlite3_stmt* insert =
        Prepare("INSERT INTO ENTRIES (GRP, DAY, A, B, TEXT1, TEXT2) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (auto _ : state) {
        // BEGIN IMMEDIATE takes the write lock at the start. The ROLLBACK after the adds leaves
        // the file unchanged.
        sqlite3_exec(shared->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (std::int64_t i = 0; i < count; ++i) {
            const Entry entry = MakeEntry(5, static_cast<int>(i));
            sqlite3_bind_int(insert, 1, entry.GRP);
            // DAY is unsigned, so it is bound as a 64-bit integer.
            sqlite3_bind_int64(insert, 2, entry.DAY);
            sqlite3_bind_int(insert, 3, entry.A);
            sqlite3_bind_int(insert, 4, entry.B);
            // Texts as the program would have to store them: UTF-8 already, trailing blanks off.
            sqlite3_bind_text(insert, 5, "Fahrt 1 nach München, Kunde Straßer", -1, SQLITE_STATIC);
            // The length -1 reads up to the terminator. SQLITE_STATIC is valid because string
            // literals live for the whole run.
            sqlite3_bind_text(insert, 6, "Besprechung und Rückfahrt", -1, SQLITE_STATIC);
            benchmark::DoNotOptimize(sqlite3_step(insert));
            sqlite3_reset(insert);
        }
        sqlite3_exec(shared->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    shared->file.Open(shared->path, Access::ReadWrite, Sharing::DenyWrite);
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_AddBatch)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddBatch_SqliteFloor)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return kw::bench::RunBenchmarks(argc, argv, Setup, Teardown);
}
