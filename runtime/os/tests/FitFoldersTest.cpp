#include "runtime/os/FitFolders.h"

#include "runtime/os/tests/IsolatedFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace kw::os {
namespace {

struct RefusalCase {
    const char* label;
    std::string programFolder;
    std::string dataFolder;
    std::string home;
    char separator;
    FolderRefusal refusal;
};

class FolderCheck : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FolderCheck, RefusesFoldersThatReachTooFar) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(CheckFolders(c.programFolder, c.dataFolder, c.home, c.separator), c.refusal);
}

using R = FolderRefusal;
const std::string kHome = "/home/anna";
const std::string kProgram = "/home/anna/.local/opt/Kilometerwart";
const std::string kData = "/home/anna/.local/share/Nordak/Kilometerwart";

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderCheck,
    ::testing::Values(
        RefusalCase{"posix_installed", kProgram, kData, kHome, '/', R::None},
        RefusalCase{"same_folder_for_both", "/opt/kw", "/opt/kw", kHome, '/', R::None},
        RefusalCase{"blanks_in_names", "/opt/Mein Programm", "/srv/Meine Daten/Nordak/KW", kHome, '/',
                    R::None},
        RefusalCase{"empty_program", "", kData, kHome, '/', R::ProgramFolderUnfit},
        RefusalCase{"empty_data", kProgram, "", kHome, '/', R::DataFolderUnfit},
        RefusalCase{"root_as_data", kProgram, "/", kHome, '/', R::DataFolderUnfit},
        RefusalCase{"doubled_root", "//", kData, kHome, '/', R::ProgramFolderUnfit},
        RefusalCase{"three_characters", kProgram, "/ab", kHome, '/', R::DataFolderUnfit},
        RefusalCase{"four_characters", "/opt", "/srv", kHome, '/', R::None},
        RefusalCase{"relative", "opt/kw", kData, kHome, '/', R::ProgramFolderUnfit},
        RefusalCase{"climbing", kProgram, "/srv/kw/../..", kHome, '/', R::DataFolderUnfit},
        RefusalCase{"line_break", "/opt/Kilometer\nWart", kData, kHome, '/', R::ProgramFolderUnfit},
        RefusalCase{"tab_and_delete", kProgram, "/srv/K\tW\x7F", kHome, '/', R::DataFolderUnfit},
        RefusalCase{"umlauts_are_no_control_characters", "/opt/Kilometer-Wärter", "/srv/Übersicht", kHome,
                    '/', R::None},
        RefusalCase{"trailing_separator_of_the_installer", kProgram + "/", kData, kHome, '/', R::None},
        RefusalCase{"windows_line_break", "C:\\Programme\\K\r\nW", "C:\\Daten\\KW", "", '\\',
                    R::ProgramFolderUnfit},
        RefusalCase{"marker_in_program", "/opt/Path2=kw", kData, kHome, '/', R::FolderNameHasMarker},
        RefusalCase{"marker_in_data", kProgram, "/srv/Path1=/Nordak/KW", kHome, '/', R::FolderNameHasMarker},
        RefusalCase{"marker_without_equals_sign", "/opt/Path2 kw", "/srv/path1=kw", kHome, '/', R::None},
        RefusalCase{"windows_marker", "C:\\Path2=\\KW", "C:\\Daten\\KW", "", '\\', R::FolderNameHasMarker},
        RefusalCase{"data_is_parent_of_program", "/opt/nordak/kw", "/opt/nordak", kHome, '/',
                    R::DataFolderAboveProgram},
        RefusalCase{"data_far_above_program", "/opt/nordak/kw", "/opt//./", kHome, '/',
                    R::DataFolderAboveProgram},
        RefusalCase{"sibling_with_longer_name", "/opt/nordak-kw", "/opt/nordak", kHome, '/', R::None},
        RefusalCase{"data_is_home", "/opt/kw", "/home/anna/", kHome, '/', R::FolderAboveHome},
        RefusalCase{"data_above_home", "/opt/kw", "/home", kHome, '/', R::FolderAboveHome},
        RefusalCase{"program_is_home", "/home/anna", "/srv/kw", kHome, '/', R::FolderAboveHome},
        RefusalCase{"posix_names_keep_case", "/opt/kw", "/HOME/anna", kHome, '/', R::None},
        RefusalCase{"no_home_known", "/opt/kw", "/home", "", '/', R::None},
        RefusalCase{"windows_installed", "C:\\Programme\\Kilometerwart", "C:\\Daten\\Nordak\\Kilometerwart",
                    "C:\\Dokumente und Einstellungen\\anna", '\\', R::None},
        RefusalCase{"windows_drive_root", "C:\\Programme\\KW", "C:", "", '\\', R::DataFolderUnfit},
        RefusalCase{"windows_drive_root_with_slash", "C:/", "C:\\Daten\\KW", "", '\\', R::ProgramFolderUnfit},
        RefusalCase{"windows_share_root", "C:\\Programme\\KW", "\\\\server\\daten", "", '\\',
                    R::DataFolderUnfit},
        RefusalCase{"windows_share_folder", "C:\\Programme\\KW", "\\\\server\\daten\\KW", "", '\\', R::None},
        RefusalCase{"windows_without_drive", "\\Programme\\KW", "C:\\Daten\\KW", "", '\\',
                    R::ProgramFolderUnfit},
        RefusalCase{"windows_case_ignored", "C:\\Programme\\KW", "c:\\PROGRAMME", "", '\\',
                    R::DataFolderAboveProgram},
        RefusalCase{"windows_data_above_home", "C:\\Programme\\KW", "C:\\Dokumente und Einstellungen",
                    "C:\\Dokumente und Einstellungen\\anna", '\\', R::FolderAboveHome}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FolderCheck, EveryRefusalHasItsOwnGermanReason) {
    std::vector<std::string_view> reasons;
    for (const R refusal : {R::None, R::ProgramFolderUnfit, R::DataFolderUnfit, R::DataFolderAboveProgram,
                            R::FolderAboveHome, R::FolderNameHasMarker}) {
        reasons.push_back(FolderRefusalReason(refusal));
    }
    EXPECT_EQ(reasons, (std::vector<std::string_view>{"", "Der Programmordner fehlt oder ist unzulässig.",
                                                      "Der Datenordner fehlt oder ist unzulässig.",
                                                      "Der Datenordner enthält den Programmordner.",
                                                      "Ein Ordner enthält das Benutzerverzeichnis.",
                                                      "Ein Ordnername enthält \"Path1=\" oder \"Path2=\"."}));
}

