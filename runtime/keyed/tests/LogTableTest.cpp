// A log table beside the records: stored with them, read in order, and seen as another tool left it.
#include "runtime/keyed/LogTable.h"

#include "runtime/keyed/tests/KeyedTestHelpers.h"

#include <limits>
#include <stdexcept>
#include <vector>

namespace kw::keyed::test {
namespace {

using namespace std::string_view_literals;

LogLayout NotesLayout() {
    return {"NOTES", {{"WHAT", ColumnKind::Text}, {"REF", ColumnKind::Integer}}};
}

Layout ItemsWithNotes() {
    Layout layout = ItemLayout();
    layout.schemaVersion = 2;
    layout.logs = {NotesLayout()};
    return layout;
}

// "number:what:ref" of each row the cursor yields, and its error after the end.
std::string Rows(RowCursor rows) {
    std::string text;
    while (rows.Next()) {
        text += std::to_string(rows.Row().Int(0)) + ':' + std::string(rows.Row().Text(1)) + ':' +
                std::to_string(rows.Row().Int(2)) + ' ';
    }
    return text + "error " + std::to_string(rows.Error());
}

class LogTableTest : public KeyedFolder {
protected:
    void SetUp() override {
        KeyedFolder::SetUp();
        ASSERT_EQ(KeyedFile::Create(path_, ItemsWithNotes()), kOk);
        ASSERT_EQ(file_.Open(path_, Access::ReadWrite, Sharing::DenyWrite), kOk);
    }
    void TearDown() override {
        notes_.Release();
        file_.Close();
        KeyedFolder::TearDown();
    }

    // Rows 1 to 4: "a" to "d", each referring to the row before it.
    void AppendFour() {
        ASSERT_EQ(file_.Begin(), kOk);
        const std::string names[] = {"a", "b", "c", "d"};
        for (std::int64_t n = 1; n <= 4; ++n) {
            ASSERT_EQ(notes_.Append({n, names[n - 1], n - 1}), kOk);
        }
        ASSERT_EQ(file_.Commit(), kOk);
    }

