// What every benchmark program here needs around its benchmarks: failing loudly, plain SQLite
// statements for the floors, a temporary folder of its own, peak memory (also of work done in a child
// process), and main().
#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kw::bench {

// The program's name for messages, taken from argv[0] by RunBenchmarks.
inline std::string& ProgramName() {
    static std::string name = "bench";
    return name;
}

// A benchmark whose set-up went wrong measures nothing worth reporting: stop the whole program.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), what.c_str());
    std::exit(1);
}

// Kept prepared for the whole run, as the keyed layer keeps its statements.
inline sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        Fail(sql + ": " + sqlite3_errmsg(db));
    }
    return statement;
}

inline void Exec(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(sql + ": " + sqlite3_errmsg(db));
    }
}

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            Fail("no temporary folder");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Peak resident memory in KiB, of this process or of its waited-for children.
inline long PeakRssKb(bool children = false) {
    rusage usage{};
    ::getrusage(children ? RUSAGE_CHILDREN : RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Resident memory of a process that ran some work in a child of its own: when the child began (what it
// shares with this process counts already) and at its peak.
struct ChildMemory {
    long startKb = 0;
    long peakKb = 0;
};

// Runs `work` in a child process and measures its resident memory; the whole program fails when the
// work does.
inline ChildMemory MeasureInChild(const std::function<bool()>& work) {
    int ends[2];
    if (::pipe(ends) != 0) {
        Fail("pipe");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        Fail("fork");
    }
    if (child == 0) {
        ::close(ends[0]);
        long pages = 0, resident = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
                resident = 0;
            }
            std::fclose(statm);
        }
        const long startKb = resident * (::sysconf(_SC_PAGESIZE) / 1024);
        const bool written = ::write(ends[1], &startKb, sizeof startKb) == sizeof startKb;
        ::close(ends[1]);
        ::_exit(written && work() ? 0 : 1);
    }
    ::close(ends[1]);
    ChildMemory memory;
    const bool read = ::read(ends[0], &memory.startKb, sizeof memory.startKb) == sizeof memory.startKb;
    ::close(ends[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !read) {
        Fail("the work in the child process failed");
    }
    memory.peakKb = usage.ru_maxrss;
    return memory;
}

// A ratio printed after the benchmarks: our path against its floor in the same run. Names are the
// benchmark's function name with its arguments ("BM_FillTripList/2024"); times are medians when the run
// has repetitions, else the single measurement.
struct Ratio {
    std::string ours;
    std::string floor;
    double limit = 0; // the ratio the path must stay within; 0 when none is set
    bool realTime = false;
};

inline std::vector<Ratio>& Ratios() {
    static std::vector<Ratio> ratios;
    return ratios;
}

// Declared beside the BENCHMARK lines: `static const bool kRatio = kw::bench::AddRatio(...)`.
inline bool AddRatio(std::string ours, std::string floor, double limit, bool realTime = false) {
    Ratios().push_back({std::move(ours), std::move(floor), limit, realTime});
    return true;
}

// Prints as the console reporter does, keeps the times, and ends with one line per ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.report_big_o || run.report_rms) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) {
                continue;
            }
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            Times& times = times_[name];
            if (median || !times.median) {
                times.cpu = run.GetAdjustedCPUTime() * Seconds(run.time_unit);
                times.real = run.GetAdjustedRealTime() * Seconds(run.time_unit);
                times.median = median;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : Ratios()) {
            const auto ours = times_.find(ratio.ours);
            const auto floor = times_.find(ratio.floor);
            if (ours == times_.end() || floor == times_.end()) {
                continue; // filtered out of this run
            }
            const double a = ratio.realTime ? ours->second.real : ours->second.cpu;
            const double b = ratio.realTime ? floor->second.real : floor->second.cpu;
            if (b <= 0) {
                continue;
            }
            const double value = a / b;
            std::string verdict;
            if (ratio.limit > 0) {
                char limit[64];
                std::snprintf(limit, sizeof limit, " (limit %.2fx: %s)", ratio.limit,
                              value <= ratio.limit ? "within" : "OVER");
                verdict = limit;
            }
            std::fprintf(stdout, "ratio %s / %s = %.2fx %s%s%s\n", ratio.ours.c_str(), ratio.floor.c_str(),
                         value, ratio.realTime ? "real" : "CPU",
                         ours->second.median && floor->second.median ? " medians" : "", verdict.c_str());
        }
        std::fflush(stdout);
    }

private:
    struct Times {
        double cpu = 0;
        double real = 0;
        bool median = false;
    };
    static double Seconds(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        case benchmark::kSecond:
            return 1;
        }
        return 1;
    }
    std::map<std::string, Times> times_;
};

// main() of a benchmark program: the set-up runs only when the arguments are understood, the
// teardown after the last benchmark.
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& setup = {},
                         const std::function<void()>& teardown = {}) {
    if (argc > 0) {
        ProgramName() = std::filesystem::path(argv[0]).filename().string();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (setup) {
        setup();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (teardown) {
        teardown();
    }
    return 0;
}

} // namespace kw::bench
