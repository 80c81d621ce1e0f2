// Opening, creating and closing keyed files, and batches.
#include "runtime/keyed/DeferredCheck.h"
#include "runtime/keyed/FileCheck.h"
#include "runtime/keyed/KeyedFile.h"
#include "runtime/os/FileLock.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sqlite3.h>
#include <system_error>

namespace kw::keyed {
namespace {

// Long enough to ride out a reader copying the file, short enough that a held lock is reported soon.
constexpr int kBusyMilliseconds = 1000;
constexpr int kOpenFlags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;

// While the file is being checked, a plain SQL error means the schema is not ours.
int MapCheckResult(int rc) {
    return rc == SQLITE_ERROR ? kInvalidFile : MapSqliteResult(rc);
}

// Runs a query that yields one value; its text in *text, its number in *number.
int QueryOne(sqlite3* db, const std::string& sql, std::string* text, sqlite3_int64* number) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            if (text != nullptr) {
                const auto* chars = sqlite3_column_text(statement, 0);
                *text = chars != nullptr ? reinterpret_cast<const char*>(chars) : "";
            }
            if (number != nullptr) {
                *number = sqlite3_column_int64(statement, 0);
            }
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_ERROR; // no row: the thing asked for is not there
        }
    }
    sqlite3_finalize(statement);
    return MapCheckResult(rc);
}

// A journal or a write-ahead log beside the file: a writer may have been cut short.
bool LeftByUncleanEnd(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path + "-journal", ignored) ||
           std::filesystem::exists(path + "-wal", ignored);
}

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path + "-journal", ignored);
}

// Random enough that no two creators, in this process or another, ever share a name.
std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    const std::uint64_t value = (std::uint64_t{device()} << 32 | device()) ^ counter.fetch_add(1);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Puts the finished file under its name unless something is there already.
int Publish(const std::string& temp, const std::string& path) {
    std::error_code error;
    std::filesystem::create_hard_link(temp, path, error);
    if (error == std::errc::file_exists) {
        return kAccessDenied;
    }
    if (error) {
        // File systems without hard links (a FAT stick in portable mode): check, then rename.
        const int exists = CheckExists(path);
        if (exists != kFileNotFound) {
            return exists == kOk ? kAccessDenied : exists;
        }
        std::filesystem::rename(temp, path, error);
        return error ? kAccessDenied : kOk;
    }
    return kOk;
}

} // namespace

void KeyedFile::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

KeyedFile::KeyedFile(Layout layout) : layout_(std::move(layout)) {
    stepStatements_.resize(layout_.layout.keys.size());
    getStatements_.resize(layout_.layout.keys.size());
    anchor_.resize(layout_.layout.recordSize);
}

KeyedFile::~KeyedFile() {
    Close();
}

int KeyedFile::Open(const std::string& path, Access access, Sharing sharing) {
    Close();
    int error = CheckExists(path);
    if (error == kOk && sharing == Sharing::DenyWrite) {
        os::FileLockResult locked = os::LockForWriting(path);
        error = locked.error;
        lock_ = std::move(locked.lock);
    }
    if (error == kOk) {
        error = CheckHeader(path, layout_.layout);
    }
    if (error == kOk) {
        error = OpenChecked(path, access, sharing);
    }
    if (error != kOk) {
        Close();
    } else {
        // Numbers every opening in the process, so that the version of the content tells two apart.
        static std::atomic<std::uint64_t> openings{0};
        opening_ = ++openings;
    }
    return Set(error);
}

void KeyedFile::StartWholeFileCheck() {
    if (deferredCheck_) {
        deferredCheck_->Start();
    }
}

bool KeyedFile::WholeFileCheckDone(int& verdict) const {
    if (deferredCheck_) {
        return deferredCheck_->Done(verdict);
    }
    verdict = checkVerdict_;
    return true;
}

int KeyedFile::AwaitWholeFileCheck() {
    if (deferredCheck_) {
        checkVerdict_ = deferredCheck_->Await();
        deferredCheck_.reset();
    }
    if (checkVerdict_ == kOk && pendingJournalMode_ != nullptr) {
        const char* mode = pendingJournalMode_;
        pendingJournalMode_ = nullptr;
        if (const int error = Exec(mode); error != kOk && error != kAccessDenied) {
            return error;
        }
    }
    return checkVerdict_;
}

