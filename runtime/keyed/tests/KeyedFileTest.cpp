/*
 * Tests how KeyedFile stores the fixed Item record of ItemLayout() in SQLite and reads it back. It
 * covers reading by key with a cursor, rewriting and deleting the record read last, refusals on
 * closed or read-only files, batches, index-only query plans, and the layouts ResolvedLayout
 * refuses. Most tests use the KeyedFolder fixture's path_, folder_ and CreateAndOpen, and check
 * results both through KeyedFile and through plain SQL on the same file via QueryText and RunSql.
 */
#include "runtime/keyed/Layout.h"
#include "runtime/keyed/tests/KeyedTestHelpers.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace kw::keyed::test {
namespace {

// ---- What goes into the file, and what comes back ----

struct StoredCase {
    const char* name;
    Item item;
    const char* storedName; // UTF-8, as the sqlite3 shell shows it
    const char* storedRaw;  // hex(RAW), or NULL
};

void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

// Fills each numeric field with the lowest or highest value of its type, so a wrap or a lost sign
// in the stored column would show.
Item Extremes(bool high) {
    Item item =
        MakeItem(high ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int16_t>::min(),
                 high ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min(),
                 high ? std::numeric_limits<std::uint32_t>::max() : 0);
    item.U16 = high ? 0xFFFF : 0;
    item.I8 = high ? 127 : -128;
    item.U8 = high ? 255 : 0;
    return item;
}

std::vector<StoredCase> StoredCases() {
    Item umlauts = Extremes(false);
    // The literal is split because a hex escape takes in every hex digit after it, and the
    // following 'e' would otherwise become part of the escape.
    std::memcpy(umlauts.NAME,
                "Stra\xDF"
                "e \xC4  ",
                10);
    Item full = Extremes(true);
    // Ten bytes with no blanks, so the whole field holds text.
    std::memcpy(full.NAME, "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\x80 A", 10);
    // With RAW[0] = 1 and RAW[3] = 2, the expected hex is 01000002; the other cases show that an
    // all-zero RAW is stored as NULL.
    full.RAW[0] = 1;
    full.RAW[3] = 2;
    Item blank = MakeItem(3, 4, 5, "");
    Item nulPadded = MakeItem(3, 4, 6, "");
    // Zeroes the whole NAME and then sets the first byte, so the text is 'k' followed by zero
    // bytes, stored as "k".
    std::memset(nulPadded.NAME, 0, sizeof nulPadded.NAME);
    nulPadded.NAME[0] = 'k';
    nulPadded.RAW[1] = 0x80;
    return {
        {"LowestNumbersTrailingBlanks", umlauts, "Straße Ä", "NULL"},
        {"HighestNumbersFullText", full, "ÄÖÜäöüß€ A", "01000002"},
        {"BlankText", blank, "", "NULL"},
        {"ZeroPaddedText", nulPadded, "k", "00800000"},
    };
}

class StoredForm : public KeyedFolder, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredForm, KeepsTheRecordAndAReadableColumn) {
    const StoredCase& c = GetParam();
    {
        KeyedFile file(ItemLayout());
        CreateAndOpen(file);
        ASSERT_EQ(file.Add(&c.item), kOk);
        Item back = MakeItem(0, 0, c.item.C);
        ASSERT_EQ(file.Get(KEYC, &back), kOk);
        Item expected = c.item;
        for (char& ch : expected.NAME) {
            ch = ch == '\0' ? ' ' : ch; // zero bytes pad like blanks
        }
        // The whole record must come back byte for byte, apart from zero bytes in NAME, which
        // return as blanks.
        EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);
    }
    const std::string where = " FROM ITEMS WHERE C = " + std::to_string(c.item.C);
    EXPECT_EQ(QueryText(path_, "SELECT NAME" + where), c.storedName);
    EXPECT_EQ(QueryText(path_, "SELECT CASE WHEN RAW IS NULL THEN 'NULL' ELSE hex(RAW) END" + where),
              c.storedRaw);
    // The concatenation checks that each numeric column holds the plain integer, compared as
    // decimal text.
    EXPECT_EQ(QueryText(path_, "SELECT A || ' ' || U16 || ' ' || B || ' ' || I8 || ' ' || U8" + where),
              std::to_string(c.item.A) + " " + std::to_string(c.item.U16) + " " + std::to_string(c.item.B) +
                  " " + std::to_string(c.item.I8) + " " + std::to_string(c.item.U8));
}

