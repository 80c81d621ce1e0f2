#pragma once

#include "runtime/keyed/KeyedFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace kw::keyed::test {

// A record of every field kind, without padding.
struct Item {
    std::int16_t A;
    std::uint16_t U16;
    std::int32_t B;
    std::uint32_t C;
    std::int8_t I8;
    std::uint8_t U8;
    char NAME[10];
    std::uint8_t RAW[4];
};
static_assert(sizeof(Item) == 28);

enum ItemKey : std::size_t { KEYAB, KEYC, KEYAUB };

inline Layout ItemLayout() {
    Layout layout;
    layout.table = "ITEMS";
    layout.applicationId = 0x54455354;
    layout.recordSize = sizeof(Item);
    layout.fields = {
        {"A", FieldKind::Int16, offsetof(Item, A), 0},
        {"U16", FieldKind::UInt16, offsetof(Item, U16), 0},
        {"B", FieldKind::Int32, offsetof(Item, B), 0},
        {"C", FieldKind::UInt32, offsetof(Item, C), 0},
        {"I8", FieldKind::Int8, offsetof(Item, I8), 0},
        {"U8", FieldKind::UInt8, offsetof(Item, U8), 0},
        {"NAME", FieldKind::Text, offsetof(Item, NAME), 10},
        {"RAW", FieldKind::Bytes, offsetof(Item, RAW), 4},
    };
    layout.keys = {{"KEYAB", {"A", "B"}, false}, {"KEYC", {"C"}, true}, {"KEYAUB", {"A", "U16", "B"}, false}};
    return layout;
}

inline Item MakeItem(std::int16_t a, std::int32_t b, std::uint32_t c, std::string_view name = "x") {
    Item item{};
    item.A = a;
    item.B = b;
    item.C = c;
    std::memset(item.NAME, ' ', sizeof item.NAME);
    std::memcpy(item.NAME, name.data(), std::min(name.size(), sizeof item.NAME));
    return item;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file through a plain SQLite connection, as the sqlite3 shell would.
inline int RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return rc;
}

// The first column of the first row as text ("NULL" for null), through a plain connection.
inline std::string QueryText(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result = "<error>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            result = text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// A fresh folder per test, removed afterwards.
class KeyedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kw-keyed-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ::setenv("KILOMETERWART_HIVE", (folder_ / "hive").c_str(), 1);
        path_ = (folder_ / "Items.dat").string();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Creates the file and opens it for writing, denying other writers.
    void CreateAndOpen(KeyedFile& file) {
        ASSERT_EQ(KeyedFile::Create(path_, ItemLayout()), kOk);
        ASSERT_EQ(file.Open(path_, Access::ReadWrite, Sharing::DenyWrite), kOk);
    }

    std::filesystem::path folder_;
    std::string path_;
};

} // namespace kw::keyed::test