    KeyedFile file_{ItemsWithNotes()};
    LogTable notes_{file_, NotesLayout()};
};

TEST_F(LogTableTest, IsCreatedWithTheFileAsDeclared) {
    bool exists = false;
    ASSERT_EQ(notes_.Exists(exists), kOk);
    EXPECT_TRUE(exists);
    EXPECT_EQ(QueryText(path_, "SELECT sql FROM sqlite_schema WHERE name = 'NOTES'"),
              "CREATE TABLE NOTES (LFDNR INTEGER PRIMARY KEY, WHAT TEXT NOT NULL, REF INTEGER NOT NULL)");
    std::int32_t version = 0;
    ASSERT_EQ(file_.SchemaVersion(version), kOk);
    EXPECT_EQ(version, 2);
}

TEST_F(LogTableTest, ReadsOnlyTheNamedColumnsInOrder) {
    AppendFour();
    RowCursor rows = notes_.ReadColumns({"REF"});
    std::string read;
    while (rows.Next()) {
        read += std::to_string(rows.Row().Int(0)) + ':' + std::to_string(rows.Row().Int(1)) + ' ';
    }
    EXPECT_EQ(read, "1:0 2:1 3:2 4:3 ");
    EXPECT_EQ(rows.Error(), kOk);
    EXPECT_THROW(notes_.ReadColumns({"WHAT", "REF); DROP TABLE ITEMS; --"}), std::invalid_argument);
}

// A table of numbers alone keeps a set: rows removed within a batch go with it or not at all.
TEST_F(LogTableTest, NumbersAloneKeepASetRemovedFromWithTheBatch) {
    const LogLayout numbersLayout{"NUMBERS", {}};
    LogTable numbers(file_, numbersLayout);
    ASSERT_EQ(file_.Begin(), kOk);
    ASSERT_EQ(numbers.Create(), kOk);
    for (const std::int64_t n : {3, 5, 8}) {
        ASSERT_EQ(numbers.Append({n}), kOk);
    }
    ASSERT_EQ(file_.Commit(), kOk);
    for (const bool commit : {false, true}) {
        ASSERT_EQ(file_.Begin(), kOk);
        ASSERT_EQ(numbers.Remove(5), kOk);
        ASSERT_EQ(numbers.Remove(7), kOk); // not there: nothing to do
        ASSERT_EQ(commit ? file_.Commit() : file_.Rollback(), kOk);
        EXPECT_EQ(QueryText(path_, "SELECT group_concat(LFDNR) FROM NUMBERS"), commit ? "3,8" : "3,5,8");
    }
    RowCursor rows = numbers.ReadAll();
    std::vector<std::int64_t> read;
    while (rows.Next()) {
        read.push_back(rows.Row().Int(0));
    }
    EXPECT_EQ(read, (std::vector<std::int64_t>{3, 8}));
    numbers.Release();
}

// A row goes with the records of its batch: stored together, or not at all.
TEST_F(LogTableTest, RowsAreStoredWithTheBatchOrNotAtAll) {
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit);
        ASSERT_EQ(file_.Begin(), kOk);
        const Item item = MakeItem(1, 2, commit ? 3 : 4);
        ASSERT_EQ(file_.Add(&item), kOk);
        const std::string what = "Zeile mit Umlaut \xC3\xA4";
        ASSERT_EQ(notes_.Append({std::int64_t{7}, what, std::int64_t{-5}}), kOk);
        ASSERT_EQ(commit ? file_.Commit() : file_.Rollback(), kOk);
    }
    EXPECT_EQ(QueryText(path_, "SELECT count(*) FROM ITEMS"), "1");
    EXPECT_EQ(QueryText(path_, "SELECT LFDNR || ' ' || WHAT || ' ' || REF FROM NOTES"),
              "7 Zeile mit Umlaut \xC3\xA4 -5");
    EXPECT_EQ(Rows(notes_.ReadAll()), "7:Zeile mit Umlaut \xC3\xA4:-5 error 0");
}

TEST_F(LogTableTest, ReadsByNumberLastAndInOrder) {
    EXPECT_EQ(Rows(notes_.Last()), "error 0");
    AppendFour();
    // Another tool may have put a row before the first.
    ASSERT_EQ(RunSql(path_, "INSERT INTO NOTES VALUES (-3, 'vorher', 0)"), 0);
    struct Case {
        const char* name;
        RowCursor rows;
        const char* expected;
    };
    Case cases[] = {
        {"get", notes_.Get(3), "3:c:2 error 0"},
        {"get_missing", notes_.Get(9), "error 0"},
        {"last", notes_.Last(), "4:d:3 error 0"},
        {"from_3", notes_.ReadFrom(3), "3:c:2 4:d:3 error 0"},
        {"from_5", notes_.ReadFrom(5), "error 0"},
        {"all", notes_.ReadAll(), "-3:vorher:0 1:a:0 2:b:1 3:c:2 4:d:3 error 0"},
    };
    // All of them open at once: each reads on its own.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rows(std::move(c.rows)), c.expected);
    }
}

TEST_F(LogTableTest, TellsWhetherALaterRowHoldsAValue) {
    AppendFour();
    struct Case {
        std::int64_t after;
        std::int64_t value;
        bool found;
    };
    const Case cases[] = {{0, 3, true},  {3, 3, true}, {4, 3, false},
                          {1, 0, false}, {0, 0, true}, {0, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.after) + " " + std::to_string(c.value));
        bool found = !c.found;
        EXPECT_EQ(notes_.AnyAfter(c.after, 2, c.value, found), kOk);
        EXPECT_EQ(found, c.found);
    }
    bool found = false;
    EXPECT_THROW(notes_.AnyAfter(0, 3, 0, found), std::invalid_argument);
}

