#include "installer/core/InstallNames.h"
#include "installer/core/PayloadWriting.h"
#include "installer/core/tests/FileBytes.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace kw::installer {
namespace {

namespace fs = std::filesystem;

class WritePayloadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_);
        WriteInstaller();
    }

    void WriteInstaller() {
        // An image, a program of three blocks and a template, then the trailer.
        InstallerTrailer trailer;
        trailer.FooterLine.fill(' ');
        trailer.PayloadStart = {5, static_cast<std::int32_t>(5 + program_.size()), 0, 0, 0};
        trailer.PayloadSize = {static_cast<std::int32_t>(program_.size()),
                               static_cast<std::int32_t>(template_.size()), 0, 0, 0};
        const auto bytes = EncodeTrailer(trailer);
        Write(installer_, "IMAGE" + program_ + template_ + std::string(bytes.begin(), bytes.end()));
    }

    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            files[entry.path().filename().string()] = ReadAll(entry.path());
        }
        return files;
    }

    kw::testing::IsolatedFolder isolated_;
    const fs::path folder_ = fs::path(isolated_.Path()) / "Kilometerwart";
    // The folder as the installer names it, with its trailing separator.
    const std::string programFolder_ = (folder_ / "").string();
    const fs::path installer_ = fs::path(isolated_.Path()) / "install_kilometerwart";
    const std::string program_ = std::string(1300, 'P');
    const std::string template_ = "del";
    const std::string programName_ = std::string(ProgramFileName());
};

TEST_F(WritePayloadsTest, ReplacesAnEarlierInstallationAndItsLeftoverParts) {
    Write(folder_ / programName_, "alt");
    Write(folder_ / "UnInst.int", "alt");
    // Parts an interrupted installation left behind.
    Write(PartFileName(programFolder_ + programName_), "halb");
    Write(PartFileName(programFolder_ + "UnInst.int"), "halb");

    InstallerFile file;
    ASSERT_EQ(file.Open(installer_.string()), 0);
    std::int64_t blocks = 0;
    int calls = 0;
    const PayloadsWritten written = WritePayloads(file, programFolder_, blocks, [&calls] { ++calls; });
    EXPECT_EQ(written.result, CopyResult::Copied);
    EXPECT_EQ(Files(),
              (std::map<std::string, std::string>{{programName_, program_}, {"UnInst.int", template_}}));
    EXPECT_EQ(blocks, 4);
    EXPECT_EQ(calls, 4);
}

TEST_F(WritePayloadsTest, AnUnreadableInstallerFileLeavesTheFolderAsItWas) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> before;
    };
    const Case cases[] = {
        {"no earlier installation", {}},
        {"an earlier installation", {{programName_, "alt"}, {"UnInst.int", "alt"}}},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const auto& [name, content] : c.before) {
            Write(folder_ / name, content);
        }
        InstallerFile file;
        ASSERT_EQ(file.Open(installer_.string()), 0);
        // The medium fails after the check: the file ends inside the program.
        fs::resize_file(installer_, 900);
        std::int64_t blocks = 0;
        const PayloadsWritten written = WritePayloads(file, programFolder_, blocks, [] {});
        WriteInstaller();
        EXPECT_EQ(written.result, CopyResult::SourceUnreadable) << c.what;
        EXPECT_EQ(written.file, programFolder_ + programName_) << c.what;
        EXPECT_EQ(Files(), c.before) << c.what;
    }
}

TEST_F(WritePayloadsTest, OnlyALinkToAnInstallationOfOursCounts) {
#ifdef _WIN32
    GTEST_SKIP() << "making a link needs rights that a test on Windows does not have";
#else
    const fs::path foreign = fs::path(isolated_.Path()) / "fremd";
    fs::create_directories(foreign);
    const fs::path link = fs::path(isolated_.Path()) / "Verweis";
    struct Case {
        const char* what;
        std::vector<std::string> files; // in the folder the link leads to
        bool foreign;
    };
    const Case cases[] = {
        {"an empty folder", {}, true},
        {"only the program", {programName_}, true},
        {"an installation of ours", {programName_, "UnInst.int"}, false},
    };
    EXPECT_FALSE(IsLinkToForeignFolder(folder_.string())) << "a real folder";
    EXPECT_FALSE(IsLinkToForeignFolder((fs::path(isolated_.Path()) / "fehlt").string())) << "no folder";
    for (const Case& c : cases) {
        fs::remove_all(foreign);
        fs::create_directories(foreign);
        for (const std::string& name : c.files) {
            Write(foreign / name, "x");
        }
        fs::remove(link);
        fs::create_directory_symlink(foreign, link);
        EXPECT_EQ(IsLinkToForeignFolder(link.string()), c.foreign) << c.what;
    }
    fs::remove_all(foreign);
    EXPECT_TRUE(IsLinkToForeignFolder(link.string())) << "a link that leads nowhere";
#endif
}

} // namespace
} // namespace kw::installer
