// Files that are not ours, creating, and other processes and connections holding the file.
#include "runtime/keyed/tests/KeyedTestHelpers.h"

#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kw::keyed::test {
namespace {

// Its presence in the environment marks a run of this program as the second process.
constexpr const char* kSecondProcessVariable = "KW_KEYED_SECOND_PROCESS";

// Started again by a test as its second process ("mode:path" in the variable), the program opens the
// file as asked and exits with the outcome before any test runs.
int ActAsSecondProcess() {
    const char* request = std::getenv(kSecondProcessVariable);
    if (request == nullptr) {
        // Without the variable this is the ordinary test run, and kSecondProcess becomes 0.
        return 0;
    }
    const std::string_view text(request);
    // Splits at the first colon: for "read:some/Items.dat", mode is "read" and path is
    // "some/Items.dat".
    const std::string mode(text.substr(0, text.find(':')));
    const std::string path(text.substr(text.find(':') + 1));
    KeyedFile file(ItemLayout());
    int code = 0;
    if (mode == "write") {
        // The exit code is Open's own result, so kAccessDenied shows that a held file kept this
        // writer out.
        code = file.Open(path, Access::ReadWrite, Sharing::DenyWrite);
    } else if (mode == "shared") {
        code = file.Open(path, Access::ReadWrite, Sharing::DenyNone);
        const Item item = MakeItem(9, 9, 99);
        // The Add runs only if the open worked; otherwise the open's error becomes the exit code.
        code = code != kOk ? code : file.Add(&item);
    } else if (mode == "read") {
        code = file.Open(path, Access::Read, Sharing::DenyNone);
        Item buffer = MakeItem(0, 0, 0);
        // Positioning at (0, 0) on KEYAB starts before the first record, so the loop counts every
        // record.
        if (code == kOk && file.PositionForward(KEYAB, &buffer) == kOk) {
            code = 100;
            while (file.ReadNext(&buffer) == kOk) {
                ++code;
            }
        }
    }
    file.Close();
    // std::_Exit ends at once, without static destructors or GoogleTest's main, so the child never
    // runs any test.
    std::_Exit(code);
}

// Initialized before main runs, which lets a child process do its part and exit before the test
// framework starts.
const int kSecondProcess = ActAsSecondProcess();

// Runs this test program again as a second process; its exit code.
int RunSecondProcess(const std::string& mode, const std::string& path) {
    // The child sets the request and replaces itself with this same program through
    // /proc/self/exe.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv(kSecondProcessVariable, (mode + ":" + path).c_str(), 1);
        // Kept in writable arrays because execv takes non-const char pointers.
        char program[] = "/proc/self/exe";
        char* argv[] = {program, nullptr};
        ::execv(program, argv);
        // Reached only if execv fails; 127 is the usual shell code for a command that could not be
        // run.
        std::_Exit(127);
    }
    int status = 0;
    // -1 covers a failed fork, a failed wait and a child killed by a signal, and lies outside the
    // 0 to 255 of a normal exit status.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Sorted so the lists compare equal regardless of directory order; the tests use this to see that
// no journal or log file was left behind.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Files that are not ours ----

struct ForeignCase {
    const char* name;
    // Writes something to the path that Open must refuse.
    std::function<void(const std::string& path)> make;
};

void PrintTo(const ForeignCase& c, std::ostream* os) {
    *os << c.name;
}

// Makes a real file with the given number of items in one batch, so that a case can spoil a file
// that was valid before.
void MakeOurs(const std::string& path, int items) {
    ASSERT_EQ(KeyedFile::Create(path, ItemLayout()), kOk);
    KeyedFile file(ItemLayout());
    ASSERT_EQ(file.Open(path, Access::ReadWrite, Sharing::DenyNone), kOk);
    ASSERT_EQ(file.Begin(), kOk);
    for (int i = 0; i < items; ++i) {
        const Item item = MakeItem(1, i, static_cast<std::uint32_t>(i), "abcdefghij");
        ASSERT_EQ(file.Add(&item), kOk);
    }
    ASSERT_EQ(file.Commit(), kOk);
}

// Asserts that the file is longer than the cut, so the truncation always removes something.
void Truncate(const std::string& path, std::size_t size) {
    std::string bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), size);
    bytes.resize(size);
    WriteBytes(path, bytes);
}