#ifndef _WIN32
struct LinkCase {
    const char* label;
    std::string programFolder; // @ stands for the sandbox
    std::string dataFolder;
    FolderRefusal refusal;
    bool homeGivenAsLink = false;
};

class ResolvedFolderCheck : public ::testing::TestWithParam<LinkCase> {};

// Links in a sandbox: a home folder, an installation, and links to the home folder, to the root, to the
// folder above the home folder and to the program folder's parent.
TEST_P(ResolvedFolderCheck, ComparesTheFoldersTheLinksLeadTo) {
    testing::IsolatedFolder folder;
    const std::filesystem::path root = folder.Path();
    std::filesystem::create_directories(root / "opt" / "Kilometerwart");
    std::filesystem::create_directories(root / "share" / "Nordak" / "Kilometerwart");
    const std::filesystem::path home = root / "users" / "anna";
    std::filesystem::create_directories(home);
    std::filesystem::create_directory_symlink(home, root / "link-home");
    std::filesystem::create_directory_symlink("/", root / "link-root");
    std::filesystem::create_directory_symlink(root / "users", root / "link-above-home");
    std::filesystem::create_directory_symlink(root / "opt", root / "link-opt");
    std::filesystem::create_directory_symlink(root / "share", root / "link-share");
    const auto expand = [&](const std::string& text) {
        return !text.empty() && text[0] == '@' ? root.string() + text.substr(1) : text;
    };
    const std::filesystem::path givenHome = GetParam().homeGivenAsLink ? root / "link-home" : home;

    EXPECT_EQ(CheckResolvedFolders(expand(GetParam().programFolder), expand(GetParam().dataFolder),
                                   givenHome.string(), '/'),
              GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Links, ResolvedFolderCheck,
    ::testing::Values(
        LinkCase{"installed", "@/opt/Kilometerwart", "@/share/Nordak/Kilometerwart", R::None},
        LinkCase{"through_a_link_to_an_ordinary_folder", "@/link-opt/Kilometerwart",
                 "@/link-share/Nordak/Kilometerwart", R::None},
        LinkCase{"data_missing_below_a_link", "@/opt/Kilometerwart", "@/link-share/Nordak/Fehlt", R::None},
        LinkCase{"data_links_to_home", "@/opt/Kilometerwart", "@/link-home", R::FolderAboveHome},
        LinkCase{"data_links_to_home_with_slash", "@/opt/Kilometerwart", "@/link-home/", R::FolderAboveHome},
        LinkCase{"program_links_to_home", "@/link-home", "@/share/Nordak/Kilometerwart", R::FolderAboveHome},
        LinkCase{"data_links_above_home", "@/opt/Kilometerwart", "@/link-above-home", R::FolderAboveHome},
        LinkCase{"data_links_to_the_root", "@/opt/Kilometerwart", "@/link-root", R::DataFolderUnfit},
        LinkCase{"program_links_to_the_root", "@/link-root", "@/share/Nordak/Kilometerwart",
                 R::ProgramFolderUnfit},
        LinkCase{"data_links_above_the_program", "@/opt/Kilometerwart", "@/link-opt",
                 R::DataFolderAboveProgram},
        LinkCase{"home_given_as_a_link", "@/opt/Kilometerwart", "@/users/anna", R::FolderAboveHome, true}),
    [](const auto& info) { return std::string(info.param.label); });
#endif

} // namespace
} // namespace kw::os
