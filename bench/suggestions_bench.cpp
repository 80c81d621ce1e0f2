// What a vehicle's stored trips offer for typing the next one (the texts of its newest trips ranked by
// frequency, its highest end km), the start-km hint for a date, and asking again while the file is
// unchanged, each beside plain SQLite doing the same reads on the same file and indexes.
//
// Three files, so that the cost shows whether it grows with the years: 4 vehicles, each 5, 20 (the
// file this benchmark always had) or 40 years (up to 2024) of 1000 trips, the first texts drawn from 200
// recurring routes and the second texts from 50 purposes (every third trip has none). The argument of each
// benchmark is the years.

#include "BenchSupport.h"
#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/TripSuggestions.h"
#include "logbook/journal/TripFile.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using namespace kw;
using bench::Fail;

constexpr int kVehicles = 4;
constexpr int kLastYear = 2024;
constexpr int kFewYears = 5;
constexpr int kUsualYears = 20;
constexpr int kManyYears = 40;
constexpr int kTripsPerYear = 1000;
constexpr int kRoutes = 200;
constexpr int kPurposes = 50;

struct File {
    std::string path;
    TripFile file;
    sqlite3* db = nullptr; // the same file, read-only
    std::string table;
};

struct Shared {
    bench::TempFolder folder{"kw-bench-suggestions"};
    std::map<int, std::unique_ptr<File>> files; // by years
};

Shared* shared = nullptr;

void BuildFile(File& built, int years) {
    TripFile::Create(built.path);
    if (built.file.Open(built.path) != 0 || built.file.BeginBatch() != 0) {
        Fail("opening the trip file failed");
    }
    TripRecord trip;
    for (int vehicle = 1; vehicle <= kVehicles; ++vehicle) {
        std::int32_t km = 1000;
        int serial = 0;
        for (int y = 0; y < years; ++y) {
            for (int j = 0; j < kTripsPerYear; ++j, ++serial) {
                ClearRecord(trip);
                trip.AUTONR = static_cast<std::int16_t>(vehicle);
                trip.DATUM = PackDate(1 + j % 28, 1 + j * 12 / kTripsPerYear, kLastYear - years + 1 + y);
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
                if (built.file.Add(trip) != 0) {
                    Fail("adding a trip failed");
                }
            }
        }
    }
    if (built.file.CommitBatch() != 0) {
        Fail("storing the trips failed");
    }
}

