#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kw::os {
namespace {

namespace fs = std::filesystem;

class PosixFiles : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder.Path() + "/" + name; }

    testing::IsolatedFolder folder;
    std::unique_ptr<Os> os = CreateSystemOs();
};

TEST_F(PosixFiles, CopyKeepsAProgramExecutable) {
    const std::string program = Path("prog");
    ASSERT_TRUE(os->WriteWholeFile(program, "#!/bin/sh\n"));
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    ASSERT_TRUE(os->CopyFileTo(program, Path("copy")));
    EXPECT_EQ(fs::status(Path("copy")).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    // Rewriting a file keeps its permissions.
    ASSERT_TRUE(os->WriteWholeFile(program, "#!/bin/sh\nexit 0\n"));
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, fs::perms(0755));
}

} // namespace
} // namespace kw::os
