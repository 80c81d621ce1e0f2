// The check that reads the whole trip file runs after the window shows: a file damaged in a page that
// the start does not read still ends the program with the notice of the start, and nothing is written.
#include "logbook/journal/tests/JournalTestHelpers.h"
#include "logbook/tests/ProgramProcess.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kw {
namespace {

namespace fs = std::filesystem;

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
    test::MakeDamagedTripFile(tripFile);
    const std::string before = test::ReadWholeFile(tripFile);

    const pid_t pid = testing::StartProgram(KW_ANSWERED_PROGRAM, {}, (root / "output.txt").string());
    ASSERT_GT(pid, 0);
    // A program that never notices the damage would wait for its user: end it, which fails the test.
    ::alarm(120);
    EXPECT_EQ(testing::WaitForExit(pid), 0);
    ::alarm(0);

    EXPECT_EQ(
        test::ReadWholeFile((root / "report.txt").string()),
        "notice Kilometer-Wart kann die Fahrten nicht öffnen:|Die Datei \"Kilometerwart.dat\" ist keine "
        "Datei von Kilometer-Wart oder beschädigt|Das Programm wird beendet.|(Fehlercode 47)\nasked 0\n");
    EXPECT_TRUE(test::ReadWholeFile(tripFile) == before) << "the damaged file was written to";
    EXPECT_FALSE(fs::exists(tripFile + "-wal"));
}

} // namespace
} // namespace kw
