#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace kw::keyed {

// PRAGMA quick_check(1) on the open connection: 0 when the file is sound, 47 when it is damaged, or
// the error code of the read.
int QuickCheck(sqlite3* db);

// The whole-file check of a keyed file, run on a read-only connection of its own, in a thread of its
// own once started. Ending it early (the destructor) interrupts the check.
class DeferredCheck {
public:
    explicit DeferredCheck(std::string path) : path_(std::move(path)) {}
    ~DeferredCheck();
    DeferredCheck(const DeferredCheck&) = delete;
    DeferredCheck& operator=(const DeferredCheck&) = delete;

    void Start();
    // Whether the check has ended; then its verdict in `verdict`.
    bool Done(int& verdict) const;
    // The verdict: waits for the started check, or runs it here when it was not started.
    int Await();

private:
    void Run();

    std::string path_;
    std::thread thread_;
    std::mutex mutex_;      // guards db_ and cancelled_
    sqlite3* db_ = nullptr; // the running check's connection, for an interrupt
    bool cancelled_ = false;
    std::atomic<bool> done_{false};
    int verdict_ = 0; // written before done_ is set
};

} // namespace kw::keyed
