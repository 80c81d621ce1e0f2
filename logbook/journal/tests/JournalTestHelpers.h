#pragma once

#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/journal/TripFile.h"
#include "logbook/journal/TripJournal.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace kw::test {

// The journal's entries, each as "kind" or "kind>reference".
inline std::vector<std::string> JournalKinds(TripFile& file) {
    std::vector<std::string> kinds;
    EXPECT_EQ(file.Journal().ForEach([&](const JournalEntry& entry) {
        kinds.push_back(entry.kind + (entry.reference != 0 ? ">" + std::to_string(entry.reference) : ""));
        return true;
    }),
              0);
    return kinds;
}

inline std::vector<JournalEntry> Entries(TripFile& file) {
    std::vector<JournalEntry> entries;
    EXPECT_EQ(file.Journal().ForEach([&](const JournalEntry& entry) {
        entries.push_back(entry);
        return true;
    }),
              0);
    return entries;
}

// Plain SQL on the file, as another tool would run it.
inline void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "") << " in " << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

inline std::string QueryText(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* chars = sqlite3_column_text(statement, 0);
            text = chars != nullptr ? reinterpret_cast<const char*>(chars) : "";
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return text;
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// 400 trips of vehicle 1 in 2014, then the first page of the index KEYENDKM overwritten: damage in a
// page that the start and a year's list do not read, which only the whole-file check finds.
inline void MakeDamagedTripFile(const std::string& path) {
    ASSERT_EQ(TripFile::Create(path), 0);
    {
        TripFile file;
        ASSERT_EQ(file.Open(path), 0);
        ASSERT_EQ(file.BeginBatch(), 0);
        for (int i = 0; i < 400; ++i) {
            TripRecord trip;
            ClearRecord(trip);
            trip.AUTONR = 1;
            trip.DATUM = PackDate(1 + i % 28, 1 + i / 40, 2014);
            trip.STARTKM = 1000 + 4 * i;
            trip.ENDKM = trip.STARTKM + 3;
            SetFixed(trip.TEXT1, "Kunde");
            ASSERT_EQ(file.Add(trip), 0);
        }
        ASSERT_EQ(file.CommitBatch(), 0);
    }
    const int root = std::stoi(QueryText(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'KEYENDKM'"));
    const int pageSize = std::stoi(QueryText(path, "PRAGMA page_size"));
    std::string bytes = ReadWholeFile(path);
    bytes.replace(static_cast<std::size_t>(root - 1) * static_cast<std::size_t>(pageSize), 16, 16, '\xFF');
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace kw::test
