#include "logbook/exchange/TripImport.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "logbook/exchange/CsvTripListExport.h"
#include "logbook/journal/JournalVerify.h"
#include "logbook/journal/TripFile.h"
#include "logbook/journal/tests/JournalTestHelpers.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace kw {
namespace {

using test::Trip;

std::vector<std::string> RefusalLines(const TripImportResult& result) {
    std::vector<std::string> lines;
    for (const TripRefusal& refusal : result.refusals) {
        lines.push_back(RefusalLine(refusal));
    }
    return lines;
}

int CountTrips(TripFile& file, std::int16_t vehicle, int year) {
    int count = 0;
    EXPECT_EQ(file.ForEachTripOfYear(vehicle, year, [&count](const TripRecord&) { ++count; }), 0);
    return count;
}

std::string ListCsv(TripFile& file, std::int16_t vehicle, int year) {
    TripList list;
    EXPECT_EQ(FillTripList(file, vehicle, year, list), 0);
    return TripListCsv(list, "\n");
}

TEST(TripImport, ImportedFileListsAsTheYearsList) {
    test::TripFileFolder folder;
    const TripImportResult result = ImportTrips(folder.file, 2,
                                                "\xEF\xBB\xBF"
                                                "Datum;Start-km;End-km;Text1;Text2\r\n"
                                                "07.01.2014;1400;1420;Tankstelle;\r\n"
                                                "02.01.2014;1000;1100;Büro;\"Kunde \"\"Müller\"\"; Köln\"\r\n"
                                                "05.01.2014;1100;1250;\"Messe; Halle 3\";\r\n"
                                                "02.01.2015;1420;1500;Nächstes Jahr;\r\n");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.stored, 4);
    EXPECT_TRUE(result.refusals.empty());
    EXPECT_EQ(ListCsv(folder.file, 2, 2014), "Datum;Start;Ende;Text;privat;Geschäft;Text2\n"
                                             "02.01.2014;1000;1100;Büro;;100;\"Kunde \"\"Müller\"\"; Köln\"\n"
                                             "05.01.2014;1100;1250;\"Messe; Halle 3\";;150;\n"
                                             ";1250;1400;'- privat -;150;;\n"
                                             "07.01.2014;1400;1420;Tankstelle;;20;\n"
                                             "Summe;;;;150;270;\n"
                                             "Anteil;;;;35,71;64,29;\n");
    EXPECT_EQ(CountTrips(folder.file, 1, 2014), 0);
    EXPECT_EQ(CountTrips(folder.file, 2, 2015), 1);
}

TEST(TripImport, Windows1252FileKeepsItsUmlauts) {
    test::TripFileFolder folder;
    const TripImportResult result = ImportTrips(folder.file, 1,
                                                "Datum;Start-km;End-km;Text1;Text2\n"
                                                "02.01.2014;1000;1100;Gr\xFC\xDF"
                                                "e aus M\xFCnchen;\xC4rger \x80\n");
    ASSERT_EQ(result.stored, 1) << result.error;
    EXPECT_EQ(ListCsv(folder.file, 1, 2014), "Datum;Start;Ende;Text;privat;Geschäft;Text2\n"
                                             "02.01.2014;1000;1100;Grüße aus München;;100;Ärger €\n"
                                             "Summe;;;;0;100;\n"
                                             "Anteil;;;;0,00;100,00;\n");
}

// UTF-8 in one line and a lone Windows-1252 byte in another: no reading of the file is right.
TEST(TripImport, FileMixingUtf8AndWindows1252IsRefusedAtItsFirstForeignByte) {
    const std::string header = "Datum;Start-km;End-km;Text1;Text2\r\n";
    struct Case {
        std::string rows;
        std::string error;
    };
    const std::string advice =
        " ist kein UTF-8, andere Zeilen sind aber UTF-8. Bitte die Datei einheitlich als "
        "UTF-8 speichern. Es wurde keine Fahrt gespeichert.";
    const Case cases[] = {
        {"02.01.2014;1000;1100;München;\r\n03.01.2014;1100;1200;Caf\xE9;\r\n",
         "Zeile 3: Das Byte 0xE9" + advice},
        {"02.01.2014;1000;1100;\"Stra\xDF\x65\rNeu\";\n03.01.2014;1100;1200;Café;\n",
         "Zeile 2: Das Byte 0xDF" + advice},
    };
    for (const Case& c : cases) {
        test::TripFileFolder folder;
        const TripImportResult result = ImportTrips(folder.file, 1, header + c.rows);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.stored, 0);
        EXPECT_EQ(CountTrips(folder.file, 1, 2014), 0);
    }
}

