// What a vehicle's stored trips offer for typing the next one (its texts ranked by frequency and its
// highest end km), worked out after every change of the list, beside plain SQLite grouping the same
// rows on the same file.
//
// The file: 4 vehicles, each 20 years (2005 to 2024) of 1000 trips, the first texts drawn from 200
// recurring routes and the second texts from 50 purposes (every third trip has none).

#include "BenchSupport.h"
#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/TripSuggestions.h"
#include "logbook/journal/TripFile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using namespace kw;
using bench::Fail;

constexpr int kVehicles = 4;
constexpr int kFirstYear = 2005;
constexpr int kYears = 20;
constexpr int kTripsPerYear = 1000;
constexpr int kRoutes = 200;
constexpr int kPurposes = 50;

struct Shared {
    bench::TempFolder folder{"kw-bench-suggestions"};
    std::string path;
    TripFile file;
    sqlite3* db = nullptr; // the same file, read-only
    std::string table;
};

Shared* shared = nullptr;

void BuildFile() {
    TripFile::Create(shared->path);
    if (shared->file.Open(shared->path) != 0 || shared->file.BeginBatch() != 0) {
        Fail("opening the trip file failed");
    }
    TripRecord trip;
    for (int vehicle = 1; vehicle <= kVehicles; ++vehicle) {
        std::int32_t km = 1000;
        int serial = 0;
        for (int y = 0; y < kYears; ++y) {
            for (int j = 0; j < kTripsPerYear; ++j, ++serial) {
                ClearRecord(trip);
                trip.AUTONR = static_cast<std::int16_t>(vehicle);
                trip.DATUM = PackDate(1 + j % 28, 1 + j * 12 / kTripsPerYear, kFirstYear + y);
                trip.STARTKM = km;
                trip.ENDKM = km + 17;
                km = trip.ENDKM + 2;
                char text[64];
                // A few routes are driven often, most seldom.
                const int route = (serial * 7919) % (serial % 4 == 0 ? 10 : kRoutes);
                std::snprintf(text, sizeof text,
                              "Kunde %d, Stra\xDF"
                              "e %d",
                              route, route % 17);
                SetFixed(trip.TEXT1, text);
                if (serial % 3 != 0) {
                    std::snprintf(text, sizeof text, "Besprechung %d", (serial * 31) % kPurposes);
                    SetFixed(trip.TEXT2, text);
                }
                if (shared->file.Add(trip) != 0) {
                    Fail("adding a trip failed");
                }
            }
        }
    }
    if (shared->file.CommitBatch() != 0) {
        Fail("storing the trips failed");
    }
}

void Setup() {
    shared = new Shared;
    ::setenv("KILOMETERWART_HIVE", shared->folder.File("hive").c_str(), 1);
    shared->path = shared->folder.File("Kilometerwart.dat");
    BuildFile();
    if (sqlite3_open_v2(shared->path.c_str(), &shared->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Fail("sqlite3_open_v2");
    }
    sqlite3_stmt* find = bench::Prepare(
        shared->db, "SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE '%STARTKM%'");
    if (sqlite3_step(find) != SQLITE_ROW) {
        Fail("no trip table");
    }
    shared->table = reinterpret_cast<const char*>(sqlite3_column_text(find, 0));
    sqlite3_finalize(find);
}

void Teardown() {
    sqlite3_close(shared->db);
    shared->file.Close();
    delete shared;
}

void BM_CollectTripSuggestions(benchmark::State& state) {
    TripSuggestions suggestions;
    for (auto _ : state) {
        if (CollectTripSuggestions(shared->file, 1, suggestions) != 0) {
            state.SkipWithError("reading failed");
            break;
        }
        benchmark::DoNotOptimize(suggestions.text1.data());
    }
    state.counters["texts1"] = static_cast<double>(suggestions.text1.size());
    state.counters["texts2"] = static_cast<double>(suggestions.text2.size());
    state.counters["peak_rss_kb"] = static_cast<double>(bench::PeakRssKb());
}

// The floor: SQLite groups and ranks the texts itself, on the vehicle's part of the key on the
// vehicle, and finds the highest end km on the key on the end km.
void BM_CollectTripSuggestions_SqliteFloor(benchmark::State& state) {
    const std::string& t = shared->table;
    const auto ranked = [&t](const char* column) {
        return bench::Prepare(shared->db, std::string("SELECT ") + column +
                                              ", count(*) AS n, max(DATUM) AS d FROM " + t +
                                              " WHERE AUTONR = 1 AND trim(" + column + ") <> '' GROUP BY " +
                                              column + " ORDER BY n DESC, d DESC, " + column);
    };
    sqlite3_stmt* text1 = ranked("TEXT1");
    sqlite3_stmt* text2 = ranked("TEXT2");
    sqlite3_stmt* highest = bench::Prepare(shared->db, "SELECT max(ENDKM) FROM " + t + " WHERE AUTONR = 1");
    std::vector<std::string> texts1, texts2;
    std::int64_t highestEndKm = 0;
    for (auto _ : state) {
        for (auto [statement, texts] : {std::pair{text1, &texts1}, std::pair{text2, &texts2}}) {
            texts->clear();
            while (sqlite3_step(statement) == SQLITE_ROW) {
                texts->emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            }
            sqlite3_reset(statement);
        }
        if (sqlite3_step(highest) == SQLITE_ROW) {
            highestEndKm = sqlite3_column_int64(highest, 0);
        }
        sqlite3_reset(highest);
        benchmark::DoNotOptimize(texts1.data());
        benchmark::DoNotOptimize(highestEndKm);
    }
    for (sqlite3_stmt* statement : {text1, text2, highest}) {
        sqlite3_finalize(statement);
    }
    state.counters["texts1"] = static_cast<double>(texts1.size());
    state.counters["texts2"] = static_cast<double>(texts2.size());
}

BENCHMARK(BM_CollectTripSuggestions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectTripSuggestions_SqliteFloor)->Unit(benchmark::kMillisecond);
const bool kSuggestionsRatio =
    kw::bench::AddRatio("BM_CollectTripSuggestions", "BM_CollectTripSuggestions_SqliteFloor", 0);

} // namespace

int main(int argc, char** argv) {
    return kw::bench::RunBenchmarks(argc, argv, Setup, Teardown);
}
