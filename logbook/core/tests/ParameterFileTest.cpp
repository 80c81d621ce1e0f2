#include "logbook/core/ParameterFile.h"

#include "logbook/core/Parameters.h"
#include "logbook/core/tests/FileTroubles.h"
#include "runtime/keyed/KeyedFile.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <ostream>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace kw {
namespace {

// Answers every notice with "OK" and keeps what it was shown.
class RecordingNotices final : public NoticePresenter {
public:
    bool Show(const Notice& notice) override {
        shown.push_back(notice);
        return true;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const Notice& n : shown) {
            lines.push_back(n.a + "|" + n.b + (n.middle ? "|middle" : "") + (n.question ? "|question" : ""));
        }
        return lines;
    }
    std::vector<Notice> shown;
};

std::array<char, 15> Name(std::string_view text) {
    std::array<char, 15> name;
    name.fill(' ');
    std::memcpy(name.data(), text.data(), std::min(text.size(), name.size()));
    return name;
}

std::string AccessLine(int error) {
    return "Zugriff auf die Datei \"Para.dat\" verweigert - Fehlercode " + std::to_string(error) + "||middle";
}

using test::FullDisk;
using test::HeldFile;
using test::ReadOnlyFolder;

enum class Trouble { HeldFile, ReadOnlyFolder, FullDisk };

class ParameterFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kw-para-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ::setenv("KILOMETERWART_HIVE", (folder_ / "hive").c_str(), 1);
        path_ = (folder_ / "Para.dat").string();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The stored records as "NR=INHALT" with INHALT as the program sees it (20 characters).
    std::vector<std::string> Records() {
        keyed::KeyedFile file(ParameterLayout());
        std::vector<std::string> records;
        if (file.Open(path_, keyed::Access::Read, keyed::Sharing::DenyNone) != 0) {
            return {"<not open>"};
        }
        ParameterRecord record{};
        file.PositionForward(0, &record);
        while (file.ReadNext(&record) == 0) {
            records.push_back(std::to_string(record.NR) + "=" + std::string(record.INHALT, 20));
        }
        return records;
    }

    int RunSql(const std::string& sql) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        return rc;
    }

    // Causes the trouble until the result is dropped; fails the test when it cannot.
    std::shared_ptr<void> Cause(Trouble trouble) {
        switch (trouble) {
        case Trouble::HeldFile: {
            auto held = std::make_shared<HeldFile>(path_);
            EXPECT_TRUE(held->Holds());
            return held;
        }
        case Trouble::ReadOnlyFolder: {
            auto folder = std::make_shared<ReadOnlyFolder>(folder_);
            EXPECT_TRUE(folder->Holds());
            return folder;
        }
        case Trouble::FullDisk: {
            auto disk = std::make_shared<FullDisk>();
            EXPECT_TRUE(disk->Holds());
            return disk;
        }
        }
        return nullptr;
    }

    std::filesystem::path folder_;
    std::string path_;
    RecordingNotices notices_;
};

TEST_F(ParameterFileTest, MissingFileGivesDefaultsAndFiveRecordsAfterOneSave) {
    Parameters read;
    read.VehicleName[2] = Name("alt");
    read.CurrentVehicle = 3;
    ASSERT_TRUE(ReadParameters(path_, read, notices_));
    for (const auto& name : read.VehicleName) {
        EXPECT_EQ(std::string(name.data(), 15), std::string(15, ' '));
    }
    EXPECT_EQ(read.CurrentVehicle, 1);
    EXPECT_TRUE(std::filesystem::exists(path_));
    EXPECT_EQ(Records(), std::vector<std::string>{});

    ASSERT_TRUE(SaveParameters(path_, read, notices_));
    const std::string blanks(20, ' ');
    EXPECT_EQ(Records(), (std::vector<std::string>{"1=" + blanks, "2=" + blanks, "3=" + blanks, "4=" + blanks,
                                                   "5=1" + std::string(19, ' ')}));
    EXPECT_TRUE(notices_.shown.empty());
}

