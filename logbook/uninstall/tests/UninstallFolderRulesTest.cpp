// The uninstall mode refuses the folders the installer would refuse, for the same reason. Runs on the
// POSIX file system.
#ifndef _WIN32

#include "logbook/uninstall/UninstallMode.h"
#include "logbook/uninstall/UninstallRefusal.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/FolderCases.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kw {
namespace {

namespace fs = std::filesystem;

class SharedFolderCases : public ::testing::TestWithParam<testing::FolderCase> {
protected:
    void SetUp() override {
        home_ = testing::MakeFolderSandbox(folder_.Path());
        folder_.Environment().Set("HOME", home_);
        saved_ = fs::current_path();
    }
    void TearDown() override { fs::current_path(saved_); }

    // The notice shown for the two folders, empty when the question came instead.
    std::string Refusal(const std::string& programFolder, const std::string& dataFolder) {
        struct : NoticePresenter {
            bool Show(const Notice& notice) override {
                shown += notice.a + '|' + notice.b;
                return true;
            }
            std::string shown;
        } notices;
        int asked = 0;
        RunUninstallMode(*os::CreateSystemOs(), "/UnInstall Path1=" + programFolder + "/ Path2=" + dataFolder,
                         notices, [&asked] { return ++asked, false; });
        EXPECT_EQ(asked, notices.shown.empty() ? 1 : 0);
        return notices.shown;
    }

    std::string Expected(bool asProgramFolder) const {
        const auto refusal = testing::ExpectedRefusal(GetParam().fit, asProgramFolder);
        if (refusal == os::FolderRefusal::None) {
            return {};
        }
        const Notice notice = RefusalNotice(refusal);
        return notice.a + '|' + notice.b;
    }

    std::string Folder() const { return testing::ExpandFolder(GetParam().folder, folder_.Path(), home_); }

    testing::IsolatedFolder folder_;
    std::string home_;
    fs::path saved_;
};

// Only a fit program folder gets the template that the checks look for: the others reach the home
// folder or the root, which the test does not write into.
TEST_P(SharedFolderCases, AsProgramFolder) {
    if (GetParam().fit == testing::FolderFit::Fit) {
        fs::create_directories(Folder());
        std::ofstream(Folder() + "/UnInst.int") << "#!/bin/sh\n";
    }
    EXPECT_EQ(Refusal(Folder(), folder_.Path() + "/daten/Nordak/Kilometerwart"), Expected(true));
}

TEST_P(SharedFolderCases, AsDataFolder) {
    const std::string program = folder_.Path() + "/opt/Kilometerwart";
    fs::create_directories(program);
    std::ofstream(program + "/UnInst.int") << "#!/bin/sh\n";
    EXPECT_EQ(Refusal(program, Folder()), Expected(false));
}

INSTANTIATE_TEST_SUITE_P(Folders, SharedFolderCases, ::testing::ValuesIn(testing::FolderCases()),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace kw

#endif
