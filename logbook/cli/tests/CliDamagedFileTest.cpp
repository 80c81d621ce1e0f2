// A trip file damaged in a page that a year's list does not read. verify and every writer check the
// whole file at the open and refuse it; list and pdf, which read a small part of it, check it whole
// after an unclean end (a journal left beside the file), and then refuse it just as well.
#include "logbook/cli/tests/CliFixture.h"
#include "logbook/journal/tests/JournalTestHelpers.h"

namespace kw::cli::test {
namespace {

using Args = std::vector<std::string>;

class DamagedTripFile : public CliProgram {
protected:
    void SetUp() override {
        CliProgram::SetUp();
        kw::test::MakeDamagedTripFile(TripFileName());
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
    const std::string before = kw::test::ReadWholeFile(TripFileName());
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
    EXPECT_TRUE(kw::test::ReadWholeFile(TripFileName()) == before) << "the damaged file was written to";
}

} // namespace
} // namespace kw::cli::test