TEST_F(ParameterFileTest, NamesAndVehicleRoundTripAndSavesRewrite) {
    Parameters saved;
    saved.VehicleName = {Name("VW K\xE4"
                              "fer 1303 S"),
                         Name("Golf"), Name(""),
                         Name("  Stra\xDF"
                              "e")};
    saved.CurrentVehicle = 4;
    ASSERT_TRUE(SaveParameters(path_, saved, notices_));
    saved.VehicleName[1] = Name("Golf GTI");
    ASSERT_TRUE(SaveParameters(path_, saved, notices_));

    const std::vector<std::string> records = Records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0], "1=VW K\xE4"
                          "fer 1303 S     "); // the 15 characters, then 5 blanks
    EXPECT_EQ(records[1], "2=Golf GTI            ");
    EXPECT_EQ(records[4], "5=4                   ");

    Parameters read;
    ASSERT_TRUE(ReadParameters(path_, read, notices_));
    EXPECT_EQ(read.VehicleName, saved.VehicleName);
    EXPECT_EQ(read.CurrentVehicle, 4);
    EXPECT_TRUE(notices_.shown.empty());
}

struct VehicleCase {
    const char* stored; // INHALT of record 5, as SQL
    std::int16_t vehicle;
};

void PrintTo(const VehicleCase& c, std::ostream* os) {
    *os << c.stored;
}

class StoredVehicle : public ParameterFileTest, public ::testing::WithParamInterface<VehicleCase> {};