TEST(TripImport, RefusesEachBadRowWithItsLineAndStoresTheRest) {
    test::TripFileFolder folder;
    ASSERT_EQ(folder.file.Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "B\xFCro")), 0);
    const std::string rows = "Datum;Start-km;End-km;Text1;Text2\n" // 1
                             "12.01.2014;1100;1150;Kunde;\n"       // 2 stored
                             "12.01.2014;1050;1200;x;\n"           // 3
                             "11.01.2014;1200;1300;x;\n"           // 4 (after row 2)
                             "11.01.2014;900;1000;x;\n"            // 5
                             "09.01.2014;900;1050;x;\n"            // 6
                             "12.01.2014;2000;1000;;\n"            // 7
                             "12.01.2014;2000;2100;   ;\n"         // 8
                             "31.02.2014;2000;2100;x;\n"           // 9
                             "12.01.2014;abc;2100;x;\n"            // 10
                             "12.01.2014;2000;2100;x\n"            // 11
                             "12.01.2014;2000;2100;" +
                             std::string(61, 'x') +
                             ";\n"                                      // 12
                             "12.01.2014;3000;3100;Zwei;\"a\r\nb\"\r\n" // 13 and 14
                             ";;;;\n"                                   // 15 blank
                             "\n"                                       // 16 empty
                             "12.01.2014;3000;3100;Pfeil →;\n"          // 17
                             "09.01.2014;900;1000;Vorher;\n";           // 18 stored
    const TripImportResult result = ImportTrips(folder.file, 1, rows);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.stored, 2);
    const std::string a = " | 10.01.2014 / Start-km: 1000 / End-km: 1100 | Büro";
    EXPECT_EQ(
        RefusalLines(result),
        (std::vector<std::string>{
            "Zeile 3: Km falsch! Es ist bereits eine Fahrt eingetragen, die | den Start-km-Stand 1050 "
            "überschreitet:" +
                a,
            "Zeile 4: Datum falsch! Es ist bereits eine Fahrt eingetragen, die | einen kleineren km-Stand "
            "aber ein späteres Datum hat: | 12.01.2014 / Start-km: 1100 / End-km: 1150 | Kunde",
            "Zeile 5: Datum falsch! Es ist bereits eine Fahrt eingetragen, die | einen größeren km-Stand "
            "aber ein früheres Datum hat:" +
                a,
            "Zeile 6: Km falsch! Es ist bereits eine Fahrt eingetragen, die | den End-km-Stand 1050 "
            "unterschreitet:" +
                a,
            "Zeile 7: Start-km muss kleiner/gleich End-km sein!",
            "Zeile 8: Es müssen alle Felder ausgefüllt werden!",
            "Zeile 9: Feld \"Datum\": \"31.02.2014\" ist kein gültiges Datum (TT.MM.JJJJ).",
            "Zeile 10: Feld \"Start-km\": \"abc\" ist keine ganze Zahl von 1 bis 999999.",
            "Zeile 11: Spalte \"Text2\" fehlt (5 Spalten erwartet, 4 gefunden).",
            "Zeile 12: Feld \"Text1\": Der Text hat 61 Zeichen, erlaubt sind höchstens 60.",
            "Zeile 13: Feld \"Text2\": Zeilenumbrüche und Steuerzeichen sind nicht erlaubt.",
            "Zeile 17: Feld \"Text1\": Das Zeichen \"→\" kann nicht gespeichert werden.",
        }));
    EXPECT_EQ(CountTrips(folder.file, 1, 2014), 3);
}

TEST(TripImport, FileThatIsNoTripFileStoresNothing) {
    struct Case {
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"", "Die Datei ist leer. Es wurde keine Fahrt gespeichert."},
        {"Datum;Start;Ende;Text;privat;Geschäft;Text2\n02.01.2014;1000;1100;Büro;;100;\n",
         "Zeile 1: Die erste Zeile muss die Kopfzeile \"Datum;Start-km;End-km;Text1;Text2\" sein. Es wurde "
         "keine Fahrt gespeichert."},
        {"Datum;Start-km;End-km;Text1;Text2\n02.01.2014;1000;1100;Büro;\n03.01.2014;1100;1200;\"offen;\n",
         "Zeile 3: Ein Anführungszeichen wird bis zum Dateiende nicht geschlossen. Es wurde keine Fahrt "
         "gespeichert."},
    };
    test::TripFileFolder folder;
    for (const Case& c : cases) {
        const TripImportResult result = ImportTrips(folder.file, 1, c.bytes);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.stored, 0);
    }
    const TripImportResult missing = ImportTripsFromFile(folder.file, 1, folder.path() + ".fehlt");
    EXPECT_EQ(missing.error, "Die Datei \"" + folder.path() +
                                 ".fehlt\" kann nicht gelesen werden. Es wurde "
                                 "keine Fahrt gespeichert.");
    EXPECT_EQ(CountTrips(folder.file, 1, 2014), 0);
}