int KeyedFile::Connect(const std::string& path, int mode) {
    const int rc = sqlite3_open_v2(path.c_str(), &db_, mode | kOpenFlags, nullptr);
    if (rc != SQLITE_OK) {
        return MapSqliteResult(rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    return kOk;
}

int KeyedFile::CompleteInterruptedWrite(const std::string& path) {
    // SQLite rolls a journal left by a killed writer back on the first read, but only on a connection
    // that may write. That connection serves the reader from then on, writes still refused by
    // query_only and by Begin. Where the file or its folder may not be written, the rollback waits
    // for whoever may.
    sqlite3_close(db_);
    db_ = nullptr;
    if (Connect(path, SQLITE_OPEN_READWRITE) != kOk || sqlite3_db_readonly(db_, "main") == 1) {
        return kInterruptedWrite;
    }
    const int rc = sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        return kOk;
    }
    return (rc & 0xFF) == SQLITE_BUSY ? kAccessDenied : kInterruptedWrite;
}

int KeyedFile::OpenChecked(const std::string& path, Access access, Sharing sharing) {
    readOnly_ = access == Access::Read;
    // Before the connection: a reader's open of a hot journal must not hide that it was there.
    const bool wholeFileNow = checkWhen_ == WholeFileCheck::AtOpen || LeftByUncleanEnd(path);
    // A reader opens the file read-only: it creates nothing beside it and changes nothing in it, so
    // it works on a read-only folder or medium too. A write-ahead log left by a writer stays for the
    // next writer; the journal of a writer cut short must go first.
    if (const int error = Connect(path, readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
        error != kOk) {
        return error;
    }
    // SQLite quietly falls back to reading when it may not write; the caller asked for writing.
    if (!readOnly_ && sqlite3_db_readonly(db_, "main") == 1) {
        return kWriteProtected;
    }
    if (readOnly_) {
        const int rc = sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (rc == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_RECOVERY) {
            if (const int error = CompleteInterruptedWrite(path); error != kOk) {
                return error;
            }
        }
    }
    if (const int error = VerifySchema(wholeFileNow); error != kOk) {
        return error;
    }
    if (!wholeFileNow && checkWhen_ == WholeFileCheck::Deferred) {
        deferredCheck_ = std::make_unique<DeferredCheck>(path);
    }
    if (readOnly_) {
        return Exec("PRAGMA query_only = 1");
    }
    // The file a program holds for its whole run gets a write-ahead log: one sync per commit instead
    // of four keeps storing a trip quick, and closing the last connection folds the log back into the
    // file, so the .dat alone is complete again. Files opened only for a moment keep the rollback
    // journal.
    // A reader in the middle of a read keeps the journal from changing now; the rollback journal
    // serves as well until the next start. Anything else (a read-only folder, a full disk) is told.
    const char* journalMode =
        sharing == Sharing::DenyWrite ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE";
    // Switching the mode writes the file's header: a file whose check is still to come gets it with the
    // first write, which waits for the check.
    if (deferredCheck_) {
        pendingJournalMode_ = journalMode;
    } else if (const int error = Exec(journalMode); error != kOk && error != kAccessDenied) {
        return error;
    }
    return Exec("PRAGMA synchronous = FULL");
}

int KeyedFile::VerifySchema(bool wholeFile) {
    const Layout& layout = layout_.layout;
    sqlite3_int64 number = 0;
    // Asked again through SQLite: a pending journal has been rolled back by now.
    if (int error = QueryOne(db_, "PRAGMA application_id", nullptr, &number); error != kOk) {
        return error;
    }
    if (static_cast<std::uint32_t>(number) != layout.applicationId) {
        return kInvalidFile;
    }
    if (int error = QueryOne(db_, "PRAGMA user_version", nullptr, &number); error != kOk) {
        return error;
    }
    if (number < 1 || number > layout.schemaVersion) {
        return kInvalidFile;
    }
    for (const KeyDef& key : layout.keys) {
        const std::string sql = "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = '" + key.name +
                                "' AND tbl_name = '" + layout.table + "'";
        if (int error = QueryOne(db_, sql, nullptr, nullptr); error != kOk) {
            return error;
        }
    }
    sqlite3_stmt* columns = nullptr;
    const std::string probe = "SELECT " + layout_.ColumnList() + " FROM " + layout.table + " LIMIT 0";
    const int rc = sqlite3_prepare_v2(db_, probe.c_str(), -1, &columns, nullptr);
    sqlite3_finalize(columns);
    if (rc != SQLITE_OK) {
        return MapCheckResult(rc);
    }
    return wholeFile ? QuickCheck(db_) : kOk;
}

int KeyedFile::Create(const std::string& path, const Layout& layout) {
    const ResolvedLayout resolved(layout);
    if (const int exists = CheckExists(path); exists != kFileNotFound) {
        return exists == kOk ? kAccessDenied : exists;
    }
    // Built beside the target under a name of its own that still matches "*.d*", then put in place
    // whole: two processes creating at the same moment never touch each other's half-built file, and
    // only one of them publishes.
    const std::string temp = path + "-new" + UniqueSuffix();
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOpenFlags, nullptr);
    int systemError = 0;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        const std::string sql = "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; BEGIN;"
                                "PRAGMA application_id = " +
                                std::to_string(static_cast<std::int32_t>(layout.applicationId)) +
                                "; PRAGMA user_version = " + std::to_string(layout.schemaVersion) + ";\n" +
                                resolved.CreateSql() + "COMMIT;";
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        systemError = rc == SQLITE_OK ? 0 : sqlite3_system_errno(db);
    }
    const int closeRc = sqlite3_close(db);
    if (rc == SQLITE_OK) {
        rc = closeRc;
    }
    int error = MapSqliteResult(rc, systemError);
    if ((rc & 0xFF) == SQLITE_CANTOPEN) {
        const auto folder = std::filesystem::path(path).parent_path();
        std::error_code ignored;
        if (!folder.empty() && !std::filesystem::exists(folder, ignored)) {
            error = kFileNotFound;
        }
    }
    if (error == kOk) {
        error = Publish(temp, path);
    }
    RemoveQuietly(temp);
    return error;
}