TEST_P(StoredVehicle, IsReadIntoOneToFour) {
    ASSERT_TRUE(SaveParameters(path_, Parameters{}, notices_));
    ASSERT_EQ(RunSql(std::string("UPDATE PARAMETER SET INHALT = ") + GetParam().stored + " WHERE NR = 5"),
              SQLITE_OK);
    Parameters read;
    read.CurrentVehicle = 2;
    ASSERT_TRUE(ReadParameters(path_, read, notices_));
    EXPECT_EQ(read.CurrentVehicle, GetParam().vehicle);
    EXPECT_TRUE(notices_.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Parameters, StoredVehicle,
                         ::testing::Values(VehicleCase{"'4'", 4}, VehicleCase{"' 3'", 3},
                                           VehicleCase{"'+2'", 2}, VehicleCase{"'0'", 1},
                                           VehicleCase{"'5'", 1}, VehicleCase{"'-1'", 1},
                                           VehicleCase{"'65539'", 1}, VehicleCase{"'2x'", 1},
                                           VehicleCase{"'abc'", 1}, VehicleCase{"''", 1}));

TEST_F(ParameterFileTest, NumberingOutOfOrderIsNoticedAndTheAccessGoesOn) {
    Parameters saved;
    saved.VehicleName[1] = Name("zwei");
    saved.VehicleName[3] = Name("vier");
    saved.CurrentVehicle = 3;
    ASSERT_TRUE(SaveParameters(path_, saved, notices_));

    ParameterFile file(notices_);
    ASSERT_TRUE(file.OpenParameterFile(path_));
    std::array<char, 15> name{};
    file.GetParameter(2, "", name); // 2 - 0 is not 1
    EXPECT_EQ(std::string(name.data(), 15), "zwei           ");
    EXPECT_EQ(file.ParameterCounter(), 1);
    file.GetParameter(2, "", name); // 2 - 1 is 1: in order
    std::int16_t vehicle = 0;
    file.GetParameter(5, 1, vehicle); // 5 - 2
    EXPECT_EQ(vehicle, 3);
    file.PutParameter(4, std::string_view("neu")); // 4 - 3 is 1: in order
    file.PutParameter(4, std::string_view("neuer"));
    EXPECT_EQ(file.ParameterCounter(), 5);
    EXPECT_EQ(file.PassError(), 0);
    file.CloseParameterFile();

    const std::string read = "Parameternummerierungsfehler, Read||middle";
    const std::string save = "Parameternummerierungsfehler, Save||middle";
    EXPECT_EQ(notices_.Lines(), (std::vector<std::string>{read, read, save}));
    EXPECT_EQ(Records()[3], "4=neuer               ");
    // Opening again starts the count afresh.
    ASSERT_TRUE(file.OpenParameterFile(path_));
    EXPECT_EQ(file.ParameterCounter(), 0);
}

// Another connection in the middle of writing holds the file: both passes say so and end.
TEST_F(ParameterFileTest, LockedFileIsReportedAndNothingIsSaved) {
    ASSERT_TRUE(SaveParameters(path_, Parameters{}, notices_));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Parameters parameters;
    parameters.VehicleName[0] = Name("neu");
    EXPECT_FALSE(ReadParameters(path_, parameters, notices_));
    EXPECT_FALSE(SaveParameters(path_, parameters, notices_));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(notices_.Lines(), (std::vector<std::string>{AccessLine(5), AccessLine(5)}));
    EXPECT_FALSE(notices_.shown[0].question);
    EXPECT_EQ(Records()[0], "1=" + std::string(20, ' '));
}

TEST_F(ParameterFileTest, FileThatCannotBeMadeOrIsNotOursIsReported) {
    struct {
        const char* name;
        std::string path;
        std::string line;
    } cases[] = {
        {"folder missing", (folder_ / "fehlt" / "Para.dat").string(), AccessLine(2)},
        {"not a parameter file", path_,
         "Die Datei \"Para.dat\" ist keine Datei von Kilometer-Wart oder beschädigt.|(Fehlercode 47)|middle"},
    };
    {
        std::ofstream foreign(path_, std::ios::binary);
        foreign << "Fahrzeug 1;Golf\n";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices_.shown.clear();
        Parameters parameters;
        EXPECT_FALSE(ReadParameters(c.path, parameters, notices_));
        EXPECT_FALSE(SaveParameters(c.path, parameters, notices_));
        EXPECT_EQ(notices_.Lines(), (std::vector<std::string>{c.line, c.line}));
    }
    std::ifstream in(path_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Fahrzeug 1;Golf\n");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "fehlt"));
}

std::string Record(int number, std::string_view text) {
    return std::to_string(number) + "=" + std::string(text) + std::string(20 - text.size(), ' ');
}

// The first line of the notice: the trouble in the user's words.
std::string TroubleLine(Trouble trouble) {
    switch (trouble) {
    case Trouble::HeldFile:
        return "Zugriff auf die Datei \"Para.dat\" verweigert - Fehlercode 5";
    case Trouble::ReadOnlyFolder:
        return "Die Datei \"Para.dat\" oder ihr Ordner ist schreibgeschützt.";
    case Trouble::FullDisk: // a file-size limit stands in for the full disk: a write error
        return "Der Datenträger meldet einen Lese- oder Schreibfehler.";
    }
    return {};
}

class SaveTrouble : public ParameterFileTest, public ::testing::WithParamInterface<Trouble> {};

// The save pass fails: told once, the values in memory stand, the file keeps what it held, and the
// next pass after the trouble saves again.
TEST_P(SaveTrouble, IsToldOnceAndTheProgramGoesOn) {
    Parameters stored;
    stored.VehicleName[0] = Name("Golf");
    stored.CurrentVehicle = 2;
    ASSERT_TRUE(SaveParameters(path_, stored, notices_));
    ParameterKeeper keeper(path_);
    Parameters parameters;
    ASSERT_TRUE(keeper.Read(parameters, notices_));
    parameters.VehicleName[1] = Name("Polo");
    parameters.CurrentVehicle = 3;
    {
        const auto trouble = Cause(GetParam());
        EXPECT_TRUE(keeper.Save(parameters, notices_));
        EXPECT_TRUE(keeper.Save(parameters, notices_));
    }
    ASSERT_EQ(notices_.shown.size(), 1u);
    EXPECT_EQ(notices_.shown[0].a, TroubleLine(GetParam()));
    EXPECT_EQ(notices_.shown[0].b, "Fahrzeugnamen und Fahrzeugwahl gelten nur bis zum Programmende.");
    EXPECT_EQ(Records(), (std::vector<std::string>{Record(1, "Golf"), Record(2, ""), Record(3, ""),
                                                   Record(4, ""), Record(5, "2")}));

    EXPECT_TRUE(keeper.Save(parameters, notices_));
    EXPECT_EQ(Records(), (std::vector<std::string>{Record(1, "Golf"), Record(2, "Polo"), Record(3, ""),
                                                   Record(4, ""), Record(5, "3")}));
    EXPECT_EQ(notices_.shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Parameters, SaveTrouble,
                         ::testing::Values(Trouble::HeldFile, Trouble::ReadOnlyFolder, Trouble::FullDisk));

struct ReadTroubleCase {
    Trouble trouble;
    bool fileThere;
};

class ReadTrouble : public ParameterFileTest, public ::testing::WithParamInterface<ReadTroubleCase> {};

// Para.dat cannot be read or made at the start: the defaults and one notice; nothing is saved in this
// run, so names the file still holds survive it.
TEST_P(ReadTrouble, GivesTheDefaultsAndSavesNothing) {
    Parameters stored;
    stored.VehicleName[0] = Name("Golf");
    stored.CurrentVehicle = 2;
    if (GetParam().fileThere) {
        ASSERT_TRUE(SaveParameters(path_, stored, notices_));
    }
    ParameterKeeper keeper(path_);
    Parameters parameters = stored;
    {
        const auto trouble = Cause(GetParam().trouble);
        EXPECT_TRUE(keeper.Read(parameters, notices_));
    }
    EXPECT_EQ(parameters.VehicleName[0], Name(""));
    EXPECT_EQ(parameters.CurrentVehicle, 1);
    ASSERT_EQ(notices_.shown.size(), 1u);
    EXPECT_EQ(notices_.shown[0].a, TroubleLine(GetParam().trouble));
    EXPECT_EQ(notices_.shown[0].b, "Es gelten die Grundeinstellungen, Änderungen nur bis zum Programmende.");
    EXPECT_FALSE(keeper.Saves());

    parameters.VehicleName[3] = Name("Neu");
    EXPECT_TRUE(keeper.Save(parameters, notices_));
    EXPECT_EQ(notices_.shown.size(), 1u);
    if (GetParam().fileThere) {
        EXPECT_EQ(Records()[0], Record(1, "Golf"));
        EXPECT_EQ(Records()[3], Record(4, ""));
    } else {
        EXPECT_EQ(Records(), std::vector<std::string>{"<not open>"});
    }
}

INSTANTIATE_TEST_SUITE_P(Parameters, ReadTrouble,
                         ::testing::Values(ReadTroubleCase{Trouble::HeldFile, true},
                                           ReadTroubleCase{Trouble::ReadOnlyFolder, false},
                                           ReadTroubleCase{Trouble::FullDisk, false}));

// Only a file that is not ours is refused: saving would write over it.
TEST_F(ParameterFileTest, FileNotOursEndsTheProgram) {
    ParameterKeeper keeper(path_);
    Parameters parameters;
    ASSERT_TRUE(keeper.Read(parameters, notices_));
    ASSERT_TRUE(keeper.Save(parameters, notices_));
    {
        std::ofstream foreign(path_, std::ios::binary | std::ios::trunc);
        foreign << "Fahrzeug 1;Golf\n";
    }
    EXPECT_FALSE(keeper.Save(parameters, notices_));
    EXPECT_FALSE(ParameterKeeper(path_).Read(parameters, notices_));
    const std::string notOurs =
        "Die Datei \"Para.dat\" ist keine Datei von Kilometer-Wart oder beschädigt.|(Fehlercode 47)|middle";
    EXPECT_EQ(notices_.Lines(), (std::vector<std::string>{notOurs, notOurs}));
}

TEST_F(ParameterFileTest, SecondRecordWithTheSameNumberIsRefused) {
    ASSERT_TRUE(SaveParameters(path_, Parameters{}, notices_));
    keyed::KeyedFile file(ParameterLayout());
    ASSERT_EQ(file.Open(path_, keyed::Access::ReadWrite, keyed::Sharing::DenyNone), 0);
    ParameterRecord record{};
    record.NR = 3;
    std::memset(record.INHALT, ' ', sizeof record.INHALT);
    EXPECT_EQ(file.Add(&record), 40);
    record.NR = 6;
    EXPECT_EQ(file.Add(&record), 0);
    file.Close();
    EXPECT_EQ(Records().size(), 6u);
}

} // namespace
} // namespace kw
