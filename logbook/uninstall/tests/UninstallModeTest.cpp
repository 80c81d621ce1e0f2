#include "logbook/uninstall/UninstallMode.h"

#include "runtime/os/FileLock.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kw {
namespace {

namespace fs = std::filesystem;

class KeptNotices final : public NoticePresenter {
public:
    bool Show(const Notice& notice) override {
        shown.push_back(notice.a + '|' + notice.b);
        return true;
    }
    std::vector<std::string> shown;
};

struct CheckCase {
    const char* label;
    std::function<void(const fs::path& program, const fs::path& data)> arrange;
    bool holdTripFile;  // as a running copy of the program does
    std::string notice; // empty: no refusal, the question comes
};

class UninstallChecks : public ::testing::TestWithParam<CheckCase> {};

// The checks run on the real file system of a temporary folder; the question is answered "Abbruch",
// so that no case goes on to remove anything.
TEST_P(UninstallChecks, RefuseOrAskWithoutChangingAnything) {
    testing::IsolatedFolder folder;
    const fs::path program = fs::path(folder.Path()) / "opt" / "Kilometerwart";
    const fs::path data = fs::path(folder.Path()) / "daten" / "Nordak" / "Kilometerwart";
    fs::create_directories(program);
    fs::create_directories(data);
    std::ofstream(program / "UnInst.int") << "#!/bin/sh\n";
    std::ofstream(data / "Kilometerwart.dat") << "Fahrten";
    std::unique_ptr<os::FileLock> held;
    GetParam().arrange(program, data);
    if (GetParam().holdTripFile) {
        held = os::LockForWriting((data / "Kilometerwart.dat").string()).lock;
        ASSERT_NE(held, nullptr);
    }
    const fs::path saved = fs::current_path();
    const auto system = os::CreateSystemOs();
    KeptNotices notices;
    int asked = 0;

    const int exitCode =
        RunUninstallMode(*system, "/UnInstall Path1=" + program.string() + "/ Path2=" + data.string(),
                         notices, [&] { return ++asked, false; });
    fs::current_path(saved);

    EXPECT_EQ(exitCode, 0);
    if (GetParam().notice.empty()) {
        EXPECT_TRUE(notices.shown.empty());
        EXPECT_EQ(asked, 1);
    } else {
        EXPECT_EQ(notices.shown, std::vector<std::string>{GetParam().notice});
        EXPECT_EQ(asked, 0);
    }
}

const std::string kNoRights = "Deinstallation muss mit Administratorrechten durchgeführt werden!|";
const std::string kStillRunning = "Zur Deinstallation muss \"Mein Kilometer-Wart\" beendet sein!|";

INSTANTIATE_TEST_SUITE_P(
    Cases, UninstallChecks,
    ::testing::Values(
        CheckCase{"all_well", [](const fs::path&, const fs::path&) {}, false, ""},
        CheckCase{"trip_file_missing",
                  [](const fs::path&, const fs::path& data) { fs::remove(data / "Kilometerwart.dat"); },
                  false, ""},
        CheckCase{"data_folder_missing", [](const fs::path&, const fs::path& data) { fs::remove_all(data); },
                  false, ""},
        CheckCase{"program_folder_missing",
                  [](const fs::path& program, const fs::path&) { fs::remove_all(program); }, false,
                  kNoRights},
        CheckCase{"template_missing",
                  [](const fs::path& program, const fs::path&) { fs::remove(program / "UnInst.int"); }, false,
                  kNoRights},
        CheckCase{"template_read_only",
                  [](const fs::path& program, const fs::path&) {
                      fs::permissions(program / "UnInst.int", fs::perms::owner_read);
                  },
                  false, ::geteuid() == 0 ? "" : kNoRights},
        CheckCase{"trip_file_held_by_a_running_copy", [](const fs::path&, const fs::path&) {}, true,
                  kStillRunning}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace kw
