// The journal entry of a stored trip written with plain SQLite and libcrypto, for floors that must do
// the writes the trip file does: the same row in PROTOKOLL, the same canonical form and SHA-256 chain
// value, the newest entry kept in memory as the journal keeps it.
#pragma once

#include "BenchSupport.h"
#include "PlainChain.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <string>

namespace kw::bench {

class PlainJournal {
public:
    explicit PlainJournal(sqlite3* db) {
        insert_ = Prepare(db, "INSERT INTO PROTOKOLL (LFDNR, ZEITPUNKT, ART, BEZUG, AUTONR, DATUM, STARTKM, "
                              "ENDKM, TEXT1, TEXT2, KETTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        remove_ = Prepare(db, "DELETE FROM PROTOKOLL WHERE LFDNR = ?");
        sqlite3_stmt* last = Prepare(db, "SELECT LFDNR, KETTE FROM PROTOKOLL ORDER BY LFDNR DESC LIMIT 1");
        if (sqlite3_step(last) == SQLITE_ROW) {
            number_ = sqlite3_column_int64(last, 0);
            chain_ = reinterpret_cast<const char*>(sqlite3_column_text(last, 1));
        } else {
            chain_.assign(64, '0');
        }
        sqlite3_finalize(last);
    }
    ~PlainJournal() {
        sqlite3_finalize(insert_);
        sqlite3_finalize(remove_);
    }
    PlainJournal(const PlainJournal&) = delete;
    PlainJournal& operator=(const PlainJournal&) = delete;

    // Appends "angelegt" of the trip (texts in UTF-8) within the caller's transaction: SQLite's code.
    int Created(std::int64_t vehicle, std::int64_t date, std::int64_t startKm, std::int64_t endKm,
                const std::string& text1, const std::string& text2) {
        const std::int64_t second = static_cast<std::int64_t>(std::time(nullptr));
        if (second != stampSecond_) {
            stamp_ = Stamp(second);
            stampSecond_ = second;
        }
        const std::int64_t next = number_ + 1;
        canonical_ = std::to_string(next) + '|' + stamp_ + "|angelegt|0|" + std::to_string(vehicle) + '|' +
                     std::to_string(date) + '|' + std::to_string(startKm) + '|' + std::to_string(endKm) +
                     '|' + std::to_string(text1.size()) + ':' + text1 + '|' + std::to_string(text2.size()) +
                     ':' + text2;
        char hex[64];
        chainStep_(chain_, canonical_, hex);
        sqlite3_bind_int64(insert_, 1, next);
        sqlite3_bind_text(insert_, 2, stamp_.data(), static_cast<int>(stamp_.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert_, 3, "angelegt", -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert_, 4, 0);
        sqlite3_bind_int64(insert_, 5, vehicle);
        sqlite3_bind_int64(insert_, 6, date);
        sqlite3_bind_int64(insert_, 7, startKm);
        sqlite3_bind_int64(insert_, 8, endKm);
        sqlite3_bind_text(insert_, 9, text1.data(), static_cast<int>(text1.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert_, 10, text2.data(), static_cast<int>(text2.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert_, 11, hex, 64, SQLITE_STATIC);
        sqlite3_step(insert_);
        const int rc = sqlite3_reset(insert_);
        if (rc == SQLITE_OK) {
            previous_ = chain_;
            chain_.assign(hex, 64);
            number_ = next;
        }
        return rc;
    }

    // Takes the newest entry out again, so that the next iteration finds the journal as it was.
    void RemoveNewest() {
        sqlite3_bind_int64(remove_, 1, number_);
        sqlite3_step(remove_);
        sqlite3_reset(remove_);
        chain_ = previous_;
        --number_;
    }

private:
    static std::string Stamp(std::int64_t second) {
        const std::time_t now = static_cast<std::time_t>(second);
        std::tm local{};
        ::localtime_r(&now, &local);
        char text[40];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
        std::string stamp = text;
        if (stamp.size() == 24) {
            stamp.insert(22, ":");
        }
        return stamp;
    }

    PlainChainStep chainStep_;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::int64_t number_ = 0;
    std::string chain_;
    std::string previous_;
    std::int64_t stampSecond_ = -1;
    std::string stamp_;
    std::string canonical_;
};

} // namespace kw::bench
