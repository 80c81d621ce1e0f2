#include "installer/core/StartChecks.h"

#include "runtime/os/tests/IsolatedFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace kw::installer {
namespace {

TEST(SelfPath, QuotesAndMissingExtension) {
    struct Case {
        const char* commandLine;
        const char* expected;
    };
    const Case cases[] = {
        {R"("C:\Download\install_kilometerwart.exe")", R"(C:\Download\install_kilometerwart.exe)"},
        {R"("C:\Mein Download\install_kilometerwart.exe"  )",
         R"(C:\Mein Download\install_kilometerwart.exe)"},
        {R"(C:\Download\install_kilometerwart)", R"(C:\Download\install_kilometerwart.EXE)"},
        {R"("install_kilometerwart")", "install_kilometerwart.EXE"},
        {"install.exe   ", "install.exe"},
        {"ab", "ab.EXE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelfPathFromCommandLine(c.commandLine), c.expected) << c.commandLine;
    }
}

TEST(AdministratorTest, PassesWithoutSystemFolderAndRefusesWhereTheFileCannotBeMade) {
    kw::testing::IsolatedFolder folder;
    namespace fs = std::filesystem;
    const std::string windows = folder.Path() + "/Windows";
    EXPECT_TRUE(PassesAdministratorTest(""));
    EXPECT_TRUE(PassesAdministratorTest(windows)); // not there: path not found

    fs::create_directories(windows + "/SYSTEM32");
    EXPECT_TRUE(PassesAdministratorTest(windows));
    EXPECT_FALSE(fs::exists(windows + "/SYSTEM32/Test.sys")); // made and removed again

    fs::create_directory(windows + "/SYSTEM32/Test.sys"); // cannot be made as a file
    EXPECT_FALSE(PassesAdministratorTest(windows));
}

} // namespace
} // namespace kw::installer