std::string ConsecutiveTrips(int count) {
    std::string csv = "Datum;Start-km;End-km;Text1;Text2\n";
    for (int i = 0; i < count; ++i) {
        csv +=
            "02.01.2014;" + std::to_string(1000 + 10 * i) + ';' + std::to_string(1010 + 10 * i) + ";Fahrt;\n";
    }
    return csv;
}

TEST(TripImport, StoppedImportStoresNothingAndCanRunAgain) {
    test::TripFileFolder folder;
    const std::string csv = ConsecutiveTrips(100);
    const TripImportResult stopped = ImportTrips(folder.file, 1, csv, [](int line) { return line < 60; });
    EXPECT_EQ(stopped.error, "Der Import wurde abgebrochen. Es wurde keine Fahrt gespeichert.");
    EXPECT_EQ(stopped.stored, 0);
    EXPECT_EQ(CountTrips(folder.file, 1, 2014), 0);

    const TripImportResult again = ImportTrips(folder.file, 1, csv);
    EXPECT_EQ(again.stored, 100);
    EXPECT_TRUE(again.refusals.empty());
    EXPECT_EQ(CountTrips(folder.file, 1, 2014), 100);
}

TEST(TripImportDeathTest, ProcessDyingInTheMiddleStoresNothing) {
    test::TripFileFolder folder;
    folder.file.Close();
    const std::string path = folder.path();
    const std::string csv = ConsecutiveTrips(100);
    EXPECT_EXIT(
        {
            TripFile file;
            if (file.Open(path) != 0) {
                std::_Exit(1);
            }
            ImportTrips(file, 1, csv, [](int line) {
                if (line == 60) {
                    std::_Exit(7); // no destructors, no rollback: as a power cut would leave it
                }
                return true;
            });
            std::_Exit(2);
        },
        testing::ExitedWithCode(7), "");
    TripFile file;
    ASSERT_EQ(file.Open(path), 0);
    EXPECT_EQ(CountTrips(file, 1, 2014), 0);
}

