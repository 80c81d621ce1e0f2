// The installer refuses the folders the uninstall mode would refuse, for the same reason, before it
// writes anything.
#include "installer/window/tests/InstallerFixture.h"
#include "runtime/os/tests/FolderCases.h"

#include <QPushButton>
#include <map>

namespace kw::installer {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShellFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Every file with its content, and every folder, below root; the installer file itself aside.
std::map<std::string, std::string> ListAll(const fs::path& root) {
    std::map<std::string, std::string> listing;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        listing[entry.path().lexically_relative(root).string()] =
            entry.is_directory() ? "<Ordner>" : ReadAll(entry.path().string());
    }
    listing.erase("install_kilometerwart");
    return listing;
}

class InstallerFolderRules : public InstallerWindowTest {
protected:
    void SetUp() override {
        InstallerWindowTest::SetUp();
        home_ = testing::MakeFolderSandbox(folder_.Path());
        folder_.Environment().Set("HOME", home_);
        // A relative folder lands in the sandbox too, should the rule ever let one through.
        fs::current_path(folder_.Path());
    }

    // Installs into the program folder; the messages it showed, and whether it finished.
    std::pair<std::vector<std::string>, bool> Install(const std::string& programFolder) {
        InstallerTestSeam::Arm();
        bool finished = false;
        Run(Setup(), {[&](InstallProcedure& procedure) {
                procedure.SetProgramFolder(programFolder);
                procedure.Install();
                finished = procedure.Window()->EndButton()->text() == "Beenden";
            }});
        std::vector<std::string> texts;
        for (const auto& shown : InstallerTestSeam::Log()) {
            texts.push_back(shown.text.toStdString());
        }
        return {texts, finished};
    }

    static std::vector<std::string> Refused(os::FolderRefusal refusal) {
        if (refusal == os::FolderRefusal::None) {
            return {};
        }
        return {"Installation nicht möglich: " + std::string(os::FolderRefusalReason(refusal))};
    }

    std::string home_;
};

class SharedFolderCases : public InstallerFolderRules,
                          public ::testing::WithParamInterface<testing::FolderCase> {};

TEST_P(SharedFolderCases, AsProgramFolder) {
    const std::string folder = testing::ExpandFolder(GetParam().folder, folder_.Path(), home_) + "/";
    const os::FolderRefusal refusal = testing::ExpectedRefusal(GetParam().fit, true);
    const fs::path resolved = fs::weakly_canonical(fs::absolute(folder));
    if (resolved.lexically_relative(fs::canonical(folder_.Path())).native().starts_with("..")) {
        GTEST_SKIP() << "would install outside the test's folder, should the rule ever fail";
    }
    if (refusal == os::FolderRefusal::None) {
        fs::create_directories(fs::path(folder).parent_path().parent_path());
    }
    const auto before = ListAll(folder_.Path());

    const auto [shown, finished] = Install(folder);

    EXPECT_EQ(shown, Refused(refusal));
    EXPECT_EQ(finished, refusal == os::FolderRefusal::None);
    if (refusal != os::FolderRefusal::None) {
        EXPECT_EQ(ListAll(folder_.Path()), before);
    } else {
        EXPECT_EQ(ReadAll(folder + "Kilometerwart"), program_);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, SharedFolderCases, ::testing::ValuesIn(testing::FolderCases()),
                         [](const auto& info) { return std::string(info.param.label); });

struct DataCase {
    const char* label;
    std::string commonAppData; // @ the sandbox, ~ the home folder
    bool linkDataFolderToHome;
    os::FolderRefusal refusal;
};

class DataFolderCases : public InstallerFolderRules, public ::testing::WithParamInterface<DataCase> {};

// The data folder is Nordak/Kilometerwart below "Common AppData".
TEST_P(DataFolderCases, AsDataFolder) {
    const std::string value = testing::ExpandFolder(GetParam().commonAppData, folder_.Path(), home_);
    if (GetParam().linkDataFolderToHome) {
        fs::create_directories(value + "/Nordak");
        fs::create_directory_symlink(home_, value + "/Nordak/Kilometerwart");
    }
    ASSERT_TRUE(
        system_->WriteRegistryValue(os::RegistryRoot::LocalMachine, kShellFolders, "Common AppData", value));
    fs::create_directories(folder_.Path() + "/opt");
    const auto before = ListAll(folder_.Path());

    const auto [shown, finished] = Install(folder_.Path() + "/opt/Kilometerwart/");

    EXPECT_EQ(shown, Refused(GetParam().refusal));
    EXPECT_FALSE(finished);
    EXPECT_EQ(ListAll(folder_.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DataFolderCases,
    ::testing::Values(DataCase{"line_break", "@/Daten\nGemeinsam", false, os::FolderRefusal::DataFolderUnfit},
                      DataCase{"relative", "Daten", false, os::FolderRefusal::DataFolderUnfit},
                      DataCase{"climbing", "@/daten/..", false, os::FolderRefusal::DataFolderUnfit},
                      DataCase{"marker", "@/Path2=daten", false, os::FolderRefusal::FolderNameHasMarker},
                      DataCase{"data_folder_a_link_to_home", "@/daten", true,
                               os::FolderRefusal::FolderAboveHome}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace kw::installer
