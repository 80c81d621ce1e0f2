#include "logbook/cli/tests/CliProcess.h"
#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/journal/TripFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

namespace kw::cli {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using test::CommandOutput;

constexpr char kProgram[] = KW_CLI_PROGRAM;

TripRecord Trip(std::uint32_t date, std::int32_t startKm, std::int32_t endKm, std::string_view text1) {
    TripRecord trip;
    ClearRecord(trip);
    trip.AUTONR = 1;
    trip.DATUM = date;
    trip.STARTKM = startKm;
    trip.ENDKM = endKm;
    SetFixed(trip.TEXT1, text1);
    return trip;
}

class CliJournal : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kw-cli-journal-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        data_ = (folder_ / "daten").string() + "/";
        fs::create_directory(data_);
        ::setenv("KILOMETERWART_HIVE", (folder_ / "hive.txt").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    test::Outcome Cli(Args args) const {
        args.insert(args.begin(), {"--data-folder", data_});
        return test::RunProgram(kProgram, args, folder_.string());
    }
    std::string TripFileName() const { return data_ + "Kilometerwart.dat"; }
    void Add(const char* vehicle, const char* date, const char* start, const char* end, const char* text) {
        ASSERT_EQ(Cli({"add", "--vehicle", vehicle, "--date", date, "--start", start, "--end", end, "--text1",
                       text})
                      .exitCode,
                  0);
    }
    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(TripFileName().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }

    fs::path folder_;
    std::string data_;
};

// "XXXX-XXXX-XXXX-XXXX" of a chain value in the journal's CSV.
std::string CheckValue(const std::string& chain) {
    std::string value;
    for (std::size_t i = 0; i < 16; ++i) {
        value += (i > 0 && i % 4 == 0 ? "-" : "") + std::string(1, static_cast<char>(std::toupper(chain[i])));
    }
    return value;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(CliJournal, VerifyConfirmsTheFileAndItsCheckValuesAndNamesWhatWasChanged) {
    Add("1", "10.01.2014", "1000", "1100", "Büro");
    Add("2", "03.02.2015", "500", "620", "Werkstatt");
    const test::Outcome verified = Cli({"verify"});
    ASSERT_EQ(verified.exitCode, 0) << verified.err;
    const std::vector<std::string> journal = Lines(Cli({"journal"}).out);
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0], "Nr;Zeitpunkt;Art;Bezug;Fahrzeug;Datum;Start-km;End-km;Text1;Text2;Kette");
    const std::string first = CheckValue(journal[1].substr(journal[1].rfind(';') + 1));
    const std::string last = CheckValue(journal[2].substr(journal[2].rfind(';') + 1));
    const std::string day = journal[1].substr(journal[1].find(';') + 1, 10); // yyyy-mm-dd
    EXPECT_EQ(verified.out, "Fahrtenbuch unverändert: 2 Einträge, Prüfwert " + last + ", Protokoll seit " +
                                day.substr(8, 2) + '.' + day.substr(5, 2) + '.' + day.substr(0, 4) + "\n");

    // An earlier printout's check value still belongs to the chain.
    const test::Outcome confirmed = Cli({"verify", "--pruefwert", first});
    EXPECT_EQ(confirmed.exitCode, 0);
    EXPECT_NE(confirmed.out.find("\nPrüfwert " + first + " gehört zu Eintrag 1 vom "), std::string::npos)
        << confirmed.out;
    const test::Outcome foreign = Cli({"verify", "--pruefwert", "0123-4567-89AB-CDEF"});
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_EQ(foreign.err, "Prüfwert 0123-4567-89AB-CDEF gehört nicht zu diesem Fahrtenbuch.\n");

    Sql("UPDATE FAHRTEN SET TEXT1 = 'Urlaub' WHERE AUTONR = 2");
    const test::Outcome changed = Cli({"verify"});
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_EQ(changed.out, "");
    EXPECT_EQ(changed.err,
              "Fahrt weicht vom Änderungsprotokoll ab: Auto 2, 03.02.2015, Start-km 500, End-km 620, "
              "Urlaub steht in der Datei, aber nicht so im Protokoll.\n");
}

TEST_F(CliJournal, JournalIsCsvFilteredByVehicleAndYear) {
    Add("1", "10.01.2014", "1000", "1100", "Büro; Lager");
    Add("1", "10.01.2015", "2000", "2100", "Kunde");
    Add("2", "03.02.2015", "500", "620", "Werkstatt");
    struct Case {
        Args filter;
        std::vector<std::string> numbers;
    };
    for (const Case& c :
         {Case{{}, {"1", "2", "3"}}, Case{{"--vehicle", "1"}, {"1", "2"}},
          Case{{"--year", "2015"}, {"2", "3"}}, Case{{"--vehicle", "2", "--year", "2014"}, {}}}) {
        Args args{"journal"};
        args.insert(args.end(), c.filter.begin(), c.filter.end());
        const test::Outcome outcome = Cli(args);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        const std::vector<std::string> lines = Lines(outcome.out);
        std::vector<std::string> numbers;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            numbers.push_back(lines[i].substr(0, lines[i].find(';')));
        }
        EXPECT_EQ(numbers, c.numbers) << outcome.out;
    }
    const std::string first = Lines(Cli({"journal"}).out)[1];
    EXPECT_NE(first.find(";angelegt;;1;10.01.2014;1000;1100;\"Büro; Lager\";;"), std::string::npos) << first;
}

