// A failed installation leaves no half program: the earlier installation stays whole, or there is none,
// and the next installation is a complete first one.
#include "installer/core/InstallNames.h"
#include "installer/window/tests/InstallerFixture.h"
#include "runtime/os/tests/FileSizeLimit.h"

#include <QPushButton>
#include <map>
#include <ostream>
#include <sys/stat.h>

namespace kw::installer {
namespace {

namespace fs = std::filesystem;

bool IsExecutable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

// Every file in the folder with its content.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        files[entry.path().filename().string()] = ReadAll(entry.path().string());
    }
    return files;
}

bool Finished(InstallProcedure& procedure) {
    return procedure.Window()->EndButton()->text() == "Beenden";
}

enum class Fault { FullDisk, ShortenedInstaller };

struct FailedCase {
    const char* what;
    bool earlier; // an earlier installation is in the program folder
    Fault fault;
    rlim_t roomPerFile;      // on the full disk
    const char* failingFile; // on the full disk
};

void PrintTo(const FailedCase& c, std::ostream* out) {
    *out << c.what;
}

class FailedInstallation : public InstallerWindowTest, public ::testing::WithParamInterface<FailedCase> {};

TEST_P(FailedInstallation, LeavesTheEarlierProgramOrNothingAndTheNextOneIsComplete) {
    const FailedCase& c = GetParam();
    const std::string installed = ProgramFolder() + "Kilometerwart";
    std::map<std::string, std::string> before;
    if (c.earlier) {
        WriteInstaller("#!/bin/sh\necho alt\n");
        Run(Setup(), {[](InstallProcedure& procedure) { procedure.Install(); }});
        ASSERT_TRUE(IsExecutable(installed));
        before = FilesIn(ProgramFolder());
        fs::remove(folder_.Home() + "/Desktop/Mein Kilometer-Wart.desktop");
    }
    // The new program, bigger than the room on the full disk.
    WriteInstaller("#!/bin/sh\n" + std::string(6000, 'n'));
    InstallerTestSeam::Arm();
    bool failed = false;
    std::map<std::string, std::string> afterFailure;
    bool stillRunnable = false;
    bool finishedAfterwards = false;
    int failedSteps = 0;
    Run(Setup(), {[&](InstallProcedure& procedure) {
            if (c.fault == Fault::FullDisk) {
                const kw::testing::FileSizeLimit limit(c.roomPerFile);
                procedure.Install();
            } else {
                // The installer file loses its end after the check, as on a failing medium.
                fs::resize_file(installer_, 3000);
                procedure.Install();
                WriteInstaller(program_);
            }
            failed = !Finished(procedure);
            afterFailure = FilesIn(ProgramFolder());
            stillRunnable = IsExecutable(installed);
            failedSteps = procedure.FailedSteps();
        }});
    // The next run has room and an intact installer file.
    Run(Setup(), {[&](InstallProcedure& procedure) {
            procedure.Install();
            finishedAfterwards = Finished(procedure);
        }});

    EXPECT_TRUE(failed);
    EXPECT_EQ(failedSteps, 1);
    ASSERT_EQ(InstallerTestSeam::Log().size(), 1u);
    EXPECT_EQ(
        InstallerTestSeam::Log()[0].text,
        c.fault == Fault::FullDisk
            ? QString::fromStdString("Die Datei \"" + ProgramFolder() + c.failingFile +
                                     "\" kann nicht vollständig geschrieben werden.")
            : QStringLiteral(
                  "Auf die Installationsdatei ist kein Zugriff möglich (evtl. Datenträger beschädigt)."));
    if (c.earlier) {
        EXPECT_EQ(afterFailure, before);
        EXPECT_TRUE(stillRunnable);
    } else {
        // Nothing but the launchers' icon, which the next installation writes again.
        afterFailure.erase(std::string(kIconFileName));
        EXPECT_EQ(afterFailure, (std::map<std::string, std::string>{}));
    }

    EXPECT_TRUE(finishedAfterwards);
    EXPECT_EQ(ReadAll(installed), program_);
    EXPECT_TRUE(IsExecutable(installed));
    EXPECT_FALSE(fs::exists(installed + ".neu"));
    // A first installation after a failed one makes the launchers.
    EXPECT_EQ(fs::exists(folder_.Home() + "/Desktop/Mein Kilometer-Wart.desktop"), !c.earlier);
    EXPECT_TRUE(fs::exists(folder_.Home() + "/.local/share/Nordak/Kilometerwart/Start.inf"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedInstallation,
    ::testing::Values(
        FailedCase{"FreshOnAFullDisk", false, Fault::FullDisk, 4000, "Kilometerwart"},
        FailedCase{"OverAnEarlierOneOnAFullDisk", true, Fault::FullDisk, 4000, "Kilometerwart"},
        FailedCase{"FreshOnADiskWithoutRoomForTheIcon", false, Fault::FullDisk, 1000, "Kilometerwart.svg"},
        FailedCase{"OverAnEarlierOneWithoutRoomForTheIcon", true, Fault::FullDisk, 1000, "Kilometerwart.svg"},
        FailedCase{"FreshFromAShortenedInstaller", false, Fault::ShortenedInstaller, 0, ""},
        FailedCase{"OverAnEarlierOneFromAShortenedInstaller", true, Fault::ShortenedInstaller, 0, ""}),
    [](const ::testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.what); });

TEST_F(InstallerWindowTest, AProgramFolderThatLinksToAForeignFolderIsRefused) {
    const std::string link = ProgramFolder().substr(0, ProgramFolder().size() - 1);
    fs::create_directories(fs::path(link).parent_path());
    const std::string foreign = folder_.Path() + "/fremd";
    fs::create_directories(foreign);
    std::ofstream(foreign + "/Notizen.txt") << "meins";
    const std::string ours = folder_.Path() + "/frueher";
    struct Case {
        const char* what;
        std::string target;
        bool refused;
    };
    const Case cases[] = {
        {"a foreign folder", foreign, true},
        {"a missing folder", folder_.Path() + "/fehlt", true},
        {"an earlier installation", ours, false},
    };
    // The earlier installation, made by the installer into a folder of its own.
    Run(Setup(), {[&ours](InstallProcedure& procedure) {
            procedure.SetProgramFolder(ours + "/");
            procedure.Install();
        }});
    ASSERT_TRUE(fs::exists(ours + "/Kilometerwart"));
    for (const Case& c : cases) {
        fs::remove(link);
        fs::create_directory_symlink(c.target, link);
        const auto foreignBefore = FilesIn(foreign);
        InstallerTestSeam::Arm();
        int failedSteps = -1;
        Run(Setup(), {[&failedSteps](InstallProcedure& procedure) {
                procedure.Install();
                failedSteps = procedure.FailedSteps();
            }});
        EXPECT_EQ(failedSteps, c.refused ? 1 : 0) << c.what;
        if (c.refused) {
            ASSERT_EQ(InstallerTestSeam::Log().size(), 1u) << c.what;
            EXPECT_EQ(InstallerTestSeam::Log()[0].text,
                      QString::fromStdString("Der Ordner \"" + link +
                                             "\" ist ein Verweis auf einen fremden Ordner und wird nicht "
                                             "verwendet."))
                << c.what;
        } else {
            EXPECT_TRUE(InstallerTestSeam::Log().empty()) << c.what;
        }
        EXPECT_EQ(FilesIn(foreign), foreignBefore) << c.what;
        EXPECT_FALSE(fs::exists(c.target + "/Kilometerwart.neu")) << c.what;
    }
    EXPECT_FALSE(fs::exists(folder_.Path() + "/fehlt"));
}

} // namespace
} // namespace kw::installer
