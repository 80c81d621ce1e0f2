#include "runtime/os/FileLock.h"

#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"
#include "runtime/os/tests/Probe.h"

#include <gtest/gtest.h>

namespace kw::os {
namespace {

// What another process gets: the probe's exit code is the error of its call.
int InOtherProcess(const std::string& command, const std::string& file) {
    const auto result = CreateSystemOs()->StartProcess(testing::ProbeProgram(), {command, file}, true);
    EXPECT_TRUE(result.started);
    return result.exitCode;
}

class FileLocks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(os->WriteWholeFile(file, "Fahrten")); }

    testing::IsolatedFolder folder;
    std::unique_ptr<Os> os = CreateSystemOs();
    std::string file = folder.Path() + "/Kilometerwart.dat";
};

TEST_F(FileLocks, TheWriterLockRefusesASecondWriterWhileReadersRead) {
    FileLockResult held = LockForWriting(file);
    ASSERT_EQ(held.error, 0);
    ASSERT_NE(held.lock, nullptr);

    EXPECT_EQ(InOtherProcess("lock", file), 5);
    EXPECT_EQ(InOtherProcess("deny-write", file), 5);
    EXPECT_EQ(InOtherProcess("read", file), 0);
    // The holder itself still reads and writes the file (SQLite opens it again beside the lock).
    EXPECT_EQ(os->ReadWholeFile(file), "Fahrten");

    held.lock.reset();
    EXPECT_EQ(InOtherProcess("lock", file), 0);
    EXPECT_EQ(InOtherProcess("deny-write", file), 0);
}

TEST_F(FileLocks, AFileOpenedDenyingWritesRefusesAnotherWriter) {
    FileLockResult held = OpenDenyingWrites(file);
    ASSERT_EQ(held.error, 0);
    ASSERT_NE(held.lock, nullptr);

    EXPECT_EQ(InOtherProcess("deny-write", file), 5);
    EXPECT_EQ(InOtherProcess("lock", file), 5);
    EXPECT_EQ(InOtherProcess("read", file), 0);

    held.lock.reset();
    EXPECT_EQ(InOtherProcess("deny-write", file), 0);
}

TEST_F(FileLocks, MissingFileIsError2) {
    for (const std::string& missing : {folder.Path() + "/fehlt.dat", folder.Path() + "/fehlt/fehlt.dat"}) {
        EXPECT_EQ(LockForWriting(missing).error, 2) << missing;
        EXPECT_EQ(OpenDenyingWrites(missing).error, 2) << missing;
        EXPECT_EQ(LockForWriting(missing).lock, nullptr);
    }
}

} // namespace
} // namespace kw::os
