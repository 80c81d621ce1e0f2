#include "logbook/cli/tests/CliFixture.h"
#include "logbook/core/Dates.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Parameters.h"
#include "logbook/journal/TripFile.h"
#include "logbook/print/LogbookReport.h"
#include "runtime/os/Os.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace kw::cli {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

using test::CommandOutput;
using test::kProgram;

class AnswerOk final : public NoticePresenter {
public:
    bool Show(const Notice&) override { return true; }
};

int CountTrips(const std::string& tripFile, std::int16_t vehicle, int year) {
    TripFile file;
    EXPECT_EQ(file.OpenForReading(tripFile), 0);
    int count = 0;
    file.ForEachTripOfYear(vehicle, year, [&count](const TripRecord&) { ++count; });
    return count;
}

// The line with its runs of blanks made single blanks, without blanks at either end.
std::string Simplified(const std::string& line) {
    std::istringstream words(line);
    std::string word, simplified;
    while (words >> word) {
        simplified += (simplified.empty() ? "" : " ") + word;
    }
    return simplified;
}

using test::CliProgram;

TEST_F(CliProgram, HelpOnEveryLevelAndWrongArguments) {
    struct Case {
        Args args;
        int exitCode;
        std::string outStart;
        std::string err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Aufruf: kilometerwart-cli [--data-folder ORDNER] BEFEHL", ""},
        {{"list", "--help"}, 0, "Aufruf: kilometerwart-cli list --vehicle N --year JJJJ\n", ""},
        {{"add", "--help"}, 0, "Aufruf: kilometerwart-cli add --vehicle N --date TT.MM.JJJJ", ""},
        {{"import", "--vehicle", "1", "--help"},
         0,
         "Aufruf: kilometerwart-cli import --vehicle N DATEI\n",
         ""},
        {{"pdf", "--help"}, 0, "Aufruf: kilometerwart-cli pdf --vehicle N --year JJJJ AUSGABE.pdf\n", ""},
        {{"vehicles", "--help"}, 0, "Aufruf: kilometerwart-cli vehicles\n", ""},
        {{}, 2, "", "Es fehlt ein Befehl.\nHilfe: kilometerwart-cli --help\n"},
        {{"list", "--vehicle", "9", "--year", "2014"},
         2,
         "",
         "Das Fahrzeug muss 1, 2, 3 oder 4 sein, nicht \"9\".\nHilfe: kilometerwart-cli list --help\n"},
        {{"add", "--vehicle", "1", "--date", "02.01.2014"},
         2,
         "",
         "Die Option \"--start\" fehlt.\nHilfe: kilometerwart-cli add --help\n"},
    };
    for (const Case& c : cases) {
        const test::Outcome outcome = Cli(c.args);
        const std::string name = c.args.empty() ? "(nichts)" : c.args.front();
        EXPECT_EQ(outcome.exitCode, c.exitCode) << name;
        EXPECT_EQ(outcome.out.substr(0, c.outStart.size()), c.outStart) << name;
        EXPECT_EQ(outcome.err, c.err) << name;
    }
    EXPECT_TRUE(fs::is_empty(data_)) << "neither help nor wrong arguments touch the data";
}

