// A trip file that may not be written, or lies on a full disk: the program still starts and shows
// the trips, and says in plain words why nothing can be stored.
#include "logbook/core/Dates.h"
#include "logbook/core/tests/StartupFixture.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "runtime/os/tests/Unprivileged.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace kw {
namespace {

using Startup = testing::StartupFixture;

TEST_F(Startup, WriteProtectedFolderShowsTheTripsAndRefusesToStore) {
    const std::string tripFile = DataFolder() + "Kilometerwart.dat";
    std::filesystem::create_directories(DataFolder());
    {
        TripFile file;
        ASSERT_EQ(TripFile::Create(tripFile), 0);
        ASSERT_EQ(file.Open(tripFile), 0);
        ASSERT_EQ(file.Add(test::Trip(1, PackDate(10, 1, 2031), 1000, 1100, "B\xFCro")), 0);
    }
    kw::testing::OpenPathToEveryone(DataFolder());
    ASSERT_EQ(::chmod(DataFolder().c_str(), 0555), 0);
    ::chmod(Work().c_str(), 0777);

    // The start runs where permissions bind; its exit code tells what it saw.
    const int outcome = kw::testing::RunUnprivileged([this] {
        StartupResult result = Start();
        if (result.outcome != StartupOutcome::Run || notices.shown.size() != 1) {
            return 10;
        }
        const Notice& shown = notices.shown[0];
        if (shown.a != "Die Datei \"Kilometerwart.dat\" oder ihr Ordner ist schreibgeschützt." ||
            shown.b != "Die Fahrten werden angezeigt, gespeichert werden kann nichts," ||
            shown.c != "bis der Schreibschutz aufgehoben ist." || shown.d != "(Fehlercode 19)") {
            return 11;
        }
        int trips = 0;
        result.tripFile->ForEachTripOfYear(1, 2031, [&trips](const TripRecord&) { ++trips; });
        if (trips != 1) {
            return 12;
        }
        return result.tripFile->Add(test::Trip(1, PackDate(11, 1, 2031), 1100, 1200, "x")) == 19 ? 0 : 13;
    });
    EXPECT_EQ(outcome, 0);
    ::chmod(DataFolder().c_str(), 0755);
    EXPECT_EQ(std::vector<std::string>{"Kilometerwart.dat"}, [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(DataFolder())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }());
}

// The start runs in a process of its own whose data folder is a small file system, filled up after
// the trip file was put there: the child of StartupSecondCopy, reporting what its start did.
TEST_F(Startup, FullDiskShowsTheTripsAndSaysNothingCanBeStored) {
    const auto system = os::CreateSystemOs();
    const auto probe = system->StartProcess("/usr/bin/unshare", {"-rm", "true"}, true);
    if (!probe.started || probe.exitCode != 0) {
        GTEST_SKIP() << "no mount namespaces here";
    }
    const std::string tripFile = folder.Path() + "/Kilometerwart.dat";
    {
        TripFile file;
        ASSERT_EQ(TripFile::Create(tripFile), 0);
        ASSERT_EQ(file.Open(tripFile), 0);
        ASSERT_EQ(file.Add(test::Trip(1, PackDate(10, 1, 2031), 1000, 1100, "B\xFCro")), 0);
    }
    std::filesystem::create_directories(DataFolder());
    const std::string report = folder.Path() + "/report.txt";
    kw::testing::ScopedEnvironment environment;
    environment.Set("KW_SECOND_COPY_REPORT", report);
    const std::string script =
        "mount -t tmpfs -o size=256k none \"$1\" && cp \"$2\" \"$1\" && "
        "{ dd if=/dev/zero of=\"$1/fill\" bs=4k 2>/dev/null; true; } && shift 2 && exec \"$@\"";
    const auto run = system->StartProcess("/usr/bin/unshare",
                                          {"-rm", "sh", "-c", script, "sh", DataFolder(), tripFile,
                                           std::filesystem::read_symlink("/proc/self/exe").string(),
                                           "--gtest_filter=StartupChildProcess.ReportsWhatItsStartDid"},
                                          true);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);
    std::ifstream in(report);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text, "Run\nDer Datenträger ist voll.|Die Fahrten werden angezeigt, gespeichert werden kann "
                    "nichts,|bis auf dem Datenträger wieder Platz frei ist.|(Fehlercode 112)|lines|ok\n");
}

} // namespace
} // namespace kw