std::vector<ForeignCase> ForeignCases() {
    return {
        {"RandomBytes",
         [](const std::string& path) {
             // A fixed seed gives the same bytes on every run, so a failure repeats.
             std::mt19937 random(47);
             std::string bytes(8192, '\0');
             for (char& c : bytes) {
                 c = static_cast<char>(random());
             }
             WriteBytes(path, bytes);
         }},
        {"EmptyFile", [](const std::string& path) { WriteBytes(path, ""); }},
        {"TextFile", [](const std::string& path) { WriteBytes(path, "Datum;Start;Ende\n01.02.2014;1;2\n"); }},
        {"ForeignDatabase",
         [](const std::string& path) {
             sqlite3* db = nullptr;
             // A plain SQLite database whose table looks like ours but has none of the application
             // id, version or indexes that Create sets.
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db,
                          "CREATE TABLE ITEMS (LFDNR INTEGER PRIMARY KEY, A, U16, B, C, I8, U8, NAME, RAW);",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"OtherApplicationId",
         [](const std::string& path) {
             MakeOurs(path, 1);
             // Everything else stays as Create made it; only the application id differs.
             RunSql(path, "PRAGMA application_id = 1");
         }},
        {"NewerVersion",
         [](const std::string& path) {
             MakeOurs(path, 1);
             // A user_version above the 1 that Create writes.
             RunSql(path, "PRAGMA user_version = 2");
         }},
        {"WithoutItsKey",
         [](const std::string& path) {
             MakeOurs(path, 1);
             // The file is valid apart from the missing index of its key.
             RunSql(path, "DROP INDEX KEYAB");
         }},
        {"TruncatedToOnePage",
         [](const std::string& path) {
             // Enough items to span many pages, so that a cut at 4096 bytes, one page of that
             // size, loses most of the file.
             MakeOurs(path, 400);
             Truncate(path, 4096);
         }},
        {"TruncatedMidPage",
         [](const std::string& path) {
             MakeOurs(path, 400);
             // Cuts the last 100 bytes, leaving the final page incomplete.
             Truncate(path, ReadBytes(path).size() - 100);
         }},
        {"DamagedPage",
         [](const std::string& path) {
             MakeOurs(path, 400);
             std::string bytes = ReadBytes(path);
             // Overwrites the first 16 bytes at offset 4096 with 0xFF, where the second page
             // starts when pages are 4096 bytes.
             bytes.replace(4096, 16, 16, '\xFF');
             WriteBytes(path, bytes);
         }},
    };
}

class NotOurs : public KeyedFolder, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(NotOurs, IsRefusedAndLeftAlone) {
    GetParam().make(path_);
    // The bytes and the folder listing taken here prove afterwards that a refused open wrote
    // nothing and left no journal behind.
    const std::string before = ReadBytes(path_);
    const std::vector<std::string> entries = FolderEntries(folder_);
    // The refusal must hold for both sharing modes.
    for (const Sharing sharing : {Sharing::DenyWrite, Sharing::DenyNone}) {
        KeyedFile file(ItemLayout());
        EXPECT_EQ(file.Open(path_, Access::ReadWrite, sharing), kInvalidFile);
        EXPECT_FALSE(file.IsOpen());
        Item buffer = MakeItem(1, 1, 1);
        // After the failed open the object stays closed, so Add reports kFileNotOpen.
        EXPECT_EQ(file.Add(&buffer), kFileNotOpen);
    }
    // EXPECT_TRUE on == avoids printing the whole binary content when the check fails.
    EXPECT_TRUE(ReadBytes(path_) == before);
    EXPECT_EQ(FolderEntries(folder_), entries);
    // Create refuses the existing file as well, even though that file is not one of ours.
    EXPECT_EQ(KeyedFile::Create(path_, ItemLayout()), kAccessDenied); // never replaced either
    EXPECT_TRUE(ReadBytes(path_) == before);
}

INSTANTIATE_TEST_SUITE_P(Keyed, NotOurs, ::testing::ValuesIn(ForeignCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Creating ----

TEST_F(KeyedFolder, CreateMarksTheFileAndTheHolderLogsAheadUntilClose) {
    ASSERT_EQ(KeyedFile::Create(path_, ItemLayout()), kOk);
    EXPECT_EQ(QueryText(path_, "PRAGMA application_id"), std::to_string(0x54455354));
    EXPECT_EQ(QueryText(path_, "PRAGMA user_version"), "1");
    // delete is SQLite's rollback journal mode, in which the journal is removed after each
    // transaction.
    EXPECT_EQ(QueryText(path_, "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(QueryText(path_, "SELECT group_concat(name) FROM (SELECT name FROM sqlite_schema "
                               "WHERE type = 'index' ORDER BY name)"),
              "KEYAB,KEYAUB,KEYC");
    // Create leaves only the data file in the folder.
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"Items.dat"});
    // The holder writes ahead into a log (header bytes 18 and 19 are 2 for WAL, 1 for a rollback
    // journal), which a reader sees at once and which closing folds back into the file, leaving it in
    // rollback mode so that a reader needs no log.
    KeyedFile file(ItemLayout());
    ASSERT_EQ(file.Open(path_, Access::ReadWrite, Sharing::DenyWrite), kOk);
    const Item item = MakeItem(1, 1, 1);
    ASSERT_EQ(file.Add(&item), kOk);
    // Another connection sees the added record while the holder still has the file open.
    EXPECT_EQ(QueryText(path_, "SELECT count(*) FROM ITEMS"), "1");
    EXPECT_EQ(ReadBytes(path_).substr(18, 2), std::string("\x02\x02"));
    file.Close();
    EXPECT_EQ(ReadBytes(path_).substr(18, 2), std::string("\x01\x01"));
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"Items.dat"});
    KeyedFile reader(ItemLayout());
    ASSERT_EQ(reader.Open(path_, Access::Read, Sharing::DenyNone), kOk);
    // A file opened for reading only refuses Add with kAccessDenied.
    EXPECT_EQ(reader.Add(&item), kAccessDenied);
    reader.Close();
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"Items.dat"}); // a reader leaves no log
    // A copy of the single file already holds the record, since nothing is left in a separate log.
    const std::string copy = (folder_ / "Copy.dat").string();
    std::filesystem::copy_file(path_, copy);
    EXPECT_EQ(QueryText(copy, "SELECT count(*) FROM ITEMS"), "1");
}

