// What lies under the name, who may write there, and creators racing each other.
#include "runtime/keyed/tests/KeyedTestHelpers.h"
#include "runtime/os/tests/Unprivileged.h"

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kw::keyed::test {
namespace {

std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

int CountItems(KeyedFile& file) {
    Item buffer = MakeItem(0, 0, 0);
    int count = 0;
    if (file.PositionForward(KEYAB, &buffer) == kOk) {
        while (file.ReadNext(&buffer) == kOk) {
            ++count;
        }
    }
    return count;
}

// A pipe, a device or a folder under the file's name is refused at once: opening a pipe for
// reading would wait for a writer for good.
TEST_F(KeyedFolder, WhatIsNoRegularFileIsRefusedAtOnce) {
    const std::string pipe = (folder_ / "Pipe.dat").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string folder = (folder_ / "Ordner.dat").string();
    std::filesystem::create_directory(folder);
    // A file left waiting would hang the test program: end it instead, which fails the test.
    ::alarm(20);
    for (const std::string& path : {pipe, folder, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        KeyedFile file(ItemLayout());
        EXPECT_EQ(file.Open(path, Access::Read, Sharing::DenyNone), kInvalidFile);
        EXPECT_EQ(file.Open(path, Access::ReadWrite, Sharing::DenyWrite), kInvalidFile);
        EXPECT_EQ(file.Open(path, Access::ReadWrite, Sharing::DenyNone), kInvalidFile);
        EXPECT_EQ(KeyedFile::Create(path, ItemLayout()), kInvalidFile);
    }
    ::alarm(0);
    EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Creators starting at the same moment: one publishes a complete file, the others are told it is
// there, and nothing of theirs is left behind.
TEST_F(KeyedFolder, CreatorsAtTheSameMomentPublishOneCompleteFile) {
    constexpr int kRounds = 40;
    constexpr int kCreators = 6;
    for (int round = 0; round < kRounds; ++round) {
        std::filesystem::remove(path_);
        std::atomic<int> waiting{kCreators};
        std::vector<int> results(kCreators, -1);
        std::vector<std::thread> creators;
        for (int i = 0; i < kCreators; ++i) {
            creators.emplace_back([&, i] {
                --waiting;
                while (waiting.load() > 0) {
                }
                results[static_cast<std::size_t>(i)] = KeyedFile::Create(path_, ItemLayout());
            });
        }
        for (std::thread& creator : creators) {
            creator.join();
        }
        EXPECT_EQ(std::count(results.begin(), results.end(), kOk), 1) << "round " << round;
        EXPECT_EQ(std::count(results.begin(), results.end(), kAccessDenied), kCreators - 1)
            << "round " << round;
        KeyedFile file(ItemLayout());
        ASSERT_EQ(file.Open(path_, Access::ReadWrite, Sharing::DenyWrite), kOk) << "round " << round;
        file.Close();
        ASSERT_EQ(Entries(folder_), std::vector<std::string>{"Items.dat"}) << "round " << round;
    }
}

// Reading creates and changes nothing, so it works where nothing may be written; writing there is
// refused as write-protected, not as held by another program.
TEST_F(KeyedFolder, ReadOnlyFolderIsReadAndRefusedForWriting) {
    {
        KeyedFile file(ItemLayout());
        CreateAndOpen(file);
        for (int i = 1; i <= 3; ++i) {
            const Item item = MakeItem(1, i, static_cast<std::uint32_t>(i));
            ASSERT_EQ(file.Add(&item), kOk);
        }
    }
    testing::OpenPathToEveryone(folder_);
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    const std::string before = ReadBytes(path_);
    // Exit code of the unprivileged process: the error of the open, else 100 + the items read, or
    // for writing the error of an add.
    const auto outcome = [this](Access access, Sharing sharing) {
        return testing::RunUnprivileged([&] {
            KeyedFile file(ItemLayout());
            const int error = file.Open(path_, access, sharing);
            if (error != kOk || access == Access::Read) {
                return error != kOk ? error : 100 + CountItems(file);
            }
            const Item item = MakeItem(2, 1, 9);
            return file.Add(&item);
        });
    };
    for (const int fileMode : {0644, 0666}) {
        SCOPED_TRACE(fileMode);
        ASSERT_EQ(::chmod(path_.c_str(), static_cast<mode_t>(fileMode)), 0);
        EXPECT_EQ(outcome(Access::Read, Sharing::DenyNone), 103);
        EXPECT_EQ(outcome(Access::ReadWrite, Sharing::DenyWrite), kWriteProtected);
        EXPECT_EQ(outcome(Access::ReadWrite, Sharing::DenyNone), kWriteProtected);
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"Items.dat"});
        EXPECT_TRUE(ReadBytes(path_) == before);
    }
    ::chmod(folder_.c_str(), 0755);
}

// A closed file is in rollback mode; a reader in the middle of a read when the writer opens it does
// not keep the writer out.
TEST_F(KeyedFolder, WriterOpensWhileAReaderReads) {
    ASSERT_EQ(KeyedFile::Create(path_, ItemLayout()), kOk);
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM ITEMS;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    KeyedFile file(ItemLayout());
    EXPECT_EQ(file.Open(path_, Access::ReadWrite, Sharing::DenyWrite), kOk);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    const Item item = MakeItem(1, 1, 1);
    EXPECT_EQ(file.Add(&item), kOk);
    file.Close();
    EXPECT_EQ(QueryText(path_, "SELECT count(*) FROM ITEMS"), "1");
}

} // namespace
} // namespace kw::keyed::test
