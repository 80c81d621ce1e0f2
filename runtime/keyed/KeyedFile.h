#pragma once

#include "runtime/keyed/ContentVersion.h"
#include "runtime/keyed/ErrorCodes.h"
#include "runtime/keyed/Layout.h"
#include "runtime/keyed/Rows.h"
#include "runtime/keyed/WholeFileCheck.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kw::os {
class FileLock;
}

namespace kw::keyed {

class DeferredCheck;

enum class Access { Read, ReadWrite };
// Which fields a run reads: bit i stands for field i of the layout.
using FieldSet = std::uint64_t;
inline constexpr FieldSet kEveryField = ~FieldSet{0};

// A stretch of a key for StartRun: the records whose first `equalFields` key fields hold the values
// given and whose next key field lies in a range, in key order or backwards.
struct Run {
    std::size_t key = 0;
    std::size_t equalFields = 0;
    FieldSet fields = kEveryField;
    bool backward = false;
};

// DenyWrite keeps every other writer out (they get 5) while readers still read; DenyNone locks nothing.
enum class Sharing { DenyWrite, DenyNone };

// A file of fixed records with keys, kept in one SQLite table (see docs/file-format.md). Records move
// between the file and a caller's buffer laid out as the Layout says. Every operation returns an
// error code of ErrorCodes.h, also kept for Error(). Keys are addressed by their index in the layout.
//
// Reading is a cursor: a position on a key, then ReadNext/ReadPrevious in key order (equal key values
// in the order the records were added). One query stays open while reading in one direction, so that
// a run of reads costs one step each; it holds SQLite's read lock until the run ends, the direction
// changes, a write comes, or EndReading lets it go (the position is kept).
//
// Every Add, Rewrite and Delete outside a batch is committed and durable when the call returns.
class KeyedFile {
public:
    explicit KeyedFile(Layout layout);
    ~KeyedFile();
    KeyedFile(const KeyedFile&) = delete;
    KeyedFile& operator=(const KeyedFile&) = delete;

    // 0; 2 missing; 5 held by another writer or locked; 19 the file or its folder may not be written
    // (for writing); 21 a write was cut short and cannot be completed here (for reading); 47 not a file
    // of this layout, or no regular file (left exactly as it was); 90 I/O error; 112 disk full.
    // Reading creates and changes nothing, also no log beside the file; only the journal of a writer
    // cut short is rolled back where the file and its folder may be written.
    int Open(const std::string& path, Access access, Sharing sharing);
    // The code writes to a file opened for reading get: 5 unless said otherwise.
    void RefuseWritesWith(int error) { writeRefusal_ = error; }
    // When the next opens check the whole file: at the open (47 for a damaged file) unless said otherwise.
    void SetWholeFileCheck(WholeFileCheck when) { checkWhen_ = when; }
    // Starts a deferred check in the background; without this a write runs it when it comes.
    void StartWholeFileCheck();
    // False while a deferred check has not ended; else true with its verdict in `verdict`: 0, or 47 for
    // a damaged file (then every write is refused with it), or the error of its read.
    bool WholeFileCheckDone(int& verdict) const;
    // An empty file with the table and its keys. Never replaces an existing file (5 then); a file
    // appears under the path only complete.
    static int Create(const std::string& path, const Layout& layout);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    int Error() const { return error_; }
    const Layout& GetLayout() const { return layout_.layout; }

    // The next ReadNext yields the first record whose key is >= the key values in `record`.
    int PositionForward(std::size_t key, const void* record);
    // The next ReadPrevious yields the last record whose key is <= the key values in `record`.
    int PositionBackward(std::size_t key, const void* record);
    // 0 with the record in `record`; 33 when none is left in that direction (or nothing positioned).
    int ReadNext(void* record);
    int ReadPrevious(void* record);
    // The first record (in insertion order) with exactly the key values in `record`: 0, or 35. Also
    // positions on the key at that record.
    int Get(std::size_t key, void* record);
    // Lets go of the open query (and SQLite's read lock); the next read goes on from the same place.
    void EndReading();

    // A run reads a stretch of a key without the cursor and fills only the fields asked for (the
    // others keep what the buffer held), so that a list pays only for what it shows. `from` and `to`
    // give the key values: the equal fields and the lower end of the range from `from`, the upper end
    // (included) from `to`. One query stays open, holding SQLite's read lock, until the run ends: at
    // its end, at an error, by EndRun, or by a write, which ends it rather than read on around itself.
    int StartRun(const Run& run, const void* from, const void* to);
    // 0 with the next record's fields in `record`; 33 at the end of the run; else an error code.
    int NextInRun(void* record);
    void EndRun();

    // The version of the content as it is now: 0, or the error code of looking.
    int Version(ContentVersion& version);

