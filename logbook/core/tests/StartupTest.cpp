#include "logbook/core/tests/StartupFixture.h"
#include "runtime/os/FileLock.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kw {
namespace {

namespace fs = std::filesystem;
using testing::kAlreadyRunning;
using testing::kMissingQuestion;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct LocationCase {
    const char* label;
    std::string commandLine;
    const char* appData;  // the hive's "Common AppData", "@" for the temporary folder; nullptr: unset
    bool withoutHome;     // no HOME, so an unset value has no stand-in either
    const char* expected; // data folder, "@" for the temporary folder
};

std::string Expand(const char* text, const std::string& folder) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        out += *p == '@' ? folder : std::string(1, *p);
    }
    return out;
}

class StartupLocation : public testing::StartupFixture, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(StartupLocation, PutsTheDataFilesWhereTheyBelong) {
    const LocationCase& c = GetParam();
    if (c.appData == nullptr) {
        ASSERT_TRUE(os::CreateSystemOs()->DeleteRegistryValue(
            os::RegistryRoot::LocalMachine,
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Common AppData"));
    } else {
        SetAppData(Expand(c.appData, folder.Path()));
    }
    if (c.withoutHome) {
        folder.Environment().Unset("HOME");
    }
    notices.answers = {true};

    const StartupResult result = Start(c.commandLine);

    const std::string expected = Expand(c.expected, folder.Path());
    EXPECT_EQ(result.paths.dataFolder, expected);
    EXPECT_EQ(result.paths.tripFileName, expected + "Kilometerwart.dat");
    EXPECT_EQ(result.paths.parameterFileName, expected + "Para.dat");
    ASSERT_EQ(result.outcome, StartupOutcome::Run);
    EXPECT_TRUE(result.tripFile->IsOpen());
    EXPECT_EQ(notices.Lines(), std::vector<std::string>{kMissingQuestion});
    const std::string folderOnDisk = expected.empty() ? Work() + "/" : expected;
    EXPECT_TRUE(fs::is_regular_file(folderOnDisk + "Kilometerwart.dat")) << folderOnDisk;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupLocation,
    ::testing::Values(
        LocationCase{"registry", "/opt/km/Kilometerwart", "@/appdata", false,
                     "@/appdata/Nordak/Kilometerwart/"},
        LocationCase{"trailing_blanks_trimmed", "/opt/km/Kilometerwart", "@/appdata   ", false,
                     "@/appdata/Nordak/Kilometerwart/"},
        LocationCase{"value_ending_in_separator", "/opt/km/Kilometerwart", "@/appdata/", false,
                     "@/appdata//Nordak/Kilometerwart/"},
        LocationCase{"blank_value_means_working_folder", "/opt/km/Kilometerwart", "   ", false, ""},
        LocationCase{"unset_value_stands_for_xdg_data_home", "/opt/km/Kilometerwart", nullptr, false,
                     "@/home/.local/share/Nordak/Kilometerwart/"},
        LocationCase{"missing_value_means_working_folder", "/opt/km/Kilometerwart", nullptr, true, ""},
        LocationCase{"portable_exe", "\"C:\\Programme\\KM\\KMUSB.EXE\"", "@/appdata", false, ""},
        LocationCase{"portable_lower_case_exe", "c:\\km\\kmusb.exe", "@/appdata", false, ""},
        LocationCase{"portable_posix_name", "\"/media/anna/Mein Stick/KilometerwartUSB\"", "@/appdata", false,
                     ""},
        LocationCase{"usb_first_is_not_portable", "\"C:\\Programme\\KM\\USBKM.EXE\"", "@/appdata", false,
                     "@/appdata/Nordak/Kilometerwart/"}),
    [](const auto& info) { return std::string(info.param.label); });

using Startup = testing::StartupFixture;

TEST_F(Startup, FirstStartCreatesTheTripFileWithoutAskingAndConsumesTheMarker) {
    Touch(DataFolder() + "Start.inf");

    StartupResult first = Start();
    ASSERT_EQ(first.outcome, StartupOutcome::Run);
    EXPECT_TRUE(first.FirstStart);
    EXPECT_TRUE(notices.shown.empty());
    EXPECT_FALSE(fs::exists(DataFolder() + "Start.inf"));
    EXPECT_TRUE(fs::is_regular_file(DataFolder() + "Kilometerwart.dat"));
    EXPECT_TRUE(first.tripFile->IsOpen());
    EXPECT_EQ(first.ChosenYear, 2031);
    EXPECT_EQ(first.ListedYear, 2031);
    first.tripFile->Close();

    const StartupResult second = Start();
    ASSERT_EQ(second.outcome, StartupOutcome::Run);
    EXPECT_FALSE(second.FirstStart);
    EXPECT_TRUE(notices.shown.empty());
}

TEST_F(Startup, MissingTripFileRefusedLeavesNothingBehind) {
    notices.answers = {false};
    const StartupResult result = Start();
    EXPECT_EQ(result.outcome, StartupOutcome::End);
    EXPECT_EQ(result.tripFile, nullptr);
    EXPECT_EQ(notices.Lines(), std::vector<std::string>{kMissingQuestion});
    EXPECT_FALSE(fs::exists(folder.Path() + "/appdata"));
}

TEST_F(Startup, MissingTripFileAcceptedIsCreatedEmptyInTheExistingFolder) {
    fs::create_directories(DataFolder());
    std::ofstream(DataFolder() + "Para.dat") << "bleibt";
    notices.answers = {true};

    const StartupResult result = Start();
    ASSERT_EQ(result.outcome, StartupOutcome::Run);
    EXPECT_FALSE(result.FirstStart);
    EXPECT_EQ(notices.Lines(), std::vector<std::string>{kMissingQuestion});
    int trips = 0;
    result.tripFile->ForEachTripOfYear(1, 2031, [&](const TripRecord&) { ++trips; });
    EXPECT_EQ(trips, 0);
    EXPECT_EQ(FileText(DataFolder() + "Para.dat"), "bleibt");
}

TEST_F(Startup, ForeignTripFileIsReportedWithItsCodeAndLeftAlone) {
    fs::create_directories(DataFolder());
    const std::string foreign =
        "Dies ist kein Fahrtenbuch, sondern eine Einkaufsliste.\n" + std::string(4000, 'x');
    std::ofstream(DataFolder() + "Kilometerwart.dat", std::ios::binary) << foreign;

    const StartupResult result = Start();
    EXPECT_EQ(result.outcome, StartupOutcome::End);
    EXPECT_EQ(result.tripFile, nullptr);
    EXPECT_EQ(notices.Lines(), std::vector<std::string>{"Kilometer-Wart kann die Fahrten nicht öffnen:|Die "
                                                        "Datei \"Kilometerwart.dat\" ist keine Datei von "
                                                        "Kilometer-Wart oder beschädigt|Das Programm wird "
                                                        "beendet.|(Fehlercode 47)|lines|ok"});
    EXPECT_EQ(FileText(DataFolder() + "Kilometerwart.dat"), foreign);
}

TEST_F(Startup, DataFolderThatCannotBeMadeIsReportedAndEnds) {
    Touch(folder.Path() + "/datei");
    SetAppData(folder.Path() + "/datei");
    notices.answers = {true};

    const StartupResult result = Start();
    EXPECT_EQ(result.outcome, StartupOutcome::End);
    ASSERT_EQ(notices.shown.size(), 2u);
    EXPECT_EQ(notices.Lines()[0], kMissingQuestion);
    EXPECT_EQ(notices.Lines()[1], "Die Datei \"Kilometerwart.dat\" kann nicht angelegt werden:|Der "
                                  "Datenordner kann nicht angelegt werden.|Das Programm wird "
                                  "beendet.|(Fehlercode 2)|lines|ok");
}

TEST_F(Startup, UninstallSwitchStopsBeforeTouchingAnyFile) {
    Touch(DataFolder() + "Start.inf");
    const StartupResult result =
        Start("\"/opt/km/Kilometerwart\" /UnInstall Path1=\"/opt/km/\" Path2=\"/d/\"");
    EXPECT_EQ(result.outcome, StartupOutcome::Uninstall);
    EXPECT_EQ(result.commandTail, "/UnInstall Path1=\"/opt/km/\" Path2=\"/d/\"");
    EXPECT_EQ(result.tripFile, nullptr);
    EXPECT_TRUE(fs::exists(DataFolder() + "Start.inf"));
    EXPECT_FALSE(fs::exists(DataFolder() + "Kilometerwart.dat"));
    EXPECT_TRUE(notices.shown.empty());
}

TEST_F(Startup, SwitchInLowerCaseStartsTheLogbook) {
    Touch(DataFolder() + "Start.inf");
    const StartupResult result = Start("/opt/km/Kilometerwart /uninstall");
    EXPECT_EQ(result.outcome, StartupOutcome::Run);
    EXPECT_TRUE(result.FirstStart);
}

TEST_F(Startup, OpenTripFileIsHeldAgainstWritersUntilClosed) {
    Touch(DataFolder() + "Start.inf");
    StartupResult running = Start();
    ASSERT_EQ(running.outcome, StartupOutcome::Run);

    EXPECT_EQ(CanOpenForWriting(running.paths.tripFileName), nullptr);
    running.tripFile->Close();
    const auto handle = CanOpenForWriting(running.paths.tripFileName);
    EXPECT_NE(handle, nullptr);

    // While that handle is held, a start finds the file taken.
    const StartupResult second = Start();
    EXPECT_EQ(second.outcome, StartupOutcome::End);
    EXPECT_EQ(notices.Lines(), std::vector<std::string>{kAlreadyRunning});
}

TEST_F(Startup, CanOpenForWritingTakesAtMost249Characters) {
    const std::string name = folder.Path() + "/" + std::string(248 - folder.Path().size(), 'k');
    ASSERT_EQ(name.size(), 249u);
    Touch(name);
    EXPECT_NE(CanOpenForWriting(name + ".dat"), nullptr);
    EXPECT_EQ(CanOpenForWriting(folder.Path() + "/fehlt.dat"), nullptr);
}

} // namespace
} // namespace kw
