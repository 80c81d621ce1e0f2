// A writer killed at random moments, while adding trips one by one and while importing: every trip
// it had confirmed is there afterwards, the file is sound, and an import is there whole or not at all.
#include "logbook/core/Dates.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "logbook/exchange/TripImport.h"
#include "logbook/journal/TripFile.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace kw {
namespace {

// How many kills; a longer run sets the variables (tests/fault-harness.sh does).
int Setting(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : fallback;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "<cannot open>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return verdict;
}

// The start km of every trip of vehicle 1 in 2014, as the next writer sees them.
std::multiset<int> StoredStarts(const std::string& path, int* openError) {
    std::multiset<int> starts;
    TripFile file;
    *openError = file.Open(path);
    if (*openError == 0) {
        file.ForEachTripOfYear(1, 2014, [&starts](const TripRecord& trip) { starts.insert(trip.STARTKM); });
    }
    return starts;
}

// Runs body in a child process killed after delay; what it wrote to the pipe comes back.
std::string RunAndKill(const std::function<void(int out)>& body, std::chrono::microseconds delay) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        body(pipeEnds[1]);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    ::usleep(static_cast<useconds_t>(delay.count()));
    ::kill(child, SIGKILL);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return received;
}

void Report(int out, const std::string& text) {
    if (::write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::_exit(3);
    }
}

TEST(Crash, KilledWhileAddingLosesNoConfirmedTrip) {
    const int kills = Setting("KW_CRASH_KILLS", 40);
    test::TripFileFolder folder;
    folder.file.Close();
    std::mt19937 random(20140110);
    std::set<int> confirmed;
    int next = 1, inFlight = 0, lost = 0, unsound = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const int first = next;
        const std::string received = RunAndKill(
            [&](int out) {
                TripFile file;
                if (file.Open(folder.path()) != 0) {
                    return;
                }
                for (int n = first;; ++n) {
                    const TripRecord trip = test::Trip(1, PackDate(10, 1, 2014), 10 * n, 10 * n + 5,
                                                       "Fahrt " + std::to_string(n));
                    if (file.Add(trip) != 0) {
                        return;
                    }
                    Report(out, std::to_string(n) + "\n"); // confirmed: Add has returned
                }
            },
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random)));
        std::istringstream lines(received);
        for (int n; lines >> n;) {
            confirmed.insert(10 * n);
            next = std::max(next, n + 1);
        }
        ++next; // the trip that was in flight may or may not be stored: never used again
        ++inFlight;
        int openError = 0;
        const std::multiset<int> stored = StoredStarts(folder.path(), &openError);
        const std::string verdict = IntegrityCheck(folder.path());
        if (openError != 0 || verdict != "ok") {
            ++unsound;
            ADD_FAILURE() << "kill " << kill << ": open " << openError << ", integrity " << verdict;
        }
        for (const int start : confirmed) {
            lost += stored.count(start) == 1 ? 0 : 1;
        }
        EXPECT_LE(stored.size(), confirmed.size() + static_cast<std::size_t>(inFlight)) << "kill " << kill;
        std::set<int> distinct(stored.begin(), stored.end());
        EXPECT_EQ(distinct.size(), stored.size()) << "a trip stored twice";
    }
    std::cout << "kills " << kills << ", confirmed trips " << confirmed.size() << ", lost trips " << lost
              << ", unsound files " << unsound << '\n';
    EXPECT_EQ(lost, 0);
}

TEST(Crash, KilledWhileImportingStoresAllOrNothing) {
    const int kills = Setting("KW_CRASH_IMPORT_KILLS", 6);
    const int rows = Setting("KW_CRASH_IMPORT_ROWS", 10000);
    std::string csv = "Datum;Start-km;End-km;Text1;Text2\n";
    for (int i = 0; i < rows; ++i) {
        csv += "02.01.2014;" + std::to_string(1000 + 10 * i) + ';' + std::to_string(1005 + 10 * i) +
               ";Import;\n";
    }
    std::mt19937 random(20140102);
    int whole = 0, none = 0, partial = 0;
    for (int kill = 0; kill < kills; ++kill) {
        test::TripFileFolder folder;
        ASSERT_EQ(folder.file.Add(test::Trip(1, PackDate(1, 1, 2014), 100, 200, "Vorher")), 0);
        folder.file.Close();
        const std::string received = RunAndKill(
            [&](int out) {
                TripFile file;
                if (file.Open(folder.path()) == 0 && ImportTrips(file, 1, csv).stored == rows) {
                    Report(out, "done");
                }
            },
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300000)(random)));
        int openError = 0;
        const std::multiset<int> stored = StoredStarts(folder.path(), &openError);
        EXPECT_EQ(openError, 0);
        EXPECT_EQ(IntegrityCheck(folder.path()), "ok");
        EXPECT_EQ(stored.count(100), 1u) << "the trip stored before the import";
        const std::size_t imported = stored.size() - stored.count(100);
        if (imported == static_cast<std::size_t>(rows)) {
            ++whole;
        } else if (imported == 0 && received != "done") {
            ++none;
        } else {
            ++partial;
            ADD_FAILURE() << "kill " << kill << ": " << imported << " of " << rows << " rows stored";
        }
    }
    std::cout << "import kills " << kills << ", whole " << whole << ", nothing " << none << ", partial "
              << partial << '\n';
}

} // namespace
} // namespace kw
