// The batch as the command processor runs it: only on Windows (and under wine).
#ifdef _WIN32
#include "logbook/uninstall/template/UninstallTemplate.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace kw {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBatch = "C:\\UnInst.bat";

struct BatchCase {
    const char* label;
    const char* foreignInProgram; // a file the user put there, or nullptr
    const char* foreignInData;
};

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class WindowsBatch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(WindowsBatch, RemovesTheProgramAndItsDataAndThenItself) {
    const BatchCase& c = GetParam();
    const auto os = os::CreateSystemOs();
    if (os->FileExists(kBatch)) {
        GTEST_SKIP() << kBatch << " exists already and is not ours to replace";
    }
    testing::IsolatedFolder folder;
    // Both with blanks, as "Program Files" and "Dokumente und Einstellungen" have them.
    const std::string program = folder.Path() + "\\Mein Programm\\Kilometerwart";
    const std::string nordak = folder.Path() + "\\Meine Daten\\Nordak";
    const std::string data = nordak + "\\Kilometerwart";
    ASSERT_TRUE(os->CreateFolder(program));
    ASSERT_TRUE(os->CreateFolder(data));
    for (const char* name : {"Kilometerwart.exe", "UnInst.int"}) {
        ASSERT_TRUE(os->WriteWholeFile(program + "\\" + name, "x"));
    }
    for (const char* name : {"Kilometerwart.dat", "Kilometerwart.dat-wal", "Para.dat"}) {
        ASSERT_TRUE(os->WriteWholeFile(data + "\\" + name, "x"));
    }
    if (c.foreignInProgram != nullptr) {
        ASSERT_TRUE(os->WriteWholeFile(program + "\\" + c.foreignInProgram, "x"));
    }
    if (c.foreignInData != nullptr) {
        ASSERT_TRUE(os->WriteWholeFile(data + "\\" + c.foreignInData, "x"));
    }
    ASSERT_TRUE(os->WriteWholeFile(kBatch, WindowsUninstallTemplate()));

    const std::string shown = folder.Path() + "\\ausgabe.txt";
    const auto run = os->StartProcess("cmd", {"/c", kBatch, program, data, ">", shown}, true);
    ASSERT_TRUE(run.started);

    EXPECT_FALSE(os->FileExists(kBatch));
    EXPECT_NE(os->ReadWholeFile(shown).value_or("").find("***      Deinstallation abgeschlossen      ***"),
              std::string::npos);
    EXPECT_TRUE(os->FolderExists(nordak));
    if (c.foreignInProgram != nullptr) {
        ASSERT_TRUE(os->FolderExists(program));
        EXPECT_EQ(Names(program), std::set<std::string>{c.foreignInProgram});
    } else {
        EXPECT_FALSE(os->FolderExists(program));
    }
    if (c.foreignInData != nullptr) {
        ASSERT_TRUE(os->FolderExists(data));
        EXPECT_EQ(Names(data), std::set<std::string>{c.foreignInData});
    } else {
        EXPECT_FALSE(os->FolderExists(data));
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, WindowsBatch,
                         ::testing::Values(BatchCase{"both_removed", nullptr, nullptr},
                                           BatchCase{"foreign_file_keeps_program_folder", "Handbuch.pdf",
                                                     nullptr},
                                           BatchCase{"foreign_file_keeps_data_folder", nullptr, "Notiz.txt"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace kw
#endif
