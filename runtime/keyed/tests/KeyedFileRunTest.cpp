/*
 * Checks runs on KeyedFile. StartRun takes a key, how many leading key fields must equal those of
 * the from item, the fields to fill and a direction; the from and to items then bound the next key
 * field at both ends. NextInRun yields one record per call until kRecordNotAvailable. The Runs
 * suite stores the six kStored items, starts one run and compares the ids read with an expected
 * order. Other tests check that a run fills only the fields asked for, leaves the ordinary cursor
 * alone, ends on an Add, refuses impossible runs, reads along the key index, and that Version
 * changes with the content.
 */
#include "runtime/keyed/tests/KeyedTestHelpers.h"

#include <vector>

namespace kw::keyed::test {
namespace {

// Stored in this order (C is the record's id); in KEYAB order: 1, 2, 3, 6, 4, 5.
const Item kStored[] = {MakeItem(1, 10, 1, "eins"),   MakeItem(1, 20, 2, "zwei"),
                        MakeItem(1, 20, 3, "drei"),   MakeItem(1, 30, 4, "vier"),
                        MakeItem(2, 5, 5, "f\xFCnf"), MakeItem(1, 20, 6, "sechs")};

// Sets only the bit of the given field index, so Bit(3) is binary 1000; several fields are asked
// for by OR-ing the results, as Bit(kB) | Bit(kName).
constexpr FieldSet Bit(std::size_t field) {
    return FieldSet{1} << field;
}
// The fields of ItemLayout() by their index.
constexpr std::size_t kA = 0, kB = 2, kC = 3, kName = 6;

// One case of the Runs suite. from and to bound the range field inclusively, as BothEndsIncluded
// shows by reading the records with B of 10 and of 30.
struct RunCase {
    const char* name;
    // Braced in RunCases as {key, count of leading key fields held equal, fields to fill, read
    // backward}.
    Run run;
    Item from;
    Item to;
    std::vector<int> expected; // the ids read, in order
};

// Lets GoogleTest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

// Traced against kStored: ARangeOfTheSecondField holds A at 1 and takes B from 15 to 25, which
// leaves only the three B=20 items, read in insertion order 2, 3, 6. Backward over A=1 gives 4, 6,
// 3, 2, 1 and leaves out 5, whose A is 2. EmptyRange asks for B from 21 to 29, which falls between
// 20 and 30. AnotherKey uses KEYC with nothing held equal, so C runs from 2 to 5, read backward.
std::vector<RunCase> RunCases() {
    // Only C is filled, since each case compares nothing but the ids read.
    const FieldSet idOnly = Bit(kC);
    return {
        {"ARangeOfTheSecondField",
         {KEYAB, 1, idOnly, false},
         MakeItem(1, 15, 0),
         MakeItem(1, 25, 0),
         {2, 3, 6}},
        {"BothEndsIncluded",
         {KEYAB, 1, idOnly, false},
         MakeItem(1, 10, 0),
         MakeItem(1, 30, 0),
         {1, 2, 3, 6, 4}},
        {"Backward", {KEYAB, 1, idOnly, true}, MakeItem(1, 0, 0), MakeItem(1, 99, 0), {4, 6, 3, 2, 1}},
        {"OnlyTheEqualFirstField", {KEYAB, 1, idOnly, false}, MakeItem(2, 0, 0), MakeItem(2, 99, 0), {5}},
        {"ARangeOfTheFirstField",
         {KEYAB, 0, idOnly, true},
         MakeItem(1, 0, 0),
         MakeItem(2, 0, 0),
         {5, 4, 6, 3, 2, 1}},
        {"EmptyRange", {KEYAB, 1, idOnly, false}, MakeItem(1, 21, 0), MakeItem(1, 29, 0), {}},
        {"AnotherKey", {KEYC, 0, idOnly, true}, MakeItem(0, 0, 2), MakeItem(0, 0, 5), {5, 4, 3, 2}},
    };
}

class Runs : public KeyedFolder, public ::testing::WithParamInterface<RunCase> {};

TEST_P(Runs, ReadTheStretchInKeyOrderWithEqualKeysInInsertionOrder) {
    const RunCase& c = GetParam();
    KeyedFile file(ItemLayout());
    CreateAndOpen(file);
    for (const Item& item : kStored) {
        ASSERT_EQ(file.Add(&item), kOk);
    }
    // StartRun only sets the stretch up; the records come from NextInRun.
    ASSERT_EQ(file.StartRun(c.run, &c.from, &c.to), kOk);
    std::vector<int> got;
    Item buffer{};
    int error = kOk;
    while ((error = file.NextInRun(&buffer)) == kOk) {
        got.push_back(static_cast<int>(buffer.C));
    }
    // The loop stops on any code other than kOk, so this tells the normal end of the stretch from
    // a failure.
    EXPECT_EQ(error, kRecordNotAvailable);
    EXPECT_EQ(got, c.expected);
    // Ended, it yields nothing more until started again.
    EXPECT_EQ(file.NextInRun(&buffer), kRecordNotAvailable);
}

// Each case's name becomes its test name, so the names must stay valid identifiers.
INSTANTIATE_TEST_SUITE_P(Keyed, Runs, ::testing::ValuesIn(RunCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyedFolder, RunFillsOnlyTheFieldsAskedForAndLeavesTheCursorAlone) {
    KeyedFile file(ItemLayout());
    CreateAndOpen(file);
    for (const Item& item : kStored) {
        ASSERT_EQ(file.Add(&item), kOk);
    }
    // Positions the ordinary cursor and reads the first B=20 record, id 2, so the test can later
    // show that the run did not move it.
    Item cursor = MakeItem(1, 20, 0);
    ASSERT_EQ(file.PositionForward(KEYAB, &cursor), kOk);
    ASSERT_EQ(file.ReadNext(&cursor), kOk);
    ASSERT_EQ(cursor.C, 2u);

    const Item from = MakeItem(2, 0, 0);
    const Item to = MakeItem(2, 99, 0);
    // Runs over A=2, which holds only record 5, and asks for B and NAME alone.
    ASSERT_EQ(file.StartRun({KEYAB, 1, Bit(kB) | Bit(kName), false}, &from, &to), kOk);
    // Every field is prefilled with a value unlike record 5, so any field the run wrongly writes
    // shows up below.
    Item buffer = MakeItem(7, 7, 7, "alt");
    buffer.RAW[0] = 9;
    ASSERT_EQ(file.NextInRun(&buffer), kOk);
    EXPECT_EQ(buffer.B, 5);
    // Compared over the whole field, the text comes back padded with blanks to the field's width.
    EXPECT_EQ(std::string_view(buffer.NAME, sizeof buffer.NAME), "f\xFCnf      ");
    EXPECT_EQ(buffer.A, 7);
    EXPECT_EQ(buffer.C, 7u);
    EXPECT_EQ(buffer.RAW[0], 9);
    // The run is ended before the cursor is used again.
    file.EndRun();

    // The cursor goes on from record 2 to record 3, unaffected by the run in between.
    ASSERT_EQ(file.ReadNext(&cursor), kOk);
    EXPECT_EQ(cursor.C, 3u);
}

// A write in the middle of a run ends it: the run never reads on around a change.
TEST_F(KeyedFolder, WriteEndsAnOpenRun) {
    KeyedFile file(ItemLayout());
    CreateAndOpen(file);
    for (const Item& item : kStored) {
        ASSERT_EQ(file.Add(&item), kOk);
    }
    const Item from = MakeItem(1, 0, 0);
    const Item to = MakeItem(1, 99, 0);
    ASSERT_EQ(file.StartRun({KEYAB, 1, kEveryField, false}, &from, &to), kOk);
    Item buffer{};
    // One record has been read, so the run is stopped midway.
    ASSERT_EQ(file.NextInRun(&buffer), kOk);
    const Item added = MakeItem(1, 15, 7);
    // The added item (1, 15) falls inside the run's range, yet the run still ends rather than
    // taking it in.
    ASSERT_EQ(file.Add(&added), kOk);
    EXPECT_EQ(file.NextInRun(&buffer), kRecordNotAvailable);
}

TEST_F(KeyedFolder, RunRefusesAStretchTheKeyCannotGive) {
    KeyedFile file(ItemLayout());
    const Item any = MakeItem(1, 0, 0);
    // On a closed file the refusal is kFileNotOpen, whatever the arguments.
    EXPECT_EQ(file.StartRun({KEYAB, 1, kEveryField, false}, &any, &any), kFileNotOpen);
    CreateAndOpen(file);
    // Every field of the key equal leaves none for the range.
    EXPECT_EQ(file.StartRun({KEYAB, 2, kEveryField, false}, &any, &any), kRecordNotAvailable);
    // A key number the layout does not have is refused with the same code as an equal count that
    // leaves no range field.
    EXPECT_EQ(file.StartRun({9, 0, kEveryField, false}, &any, &any), kRecordNotAvailable);
}

TEST_F(KeyedFolder, RunsUseTheKeyIndexWithoutSorting) {
    {
        // Creates the file in an inner scope, so it is closed before the raw read-only connection
        // opens it.
        KeyedFile file(ItemLayout());
        CreateAndOpen(file);
    }
    const ResolvedLayout resolved(ItemLayout());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Covers every key, every equal count short of the key's field count, and both directions.
    for (std::size_t key = 0; key < resolved.layout.keys.size(); ++key) {
        // Matching from "INDEX" on, without "USING", also accepts a plan that SQLite words as a
        // covering index.
        const std::string index = "INDEX " + resolved.layout.keys[key].name + " (";
        for (std::size_t equal = 0; equal < resolved.keyFields[key].size(); ++equal) {
            for (const bool backward : {false, true}) {
                const std::string sql =
                    "EXPLAIN QUERY PLAN " + resolved.RunSql(key, equal, {kA, kName}, backward);
                sqlite3_stmt* statement = nullptr;
                ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
                std::string plan;
                while (sqlite3_step(statement) == SQLITE_ROW) {
                    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text.
                    plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
                    plan += "; ";
                }
                sqlite3_finalize(statement);
                EXPECT_NE(plan.find(index), std::string::npos) << sql << ": " << plan;
                // SQLite reports a TEMP B-TREE when it must sort rows for ORDER BY, which would
                // mean the index order was not used.
                EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << sql << ": " << plan;
            }
        }
    }
    sqlite3_close(db);
}

TEST_F(KeyedFolder, VersionChangesWithEveryChangeOfTheContent) {
    KeyedFile file(ItemLayout());
    CreateAndOpen(file);
    ContentVersion first;
    ASSERT_EQ(file.Version(first), kOk);
    ContentVersion again;
    ASSERT_EQ(file.Version(again), kOk);
    // With no change in between, two calls give equal versions.
    EXPECT_EQ(first, again);

    ASSERT_EQ(file.Add(&kStored[0]), kOk);
    ContentVersion added;
    ASSERT_EQ(file.Version(added), kOk);
    EXPECT_NE(added, first);

    // Another process writes while the file is open for reading only.
    file.Close();
    ASSERT_EQ(file.Open(path_, Access::Read, Sharing::DenyNone), kOk);
    ContentVersion reopened;
    ASSERT_EQ(file.Version(reopened), kOk);
    // The test expects a version taken after reopening to differ from the one taken before the
    // close.
    EXPECT_NE(reopened, added);
    // Writes through a separate SQLite connection while this object holds the file open for
    // reading only.
    ASSERT_EQ(RunSql(path_, "INSERT INTO ITEMS (A, U16, B, C, I8, U8, NAME) VALUES (3, 0, 0, 9, 0, 0, 'x')"),
              SQLITE_OK);
    ContentVersion byOther;
    ASSERT_EQ(file.Version(byOther), kOk);
    EXPECT_NE(byOther, reopened);

    file.Close();
    // Version on a closed file reports kFileNotOpen.
    EXPECT_EQ(file.Version(byOther), kFileNotOpen);
}

} // namespace
} // namespace kw::keyed::test
