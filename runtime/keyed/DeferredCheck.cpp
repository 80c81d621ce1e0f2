#include "runtime/keyed/DeferredCheck.h"

#include "runtime/keyed/ErrorCodes.h"
#include "runtime/keyed/FileCheck.h"

#include <sqlite3.h>
#include <string_view>

namespace kw::keyed {

int QuickCheck(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    bool sound = false;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sound = verdict != nullptr && std::string_view(verdict) == "ok";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK) {
        return rc == SQLITE_ERROR ? kInvalidFile : MapSqliteResult(rc);
    }
    return sound ? kOk : kInvalidFile;
}

DeferredCheck::~DeferredCheck() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
        if (db_ != nullptr) {
            sqlite3_interrupt(db_);
        }
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DeferredCheck::Start() {
    if (!thread_.joinable() && !done_.load(std::memory_order_acquire)) {
        thread_ = std::thread([this] { Run(); });
    }
}

bool DeferredCheck::Done(int& verdict) const {
    if (!done_.load(std::memory_order_acquire)) {
        return false;
    }
    verdict = verdict_;
    return true;
}

int DeferredCheck::Await() {
    if (thread_.joinable()) {
        thread_.join();
    } else if (!done_.load(std::memory_order_acquire)) {
        Run();
    }
    return verdict_;
}

void DeferredCheck::Run() {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        path_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    int verdict = MapSqliteResult(rc);
    bool running = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cancelled_) {
            verdict = kFileNotOpen;
        } else if (rc == SQLITE_OK) {
            db_ = db;
            running = true;
        }
    }
    if (running) {
        // The writer's commits are short: waiting for one is no reason to refuse the file.
        sqlite3_busy_timeout(db, 1000);
        verdict = QuickCheck(db);
        std::lock_guard<std::mutex> lock(mutex_);
        db_ = nullptr;
    }
    sqlite3_close(db);
    verdict_ = verdict;
    done_.store(true, std::memory_order_release);
}

} // namespace kw::keyed
