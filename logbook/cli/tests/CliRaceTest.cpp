// Two writers starting at the same moment on a data folder without a trip file.
#include "logbook/cli/tests/CliFixture.h"
#include "logbook/journal/TripFile.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <sys/wait.h>

namespace kw::cli {
namespace {

namespace fs = std::filesystem;
using test::CliProgram;

// How many races run; a longer run sets KW_RACE_ROUNDS (tests/fault-harness.sh does).
int Rounds() {
    const char* rounds = std::getenv("KW_RACE_ROUNDS");
    return rounds != nullptr ? std::atoi(rounds) : 150;
}

struct Writer {
    pid_t pid = -1;
    std::string errPath;
};

// Forks a writer that waits until the gate opens, then runs an add of its own trip.
Writer StartWriter(const int (&gate)[2], const std::string& data, const std::string& scratch, int number) {
    Writer writer;
    writer.errPath = scratch + "/err" + std::to_string(number) + ".txt";
    const std::string start = std::to_string(1000 * number);
    const std::string end = std::to_string(1000 * number + 100);
    std::vector<std::string> strings = {test::kProgram, "--data-folder", data,      "add", "--vehicle", "1",
                                        "--date",       "10.01.2014",    "--start", start, "--end",     end,
                                        "--text1",      "Rennen"};
    std::vector<char*> argv;
    for (std::string& s : strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    writer.pid = ::fork();
    if (writer.pid == 0) {
        const int err = ::open(writer.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char byte = 0;
        ::close(gate[1]);
        if (err < 0 || ::dup2(err, 2) < 0 || ::read(gate[0], &byte, 1) < 0) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return writer;
}

int Wait(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each race ends with one writer storing and the other told that Kilometer-Wart runs, or, when they
// did not overlap, with both stored; and always with a file that the next start accepts.
TEST_F(CliProgram, WritersStartingTogetherOnAMissingFileEndWithOneSoundFile) {
    const int rounds = Rounds();
    int races = 0, bothStored = 0, oneRefused = 0;
    std::vector<std::string> wrong;
    for (int round = 0; round < rounds && wrong.size() < 5; ++round) {
        fs::remove_all(data_);
        fs::create_directory(data_);
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        const Writer first = StartWriter(gate, data_, folder_.string(), 1);
        const Writer second = StartWriter(gate, data_, folder_.string(), 2);
        ::close(gate[0]);
        ::close(gate[1]); // both readers wake at once
        const int codes[] = {Wait(first.pid), Wait(second.pid)};
        const std::string errs[] = {ReadAll(first.errPath), ReadAll(second.errPath)};
        ++races;
        TripFile file;
        const int opened = file.Open(TripFileName());
        int trips = 0;
        if (opened == 0) {
            file.ForEachTripOfYear(1, 2014, [&trips](const TripRecord&) { ++trips; });
        }
        const int stored = (codes[0] == 0) + (codes[1] == 0);
        const bool refusedRight =
            stored == 1 && (codes[0] == 2 ? errs[0] : errs[1]) == "Kilometer-Wart ist bereits gestartet.\n";
        if (opened == 0 && trips == stored && (stored == 2 || refusedRight)) {
            (stored == 2 ? bothStored : oneRefused) += 1;
        } else {
            wrong.push_back("round " + std::to_string(round) + ": exit " + std::to_string(codes[0]) + "/" +
                            std::to_string(codes[1]) + ", open " + std::to_string(opened) + ", trips " +
                            std::to_string(trips) + ", " + errs[0] + " | " + errs[1]);
        }
    }
    std::cout << "races " << races << ", both stored " << bothStored << ", one refused " << oneRefused
              << ", wrong outcomes " << wrong.size() << '\n';
    for (const std::string& line : wrong) {
        ADD_FAILURE() << line;
    }
}

} // namespace
} // namespace kw::cli
