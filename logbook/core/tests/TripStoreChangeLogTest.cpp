// The trips and the change log they are given: what the store asks of the log, and that a change
// whose record fails is not stored. The log here only writes down what it was asked.
#include "logbook/core/Dates.h"
#include "logbook/core/TripStore.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "runtime/keyed/ErrorCodes.h"
#include "runtime/keyed/Layout.h"
#include "runtime/keyed/tests/KeyedTestHelpers.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kw {
namespace {

using test::Trip;

class ScriptedLog final : public TripChangeLog {
public:
    void ExtendLayout(keyed::Layout& layout) const override {
        layout.schemaVersion = 3;
        layout.logs.push_back({"NOTIZEN", {{"WAS", keyed::ColumnKind::Text}}});
    }
    int Attach(keyed::KeyedFile&, bool writing) override {
        calls.push_back(writing ? "attach writing" : "attach reading");
        return attachError;
    }
    void Detach() override { calls.push_back("detach"); }
    int Record(ChangeKind kind, const TripRecord& trip, std::int64_t* number) override {
        calls.push_back("record " + std::to_string(static_cast<int>(kind)) + " " +
                        std::to_string(trip.STARTKM));
        if (number != nullptr) {
            *number = 70 + trip.STARTKM / 100;
        }
        return recordError;
    }
    int FindOpenTakeOut(std::int64_t number) override {
        calls.push_back("find " + std::to_string(number));
        return open.count(number) != 0 ? keyed::kOk : keyed::kRecordNotFound;
    }
    int RecordReturn(std::int64_t takeOut, const TripRecord& trip) override {
        calls.push_back("return " + std::to_string(takeOut) + " " + std::to_string(trip.ENDKM));
        return recordError;
    }
    int RecordDiscard(std::int64_t takeOut) override {
        calls.push_back("discard " + std::to_string(takeOut));
        return recordError;
    }
    void Forget() override { calls.push_back("forget"); }

    std::vector<std::string> calls;
    int attachError = 0;
    int recordError = 0;
    std::set<std::int64_t> open;
};

const std::string kCreated = std::to_string(static_cast<int>(ChangeKind::Created));
const std::string kTakenOut = std::to_string(static_cast<int>(ChangeKind::TakenOut));

class TripStoreLog : public ::testing::Test {
protected:
    // A store on a new file, opened for writing; the log's calls of the opening are left out.
    std::unique_ptr<TripStore> OpenStore(ChangeRecording recording = ChangeRecording::Kept) {
        auto owned = std::make_unique<ScriptedLog>();
        log_ = owned.get();
        auto store = std::make_unique<TripStore>(std::move(owned), recording);
        std::filesystem::remove(path_);
        EXPECT_EQ(store->CreateFile(path_), 0);
        EXPECT_EQ(store->Open(path_), 0);
        log_->calls.clear();
        return store;
    }
    int Count(TripStore& store) {
        int trips = 0;
        EXPECT_EQ(store.ForEachTripOfYear(1, 2014, [&trips](const TripRecord&) { ++trips; }), 0);
        return trips;
    }

    testing::IsolatedFolder folder_;
    std::string path_ = folder_.Path() + "/Kilometerwart.dat";
    ScriptedLog* log_ = nullptr;
};

TEST_F(TripStoreLog, TheLogIsAttachedWhileTheFileIsOpenAndSaysHowItWantsTheFile) {
    auto owned = std::make_unique<ScriptedLog>();
    ScriptedLog& log = *owned;
    TripStore store(std::move(owned));
    ASSERT_EQ(store.CreateFile(path_), 0);
    EXPECT_EQ(keyed::test::QueryText(path_, "PRAGMA user_version"), "3");
    EXPECT_EQ(keyed::test::QueryText(path_, "SELECT sql FROM sqlite_schema WHERE name = 'NOTIZEN'"),
              "CREATE TABLE NOTIZEN (LFDNR INTEGER PRIMARY KEY, WAS TEXT NOT NULL)");

    ASSERT_EQ(store.Open(path_), 0);
    store.Close();
    ASSERT_EQ(store.OpenForReading(path_), 0);
    store.Close();
    log.attachError = keyed::kInvalidFile;
    EXPECT_EQ(store.Open(path_), keyed::kInvalidFile);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"detach", "attach writing", "detach", "detach",
                                                   "attach reading", "detach", "detach", "attach writing"}));
}

// Each change and its record go together: a record that fails leaves the trip file as it was.
TEST_F(TripStoreLog, AChangeIsStoredOnlyWithItsRecord) {
    struct Case {
        const char* name;
        int recordError;
        int expected;
        int trips;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"recorded", 0, 0, 1, {"record " + kCreated + " 1000"}},
        {"record_fails", keyed::kDiskFull, keyed::kDiskFull, 0, {"record " + kCreated + " 1000", "forget"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto store = OpenStore();
        log_->recordError = c.recordError;
        EXPECT_EQ(store->Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100)), c.expected);
        EXPECT_EQ(Count(*store), c.trips);
        EXPECT_EQ(log_->calls, c.calls);
    }
}

TEST_F(TripStoreLog, ATakeOutIsRecordedAndOnlyAnOpenOneGoesBack) {
    const auto store = OpenStore();
    ASSERT_EQ(store->Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100)), 0);
    std::int64_t takeOut = 0;
    TripRecord out{};
    ASSERT_EQ(store->DeleteByStartKm(1, 1000, &out, &takeOut), 0);
    EXPECT_EQ(takeOut, 80);
    out.ENDKM = 1120;
    // Not open: refused before anything is written.
    EXPECT_EQ(store->PutBack(out, takeOut), keyed::kRecordNotFound);
    EXPECT_EQ(store->Discard(takeOut), keyed::kRecordNotFound);
    EXPECT_EQ(Count(*store), 0);
    log_->open = {takeOut};
    ASSERT_EQ(store->PutBack(out, takeOut), 0);
    EXPECT_EQ(Count(*store), 1);
    ASSERT_EQ(store->Discard(takeOut), 0);
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"record " + kCreated + " 1000",
                                                     "record " + kTakenOut + " 1000", "find 80", "find 80",
                                                     "find 80", "return 80 1120", "find 80", "discard 80"}));
}

TEST_F(TripStoreLog, ABatchRolledBackIsForgottenByTheLog) {
    const auto store = OpenStore();
    ASSERT_EQ(store->BeginBatch(), 0);
    ASSERT_EQ(store->Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100), ChangeKind::Imported), 0);
    store->RollbackBatch();
    EXPECT_EQ(Count(*store), 0);
    EXPECT_EQ(log_->calls,
              (std::vector<std::string>{
                  "record " + std::to_string(static_cast<int>(ChangeKind::Imported)) + " 1000", "forget"}));
}

// Only to measure what recording costs: nothing is recorded, and the log is attached as for reading.
TEST_F(TripStoreLog, WithoutRecordingNothingGoesToTheLog) {
    const auto store = OpenStore(ChangeRecording::Off);
    ASSERT_EQ(store->Open(path_), 0);
    ASSERT_EQ(store->Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100)), 0);
    ASSERT_EQ(store->DeleteByStartKm(1, 1000), 0);
    EXPECT_EQ(Count(*store), 0);
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"detach", "attach reading"}));
}

} // namespace
} // namespace kw