void Setup() {
    shared = new Shared;
    ::setenv("KILOMETERWART_HIVE", shared->folder.File("hive").c_str(), 1);
    for (const int years : {kFewYears, kUsualYears, kManyYears}) {
        auto made = std::make_unique<File>();
        made->path = shared->folder.File("Kilometerwart" + std::to_string(years) + ".dat");
        BuildFile(*made, years);
        if (sqlite3_open_v2(made->path.c_str(), &made->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            Fail("sqlite3_open_v2");
        }
        sqlite3_stmt* find = bench::Prepare(
            made->db, "SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE '%STARTKM%'");
        if (sqlite3_step(find) != SQLITE_ROW) {
            Fail("no trip table");
        }
        made->table = reinterpret_cast<const char*>(sqlite3_column_text(find, 0));
        sqlite3_finalize(find);
        shared->files[years] = std::move(made);
    }
}

void Teardown() {
    for (auto& [years, file] : shared->files) {
        sqlite3_close(file->db);
        file->file.Close();
    }
    delete shared;
}

File& FileOf(const benchmark::State& state) {
    return *shared->files.at(static_cast<int>(state.range(0)));
}

// --- Collecting a vehicle's suggestions ---------------------------------------------------------

void BM_CollectTripSuggestions(benchmark::State& state) {
    File& file = FileOf(state);
    TripSuggestions suggestions;
    for (auto _ : state) {
        if (CollectTripSuggestions(file.file, 1, suggestions) != 0) {
            state.SkipWithError("reading failed");
            break;
        }
        benchmark::DoNotOptimize(suggestions.text1.data());
    }
    state.counters["texts1"] = static_cast<double>(suggestions.text1.size());
    state.counters["texts2"] = static_cast<double>(suggestions.text2.size());
    state.counters["peak_rss_kb"] = static_cast<double>(bench::PeakRssKb());
}

// The floor: the same reads with plain statements (the newest trips backwards on the date index, one
// seek on the end km index), the texts counted and ranked in a plain map as ours are. It keeps the
// texts as the file holds them (UTF-8) and trims nothing: ours also turn them into the record's code
// page and cut the blanks.
void BM_CollectTripSuggestions_SqliteFloor(benchmark::State& state) {
    File& file = FileOf(state);
    sqlite3_stmt* newest =
        bench::Prepare(file.db, "SELECT DATUM, STARTKM, ENDKM, TEXT1, TEXT2 FROM " + file.table +
                                    " WHERE AUTONR = ?1 AND DATUM >= 0 AND DATUM <= 4294967295"
                                    " ORDER BY AUTONR DESC, DATUM DESC, STARTKM DESC, LFDNR DESC");
    sqlite3_stmt* highest = bench::Prepare(file.db, "SELECT ENDKM FROM " + file.table +
                                                        " WHERE AUTONR = ?1 ORDER BY AUTONR DESC, ENDKM DESC,"
                                                        " LFDNR DESC LIMIT 1");
    struct Use {
        int count = 0;
        std::int64_t latest = 0;
    };
    const auto ranked = [](const std::unordered_map<std::string, Use>& uses) {
        std::vector<std::pair<std::string, Use>> sorted(uses.begin(), uses.end());
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            if (a.second.count != b.second.count) {
                return a.second.count > b.second.count;
            }
            return a.second.latest != b.second.latest ? a.second.latest > b.second.latest : a.first < b.first;
        });
        std::vector<std::string> texts;
        texts.reserve(sorted.size());
        for (auto& entry : sorted) {
            texts.push_back(std::move(entry.first));
        }
        return texts;
    };
    std::vector<std::string> texts1, texts2;
    std::int64_t highestEndKm = 0;
    for (auto _ : state) {
        std::unordered_map<std::string, Use> uses1, uses2;
        sqlite3_bind_int(newest, 1, 1);
        for (std::size_t n = 0; n < kSuggestionTrips && sqlite3_step(newest) == SQLITE_ROW; ++n) {
            const std::int64_t date = sqlite3_column_int64(newest, 0);
            benchmark::DoNotOptimize(sqlite3_column_int64(newest, 1));
            benchmark::DoNotOptimize(sqlite3_column_int64(newest, 2));
            for (auto [column, uses] : {std::pair{3, &uses1}, std::pair{4, &uses2}}) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(newest, column));
                const auto length = static_cast<std::size_t>(sqlite3_column_bytes(newest, column));
                if (length > 0) {
                    Use& use = (*uses)[std::string(text, length)];
                    ++use.count;
                    use.latest = std::max(use.latest, date);
                }
            }
        }
        sqlite3_reset(newest);
        texts1 = ranked(uses1);
        texts2 = ranked(uses2);
        sqlite3_bind_int(highest, 1, 1);
        if (sqlite3_step(highest) == SQLITE_ROW) {
            highestEndKm = sqlite3_column_int64(highest, 0);
        }
        sqlite3_reset(highest);
        benchmark::DoNotOptimize(texts1.data());
        benchmark::DoNotOptimize(highestEndKm);
    }
    sqlite3_finalize(newest);
    sqlite3_finalize(highest);
    state.counters["texts1"] = static_cast<double>(texts1.size());
    state.counters["texts2"] = static_cast<double>(texts2.size());
}

BENCHMARK(BM_CollectTripSuggestions)
    ->Arg(kFewYears)
    ->Arg(kUsualYears)
    ->Arg(kManyYears)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectTripSuggestions_SqliteFloor)
    ->Arg(kFewYears)
    ->Arg(kUsualYears)
    ->Arg(kManyYears)
    ->Unit(benchmark::kMicrosecond);