TEST_F(KeyedFolder, CreateNeverReplacesAFile) {
    KeyedFile file(ItemLayout());
    CreateAndOpen(file);
    const Item item = MakeItem(1, 1, 1);
    ASSERT_EQ(file.Add(&item), kOk);
    file.Close();
    // Refused even though the existing file is a valid one of ours.
    EXPECT_EQ(KeyedFile::Create(path_, ItemLayout()), kAccessDenied);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"Items.dat"});
    // The record added earlier is still there, so the file was not emptied either.
    EXPECT_EQ(QueryText(path_, "SELECT count(*) FROM ITEMS"), "1");
}

TEST_F(KeyedFolder, MissingFileOrFolder) {
    KeyedFile file(ItemLayout());
    EXPECT_EQ(file.Open(path_, Access::ReadWrite, Sharing::DenyWrite), kFileNotFound);
    EXPECT_EQ(file.Open(path_, Access::ReadWrite, Sharing::DenyNone), kFileNotFound);
    // Error() keeps the code of the last failed call.
    EXPECT_EQ(file.Error(), kFileNotFound);
    const std::string nowhere = (folder_ / "fehlt" / "Items.dat").string();
    // Create does not make the missing folder either.
    EXPECT_EQ(KeyedFile::Create(nowhere, ItemLayout()), kFileNotFound);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{});
}