TEST_F(CliJournal, PrintedLogbookEndsWithTheChangesOfTheYear) {
    {
        ASSERT_EQ(TripFile::Create(TripFileName()), 0);
        TripFile file;
        ASSERT_EQ(file.Open(TripFileName()), 0);
        ASSERT_EQ(file.Add(Trip(PackDate(2, 1, 2014), 1000, 1100, "Kunde A")), 0);
        ASSERT_EQ(file.Add(Trip(PackDate(5, 1, 2014), 1200, 1250, "Kunde B")), 0);
        TripRecord out{};
        std::int64_t takeOut = 0;
        ASSERT_EQ(file.DeleteByStartKm(1, 1000, &out, &takeOut), 0);
        out.ENDKM = 1120;
        ASSERT_EQ(file.PutBack(out, takeOut), 0);
        ASSERT_EQ(file.DeleteByStartKm(1, 1200, &out, &takeOut), 0);
        ASSERT_EQ(file.Discard(takeOut), 0);
    }
    const std::string pdf = (folder_ / "2014.pdf").string();
    const test::Outcome outcome = Cli({"pdf", "--vehicle", "1", "--year", "2014", pdf});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(CommandOutput("pdfinfo '" + pdf + "'").find("Pages:           2\n"), std::string::npos);
    const std::string protocol = CommandOutput("pdftotext -layout -f 2 -l 2 '" + pdf + "' -");
    for (const char* text :
         {"Fahrtenbuch 2014 für", "Seite", "Änderungsprotokoll", "geändert",
          "vorher: 02.01.2014, 1000 - 1100 km, Kunde A", "nachher: 02.01.2014, 1000 - 1120 km, Kunde A",
          "gelöscht", "vorher: 05.01.2014, 1200 - 1250 km, Kunde B", "Prüfwert "}) {
        EXPECT_NE(protocol.find(text), std::string::npos) << text << " in\n" << protocol;
    }
    EXPECT_EQ(protocol.find("Startkm"), std::string::npos);
    EXPECT_EQ(CommandOutput("pdftotext -f 1 -l 1 '" + pdf + "' -").find("Änderungsprotokoll"),
              std::string::npos);
}

TEST_F(CliJournal, PdfOfAChangedFileWarnsInPlaceOfTheCheckValueAndSaysWhy) {
    Add("1", "10.01.2014", "1000", "1100", "Büro");
    Add("1", "12.01.2014", "1150", "1300", "Kunde");
    const std::string pdf = (folder_ / "2014.pdf").string();
    ASSERT_EQ(Cli({"pdf", "--vehicle", "1", "--year", "2014", pdf}).exitCode, 0);
    EXPECT_NE(CommandOutput("pdftotext '" + pdf + "' -").find("Prüfwert "), std::string::npos);

    Sql("UPDATE FAHRTEN SET ENDKM = 1120 WHERE STARTKM = 1000");
    const test::Outcome outcome = Cli({"pdf", "--vehicle", "1", "--year", "2014", pdf});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "Prüfkette verletzt – dieser Ausdruck ist nicht durch einen Prüfwert gedeckt. "
                           "Fahrt weicht vom Änderungsprotokoll ab: Auto 1, 10.01.2014, Start-km 1000, "
                           "End-km 1120, Büro steht in der Datei, aber nicht so im Protokoll.\n");
    const std::string text = CommandOutput("pdftotext '" + pdf + "' -");
    EXPECT_NE(text.find("Prüfkette verletzt – dieser Ausdruck ist nicht durch einen Prüfwert gedeckt"),
              std::string::npos)
        << text;
    // The warning itself says "Prüfwert gedeckt"; a check value would follow "Prüfwert " with its digits.
    for (std::size_t at = text.find("Prüfwert "); at != std::string::npos;
         at = text.find("Prüfwert ", at + 1)) {
        EXPECT_EQ(text.compare(at, sizeof "Prüfwert gedeckt" - 1, "Prüfwert gedeckt"), 0) << text;
    }
}

// The recipe of docs/file-format.md, run as a reader of that page would run it.
TEST_F(CliJournal, DocumentedShellRecipeRecomputesTheChain) {
    Add("1", "10.01.2014", "1000", "1100", "Büro | Lager");
    Add("2", "03.02.2015", "500", "620", "Werkstatt");
    std::ifstream page(std::string(KW_DOCS_DIR) + "/file-format.md");
    const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    const std::size_t start = text.find("```sh\nsqlite3 ");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = text.find("\n```", start + 6);
    const std::string recipe = text.substr(start + 6, end - start - 6);
    const auto run = [&] { return CommandOutput("cd '" + data_ + "' && " + recipe); };

    const std::string verified = Cli({"verify"}).out;
    const std::string value = verified.substr(verified.find("Prüfwert ") + sizeof "Prüfwert " - 1, 19);
    const std::string checked = run();
    ASSERT_EQ(checked.rfind("Prüfwert: ", 0), 0u) << checked;
    EXPECT_EQ(CheckValue(checked.substr(sizeof "Prüfwert: " - 1)), value) << checked;

    Sql("UPDATE PROTOKOLL SET TEXT1 = 'Urlaub' WHERE LFDNR = 1");
    EXPECT_NE(run().find("Eintrag 1 passt nicht zur Kette\n"), std::string::npos);
}

} // namespace
} // namespace kw::cli