TEST_F(LogTableTest, RefusesATakenNumberAndValuesThatDoNotFit) {
    AppendFour();
    ASSERT_EQ(file_.Begin(), kOk);
    EXPECT_EQ(notes_.Append({std::int64_t{2}, "x"sv, std::int64_t{0}}), kDuplicateKey);
    EXPECT_THROW(notes_.Append({std::int64_t{5}, "x"sv}), std::invalid_argument);
    EXPECT_THROW(notes_.Append({std::int64_t{5}, std::int64_t{1}, std::int64_t{0}}), std::invalid_argument);
    EXPECT_THROW(notes_.Append({std::int64_t{5}, "x"sv, "y"sv}), std::invalid_argument);
    EXPECT_EQ(notes_.Append({std::int64_t{5}, "e"sv, std::int64_t{4}}), kOk);
    ASSERT_EQ(file_.Commit(), kOk);
    EXPECT_EQ(Rows(notes_.ReadFrom(4)), "4:d:3 5:e:4 error 0");
}

// What another tool stored is read as it is, with its type: a check must be able to see it.
TEST_F(LogTableTest, RowsShowTheTypeTheFileHolds) {
    AppendFour();
    ASSERT_EQ(RunSql(path_, "UPDATE NOTES SET REF = 2.5 WHERE LFDNR = 2; UPDATE NOTES SET REF = '7x' WHERE "
                            "LFDNR = 3; UPDATE NOTES SET WHAT = x'4142' WHERE LFDNR = 4;"),
              0);
    std::vector<std::string> types;
    RowCursor rows = notes_.ReadAll();
    while (rows.Next()) {
        const auto name = [](StoredType type) {
            switch (type) {
            case StoredType::Integer:
                return "int";
            case StoredType::Real:
                return "real";
            case StoredType::Text:
                return "text";
            case StoredType::Blob:
                return "blob";
            case StoredType::Null:
                return "null";
            }
            return "?";
        };
        // The types before the values: reading a value as another type converts it.
        const std::string typeNames = std::string(name(rows.Row().Type(1))) + '/' + name(rows.Row().Type(2));
        types.push_back(typeNames + ' ' + std::string(rows.Row().Text(1)) + ' ' +
                        std::to_string(rows.Row().Int(2)));
    }
    EXPECT_EQ(rows.Error(), kOk);
    EXPECT_EQ(types,
              (std::vector<std::string>{"text/int a 0", "text/real b 2", "text/text c 7", "blob/int AB 3"}));
}

// The records as stored, with NULL where a record would hold zero bytes and a number stored as text.
TEST_F(LogTableTest, StoredRecordsComeWithTheirTypesInTheOrderAdded) {
    Item raw = MakeItem(5, 6, 7, "zwei");
    raw.RAW[0] = 1;
    for (const Item& item : {MakeItem(9, 1, 1, "eins"), raw}) {
        ASSERT_EQ(file_.Add(&item), kOk);
    }
    ASSERT_EQ(RunSql(path_, "UPDATE ITEMS SET B = '12abc' WHERE C = 1"), 0);
    RowCursor rows = file_.ReadStored({"NAME", "B", "RAW", "LFDNR"});
    std::string seen;
    while (rows.Next()) {
        const RowView& row = rows.Row();
        seen += std::string(row.Text(0)) + ' ' + std::to_string(row.Int(1)) + ' ' +
                (row.Type(1) == StoredType::Integer ? "int" : "other") + ' ' +
                (row.Type(2) == StoredType::Null ? "null" : "bytes") + ' ' + std::to_string(row.Int(3)) + ';';
    }
    EXPECT_EQ(rows.Error(), kOk);
    EXPECT_EQ(seen, "eins 12 other null 1;zwei 6 int bytes 2;");
    EXPECT_THROW(file_.ReadStored({"NAME", "NICHTDA"}), std::invalid_argument);
}

