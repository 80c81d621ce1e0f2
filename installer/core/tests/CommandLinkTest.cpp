// Runs on the POSIX file system: the link in ~/.local/bin.
#ifndef _WIN32

#include "installer/core/CommandLink.h"

#include "installer/core/tests/FileBytes.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace kw::installer {
namespace {

namespace fs = std::filesystem;

// An installation of ours: the companion beside the uninstall template.
void Installation(const fs::path& folder) {
    Write(folder / "kilometerwart-cli", "cli");
    Write(folder / "UnInst.int", "#!/bin/sh\n");
}

struct LinkCase {
    const char* label;
    // What lies under the link's name before (in the sandbox root), nothing when null.
    std::function<void(const fs::path& root, const fs::path& link)> before;
    bool toolInstalled;
    LinkResult result;
    bool linksToProgram; // afterwards; otherwise what was there is unchanged
};

class CommandLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(CommandLink, LinksOnlyOverNothingOrALinkOfOurs) {
    kw::testing::IsolatedFolder folder;
    const fs::path root = folder.Path();
    const fs::path program = root / "opt" / "Kilometerwart";
    const fs::path bin = root / "home" / ".local" / "bin";
    const fs::path link = bin / "kilometerwart-cli";
    fs::create_directories(program);
    if (GetParam().toolInstalled) {
        Installation(program);
    }
    if (GetParam().before) {
        GetParam().before(root, link);
    }
    const bool existed = fs::exists(fs::symlink_status(link));
    const fs::path oldTarget = fs::is_symlink(fs::symlink_status(link)) ? fs::read_symlink(link) : fs::path();
    const std::string oldContent = fs::is_regular_file(fs::symlink_status(link)) ? ReadAll(link) : "";

    EXPECT_EQ(LinkCommandLineTool(program.string() + "/", bin.string()), GetParam().result);

    if (GetParam().linksToProgram) {
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        EXPECT_EQ(fs::read_symlink(link), program / "kilometerwart-cli");
        EXPECT_EQ(ReadAll(link), "cli");
    } else if (!existed) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
        EXPECT_FALSE(fs::exists(bin)); // nothing to link: no folder made for it
    } else {
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(link)) ? fs::read_symlink(link) : fs::path(), oldTarget);
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(link)) ? ReadAll(link) : "", oldContent);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, CommandLink,
    ::testing::Values(
        LinkCase{"fresh_home_gets_the_folder_and_the_link", nullptr, true, LinkResult::Made, true},
        LinkCase{"older_installer_without_the_companion", nullptr, false, LinkResult::NoTool, false},
        LinkCase{"our_link_again",
                 [](const fs::path& root, const fs::path& link) {
                     fs::create_directories(link.parent_path());
                     fs::create_symlink(root / "opt" / "Kilometerwart" / "kilometerwart-cli", link);
                 },
                 true, LinkResult::Made, true},
        LinkCase{"link_of_an_installation_elsewhere",
                 [](const fs::path& root, const fs::path& link) {
                     Installation(root / "alt" / "Kilometerwart");
                     fs::create_directories(link.parent_path());
                     fs::create_symlink(root / "alt" / "Kilometerwart" / "kilometerwart-cli", link);
                 },
                 true, LinkResult::Made, true},
        LinkCase{"a_file_of_the_user",
                 [](const fs::path&, const fs::path& link) { Write(link, "mein Skript"); }, true,
                 LinkResult::Foreign, false},
        LinkCase{"a_link_to_a_foreign_companion",
                 [](const fs::path& root, const fs::path& link) {
                     Write(root / "fremd" / "kilometerwart-cli", "fremd");
                     fs::create_directories(link.parent_path());
                     fs::create_symlink(root / "fremd" / "kilometerwart-cli", link);
                 },
                 true, LinkResult::Foreign, false},
        LinkCase{"a_dangling_link",
                 [](const fs::path& root, const fs::path& link) {
                     fs::create_directories(link.parent_path());
                     fs::create_symlink(root / "weg" / "kilometerwart-cli", link);
                 },
                 true, LinkResult::Foreign, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CommandLinkFolder, AFileInPlaceOfTheFolderLeavesTheLinkUnmade) {
    kw::testing::IsolatedFolder folder;
    const fs::path program = fs::path(folder.Path()) / "opt" / "Kilometerwart";
    Installation(program);
    const fs::path bin = fs::path(folder.Path()) / "home" / ".local" / "bin";
    Write(bin, "keine Ordner");
    EXPECT_EQ(LinkCommandLineTool(program.string() + "/", bin.string()), LinkResult::NotMade);
    EXPECT_EQ(ReadAll(bin), "keine Ordner");
}

} // namespace
} // namespace kw::installer

#endif
