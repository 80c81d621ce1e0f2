// What the change journal costs.
//
// Take-over: storing one trip through the take-over of the logbook window (checks, add, the year's list
// rebuilt) into a trip file with 500 trips in the year, once with the journal entry written in the same
// transaction and once without any journal.
//
// Verify: checking a trip file with 100,000 journal entries (trips stored, taken out and stored again,
// some changed), beside the floor of reading the same journal rows with plain SQLite and computing the
// SHA-256 of the same bytes. Verify also replays the journal and compares it with the stored trips.

#include "BenchSupport.h"
#include "logbook/core/Dates.h"
#include "logbook/core/EntryRules.h"
#include "logbook/core/FixedText.h"
#include "logbook/journal/JournalVerify.h"
#include "logbook/journal/TripFile.h"
#include "logbook/journal/TripJournal.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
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

void BM_Verify(benchmark::State& state) {
    for (auto _ : state) {
        kw::TripFile file;
        if (file.OpenForReading(shared->verified) != 0) {
            Fail("open");
        }
        const kw::JournalVerdict verdict = kw::VerifyJournal(file.Journal());
        if (!verdict.intact || verdict.entries != kJournalEntries) {
            Fail("verify: " + verdict.message);
        }
    }
    state.SetItemsProcessed(state.iterations() * kJournalEntries);
}

std::string Column(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// The same rows read with plain SQLite, the same bytes hashed, each chain value compared.
void BM_Verify_SqliteFloor(benchmark::State& state) {
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(shared->verified.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            Fail("open");
        }
        sqlite3_stmt* rows = kw::bench::Prepare(
            db, "SELECT LFDNR, ZEITPUNKT, ART, BEZUG, AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, KETTE"
                " FROM PROTOKOLL ORDER BY LFDNR");
        std::string previous(kw::kChainStart);
        std::string bytes;
        int count = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            bytes = std::to_string(sqlite3_column_int64(rows, 0)) + '|' + Column(rows, 1) + '|' +
                    Column(rows, 2) + '|' + std::to_string(sqlite3_column_int64(rows, 3)) + '|' +
                    std::to_string(sqlite3_column_int64(rows, 4)) + '|' +
                    std::to_string(sqlite3_column_int64(rows, 5)) + '|' +
                    std::to_string(sqlite3_column_int64(rows, 6)) + '|' +
                    std::to_string(sqlite3_column_int64(rows, 7)) + '|';
            const std::string text1 = Column(rows, 8);
            const std::string text2 = Column(rows, 9);
            bytes +=
                std::to_string(text1.size()) + ':' + text1 + '|' + std::to_string(text2.size()) + ':' + text2;
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_DigestInit_ex(context, md, nullptr);
            EVP_DigestUpdate(context, previous.data(), previous.size());
            EVP_DigestUpdate(context, "|", 1);
            EVP_DigestUpdate(context, bytes.data(), bytes.size());
            EVP_DigestFinal_ex(context, digest, &length);
            static constexpr char kHex[] = "0123456789abcdef";
            std::string hex(2 * length, '0');
            for (unsigned int i = 0; i < length; ++i) {
                hex[2 * i] = kHex[digest[i] >> 4];
                hex[2 * i + 1] = kHex[digest[i] & 0xF];
            }
            if (hex != Column(rows, 10)) {
                Fail("chain of entry " + std::to_string(count + 1));
            }
            previous = std::move(hex);
            ++count;
        }
        sqlite3_finalize(rows);
        sqlite3_close(db);
        if (count != kJournalEntries) {
            Fail("rows");
        }
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md);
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

} // namespace

int main(int argc, char** argv) {
    return kw::bench::RunBenchmarks(argc, argv, Setup, Teardown);
}
