// The check that reads every page: at the open, deferred to the background, or only after a writer was
// cut short; a damaged page that the open does not read is refused all the same before any write.
#include "runtime/keyed/tests/KeyedTestHelpers.h"

#include <chrono>
#include <thread>

namespace kw::keyed::test {
namespace {

// 400 items, then the first page of the index KEYC overwritten: the open reads no page of that index.
void MakeWithDamagedIndex(const std::string& path) {
    KeyedFile file(ItemLayout());
    ASSERT_EQ(KeyedFile::Create(path, ItemLayout()), kOk);
    ASSERT_EQ(file.Open(path, Access::ReadWrite, Sharing::DenyWrite), kOk);
    ASSERT_EQ(file.Begin(), kOk);
    for (int i = 0; i < 400; ++i) {
        const Item item = MakeItem(1, i, static_cast<std::uint32_t>(i));
        ASSERT_EQ(file.Add(&item), kOk);
    }
    ASSERT_EQ(file.Commit(), kOk);
    file.Close();
    const int root = std::stoi(QueryText(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'KEYC'"));
    const int pageSize = std::stoi(QueryText(path, "PRAGMA page_size"));
    std::string bytes = ReadBytes(path);
    bytes.replace(static_cast<std::size_t>(root - 1) * static_cast<std::size_t>(pageSize), 16, 16, '\xFF');
    WriteBytes(path, bytes);
}

int AwaitVerdict(KeyedFile& file) {
    int verdict = -1;
    while (!file.WholeFileCheckDone(verdict)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return verdict;
}

struct CheckCase {
    const char* name;
    WholeFileCheck when;
    Access access;
    bool uncleanEnd; // an empty journal beside the file, as a writer cut short may leave
    int open;        // what the open returns
};

class DamagedIndex : public KeyedFolder, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(DamagedIndex, IsRefusedBeforeAnyWrite) {
    const CheckCase& c = GetParam();
    MakeWithDamagedIndex(path_);
    if (c.uncleanEnd) {
        WriteBytes(path_ + "-journal", "");
    }
    const std::string before = ReadBytes(path_);
    KeyedFile file(ItemLayout());
    file.SetWholeFileCheck(c.when);
    const Sharing sharing = c.access == Access::Read ? Sharing::DenyNone : Sharing::DenyWrite;
    ASSERT_EQ(file.Open(path_, c.access, sharing), c.open);
    if (c.open == kOk) {
        // What the start reads is still there.
        Item item = MakeItem(1, 0, 0);
        ASSERT_EQ(file.PositionForward(KEYAB, &item), kOk);
        EXPECT_EQ(file.ReadNext(&item), kOk);
        file.StartWholeFileCheck();
        const int verdict = AwaitVerdict(file);
        if (c.when == WholeFileCheck::Deferred) {
            EXPECT_EQ(verdict, kInvalidFile);
            const Item added = MakeItem(2, 1, 1000);
            EXPECT_EQ(file.Add(&added), kInvalidFile);
            EXPECT_EQ(file.Begin(), kInvalidFile);
        } else {
            EXPECT_EQ(verdict, kOk); // a reader that ran no check
        }
    }
    file.Close();
    EXPECT_TRUE(ReadBytes(path_) == before) << "the damaged file was written to";
}

INSTANTIATE_TEST_SUITE_P(
    Keyed, DamagedIndex,
    ::testing::Values(
        CheckCase{"AtOpen", WholeFileCheck::AtOpen, Access::ReadWrite, false, kInvalidFile},
        CheckCase{"Deferred", WholeFileCheck::Deferred, Access::ReadWrite, false, kOk},
        CheckCase{"DeferredAfterUncleanEnd", WholeFileCheck::Deferred, Access::ReadWrite, true, kInvalidFile},
        CheckCase{"ReaderAfterCleanEnd", WholeFileCheck::AfterUncleanEnd, Access::Read, false, kOk},
        CheckCase{"ReaderAfterUncleanEnd", WholeFileCheck::AfterUncleanEnd, Access::Read, true,
                  kInvalidFile}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Nobody started the deferred check: the first write runs it and waits for it.
TEST_F(KeyedFolder, DeferredCheckNotStartedRunsAtTheFirstWrite) {
    MakeWithDamagedIndex(path_);
    KeyedFile file(ItemLayout());
    file.SetWholeFileCheck(WholeFileCheck::Deferred);
    ASSERT_EQ(file.Open(path_, Access::ReadWrite, Sharing::DenyWrite), kOk);
    int verdict = -1;
    EXPECT_FALSE(file.WholeFileCheckDone(verdict));
    const Item added = MakeItem(2, 1, 1000);
    EXPECT_EQ(file.Add(&added), kInvalidFile);
    EXPECT_TRUE(file.WholeFileCheckDone(verdict));
    EXPECT_EQ(verdict, kInvalidFile);
}

TEST_F(KeyedFolder, SoundFileWritesOnceTheDeferredCheckHasPassed) {
    ASSERT_EQ(KeyedFile::Create(path_, ItemLayout()), kOk);
    for (const bool started : {false, true}) {
        KeyedFile file(ItemLayout());
        file.SetWholeFileCheck(WholeFileCheck::Deferred);
        ASSERT_EQ(file.Open(path_, Access::ReadWrite, Sharing::DenyWrite), kOk);
        if (started) {
            file.StartWholeFileCheck();
        }
        const Item added = MakeItem(2, started ? 2 : 1, started ? 2000 : 1000);
        EXPECT_EQ(file.Add(&added), kOk);
        EXPECT_EQ(AwaitVerdict(file), kOk);
    }
    EXPECT_EQ(QueryText(path_, "SELECT count(*) FROM ITEMS"), "2");
}

// Closing while the check runs ends it.
TEST_F(KeyedFolder, ClosingEndsARunningCheck) {
    MakeWithDamagedIndex(path_);
    KeyedFile file(ItemLayout());
    file.SetWholeFileCheck(WholeFileCheck::Deferred);
    ASSERT_EQ(file.Open(path_, Access::ReadWrite, Sharing::DenyWrite), kOk);
    file.StartWholeFileCheck();
    file.Close();
    ASSERT_EQ(file.Open(path_, Access::ReadWrite, Sharing::DenyWrite), kOk);
    int verdict = -1;
    EXPECT_FALSE(file.WholeFileCheckDone(verdict)) << "a new open, a new check";
}

} // namespace
} // namespace kw::keyed::test
