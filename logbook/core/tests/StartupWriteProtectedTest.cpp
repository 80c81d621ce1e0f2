// A trip file that may not be written, or lies on a full disk: the program still starts and shows
// the trips, and says in plain words why nothing can be stored.
#include "logbook/core/Dates.h"
#include "logbook/core/tests/StartupFixture.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "runtime/os/tests/Unprivileged.h"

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

} // namespace
} // namespace kw
