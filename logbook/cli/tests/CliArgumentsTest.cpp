#include "logbook/cli/CliArguments.h"

#include <gtest/gtest.h>
#include <ostream>

namespace kw::cli {
namespace {

using Args = std::vector<std::string>;

struct ErrorCase {
    Args args;
    std::string error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << '[';
    for (const std::string& arg : c.args) {
        *os << ' ' << arg;
    }
    *os << " ]";
}

class CliArgumentErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(CliArgumentErrors, NameWhatIsWrong) {
    EXPECT_EQ(ParseArguments(GetParam().args).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliArgumentErrors,
    testing::Values(
        ErrorCase{{}, "Es fehlt ein Befehl."}, ErrorCase{{"--data-folder", "/d"}, "Es fehlt ein Befehl."},
        ErrorCase{{"frobnicate"}, "Unbekannter Befehl \"frobnicate\"."},
        ErrorCase{{std::string(200, 'x')}, "Unbekannter Befehl \"" + std::string(60, 'x') + "…\"."},
        ErrorCase{{"--vehicle", "1", "list"}, "Unbekannte Option \"--vehicle\"."},
        ErrorCase{{"list", "--text1", "x"}, "Unbekannte Option \"--text1\" für \"list\"."},
        ErrorCase{{"list", "--vehicle", "1"}, "Die Option \"--year\" fehlt."},
        ErrorCase{{"list", "--year", "2014", "--vehicle"}, "Die Option \"--vehicle\" verlangt einen Wert."},
        ErrorCase{{"list", "--vehicle", "5", "--year", "2014"},
                  "Das Fahrzeug muss 1, 2, 3 oder 4 sein, nicht \"5\"."},
        ErrorCase{{"list", "--vehicle", "1x", "--year", "2014"},
                  "Das Fahrzeug muss 1, 2, 3 oder 4 sein, nicht \"1x\"."},
        ErrorCase{{"list", "--vehicle", "1", "--year", "1979"},
                  "Das Jahr muss zwischen 1980 und 2999 liegen, nicht \"1979\"."},
        ErrorCase{{"list", "--vehicle", "1", "--vehicle", "2", "--year", "2014"},
                  "Die Option \"--vehicle\" ist mehrfach angegeben."},
        ErrorCase{{"add", "--vehicle", "1", "--date", "02.01.2014", "--start", "1", "--end", "2"},
                  "Die Option \"--text1\" fehlt."},
        ErrorCase{{"import", "--vehicle", "1"}, "Es fehlt DATEI."},
        ErrorCase{{"import", "--vehicle", "1", "a.csv", "b.csv"}, "Überzähliges Argument \"b.csv\"."},
        ErrorCase{{"pdf", "--vehicle", "1", "--year", "2014"}, "Es fehlt AUSGABE.pdf."},
        ErrorCase{{"vehicles", "x"}, "Überzähliges Argument \"x\"."},
        ErrorCase{{"list", "--vehicle", "\x1B[2J\x1B]2;titel\a", "--year", "2014"},
                  "Das Fahrzeug muss 1, 2, 3 oder 4 sein, nicht \"\\x1B[2J\\x1B]2;titel\\x07\"."},
        ErrorCase{{"\x1B[31mrot"}, "Unbekannter Befehl \"\\x1B[31mrot\"."},
        ErrorCase{{"list", "--vehicle", "1", "--year", "2014", "--data-folder="},
                  "Die Option \"--data-folder\" verlangt einen Ordner."}));

TEST(CliArguments, TakesOptionsInEitherFormAndPlace) {
    const ParseResult list =
        ParseArguments({"list", "--vehicle=2", "--year", "2014", "--data-folder", "/daten"});
    ASSERT_EQ(list.error, "");
    EXPECT_EQ(list.arguments.command, Command::List);
    EXPECT_EQ(list.arguments.vehicle, 2);
    EXPECT_EQ(list.arguments.year, 2014);
    EXPECT_EQ(list.arguments.dataFolder, "/daten");

    // An empty first text and a text that looks like an option are values, for the rules to judge.
    const ParseResult add = ParseArguments({"--data-folder=/d", "add", "--vehicle", "4", "--date", "2.1.2014",
                                            "--start", "abc", "--end", "2", "--text1", "", "--text2", "-x-"});
    ASSERT_EQ(add.error, "");
    EXPECT_EQ(add.arguments.command, Command::Add);
    EXPECT_EQ(add.arguments.dataFolder, "/d");
    EXPECT_EQ(add.arguments.vehicle, 4);
    EXPECT_EQ(add.arguments.date, "2.1.2014");
    EXPECT_EQ(add.arguments.start, "abc");
    EXPECT_EQ(add.arguments.end, "2");
    EXPECT_EQ(add.arguments.text1, "");
    EXPECT_EQ(add.arguments.text2, "-x-");

    const ParseResult import = ParseArguments({"import", "--vehicle", "3", "--", "-fahrten.csv"});
    ASSERT_EQ(import.error, "");
    EXPECT_EQ(import.arguments.file, "-fahrten.csv");
    EXPECT_FALSE(import.arguments.dataFolder.has_value());
}

TEST(CliArguments, HelpOnEveryLevelNeedsNoOtherArgument) {
    const std::pair<Args, Command> cases[] = {
        {{"--help"}, Command::None},
        {{"-h"}, Command::None},
        {{"list", "--help"}, Command::List},
        {{"add", "--help"}, Command::Add},
        {{"import", "-h"}, Command::Import},
        {{"pdf", "--help"}, Command::Pdf},
        {{"vehicles", "--help"}, Command::Vehicles},
        {{"--help", "add", "--vehicle", "1"}, Command::Add},
        {{"list", "--vehicle", "9", "--help"}, Command::List},
        {{"frobnicate", "--help"}, Command::None},
    };
    for (const auto& [args, command] : cases) {
        const ParseResult result = ParseArguments(args);
        EXPECT_EQ(result.error, "") << args.front();
        EXPECT_TRUE(result.arguments.help) << args.front();
        EXPECT_EQ(result.arguments.command, command) << args.front();
        const std::string usage = "Aufruf: kilometerwart-cli " + std::string(CommandName(command));
        EXPECT_EQ(HelpText(command).rfind(usage, 0), 0u) << HelpText(command);
        EXPECT_NE(HelpText(command).find("--data-folder"), std::string::npos);
    }
}

} // namespace
} // namespace kw::cli