INSTANTIATE_TEST_SUITE_P(Keyed, StoredForm, ::testing::ValuesIn(StoredCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Text that another tool put into the file still reads: cut to the field, '?' for what
// Windows-1252 cannot hold.
TEST_F(KeyedFolder, ReadsTextStoredByOtherTools) {
    struct {
        // Each value is inserted with plain SQL; the expected field is what Get returns for it,
        // cut or padded with blanks to ten bytes.
        const char* sql; // the NAME value
        std::string_view field;
    } cases[] = {
        {"'Łódź'", "?\xF3"
                   "d?      "},
        {"'abcdefghijklmno'", "abcdefghij"},
        {"'€“”'", "\x80\x93\x94       "},
        {"CAST(X'61C362' AS TEXT)", "a?b       "},
    };
    {
        KeyedFile file(ItemLayout());
        CreateAndOpen(file);
    }
    // Ids are given from 1 upward; after the insert loop c is one past the last id, which bounds
    // the read loop.
    std::uint32_t c = 1;
    for (const auto& item : cases) {
        ASSERT_EQ(RunSql(path_, "INSERT INTO ITEMS (A, U16, B, C, I8, U8, NAME) VALUES (1, 0, 0, " +
                                    std::to_string(c++) + ", 0, 0, " + item.sql + ")"),
                  SQLITE_OK);
    }
    KeyedFile file(ItemLayout());
    ASSERT_EQ(file.Open(path_, Access::Read, Sharing::DenyNone), kOk);
    for (std::uint32_t i = 1; i < c; ++i) {
        Item back = MakeItem(0, 0, i);
        ASSERT_EQ(file.Get(KEYC, &back), kOk) << cases[i - 1].sql;
        EXPECT_EQ(std::string_view(back.NAME, 10), cases[i - 1].field) << cases[i - 1].sql;
    }
}

// ---- Reading on a key ----

// Stored in this order (C is the record's id); in KEYAB order: 1, 2, 3, 6, 4, 5.
const Item kStored[] = {MakeItem(1, 10, 1), MakeItem(1, 20, 2), MakeItem(1, 20, 3),
                        MakeItem(1, 30, 4), MakeItem(2, 5, 5),  MakeItem(1, 20, 6)};

struct CursorCase {
    const char* name;
    char start; // 'F' position forwards, 'B' backwards, 'G' get
    // The A and B that the buffer starts with; C is left at 0.
    std::int16_t a;
    std::int32_t b;
    const char* steps;         // 'N' read next, 'P' read previous, 'E' end reading
    std::vector<int> expected; // per N or P: the id read, or 0 when the read gave 33
};

void PrintTo(const CursorCase& c, std::ostream* os) {
    *os << c.name;
}

// Traced on kStored: in ForwardBetweenKeys no record has B = 25, so N reads 4 and P then reads 6,
// the record before the one read last. In TurnAroundInTheMiddle, after 1, 2, 3 the first P gives
// 2, not 3. ForwardThenPrevious reads nothing first, so P gives 1, the record before the position.
// Get on (1, 20) returns 2, the first of the equal keys, and N then goes on to 3.
std::vector<CursorCase> CursorCases() {
    return {
        {"ForwardFromEqualKeys", 'F', 1, 20, "NNNNNN", {2, 3, 6, 4, 5, 0}},
        {"BackwardFromEqualKeys", 'B', 1, 20, "PPPPP", {6, 3, 2, 1, 0}},
        {"ForwardBetweenKeys", 'F', 1, 25, "NP", {4, 6}},
        {"BackwardBetweenKeys", 'B', 1, 25, "PN", {6, 4}},
        {"ForwardThenPrevious", 'F', 1, 20, "P", {1}},
        {"BackwardThenNext", 'B', 1, 20, "N", {4}},
        {"TurnAroundInTheMiddle", 'F', 1, 10, "NNNPPN", {1, 2, 3, 2, 1, 2}},
        {"EndReadingKeepsThePlace", 'F', 1, 20, "NENEP", {2, 3, 2}},
        {"PastTheLastKey", 'F', 3, 0, "N", {0}},
        {"BeforeTheFirstKey", 'B', 0, 0, "P", {0}},
        {"FromTheStart", 'F', 0, 0, "N", {1}},
        {"GetFindsTheFirstOfEquals", 'G', 1, 20, "NNP", {3, 6, 3}},
    };
}

class Cursor : public KeyedFolder, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(Cursor, ReadsInKeyOrderWithEqualKeysInInsertionOrder) {
    const CursorCase& c = GetParam();
    KeyedFile file(ItemLayout());
    CreateAndOpen(file);
    for (const Item& item : kStored) {
        ASSERT_EQ(file.Add(&item), kOk);
    }
    Item buffer = MakeItem(c.a, c.b, 0);
    if (c.start == 'G') {
        ASSERT_EQ(file.Get(KEYAB, &buffer), kOk);
        EXPECT_EQ(buffer.C, 2u);
    } else {
        ASSERT_EQ(c.start == 'F' ? file.PositionForward(KEYAB, &buffer)
                                 : file.PositionBackward(KEYAB, &buffer),
                  kOk);
    }
    std::vector<int> got;
    for (const char* step = c.steps; *step != '\0'; ++step) {
        if (*step == 'E') {
            file.EndReading();
            continue;
        }
        const int error = *step == 'N' ? file.ReadNext(&buffer) : file.ReadPrevious(&buffer);
        // Any other code fails the check, but a 0 is still recorded, so the vector comparison
        // below stays aligned.
        EXPECT_TRUE(error == kOk || error == kRecordNotAvailable) << error;
        got.push_back(error == kOk ? static_cast<int>(buffer.C) : 0);
    }
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keyed, Cursor, ::testing::ValuesIn(CursorCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A write in the middle of a run of reads: the run goes on from the record read last.
TEST_F(KeyedFolder, ReadingGoesOnAfterWrites) {
    KeyedFile file(ItemLayout());
    CreateAndOpen(file);
    for (const Item& item : kStored) {
        ASSERT_EQ(file.Add(&item), kOk);
    }
    Item buffer = MakeItem(1, 20, 0);
    ASSERT_EQ(file.PositionForward(KEYAB, &buffer), kOk);
    ASSERT_EQ(file.ReadNext(&buffer), kOk);
    ASSERT_EQ(buffer.C, 2u);
    // The key (1, 25) sorts between records 6 and 4.
    const Item added = MakeItem(1, 25, 7);
    ASSERT_EQ(file.Add(&added), kOk);
    ASSERT_EQ(file.Delete(), kOk); // still the record read last: 2
    // A second Delete is refused, since the record read last is already gone.
    EXPECT_EQ(file.Delete(), kRecordNotAvailable);
    std::vector<std::uint32_t> rest;
    while (file.ReadNext(&buffer) == kOk) {
        rest.push_back(buffer.C);
    }
    // Reading goes on after record 2's place and picks up the new record 7 in its key position.
    EXPECT_EQ(rest, (std::vector<std::uint32_t>{3, 6, 7, 4, 5}));
    Item gone = MakeItem(0, 0, 2);
    EXPECT_EQ(file.Get(KEYC, &gone), kRecordNotFound);
}

TEST_F(KeyedFolder, RewriteAndDeleteNeedTheRecordLastReadAndKeepUniqueKeys) {
    KeyedFile file(ItemLayout());
    CreateAndOpen(file);
    Item buffer = MakeItem(1, 1, 1, "eins");
    // Nothing has been read yet, so both Rewrite and Delete are refused.
    EXPECT_EQ(file.Rewrite(&buffer), kRecordNotAvailable);
    EXPECT_EQ(file.Delete(), kRecordNotAvailable);
    ASSERT_EQ(file.Add(&buffer), kOk);
    const Item second = MakeItem(1, 2, 2, "zwei");
    ASSERT_EQ(file.Add(&second), kOk);
    // A second Add with the same C is refused, so C must be a unique key.
    EXPECT_EQ(file.Add(&second), kDuplicateKey);

    Item fetched = MakeItem(0, 0, 1);
    ASSERT_EQ(file.Get(KEYC, &fetched), kOk);
    fetched.C = 2;
    // Rewriting record 1 with C = 2 would clash with record 2.
    EXPECT_EQ(file.Rewrite(&fetched), kDuplicateKey);
    // The refused Rewrite left record 1 as the one read last, so a second Rewrite of it is
    // possible.
    fetched.C = 9;
    std::memcpy(fetched.NAME, "neu       ", 10);
    EXPECT_EQ(file.Rewrite(&fetched), kOk);

    Item check = MakeItem(0, 0, 9);
    ASSERT_EQ(file.Get(KEYC, &check), kOk);
    EXPECT_EQ(std::string_view(check.NAME, 10), "neu       ");
    check.C = 1;
    EXPECT_EQ(file.Get(KEYC, &check), kRecordNotFound);
    EXPECT_EQ(file.Error(), kRecordNotFound);
    // The order by LFDNR shows "9,2", so Rewrite changed record 1 in place instead of deleting it
    // and adding it again.
    EXPECT_EQ(QueryText(path_, "SELECT group_concat(C) FROM (SELECT C FROM ITEMS ORDER BY LFDNR)"), "9,2");
}

TEST_F(KeyedFolder, ClosedFileAndReadOnlyAccessRefuse) {
    KeyedFile file(ItemLayout());
    Item buffer = MakeItem(1, 1, 1);
    EXPECT_EQ(file.Add(&buffer), kFileNotOpen);
    EXPECT_EQ(file.PositionForward(KEYAB, &buffer), kFileNotOpen);
    EXPECT_EQ(file.ReadNext(&buffer), kFileNotOpen);
    EXPECT_EQ(file.Get(KEYC, &buffer), kFileNotOpen);
    CreateAndOpen(file);
    EXPECT_EQ(file.ReadNext(&buffer), kRecordNotAvailable); // nothing positioned yet
    file.Close();
    ASSERT_EQ(file.Open(path_, Access::Read, Sharing::DenyNone), kOk);
    // A read-only file refuses Add and starting a batch alike.
    EXPECT_EQ(file.Add(&buffer), kAccessDenied);
    EXPECT_EQ(file.Begin(), kAccessDenied);
}

// ---- Batches ----

struct BatchCase {
    const char* name;
    bool commit;
    std::vector<std::uint32_t> ids; // added in this order; a repeated id is refused with 40
    // The ids expected in the file afterwards, in LFDNR order and separated by commas.
    const char* stored;
};

void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

class Batch : public KeyedFolder, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(Batch, StoresAllOrNothing) {
    const BatchCase& c = GetParam();
    KeyedFile file(ItemLayout());
    CreateAndOpen(file);
    ASSERT_EQ(file.Begin(), kOk);
    // The second Begin is refused while the first batch is still open.
    EXPECT_EQ(file.Begin(), kAccessDenied); // batches do not nest
    std::vector<std::uint32_t> seen;
    for (const std::uint32_t id : c.ids) {
        const Item item = MakeItem(1, static_cast<std::int32_t>(id), id);
        // Only a repeated id is refused; the refusal does not end the batch, so DuplicateInside
        // still commits 1, 2, 3.
        const bool repeated = std::find(seen.begin(), seen.end(), id) != seen.end();
        EXPECT_EQ(file.Add(&item), repeated ? kDuplicateKey : kOk);
        seen.push_back(id);
    }
    // The batch's own records are visible inside it.
    Item first = MakeItem(0, 0, c.ids.front());
    EXPECT_EQ(file.Get(KEYC, &first), kOk);
    EXPECT_EQ(c.commit ? file.Commit() : file.Rollback(), kOk);
    EXPECT_FALSE(file.InBatch());
    file.Close();
    EXPECT_EQ(
        QueryText(path_, "SELECT coalesce(group_concat(C), '') FROM (SELECT C FROM ITEMS ORDER BY LFDNR)"),
        c.stored);
}

INSTANTIATE_TEST_SUITE_P(Keyed, Batch,
                         ::testing::Values(BatchCase{"Commit", true, {1, 2, 3}, "1,2,3"},
                                           BatchCase{"Rollback", false, {1, 2, 3}, ""},
                                           BatchCase{"DuplicateInside", true, {1, 2, 1, 3}, "1,2,3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Query plans: every read walks an index, none sorts ----

std::string Plan(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string plan;
    // On failure the error text is returned, which holds no index name, so the callers' checks
    // fail and show the message.
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        return "<error> " + std::string(sqlite3_errmsg(db));
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
        plan += "; ";
    }
    sqlite3_finalize(statement);
    return plan;
}

TEST_F(KeyedFolder, ReadsUseTheKeyIndexWithoutSorting) {
    {
        KeyedFile file(ItemLayout());
        CreateAndOpen(file);
    }
    const ResolvedLayout resolved(ItemLayout());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (std::size_t key = 0; key < resolved.layout.keys.size(); ++key) {
        // The same check as for runs, but with "USING INDEX", so a covering-index plan would not
        // match here.
        const std::string index = "USING INDEX " + resolved.layout.keys[key].name + " (";
        // Every comparison StepSql is asked for here must be served by the key's index without a
        // sort.
        for (const char* op : {">=", ">", "<=", "<"}) {
            const std::string plan = Plan(db, resolved.StepSql(key, op));
            EXPECT_NE(plan.find(index), std::string::npos) << op << " " << plan;
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << op << " " << plan;
        }
        const std::string plan = Plan(db, resolved.GetSql(key));
        EXPECT_NE(plan.find(index), std::string::npos) << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
    sqlite3_close(db);
}

TEST(KeyedLayout, RefusesLayoutsThatCannotDescribeAFile) {
    // Copies ItemLayout() and applies exactly one change, so each case is refused for that one
    // change only.
    const auto broken = [](auto change) {
        Layout layout = ItemLayout();
        change(layout);
        return layout;
    };
    // Changes a table name to one with SQL characters, field names to LFDNR or a repeated A, sizes
    // and offsets, and a key to name an unknown field.
    const Layout cases[] = {
        broken([](Layout& l) { l.table = "items; DROP"; }),
        broken([](Layout& l) { l.fields[0].name = "LFDNR"; }),
        broken([](Layout& l) { l.fields[1].name = "A"; }),
        broken([](Layout& l) { l.fields[2].size = 2; }),
        broken([](Layout& l) { l.fields[7].offset = 26; }),
        broken([](Layout& l) { l.fields[6].size = 0; }),
        broken([](Layout& l) {
            l.keys[0].fields = {"A", "Z"};
        }),
    };
    for (const Layout& layout : cases) {
        // The ResolvedLayout constructor checks the layout and throws std::invalid_argument.
        EXPECT_THROW(ResolvedLayout{layout}, std::invalid_argument);
    }
    // The unchanged layout is accepted, so each refusal above comes from its single change.
    EXPECT_NO_THROW(ResolvedLayout{ItemLayout()});
}

} // namespace
} // namespace kw::keyed::test