// Another writer holds the file (as a second program would through SQLite): the import stores
// nothing, and runs whole once the file is free.
TEST(TripImport, FileHeldByAnotherWriterStoresNothing) {
    const std::string csv = ConsecutiveTrips(3);
    test::TripFileFolder folder;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(folder.path().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const TripImportResult held = ImportTrips(folder.file, 1, csv);
    EXPECT_EQ(held.error,
              "Die Fahrten konnten nicht gespeichert werden: Die Datei \"Kilometerwart.dat\" wird von einem "
              "anderen Programm benutzt (Fehlercode 5). Es wurde keine Fahrt gespeichert.");
    EXPECT_EQ(held.fileError, 5);
    EXPECT_EQ(held.stored, 0);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(CountTrips(folder.file, 1, 2014), 0);
    EXPECT_EQ(ImportTrips(folder.file, 1, csv).stored, 3);
}

TEST(TripImport, SummaryNoticeFitsTheNoticeWindow) {
    const auto refusals = [](std::vector<int> lines) {
        std::vector<TripRefusal> list;
        for (const int line : lines) {
            list.push_back({line, {"Grund " + std::to_string(line), "zweite Zeile"}});
        }
        return list;
    };
    std::vector<int> many;
    for (int line = 2; line < 40; ++line) {
        many.push_back(line * 1000);
    }
    const std::string longPath = "/" + std::string(90, 'x') + "/fahrten.csv";
    struct Case {
        TripImportResult result;
        Notice notice;
    };
    const Case cases[] = {
        {{1, {}, "", 0}, MiddleNotice("CSV-Import: 1 Fahrt gespeichert, 0 Zeilen abgewiesen.")},
        {{0, {{7, {"Feld \"Datum\" ist leer."}}}, "", 0},
         {"CSV-Import: 0 Fahrten gespeichert, 1 Zeile abgewiesen.", "Abgewiesen: Zeile 7",
          "Zeile 7: Feld \"Datum\" ist leer.", ""}},
        {{5, refusals({3, 9, 12}), "", 0},
         {"CSV-Import: 5 Fahrten gespeichert, 3 Zeilen abgewiesen.", "Abgewiesen: Zeilen 3, 9, 12",
          "Zeile 3: Grund 3", "zweite Zeile"}},
        {{5, refusals(many), "", 0},
         {"CSV-Import: 5 Fahrten gespeichert, 38 Zeilen abgewiesen.",
          "Abgewiesen: Zeilen 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, ...",
          "Zeile 2000: Grund 2000", "zweite Zeile"}},
        {{0, {}, "Die Datei ist leer. Es wurde keine Fahrt gespeichert.", 0},
         MiddleNotice("Der CSV-Import ist fehlgeschlagen:",
                      "Die Datei ist leer. Es wurde keine Fahrt gespeichert.")},
        {{0,
          {},
          "Die Datei \"" + longPath + "\" kann nicht gelesen werden. Es wurde keine Fahrt gespeichert.",
          0},
         {"Die Datei", "\"" + longPath + "\"", "kann nicht gelesen werden. Es wurde keine Fahrt gespeichert.",
          ""}},
    };
    for (const Case& c : cases) {
        const Notice notice = ImportSummaryNotice(c.result);
        EXPECT_EQ(std::vector<std::string>({notice.a, notice.b, notice.c, notice.d}),
                  std::vector<std::string>({c.notice.a, c.notice.b, c.notice.c, c.notice.d}));
        EXPECT_EQ(notice.middle, c.notice.middle) << notice.a;
    }
}

TEST(TripImport, WrapsMessagesAtBlanksIntoNoticeLines) {
    const std::string eighty = std::string(39, 'a') + ' ' + std::string(40, 'b');
    const Notice one = WrappedNotice("kurz");
    EXPECT_TRUE(one.middle);
    EXPECT_EQ(one.a, "kurz");
    const Notice two = WrappedNotice(eighty + " Straße");
    EXPECT_TRUE(two.middle);
    EXPECT_EQ(two.a, eighty);
    EXPECT_EQ(two.b, "Straße");
    const Notice three = WrappedNotice(eighty + ' ' + eighty + " Ende");
    EXPECT_FALSE(three.middle);
    EXPECT_EQ(std::vector<std::string>({three.a, three.b, three.c, three.d}),
              std::vector<std::string>({eighty, eighty, "Ende", ""}));
}

TEST(TripImport, AddChecksFieldsThenRules) {
    test::TripFileFolder folder;
    ASSERT_EQ(folder.file.Add(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "B\xFCro")), 0);
    struct Case {
        std::array<std::string_view, 5> fields;
        bool stored;
        std::string refusal;
    };
    const Case cases[] = {
        {{"12.01.2014", "1100", "1150", "Kunde", "Köln"}, true, ""},
        {{"12.01.2014", "1100", "1150", "", ""}, false, "Es müssen alle Felder ausgefüllt werden!"},
        {{"01.01.2100", "1100", "1150", "x", ""},
         false,
         "Feld \"Datum\": 01.01.2100 liegt nicht zwischen 1980 und 2099."},
        {{"09.01.2014", "900", "1050", "x", ""},
         false,
         "Km falsch! Es ist bereits eine Fahrt eingetragen, die | den End-km-Stand 1050 unterschreitet: | "
         "10.01.2014 / Start-km: 1000 / End-km: 1100 | Büro"},
    };
    for (const Case& c : cases) {
        const AddTripResult result = AddTrip(folder.file, 1, c.fields);
        EXPECT_EQ(result.stored, c.stored) << c.refusal;
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_EQ(result.error, "");
    }
    EXPECT_EQ(CountTrips(folder.file, 1, 2014), 2);
}

TEST(TripImport, JoinsNonEmptyNoticeLinesWithoutTrailingBlanks) {
    EXPECT_EQ(JoinNoticeLines({"eins  ", "", "drei", "   "}), "eins | drei");
    EXPECT_EQ(JoinNoticeLines(MiddleNotice("Start-km muss kleiner/gleich End-km sein!")),
              "Start-km muss kleiner/gleich End-km sein!");
    EXPECT_EQ(RefusalLine({12, {"eins", "zwei"}}), "Zeile 12: eins | zwei");
}

} // namespace
} // namespace kw

namespace kw {
namespace {

TEST(TripImportJournal, StoredRowsAreRecordedAsImportedAndAStoppedImportRecordsNothing) {
    test::TripFileFolder folder;
    const std::string csv = "Datum;Start-km;End-km;Text1;Text2\n"
                            "02.01.2014;100;150;Kunde;\n"
                            "03.01.2014;150;220;Lager;Halle 2\n";
    EXPECT_EQ(ImportTrips(folder.file, 1, csv, [](int line) { return line < 3; }).stored, 0);
    EXPECT_EQ(test::JournalKinds(folder.file), std::vector<std::string>{});
    EXPECT_EQ(ImportTrips(folder.file, 1, csv).stored, 2);
    EXPECT_EQ(test::JournalKinds(folder.file), (std::vector<std::string>{"importiert", "importiert"}));
    EXPECT_TRUE(VerifyJournal(folder.file.Journal()).intact);
}

} // namespace
} // namespace kw
