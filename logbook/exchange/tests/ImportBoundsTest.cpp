// An import reads no more than a logbook can hold: a line or a file beyond the bounds is refused with
// its message, also when it comes from a device or a pipe that never ends.
#include "logbook/core/tests/TripTestHelpers.h"
#include "logbook/exchange/CsvFile.h"
#include "logbook/exchange/CsvParser.h"
#include "logbook/exchange/TripImport.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kw {
namespace {

constexpr char kHeader[] = "Datum;Start-km;End-km;Text1;Text2\n";
constexpr char kNothingStored[] = " Es wurde keine Fahrt gespeichert.";

TEST(LineLengthGuard, FindsTheFirstLongLineWhereverThePiecesEnd) {
    const struct {
        std::string text;
        std::size_t bound;
        bool withinBound;
        int line;
    } cases[] = {
        {"ab\ncd", 2, true, 2},
        {"abc", 2, false, 1},
        {"ab\r\ncd\rxyz", 2, false, 3},
        {"a\r\n\r\nbb\n\rccc", 2, false, 5},
        {"a\r\nb\n\rc\rLONG", 3, false, 5},
        {"\r\n\r\n\n", 0, true, 4},
    };
    for (const auto& c : cases) {
        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, c.text.size()}) {
            LineLengthGuard guard(c.bound);
            bool within = true;
            for (std::size_t at = 0; within && at < c.text.size(); at += pieceSize) {
                within = guard.Take(std::string_view(c.text).substr(at, pieceSize));
            }
            EXPECT_EQ(within, c.withinBound) << c.text << " in pieces of " << pieceSize;
            EXPECT_EQ(guard.Line(), c.line) << c.text << " in pieces of " << pieceSize;
        }
        if (!c.withinBound) {
            // The line the reader gives the long row.
            EXPECT_EQ(ParseCsv(c.text).records.back().line, c.line) << c.text;
        }
    }
}

TEST(ImportBounds, ALineLongerThanAnyRowIsRefusedWithItsNumber) {
    const std::string row = "02.01.2014;1000;1100;";
    const std::string longest = row + std::string(kImportLineBytes - row.size(), 'x');
    test::TripFileFolder folder;

    const TripImportResult atBound = ImportTrips(folder.file, 1, kHeader + longest + "\n");
    EXPECT_EQ(atBound.error, "");
    ASSERT_EQ(atBound.refusals.size(), 1u) << "refused for its fields, not for its length";
    EXPECT_EQ(atBound.refusals[0].line, 2);

    const TripImportResult beyond =
        ImportTrips(folder.file, 1, kHeader + std::string("\r\n") + longest + "x\n");
    EXPECT_EQ(beyond.error, "Zeile 3: Die Zeile ist länger als 4096 Bytes, so lang ist keine Zeile mit "
                            "Fahrtdaten." +
                                std::string(kNothingStored));
    EXPECT_EQ(beyond.stored, 0);
}

// A writer that never stops: short lines into the pipe until the reader goes away or it is killed.
pid_t FeedEndlessly(const std::string& fifo) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60); // never outlives a test program that did not come to read
        std::signal(SIGPIPE, SIG_DFL);
        std::ofstream out(fifo, std::ios::binary);
        out << kHeader;
        while (out << "02.01.2014;1000;1100;Fahrt;\n") {
        }
        ::_exit(0);
    }
    return child;
}

TEST(ImportBounds, FilesDevicesAndPipesAreReadNoFurtherThanTheBounds) {
    test::TripFileFolder folder;
    const std::string dir = std::filesystem::path(folder.path()).parent_path().string() + '/';
    const std::string semicolons = dir + "semikolons.csv";
    std::ofstream(semicolons, std::ios::binary) << kHeader << std::string(40 << 20, ';');
    const std::string huge = dir + "riesig.csv";
    std::ofstream(huge, std::ios::binary) << kHeader;
    std::filesystem::resize_file(huge, kImportFileBytes + 1);
    const std::string fifo = dir + "rohr.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t feeder = FeedEndlessly(fifo);

    const std::string longLine =
        "Die Zeile ist länger als 4096 Bytes, so lang ist keine Zeile mit Fahrtdaten." +
        std::string(kNothingStored);
    const std::string tooLarge =
        "\" ist größer als 64 MB, so groß ist keine Datei mit Fahrten." + std::string(kNothingStored);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"/dev/zero", "Zeile 1: " + longLine},
        {semicolons, "Zeile 2: " + longLine},
        {huge, "Die Datei \"" + huge + tooLarge},
        {fifo, "Die Datei \"" + fifo + tooLarge},
    };
    ::alarm(60); // a reader that does not stop would hang the test program: end it, which fails the test
    for (const auto& c : cases) {
        const TripImportResult result = ImportTripsFromFile(folder.file, 1, c.path);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.stored, 0);
    }
    ::alarm(0);
    ::kill(feeder, SIGKILL); // found its reader gone by now, or never met one
    ::waitpid(feeder, nullptr, 0);
}

} // namespace
} // namespace kw
