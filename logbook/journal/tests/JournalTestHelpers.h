#pragma once

#include "logbook/journal/TripFile.h"
#include "logbook/journal/TripJournal.h"

#include <gtest/gtest.h>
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

} // namespace kw::test