// ---- Others holding the file ----

struct SecondProcessCase {
    const char* name;
    bool held;       // this process keeps the file open
    Sharing sharing; // ... with this sharing
    // The request passed to the child: "write", "shared" or "read".
    const char* mode;
    int expected; // exit code of the second process: its error code, or 100 + records read
};

void PrintTo(const SecondProcessCase& c, std::ostream* os) {
    *os << c.name;
}

class SecondProcess : public KeyedFolder, public ::testing::WithParamInterface<SecondProcessCase> {};

TEST_P(SecondProcess, WritersAreKeptOutReadersAreNot) {
    const SecondProcessCase& c = GetParam();
    // Makes sure the test runs in the parent; a child process has already exited during static
    // initialization.
    ASSERT_EQ(kSecondProcess, 0);
    KeyedFile file(ItemLayout());
    CreateAndOpen(file);
    for (std::uint32_t id = 1; id <= 3; ++id) {
        const Item item = MakeItem(1, static_cast<std::int32_t>(id), id);
        ASSERT_EQ(file.Add(&item), kOk);
    }
    // Closed after filling, so that a held case reopens the file with exactly the sharing under
    // test.
    file.Close();
    if (c.held) {
        ASSERT_EQ(file.Open(path_, Access::ReadWrite, c.sharing), kOk);
    }
    EXPECT_EQ(RunSecondProcess(c.mode, path_), c.expected);
    // A plain SQLite reader, as the sqlite3 shell, reads while the file is held.
    EXPECT_EQ(QueryText(path_, "SELECT count(*) FROM ITEMS WHERE A = 1"), "3");
}

// ReaderReads expects 103: 100 plus the three records stored above. SharedWritersBothWrite expects
// the child's Add to succeed while the parent holds the file with DenyNone.
INSTANTIATE_TEST_SUITE_P(
    Keyed, SecondProcess,
    ::testing::Values(SecondProcessCase{"SecondWriterRefused", true, Sharing::DenyWrite, "write",
                                        kAccessDenied},
                      SecondProcessCase{"ReaderReads", true, Sharing::DenyWrite, "read", 103},
                      SecondProcessCase{"SharedWritersBothWrite", true, Sharing::DenyNone, "shared", kOk},
                      SecondProcessCase{"WriterAfterClose", false, Sharing::DenyWrite, "write", kOk}),
    [](const auto& info) { return std::string(info.param.name); });

// Another SQLite connection in the middle of writing: writes are reported as held, nothing is
// stored half, reading goes on, and all works again once it lets go.
TEST_F(KeyedFolder, ExclusiveLockOfAnotherConnection) {
    KeyedFile file(ItemLayout());
    CreateAndOpen(file);
    const Item first = MakeItem(1, 1, 1);
    ASSERT_EQ(file.Add(&first), kOk);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The other connection opens an exclusive write transaction and keeps it open until the
    // ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const Item second = MakeItem(1, 2, 2);
    // While the other connection holds the lock, both a single write and the start of a batch
    // report kAccessDenied.
    EXPECT_EQ(file.Add(&second), kAccessDenied);
    EXPECT_EQ(file.Begin(), kAccessDenied);
    Item buffer = MakeItem(0, 0, 1);
    // Reads still work during the lock, and a new read-only open succeeds as well.
    EXPECT_EQ(file.Get(KEYC, &buffer), kOk);
    KeyedFile reader(ItemLayout());
    EXPECT_EQ(reader.Open(path_, Access::Read, Sharing::DenyNone), kOk);
    reader.Close();

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Only the first record is in the file; the refused Add left nothing behind.
    EXPECT_EQ(QueryText(path_, "SELECT group_concat(C) FROM ITEMS"), "1");
    // Once the lock is released, the same Add goes through.
    EXPECT_EQ(file.Add(&second), kOk);
    EXPECT_EQ(QueryText(path_, "SELECT count(*) FROM ITEMS"), "2");
}

} // namespace
} // namespace kw::keyed::test