// A file of an earlier schema gets the table and its new version in one batch, or neither.
TEST_F(KeyedFolder, AnEarlierFileGetsTheTableAndItsVersionTogether) {
    ASSERT_EQ(KeyedFile::Create(path_, ItemLayout()), kOk);
    KeyedFile file(ItemsWithNotes());
    LogTable notes(file, NotesLayout());
    ASSERT_EQ(file.Open(path_, Access::ReadWrite, Sharing::DenyWrite), kOk);
    bool exists = true;
    ASSERT_EQ(notes.Exists(exists), kOk);
    EXPECT_FALSE(exists);
    EXPECT_EQ(Rows(notes.ReadAll()), "error 47");
    for (const bool commit : {false, true}) {
        ASSERT_EQ(file.Begin(), kOk);
        ASSERT_EQ(notes.Create(), kOk);
        ASSERT_EQ(notes.Append({std::int64_t{1}, "Anfang"sv, std::int64_t{0}}), kOk);
        ASSERT_EQ(file.SetSchemaVersion(2), kOk);
        ASSERT_EQ(commit ? file.Commit() : file.Rollback(), kOk);
        std::int32_t version = 0;
        ASSERT_EQ(file.SchemaVersion(version), kOk);
        EXPECT_EQ(version, commit ? 2 : 1);
        ASSERT_EQ(notes.Exists(exists), kOk);
        EXPECT_EQ(exists, commit);
    }
    EXPECT_EQ(Rows(notes.Get(1)), "1:Anfang:0 error 0");
    notes.Release();
    file.Close();

    KeyedFile reader(ItemsWithNotes());
    ASSERT_EQ(reader.Open(path_, Access::Read, Sharing::DenyNone), kOk);
    EXPECT_EQ(reader.SetSchemaVersion(3), kAccessDenied);
    std::int32_t version = 0;
    ASSERT_EQ(reader.SchemaVersion(version), kOk);
    EXPECT_EQ(version, 2);
}

// A reader's snapshot keeps a writer's commit from falling between two of its reads.
TEST_F(LogTableTest, ASnapshotReadsTheFileAsItWasAtItsFirstRead) {
    AppendFour();
    KeyedFile reader(ItemsWithNotes());
    ASSERT_EQ(reader.Open(path_, Access::Read, Sharing::DenyNone), kOk);
    LogTable notes(reader, NotesLayout());
    const auto count = [&notes] {
        int rows = 0;
        RowCursor all = notes.ReadAll();
        while (all.Next()) {
            ++rows;
        }
        return rows;
    };
    ASSERT_EQ(reader.BeginSnapshot(), kOk);
    EXPECT_EQ(count(), 4);
    ASSERT_EQ(file_.Begin(), kOk);
    ASSERT_EQ(notes_.Append({std::int64_t{5}, "e"sv, std::int64_t{4}}), kOk);
    ASSERT_EQ(file_.Commit(), kOk);
    EXPECT_EQ(count(), 4);
    reader.EndSnapshot();
    EXPECT_EQ(count(), 5);
    notes.Release();
}

TEST(KeyedLayout, RefusesLogTablesThatCannotBeTables) {
    const auto broken = [](auto change) {
        Layout layout = ItemsWithNotes();
        change(layout.logs[0]);
        return layout;
    };
    const Layout cases[] = {
        broken([](LogLayout& l) { l.table = "ITEMS"; }),
        broken([](LogLayout& l) { l.table = "notes"; }),
        broken([](LogLayout& l) { l.columns[0].name = "LFDNR"; }),
        broken([](LogLayout& l) { l.columns[1].name = "WHAT"; }),
        broken([](LogLayout& l) { l.columns[1].name = "REF); DROP TABLE ITEMS; --"; }),
        broken([](LogLayout& l) {
            for (int i = 0; l.columns.size() < 64; ++i) {
                l.columns.push_back({"C" + std::to_string(i), ColumnKind::Integer});
            }
        }),
    };
    for (const Layout& layout : cases) {
        EXPECT_THROW(ResolvedLayout{layout}, std::invalid_argument);
    }
    EXPECT_NO_THROW(ResolvedLayout{ItemsWithNotes()});
}

} // namespace
} // namespace kw::keyed::test