TEST_F(CliProgram, ImportedFileListsBackAsTheYearsList) {
    const std::string csv =
        Write("fahrten.csv", "\xEF\xBB\xBF"
                             "Datum;Start-km;End-km;Text1;Text2\r\n"
                             "02.01.2014;1000;1100;Büro;\"Kunde \"\"Müller\"\"; Köln\"\r\n"
                             "05.01.2014;1100;1250;Lager;\r\n"
                             "07.01.2014;1400;1420;Tankstelle;\r\n"
                             "02.01.2015;1500;1600;Nächstes Jahr;\r\n");
    const test::Outcome imported = Cli({"import", "--vehicle", "2", csv});
    EXPECT_EQ(imported.exitCode, 0);
    EXPECT_EQ(imported.out, "4 Fahrten gespeichert, 0 Zeilen abgewiesen.\n");
    EXPECT_EQ(imported.err, "");
    EXPECT_TRUE(fs::exists(TripFileName())) << "a missing trip file is created";

    const test::Outcome listed = Cli({"list", "--vehicle", "2", "--year", "2014"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.out, "Datum;Start;Ende;Text;privat;Geschäft;Text2\n"
                          "02.01.2014;1000;1100;Büro;;100;\"Kunde \"\"Müller\"\"; Köln\"\n"
                          "05.01.2014;1100;1250;Lager;;150;\n"
                          ";1250;1400;'- privat -;150;;\n"
                          "07.01.2014;1400;1420;Tankstelle;;20;\n"
                          "Summe;;;;150;270;\n"
                          "Anteil;;;;35,71;64,29;\n");
    EXPECT_EQ(Cli({"list", "--vehicle", "1", "--year", "2014"}).out,
              "Datum;Start;Ende;Text;privat;Geschäft;Text2\nSumme;;;;0;0;\nAnteil;;;;0,00;0,00;\n");
}

TEST_F(CliProgram, EachRefusedTripIsOneLineOnStandardError) {
    ASSERT_EQ(Cli({"add", "--vehicle", "1", "--date", "10.01.2014", "--start", "1000", "--end", "1100",
                   "--text1", "Büro", "--text2", "Kunde"})
                  .exitCode,
              0);
    const std::string trip = " | 10.01.2014 / Start-km: 1000 / End-km: 1100 | Büro";
    const std::string csv = Write("fahrten.csv", "Datum;Start-km;End-km;Text1;Text2\n"
                                                 "12.01.2014;1100;1150;Kunde;\n"
                                                 "12.01.2014;1050;1200;x;\n"
                                                 "12.01.2014;1200;1300;;\n"
                                                 "12.01.2014;1300;1400;Zu;viele;Spalten\n"
                                                 "09.01.2014;200;1160;Umfasst alle;\n");
    const test::Outcome imported = Cli({"import", "--vehicle", "1", csv});
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_EQ(imported.out, "1 Fahrt gespeichert, 4 Zeilen abgewiesen.\n");
    EXPECT_EQ(imported.err,
              "Zeile 3: Km falsch! Es ist bereits eine Fahrt eingetragen, die | den Start-km-Stand "
              "1050 überschreitet:" +
                  trip +
                  "\n"
                  "Zeile 4: Es müssen alle Felder ausgefüllt werden!\n"
                  "Zeile 5: Zu viele Spalten (5 erwartet, 6 gefunden).\n"
                  "Zeile 6: Km falsch! Es ist bereits eine Fahrt eingetragen, die | den End-km-Stand 1160 "
                  "unterschreitet: | 12.01.2014 / Start-km: 1100 / End-km: 1150 | Kunde\n");

    struct Case {
        Args args;
        int exitCode;
        std::string err;
    };
    const Case adds[] = {
        {{"--date", "09.01.2014", "--start", "900", "--end", "1050", "--text1", "x"},
         1,
         "Km falsch! Es ist bereits eine Fahrt eingetragen, die | den End-km-Stand 1050 unterschreitet:" +
             trip + "\n"},
        {{"--date", "09.01.2014", "--start", "200", "--end", "1200", "--text1", "x"},
         1,
         "Km falsch! Es ist bereits eine Fahrt eingetragen, die | den End-km-Stand 1200 unterschreitet: | "
         "12.01.2014 / Start-km: 1100 / End-km: 1150 | Kunde\n"},
        {{"--date", "20.01.2014", "--start", "2000", "--end", "2100", "--text1", ""},
         1,
         "Es müssen alle Felder ausgefüllt werden!\n"},
        {{"--date", "20.01.2014", "--start", "2100", "--end", "2000", "--text1", "x"},
         1,
         "Start-km muss kleiner/gleich End-km sein!\n"},
        {{"--date", "31.02.2014", "--start", "2000", "--end", "2100", "--text1", "x"},
         1,
         "Feld \"Datum\": \"31.02.2014\" ist kein gültiges Datum (TT.MM.JJJJ).\n"},
        {{"--date", "20.01.2014", "--start", "2000", "--end", "2100", "--text1", "x", "--text2", "Pfeil →"},
         1,
         "Feld \"Text2\": Das Zeichen \"→\" kann nicht gespeichert werden.\n"},
        {{"--date", "\x1B]0;\x1B[2J\a", "--start", "2000", "--end", "2100", "--text1", "x"},
         1,
         "Feld \"Datum\": \"\\x1B]0;\\x1B[2J\\x07\" ist kein gültiges Datum (TT.MM.JJJJ).\n"},
        {{"--date", "20.01.2014", "--start", "2000", "--end", "2100", "--text1", "Straße"}, 0, ""},
    };
    for (const Case& c : adds) {
        Args args = {"add", "--vehicle", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::Outcome added = Cli(args);
        EXPECT_EQ(added.exitCode, c.exitCode) << c.err;
        EXPECT_EQ(added.err, c.err);
        EXPECT_EQ(added.out, "");
    }
    EXPECT_EQ(CountTrips(TripFileName(), 1, 2014), 3);
}

// The test process plays Kilometerwart: it holds the trip file as the logbook window does.
TEST_F(CliProgram, WritingCommandsAreRefusedWhileKilometerwartHoldsTheFile) {
    ASSERT_EQ(TripFile::Create(TripFileName()), 0);
    TripFile logbook;
    ASSERT_EQ(logbook.Open(TripFileName()), 0);
    TripRecord trip;
    ClearRecord(trip);
    trip.AUTONR = 1;
    trip.DATUM = PackDate(10, 1, 2014);
    trip.STARTKM = 1000;
    trip.ENDKM = 1100;
    SetFixed(trip.TEXT1, "B\xFCro");
    ASSERT_EQ(logbook.Add(trip), 0);

    const std::string csv =
        Write("fahrten.csv", "Datum;Start-km;End-km;Text1;Text2\n12.01.2014;1100;1150;K;\n");
    const Args writers[] = {
        {"add", "--vehicle", "1", "--date", "12.01.2014", "--start", "1100", "--end", "1150", "--text1", "K"},
        {"import", "--vehicle", "1", csv},
    };
    for (const Args& args : writers) {
        const test::Outcome refused = Cli(args);
        EXPECT_EQ(refused.exitCode, 2) << args.front();
        EXPECT_EQ(refused.err, "Kilometer-Wart ist bereits gestartet.\n") << args.front();
        EXPECT_EQ(refused.out, "") << args.front();
    }
    // Reading goes on meanwhile.
    const test::Outcome listed = Cli({"list", "--vehicle", "1", "--year", "2014"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, "Datum;Start;Ende;Text;privat;Geschäft;Text2\n"
                          "10.01.2014;1000;1100;Büro;;100;\n"
                          "Summe;;;;0;100;\n"
                          "Anteil;;;;0,00;100,00;\n");
    logbook.Close();
    EXPECT_EQ(CountTrips(TripFileName(), 1, 2014), 1) << "nothing was written";
    EXPECT_EQ(Cli(writers[0]).exitCode, 0) << "stored once the logbook has let go";
}

TEST_F(CliProgram, FilesThatCannotBeReadOrWrittenExitWithTwo) {
    const std::string missing = (folder_ / "fehlt\x1B[2J.csv").string();
    const std::string wrongHeader = Write("liste.csv", "Datum;Start;Ende;Text;privat;Geschäft;Text2\n");
    const std::string noFolder = (folder_ / "fehlt").string() + "/";
    const std::string pdfInNoFolder = noFolder + "fahrtenbuch.pdf";
    struct Case {
        Args args;
        std::string err;
    };
    const Case cases[] = {
        {{"import", "--vehicle", "1", missing},
         "Die Datei \"" + (folder_ / "fehlt\\x1B[2J.csv").string() +
             "\" kann nicht gelesen werden. Es wurde keine Fahrt gespeichert.\n"},
        {{"import", "--vehicle", "1", wrongHeader},
         "Zeile 1: Die erste Zeile muss die Kopfzeile \"Datum;Start-km;End-km;Text1;Text2\" sein. Es wurde "
         "keine Fahrt gespeichert.\n"},
        {{"import", "--vehicle", "1", "/dev/zero"},
         "Zeile 1: Die Zeile ist länger als 4096 Bytes, so lang ist keine Zeile mit Fahrtdaten. Es wurde "
         "keine "
         "Fahrt gespeichert.\n"},
        {{"pdf", "--vehicle", "1", "--year", "2014", pdfInNoFolder},
         "Die Datei \"" + pdfInNoFolder + "\" kann nicht geschrieben werden.\n"},
        {{"--data-folder", noFolder, "list", "--vehicle", "1", "--year", "2014"},
         "Der Datenordner \"" + noFolder + "\" ist nicht vorhanden.\n"},
        {{"--data-folder", noFolder, "add", "--vehicle", "1", "--date", "02.01.2014", "--start", "1", "--end",
          "2", "--text1", "x"},
         "Die Datei \"" + noFolder +
             "Kilometerwart.dat\" kann nicht angelegt werden: Der Ordner ist nicht vorhanden.\n"},
    };
    for (const Case& c : cases) {
        const Args args = c.args;
        const test::Outcome outcome =
            args.front() == "--data-folder" ? test::RunProgram(kProgram, args, folder_.string()) : Cli(args);
        EXPECT_EQ(outcome.exitCode, 2) << c.err;
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_FALSE(fs::exists(noFolder));
    EXPECT_EQ(CountTrips(TripFileName(), 1, 2014), 0);
}

TEST_F(CliProgram, FindsTheDataFolderAsKilometerwartDoes) {
    const Args add = {"add", "--vehicle", "1", "--date",  "02.01.2014", "--start",
                      "1",   "--end",     "2", "--text1", "x"};
    // Through the value "Common AppData" of the registry (the hive file here).
    const fs::path appData = folder_ / "appdata";
    fs::create_directories(appData / "Nordak" / "Kilometerwart");
    ASSERT_TRUE(os::CreateSystemOs()->WriteRegistryValue(
        os::RegistryRoot::LocalMachine,
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Common AppData",
        appData.string()));
    EXPECT_EQ(test::RunProgram(kProgram, add, folder_.string()).exitCode, 0);
    EXPECT_EQ(CountTrips((appData / "Nordak" / "Kilometerwart" / "Kilometerwart.dat").string(), 1, 2014), 1);

    // In portable mode: a program file whose name ends in USB keeps its data where it is started.
    const fs::path portable = folder_ / "stick";
    fs::create_directory(portable);
    fs::create_symlink(kProgram, portable / "kilometerwart-cliUSB");
    const test::Outcome outcome = test::RunProgram((portable / "kilometerwart-cliUSB").string(), add,
                                                   folder_.string(), portable.string());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(CountTrips((portable / "Kilometerwart.dat").string(), 1, 2014), 1);
}

TEST_F(CliProgram, VehiclesAreNumberedAsTheVehicleButtons) {
    EXPECT_EQ(Cli({"vehicles"}).out, "1. Auto\n2. Auto\n3. Auto\n4. Auto\n");
    Parameters parameters;
    SetFixed(parameters.VehicleName[0].data(), 15, "Golf");
    SetFixed(parameters.VehicleName[2].data(), 15, "Kombi M\xFCller");
    AnswerOk notices;
    ASSERT_TRUE(SaveParameters(data_ + "Para.dat", parameters, notices));
    const test::Outcome outcome = Cli({"vehicles"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "1 - Golf\n2. Auto\n3 - Kombi Müller\n4. Auto\n");
    EXPECT_EQ(outcome.err, "");
}

// The PDF holds the pages of the printed logbook: as many, each with its title and column heads, and
// together every row of the list and the totals, in the list's order.
TEST_F(CliProgram, PdfHoldsThePagesOfThePrintedLogbook) {
    ASSERT_NE(CommandOutput("pdftotext -v 2>&1"), "") << "pdftotext (poppler-utils) is needed";
    std::string csv = "Datum;Start-km;End-km;Text1;Text2\n";
    for (int i = 0; i < 80; ++i) {
        const int start = 1000 + 15 * i;
        csv += FormatDate(PackDate(i % 28 + 1, i / 28 + 1, 2014)) + ';' + std::to_string(start) + ';' +
               std::to_string(start + 10) + ";Fahrt Nr. " + std::to_string(i + 1) + ';' +
               (i % 2 == 0 ? "Kunde Müller" : "") + '\n';
    }
    ASSERT_EQ(Cli({"import", "--vehicle", "3", Write("fahrten.csv", csv)}).exitCode, 0);
    Parameters parameters;
    SetFixed(parameters.VehicleName[2].data(), 15, "Golf");
    AnswerOk notices;
    ASSERT_TRUE(SaveParameters(data_ + "Para.dat", parameters, notices));

    const std::string pdf = (folder_ / "Fahrtenbuch 2014.pdf").string();
    const test::Outcome outcome = Cli({"pdf", "--vehicle", "3", "--year", "2014", pdf});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "");

    TripList list;
    {
        TripFile file;
        ASSERT_EQ(file.OpenForReading(TripFileName()), 0);
        ASSERT_EQ(FillTripList(file, 3, 2014, list), 0);
    }
    LogbookReport printed;
    printed.Produce(list, 2014, "Golf           ");
    const std::size_t pages = printed.report().Pages().size();
    ASSERT_GT(pages, 1u);
    EXPECT_NE(CommandOutput("pdfinfo '" + pdf + "'").find("Pages:           " + std::to_string(pages) + "\n"),
              std::string::npos);

    std::vector<std::string> expected;
    for (const TripListRow& row : list.rows) {
        const RowTexts texts = LogbookRowTexts(row);
        std::string line;
        for (const QString& text :
             {texts.date, texts.startKm, texts.endKm, texts.text1, texts.kmPrivate, texts.kmBusiness}) {
            if (!text.trimmed().isEmpty()) {
                line += (line.empty() ? "" : " ") + text.trimmed().toStdString();
            }
        }
        expected.push_back(Simplified(line));
        if (!texts.text2.trimmed().isEmpty()) {
            expected.push_back(texts.text2.trimmed().toStdString());
        }
    }
    expected.push_back(std::to_string(list.SumPrivate) + ' ' + std::to_string(list.SumBusiness));
    expected.push_back(PercentPrivatePrinted(list) + ' ' + PercentBusinessPrinted(list));

    const std::string verified = Cli({"verify"}).out;
    const std::string checkValue = "Prüfwert " + verified.substr(verified.find("Prüfwert ") + 10, 19);
    std::vector<std::string> rows;
    for (std::size_t page = 1; page <= pages; ++page) {
        std::istringstream text(CommandOutput("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                              std::to_string(page) + " '" + pdf + "' -"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) {
            if (!Simplified(line).empty()) {
                lines.push_back(Simplified(line));
            }
        }
        ASSERT_GE(lines.size(), 3u) << "page " << page;
        EXPECT_EQ(lines[0], "Fahrtenbuch 2014 für Golf Seite " + std::to_string(page));
        EXPECT_EQ(lines[1], "Startkm Endkm km priv. Gesch.");
        // The journal's check value, below the rows of every page.
        EXPECT_EQ(lines.back().rfind(checkValue + " · Stand ", 0), 0u) << lines.back();
        rows.insert(rows.end(), lines.begin() + 2, lines.end() - 1);
    }
    EXPECT_EQ(rows, expected);
}

} // namespace
} // namespace kw::cli
