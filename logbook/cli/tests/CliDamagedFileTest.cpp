// A trip file damaged in a page that a year's list does not read. verify and every writer check the
// whole file at the open and refuse it; list and pdf, which read a small part of it, check it whole
// after an unclean end (a journal left beside the file), and then refuse it just as well.
#include "logbook/cli/tests/CliFixture.h"
#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/journal/TripFile.h"
#include "logbook/journal/tests/JournalTestHelpers.h"

#include <iterator>

namespace kw::cli::test {
namespace {

using Args = std::vector<std::string>;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DamagedTripFile : public CliProgram {
protected:
    // 400 trips of vehicle 1 in 2014, then the first page of the index KEYENDKM overwritten.
    void SetUp() override {
        CliProgram::SetUp();
        const std::string path = TripFileName();
        ASSERT_EQ(TripFile::Create(path), 0);
        {
            TripFile file;
            ASSERT_EQ(file.Open(path), 0);
            ASSERT_EQ(file.BeginBatch(), 0);
            for (int i = 0; i < 400; ++i) {
                TripRecord trip;
                ClearRecord(trip);
                trip.AUTONR = 1;
                trip.DATUM = PackDate(1 + i % 28, 1 + i / 40, 2014);
                trip.STARTKM = 1000 + 4 * i;
                trip.ENDKM = trip.STARTKM + 3;
                SetFixed(trip.TEXT1, "Kunde");
                ASSERT_EQ(file.Add(trip), 0);
            }
            ASSERT_EQ(file.CommitBatch(), 0);
        }
        const int root = std::stoi(
            kw::test::QueryText(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'KEYENDKM'"));
        const int pageSize = std::stoi(kw::test::QueryText(path, "PRAGMA page_size"));
        std::string bytes = ReadAll(path);
        bytes.replace(static_cast<std::size_t>(root - 1) * static_cast<std::size_t>(pageSize), 16, 16,
                      '\xFF');
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::string Refusal() const {
        return "Die Datei \"" + TripFileName() +
               "\" ist keine Datei von Kilometer-Wart oder beschädigt (Fehlercode 47).\n";
    }
};

TEST_F(DamagedTripFile, IsRefusedWhereverTheWholeFileIsChecked) {
    const std::string pdf = (folder_ / "a.pdf").string();
    const Args list = {"list", "--vehicle", "1", "--year", "2014"};
    const Args print = {"pdf", "--vehicle", "1", "--year", "2014", pdf};
    const Args add = {"add",  "--vehicle", "1",    "--date",  "01.12.2014", "--start",
                      "9000", "--end",     "9010", "--text1", "Lager"};
    const std::string before = ReadAll(TripFileName());
    for (const Args& args : {Args{"verify"}, add}) {
        const Outcome outcome = Cli(args);
        EXPECT_EQ(outcome.exitCode, 2) << args.front();
        EXPECT_EQ(outcome.err, Refusal()) << args.front();
    }
    // The year's list reads none of the damaged pages.
    const Outcome listed = Cli(list);
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("Kunde"), std::string::npos);

    // A journal beside the file: a writer was cut short, and the reading commands check it whole.
    Write("daten/Kilometerwart.dat-journal", "");
    for (const Args& args : {list, print}) {
        const Outcome outcome = Cli(args);
        EXPECT_EQ(outcome.exitCode, 2) << args.front();
        EXPECT_EQ(outcome.err, Refusal()) << args.front();
    }
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(ReadAll(TripFileName()) == before) << "the damaged file was written to";
}

} // namespace
} // namespace kw::cli::test