    int Add(const void* record);
    // Replace or remove the record last read or fetched: 33 when there is none (or it is gone).
    int Rewrite(const void* record);
    int Delete();

    // A batch of writes, stored together by Commit or not at all.
    int Begin();
    int Commit();
    int Rollback();
    bool InBatch() const { return inBatch_; }

    // The schema version the file carries (PRAGMA user_version).
    int SchemaVersion(std::int32_t& version);
    // Sets it within a batch, together with what the new version brings.
    int SetSchemaVersion(std::int32_t version);

    // Every record in the order it was added, with the columns named (the layout's field names and
    // kOrderColumn) as the file holds them: for checks that must see what another tool may have
    // stored, which reading into a record would cut or convert.
    RowCursor ReadStored(std::initializer_list<std::string_view> columns);
    // The same for the records whose key's first field holds `first`, in the key's order.
    RowCursor ReadStoredOnKey(std::size_t key, std::int64_t first,
                              std::initializer_list<std::string_view> columns);

    // Reads from here to EndSnapshot see the whole file, every table of it, as it is at the first
    // of them: a writer's changes cannot fall between two reads. Inside a batch the batch does that.
    int BeginSnapshot();
    void EndSnapshot();

private:
    friend class LogTable;
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
    enum Step { kAtLeast, kAbove, kAtMost, kBelow, kStepCount };

    int Set(int error) { return error_ = error; }
    int Connect(const std::string& path, int mode);
    int CompleteInterruptedWrite(const std::string& path);
    int OpenChecked(const std::string& path, Access access, Sharing sharing);
    int VerifySchema(bool wholeFile);
    int AwaitWholeFileCheck();
    sqlite3_stmt* Prepare(Statement& slot, const std::string& sql);
    sqlite3_stmt* StepStatement(std::size_t key, Step step);
    void BindField(sqlite3_stmt* statement, int index, std::size_t field, const unsigned char* record);
    void BindFields(sqlite3_stmt* statement, const unsigned char* record);
    void BindKey(sqlite3_stmt* statement, std::size_t key, const unsigned char* record);
    void ReadColumns(sqlite3_stmt* statement, unsigned char* record) const;
    int Position(std::size_t key, const void* record, bool forward);
    int Read(void* record, bool forward);
    void TakeAnchor(sqlite3_stmt* statement, const unsigned char* record);
    int Write(sqlite3_stmt* statement);
    int BeforeWrite();
    int Exec(const char* sql);
    int ExecKept(Statement& slot, const char* sql);
    RowCursor ReadStoredWhere(const std::string& from, std::initializer_list<std::string_view> columns,
                              const std::int64_t* first);

    ResolvedLayout layout_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<os::FileLock> lock_;
    bool readOnly_ = false;
    int writeRefusal_ = kAccessDenied;
    WholeFileCheck checkWhen_ = WholeFileCheck::AtOpen;
    std::unique_ptr<DeferredCheck> deferredCheck_; // until its verdict has been awaited
    int checkVerdict_ = kOk;
    const char* pendingJournalMode_ = nullptr; // set by the first write after the check
    int error_ = kOk;

    std::vector<std::array<Statement, kStepCount>> stepStatements_;
    std::vector<Statement> getStatements_;
    Statement insert_, update_, delete_;
    Statement begin_, commit_; // every single change is a batch of its own: kept prepared as well
    std::string scratch_;      // UTF-8 of a text field while binding a key
    // UTF-8 of each text field while a write binds it: bound without a copy, as the write's step comes
    // right after its binding.
    std::vector<std::string> written_;

    // The cursor: the key, the point in key order reads go on from (key values of anchor_ and
    // anchorOrder_), which comparisons the next read in each direction uses, and the open query.
    std::size_t key_ = 0;
    bool positioned_ = false;
    std::vector<unsigned char> anchor_;
    std::int64_t anchorOrder_ = 0;
    Step nextStep_ = kAtLeast;
    Step previousStep_ = kBelow;
    sqlite3_stmt* active_ = nullptr;
    bool activeForward_ = false;

    bool haveCurrent_ = false; // the record last read or fetched, for Rewrite and Delete
    std::int64_t currentOrder_ = 0;

    bool inBatch_ = false;
    int batchError_ = kOk;
    bool inSnapshot_ = false;

    // The statements of the runs read so far, and the run open now.
    struct RunStatement {
        Run run;
        std::vector<std::size_t> fields; // in column order
        Statement statement;
    };
    std::vector<RunStatement> runStatements_;
    RunStatement* openRun_ = nullptr;
    Statement dataVersion_;
    std::uint64_t opening_ = 0;
};

} // namespace kw::keyed
