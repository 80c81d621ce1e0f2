// The check that reads the whole trip file runs after the window shows: a file damaged in a page that
// the start does not read still ends the program with the notice of the start, and nothing is written.
#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/journal/TripFile.h"
#include "logbook/journal/tests/JournalTestHelpers.h"
#include "logbook/tests/ProgramProcess.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace kw {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// 400 trips of vehicle 1 in 2014, then the first page of the index KEYENDKM overwritten: the start
// reads the trips of the current year through KEYDATUM and nothing of KEYENDKM.
void MakeDamagedTripFile(const std::string& path) {
    ASSERT_EQ(TripFile::Create(path), 0);
    TripFile file;
    ASSERT_EQ(file.Open(path), 0);
    ASSERT_EQ(file.BeginBatch(), 0);
    for (int i = 0; i < 400; ++i) {
        TripRecord trip;
        ClearRecord(trip);
        trip.AUTONR = 1;
        trip.DATUM = PackDate(1 + i % 28, 1 + i / 40, 2014);
        trip.STARTKM = 1000 + 4 * i;
        trip.ENDKM = trip.STARTKM + 3;
        SetFixed(trip.TEXT1, "Kunde");
        ASSERT_EQ(file.Add(trip), 0);
    }
    ASSERT_EQ(file.CommitBatch(), 0);
    file.Close();
    const int root =
        std::stoi(test::QueryText(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'KEYENDKM'"));
    const int pageSize = std::stoi(test::QueryText(path, "PRAGMA page_size"));
    std::string bytes = ReadAll(path);
    bytes.replace(static_cast<std::size_t>(root - 1) * static_cast<std::size_t>(pageSize), 16, 16, '\xFF');
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(DamagedFileProgram, EndsWithTheNoticeOfTheStartAndWritesNothing) {
    testing::IsolatedFolder folder;
    const fs::path root = folder.Path();
    const fs::path data = root / "share" / "Nordak" / "Kilometerwart";
    fs::create_directories(data);
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    folder.Environment().Set("KILOMETERWART_HIVE", (root / "hive.txt").string());
    folder.Environment().Set("XDG_DATA_HOME", (root / "share").string());
    folder.Environment().Set("XDG_CONFIG_HOME", (root / "config").string());
    folder.Environment().Set("XDG_RUNTIME_DIR", (root / "run").string());
    folder.Environment().Set("QT_QPA_PLATFORM", "offscreen");
    folder.Environment().Set("KW_ANSWER_REPORT", (root / "report.txt").string());
    const std::string tripFile = (data / "Kilometerwart.dat").string();
    MakeDamagedTripFile(tripFile);
    const std::string before = ReadAll(tripFile);

    const pid_t pid = testing::StartProgram(KW_ANSWERED_PROGRAM, {}, (root / "output.txt").string());
    ASSERT_GT(pid, 0);
    // A program that never notices the damage would wait for its user: end it, which fails the test.
    ::alarm(120);
    EXPECT_EQ(testing::WaitForExit(pid), 0);
    ::alarm(0);

    EXPECT_EQ(
        ReadAll(root / "report.txt"),
        "notice Kilometer-Wart kann die Fahrten nicht öffnen:|Die Datei \"Kilometerwart.dat\" ist keine "
        "Datei von Kilometer-Wart oder beschädigt|Das Programm wird beendet.|(Fehlercode 47)\nasked 0\n");
    EXPECT_TRUE(ReadAll(tripFile) == before) << "the damaged file was written to";
    EXPECT_FALSE(fs::exists(tripFile + "-wal"));
}

} // namespace
} // namespace kw