const bool kCollectFewRatio =
    kw::bench::AddRatio("BM_CollectTripSuggestions/5", "BM_CollectTripSuggestions_SqliteFloor/5", 1.3);
const bool kCollectUsualRatio =
    kw::bench::AddRatio("BM_CollectTripSuggestions/20", "BM_CollectTripSuggestions_SqliteFloor/20", 1.3);
const bool kCollectManyRatio =
    kw::bench::AddRatio("BM_CollectTripSuggestions/40", "BM_CollectTripSuggestions_SqliteFloor/40", 1.3);
// Eight times the years, the same number of trips read: what remains is the deeper B-trees of the
// larger file, which the floor meets as well.
const bool kYearsRatio =
    kw::bench::AddRatio("BM_CollectTripSuggestions/40", "BM_CollectTripSuggestions/5", 1.5);
const bool kFloorYearsRatio = kw::bench::AddRatio("BM_CollectTripSuggestions_SqliteFloor/40",
                                                  "BM_CollectTripSuggestions_SqliteFloor/5", 0);

// --- Showing the list again while the file is unchanged (another year, the vehicle back) ----------

void BM_SuggestionsKept(benchmark::State& state) {
    File& file = FileOf(state);
    SuggestionKeeper keeper;
    keeper.Of(file.file, 1);
    bool collected = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&keeper.Of(file.file, 1, &collected));
        if (collected) {
            state.SkipWithError("collected again");
            break;
        }
    }
}

// The floor: asking plain SQLite whether another connection changed the file.
void BM_SuggestionsKept_SqliteFloor(benchmark::State& state) {
    File& file = FileOf(state);
    sqlite3_stmt* version = bench::Prepare(file.db, "PRAGMA data_version");
    for (auto _ : state) {
        if (sqlite3_step(version) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(version, 0));
        }
        sqlite3_reset(version);
    }
    sqlite3_finalize(version);
}

BENCHMARK(BM_SuggestionsKept)->Arg(kManyYears);
BENCHMARK(BM_SuggestionsKept_SqliteFloor)->Arg(kManyYears);
const bool kKeptRatio =
    kw::bench::AddRatio("BM_SuggestionsKept/40", "BM_SuggestionsKept_SqliteFloor/40", 1.5);

// --- The start-km hint for a typed date -----------------------------------------------------------

void BM_EndKmBefore(benchmark::State& state) {
    File& file = FileOf(state);
    int day = 0;
    for (auto _ : state) {
        const std::uint32_t date = PackDate(1 + day % 28, 1 + day / 28 % 12, kLastYear - day % 5);
        ++day;
        benchmark::DoNotOptimize(EndKmBefore(file.file, 1, date));
    }
}

// The floor: the same seek on the date index with a plain statement.
void BM_EndKmBefore_SqliteFloor(benchmark::State& state) {
    File& file = FileOf(state);
    sqlite3_stmt* before =
        bench::Prepare(file.db, "SELECT ENDKM FROM " + file.table +
                                    " WHERE AUTONR = ?1 AND DATUM <= ?2 ORDER BY AUTONR DESC,"
                                    " DATUM DESC, STARTKM DESC, LFDNR DESC LIMIT 1");
    int day = 0;
    for (auto _ : state) {
        const std::uint32_t date = PackDate(1 + day % 28, 1 + day / 28 % 12, kLastYear - day % 5);
        ++day;
        sqlite3_bind_int(before, 1, 1);
        sqlite3_bind_int64(before, 2, date);
        if (sqlite3_step(before) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(before, 0));
        }
        sqlite3_reset(before);
    }
    sqlite3_finalize(before);
}

BENCHMARK(BM_EndKmBefore)->Arg(kManyYears);
BENCHMARK(BM_EndKmBefore_SqliteFloor)->Arg(kManyYears);
const bool kHintRatio = kw::bench::AddRatio("BM_EndKmBefore/40", "BM_EndKmBefore_SqliteFloor/40", 1.5);

} // namespace

int main(int argc, char** argv) {
    return kw::bench::RunBenchmarks(argc, argv, Setup, Teardown);
}