void KeyedFile::Close() {
    deferredCheck_.reset();
    checkVerdict_ = kOk;
    pendingJournalMode_ = nullptr;
    active_ = nullptr;
    openRun_ = nullptr;
    runStatements_.clear();
    dataVersion_.reset();
    for (auto& steps : stepStatements_) {
        for (Statement& statement : steps) {
            statement.reset();
        }
    }
    for (Statement& statement : getStatements_) {
        statement.reset();
    }
    insert_.reset();
    update_.reset();
    delete_.reset();
    begin_.reset();
    commit_.reset();
    if (db_ != nullptr) {
        if (!sqlite3_get_autocommit(db_)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        // Left in rollback mode, the file needs no log beside it: a reader then creates nothing.
        if (!readOnly_) {
            sqlite3_exec(db_, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db_);
        db_ = nullptr;
    }
    // Only after the connection: the lock's descriptor must not be closed while SQLite holds locks.
    lock_.reset();
    positioned_ = false;
    haveCurrent_ = false;
    inBatch_ = false;
}

int KeyedFile::Exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return MapSqliteResult(rc, rc == SQLITE_OK ? 0 : sqlite3_system_errno(db_));
}

int KeyedFile::ExecKept(Statement& slot, const char* sql) {
    sqlite3_stmt* statement = slot ? slot.get() : Prepare(slot, sql);
    if (statement == nullptr) {
        return error_;
    }
    sqlite3_step(statement);
    const int rc = sqlite3_reset(statement);
    return MapSqliteResult(rc, rc == SQLITE_OK ? 0 : sqlite3_system_errno(db_));
}

int KeyedFile::Begin() {
    if (db_ == nullptr) {
        return Set(kFileNotOpen);
    }
    if (readOnly_) {
        return Set(writeRefusal_);
    }
    if (inBatch_) { // batches do not nest
        return Set(kAccessDenied);
    }
    EndReading();
    if (const int verdict = AwaitWholeFileCheck(); verdict != kOk) {
        return Set(verdict);
    }
    // IMMEDIATE takes the write lock now, so a file held by someone else is reported here.
    const int error = ExecKept(begin_, "BEGIN IMMEDIATE");
    inBatch_ = error == kOk;
    batchError_ = kOk;
    return Set(error);
}

int KeyedFile::Commit() {
    if (db_ == nullptr) {
        return Set(kFileNotOpen);
    }
    if (!inBatch_) {
        return Set(kOk);
    }
    EndReading();
    inBatch_ = false;
    if (sqlite3_get_autocommit(db_)) {
        // SQLite already rolled the batch back after a failed write (disk full, I/O error).
        return Set(batchError_ != kOk ? batchError_ : kFileSystemError);
    }
    const int error = ExecKept(commit_, "COMMIT");
    if (error != kOk && !sqlite3_get_autocommit(db_)) {
        Exec("ROLLBACK");
    }
    return Set(error);
}

int KeyedFile::Rollback() {
    if (db_ == nullptr) {
        return Set(kFileNotOpen);
    }
    EndReading();
    inBatch_ = false;
    return Set(sqlite3_get_autocommit(db_) ? kOk : Exec("ROLLBACK"));
}

} // namespace kw::keyed
