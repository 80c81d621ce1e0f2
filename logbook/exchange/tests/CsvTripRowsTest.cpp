#include "logbook/exchange/CsvTripRows.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/exchange/CsvParser.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

const std::string k61(61, 'x');

std::string Repeated(std::string_view text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

struct RowCase {
    std::string line; // one CSV line, UTF-8
    std::string message;
};

class CsvTripRow : public testing::TestWithParam<RowCase> {};

TEST_P(CsvTripRow, RefusesWithMessageNamingTheField) {
    const CsvDocument document = ParseCsv(GetParam().line);
    ASSERT_EQ(document.records.size(), 1u);
    TripRecord record;
    EXPECT_EQ(TripFromCsvRow(document.records[0], 1, record), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CsvTripRow,
    testing::Values(
        RowCase{"02.01.2014;1000;1100;Büro", "Spalte \"Text2\" fehlt (5 Spalten erwartet, 4 gefunden)."},
        RowCase{"02.01.2014;1000", "Spalte \"End-km\" fehlt (5 Spalten erwartet, 2 gefunden)."},
        RowCase{"02.01.2014;1000;1100;Büro;;", "Zu viele Spalten (5 erwartet, 6 gefunden)."},
        RowCase{" ;1000;1100;Büro;", "Feld \"Datum\" ist leer."},
        RowCase{"31.02.2014;1000;1100;Büro;",
                "Feld \"Datum\": \"31.02.2014\" ist kein gültiges Datum (TT.MM.JJJJ)."},
        RowCase{"2014-01-02;1000;1100;Büro;",
                "Feld \"Datum\": \"2014-01-02\" ist kein gültiges Datum (TT.MM.JJJJ)."},
        RowCase{"1.2.;1000;1100;Büro;", "Feld \"Datum\": \"1.2.\" ist kein gültiges Datum (TT.MM.JJJJ)."},
        RowCase{"31.12.1979;1000;1100;Büro;",
                "Feld \"Datum\": 31.12.1979 liegt nicht zwischen 1980 und 2099."},
        RowCase{"1.1.2100;1000;1100;Büro;", "Feld \"Datum\": 01.01.2100 liegt nicht zwischen 1980 und 2099."},
        RowCase{"02.01.2014;;1100;Büro;", "Feld \"Start-km\" ist leer."},
        RowCase{"02.01.2014;0;1100;Büro;", "Feld \"Start-km\": \"0\" ist keine ganze Zahl von 1 bis 999999."},
        RowCase{"02.01.2014;12,5;1100;Büro;",
                "Feld \"Start-km\": \"12,5\" ist keine ganze Zahl von 1 bis 999999."},
        RowCase{"02.01.2014;-5;1100;Büro;",
                "Feld \"Start-km\": \"-5\" ist keine ganze Zahl von 1 bis 999999."},
        RowCase{"02.01.2014;1.000;1100;Büro;",
                "Feld \"Start-km\": \"1.000\" ist keine ganze Zahl von 1 bis 999999."},
        RowCase{"02.01.2014;1000;1000000;Büro;",
                "Feld \"End-km\": \"1000000\" ist keine ganze Zahl von 1 bis 999999."},
        RowCase{"02.01.2014;1000;99999999999999999999;Büro;",
                "Feld \"End-km\": \"99999999999999999999\" ist keine ganze Zahl von 1 bis 999999."},
        RowCase{"02.01.2014;1000;0000001000000;Büro;",
                "Feld \"End-km\": \"0000001000000\" ist keine ganze Zahl von 1 bis 999999."},
        RowCase{"02.01.2014;" + std::string(59, '7') + "äx;1100;Büro;",
                "Feld \"Start-km\": \"" + std::string(59, '7') +
                    "ä…\" ist keine ganze Zahl von 1 bis 999999."},
        RowCase{std::string(60, '1') + ";1000;1100;Büro;",
                "Feld \"Datum\": \"" + std::string(60, '1') + "\" ist kein gültiges Datum (TT.MM.JJJJ)."},
        RowCase{std::string(61, '1') + ";1000;1100;Büro;",
                "Feld \"Datum\": \"" + std::string(60, '1') + "…\" ist kein gültiges Datum (TT.MM.JJJJ)."},
        RowCase{"02.01.2014;1000;1100;" + k61 + ";",
                "Feld \"Text1\": Der Text hat 61 Zeichen, erlaubt sind höchstens 60."},
        RowCase{"02.01.2014;1000;1100;Büro;" + std::string(58, 'y') + "äöü",
                "Feld \"Text2\": Der Text hat 61 Zeichen, erlaubt sind höchstens 60."},
        RowCase{"02.01.2014;1000;1100;A → B;",
                "Feld \"Text1\": Das Zeichen \"→\" kann nicht gespeichert werden."},
        RowCase{"02.01.2014;1000;1100;Büro;Kunde \xF0\x9F\x9A\x97",
                "Feld \"Text2\": Das Zeichen \"\xF0\x9F\x9A\x97\" kann nicht gespeichert werden."},
        RowCase{"02.01.2014;1000;1100;\"zwei\nZeilen\";",
                "Feld \"Text1\": Zeilenumbrüche und Steuerzeichen sind nicht erlaubt."},
        RowCase{"02.01.2014;1000;1100;Büro;a\tb",
                "Feld \"Text2\": Zeilenumbrüche und Steuerzeichen sind nicht erlaubt."},
        // Control characters of a refused value are shown, not sent to the terminal.
        RowCase{"\x1B[2J\x1B[H;1000;1100;Büro;",
                "Feld \"Datum\": \"\\x1B[2J\\x1B[H\" ist kein gültiges Datum (TT.MM.JJJJ)."},
        RowCase{"02.01.2014;\x9B\x7F;1100;Büro;",
                "Feld \"Start-km\": \"\\x9B\\x7F\" ist keine ganze Zahl von 1 bis 999999."},
        RowCase{"02.01.2014;x" + std::string(60, '\x1B') + ";1100;Büro;",
                "Feld \"Start-km\": \"x" + Repeated("\\x1B", 59) +
                    "…\" ist keine ganze Zahl von 1 bis 999999."},
        RowCase{"02.01.2014;1000;1100;Büro;\xC2\x9B"
                "2J",
                "Feld \"Text2\": Das Zeichen \"\\xC2\\x9B\" kann nicht gespeichert werden."},
        RowCase{"02.01.2014;1000;\"1100\"x;Büro;",
                "Feld \"End-km\": Nach dem schließenden Anführungszeichen steht weiterer Text."}));

TEST(CsvTripRow, FillsTheRecordOfTheVehicle) {
    struct Case {
        std::string line;
        std::uint32_t date;
        std::int32_t start, end;
        std::string text1, text2; // Windows-1252
    };
    const Case cases[] = {
        {"02.01.2014;1000;1100;Büro;Kunde Müller", PackDate(2, 1, 2014), 1000, 1100, "B\xFCro",
         "Kunde M\xFCller"},
        {" 1.1.1980 ; 1 ;999999;  eingerückt   ;", PackDate(1, 1, 1980), 1, 999999,
         "  einger\xFC"
         "ckt",
         ""},
        {"31.12.2099;000123;123;\"Messe; \"\"Halle 3\"\"\";€", PackDate(31, 12, 2099), 123, 123,
         "Messe; \"Halle 3\"", "\x80"},
        {"010226;1000;1100;Büro;", PackDate(1, 2, 2026), 1000, 1100, "B\xFCro", ""},
        {"1.2.26;1000;1100;Büro;", PackDate(1, 2, 2026), 1000, 1100, "B\xFCro", ""},
        // Leading zeros follow one rule whatever their number.
        {"02.01.2014;0000000001;" + std::string(30, '0') + "999999;x;", PackDate(2, 1, 2014), 1, 999999, "x",
         ""},
        // The rules, not the file format, answer a blank first text or a start above the end.
        {"02.01.2014;2000;1000;;", PackDate(2, 1, 2014), 2000, 1000, "", ""},
        {"02.01.2014;1;2;" + std::string(60, 'z') + "   ;", PackDate(2, 1, 2014), 1, 2, std::string(60, 'z'),
         ""},
    };
    for (const Case& c : cases) {
        const CsvDocument document = ParseCsv(c.line);
        ASSERT_EQ(document.records.size(), 1u);
        TripRecord record;
        ASSERT_EQ(TripFromCsvRow(document.records[0], 3, record), "") << c.line;
        EXPECT_EQ(record.AUTONR, 3);
        EXPECT_EQ(record.DATUM, c.date) << c.line;
        EXPECT_EQ(record.STARTKM, c.start) << c.line;
        EXPECT_EQ(record.ENDKM, c.end) << c.line;
        EXPECT_EQ(TrimmedFixed(record.TEXT1), c.text1) << c.line;
        EXPECT_EQ(TrimmedFixed(record.TEXT2), c.text2) << c.line;
        EXPECT_EQ(record.EXTRA[0] | record.EXTRA[99] | record.INTERN[0] | record.INTERN[1], 0);
    }
}

TEST(CsvTripRow, ChecksTheHeaderAndBlankRows) {
    const std::pair<std::string, bool> headers[] = {
        {"Datum;Start-km;End-km;Text1;Text2", true}, {" datum ; START-KM;End-km;text1;Text2 ", true},
        {"Datum;Start-km;End-km;Text1", false},      {"Datum;Start;Ende;Text;privat;Geschäft;Text2", false},
        {"02.01.2014;1000;1100;Büro;", false},
    };
    for (const auto& [line, ok] : headers) {
        const CsvDocument document = ParseCsv(line);
        EXPECT_EQ(CheckTripCsvHeader(document.records.at(0)),
                  ok ? "" : "Die erste Zeile muss die Kopfzeile \"Datum;Start-km;End-km;Text1;Text2\" sein.")
            << line;
    }
    EXPECT_TRUE(IsBlankCsvRow(ParseCsv(" ; ;;;").records.at(0)));
    EXPECT_TRUE(IsBlankCsvRow(ParseCsv("\n").records.at(0)));
    EXPECT_FALSE(IsBlankCsvRow(ParseCsv(";;;x;").records.at(0)));
}

} // namespace
} // namespace kw
