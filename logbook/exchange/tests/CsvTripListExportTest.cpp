#include "logbook/exchange/CsvTripListExport.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/tests/TripTestHelpers.h"
#include "logbook/exchange/CsvFile.h"
#include "logbook/exchange/CsvParser.h"
#include "logbook/exchange/CsvTripRows.h"
#include "logbook/exchange/CsvWriter.h"
#include "logbook/exchange/TripImport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace kw {
namespace {

using test::Trip;

TripList ListOf(const std::vector<TripRecord>& trips) {
    TripList list;
    TripListBuilder builder(list);
    for (const TripRecord& trip : trips) {
        builder.Add(trip);
    }
    builder.Finish();
    return list;
}

TEST(CsvTripListExport, WritesRowsGapsSumsAndShares) {
    const TripList list = ListOf({
        Trip(1, PackDate(2, 1, 2014), 1000, 1100, "B\xFCro", "Kunde M\xFCller"),
        Trip(1, PackDate(5, 1, 2014), 1100, 1250, "Messe; Halle \"3\""),
        Trip(1, PackDate(7, 1, 2014), 1400, 1420,
             "Stra\xDF"
             "e   "),
        Trip(1, PackDate(7, 1, 2014), 1420, 1420, "Tanken"),
    });
    EXPECT_EQ(TripListCsv(list, "\n"), "Datum;Start;Ende;Text;privat;Geschäft;Text2\n"
                                       "02.01.2014;1000;1100;Büro;;100;Kunde Müller\n"
                                       "05.01.2014;1100;1250;\"Messe; Halle \"\"3\"\"\";;150;\n"
                                       ";1250;1400;'- privat -;150;;\n"
                                       "07.01.2014;1400;1420;Straße;;20;\n"
                                       "07.01.2014;1420;1420;Tanken;;;\n"
                                       "Summe;;;;150;270;\n"
                                       "Anteil;;;;35,71;64,29;\n");
}

// Texts that a spreadsheet would take for formulas are exported as text; an import file made of the
// export's columns reads every text back as it was stored, also one that really begins with an
// apostrophe.
TEST(CsvTripListExport, FormulaLikeTextsAreExportedAsTextAndImportBackUnchanged) {
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"=HYPERLINK(\"http://x.example\";\"Klick\")", "+49 171 555"},
        {"-5 km Umweg", "@Kunde"},
        {"'Zitat' des Kunden", "'=schon gesch\xFCtzt"},
        {"''-zwei", "B\xFCro"},
    };
    test::TripFileFolder from;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto km = static_cast<std::int32_t>(1000 + 10 * i);
        ASSERT_EQ(from.file.Add(Trip(1, PackDate(2, 1, 2014), km, km + 10, texts[i].first, texts[i].second)),
                  0);
    }
    TripList list;
    ASSERT_EQ(FillTripList(from.file, 1, 2014, list), 0);
    const std::string exported = TripListCsv(list, "\n");
    EXPECT_EQ(
        exported,
        "Datum;Start;Ende;Text;privat;Geschäft;Text2\n"
        "02.01.2014;1000;1010;\"'=HYPERLINK(\"\"http://x.example\"\";\"\"Klick\"\")\";;10;'+49 171 555\n"
        "02.01.2014;1010;1020;'-5 km Umweg;;10;'@Kunde\n"
        "02.01.2014;1020;1030;'Zitat' des Kunden;;10;''=schon geschützt\n"
        "02.01.2014;1030;1040;'''-zwei;;10;Büro\n"
        "Summe;;;;0;40;\n"
        "Anteil;;;;0,00;100,00;\n");

    std::string import = std::string(kTripCsvHeader) + "\n";
    const CsvDocument document = ParseCsv(exported);
    for (std::size_t i = 1; i + 2 < document.records.size(); ++i) {
        const std::vector<std::string>& f = document.records[i].fields;
        AppendCsvLine(import, {f[0], f[1], f[2], f[3], f[6]}, "\n");
    }
    test::TripFileFolder to;
    const TripImportResult result = ImportTrips(to.file, 1, import);
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(result.refusals.empty());
    std::vector<std::pair<std::string, std::string>> imported;
    to.file.ForEachTripOfYear(1, 2014, [&imported](const TripRecord& trip) {
        imported.emplace_back(TrimmedFixed(trip.TEXT1), TrimmedFixed(trip.TEXT2));
    });
    EXPECT_EQ(imported, texts);
}

TEST(CsvTripListExport, EmptyYearHasZeroSumsAndShares) {
    EXPECT_EQ(TripListCsv(ListOf({}), "\r\n"), "Datum;Start;Ende;Text;privat;Geschäft;Text2\r\n"
                                               "Summe;;;;0;0;\r\n"
                                               "Anteil;;;;0,00;0,00;\r\n");
}

class CsvFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kw-csv-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(CsvFileTest, FileStartsWithBomAndReplacesTheOldContentWhole) {
    const std::string path = Path("Fahrten.csv");
    ASSERT_EQ(WriteCsvFile(path, "alt"), "");
    ASSERT_EQ(WriteTripListCsvFile(path, ListOf({Trip(1, PackDate(2, 1, 2014), 1000, 1100, "B\xFCro")})), "");
    std::string bytes;
    ASSERT_EQ(ReadCsvFile(path, bytes), "");
    EXPECT_EQ(bytes, "\xEF\xBB\xBF"
                     "Datum;Start;Ende;Text;privat;Geschäft;Text2\r\n"
                     "02.01.2014;1000;1100;Büro;;100;\r\n"
                     "Summe;;;;0;100;\r\n"
                     "Anteil;;;;0,00;100,00;\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1) << "no part file left";
}

TEST_F(CsvFileTest, UnreadableOrUnwritablePathsGetAGermanMessage) {
    const std::string missing = Path("fehlt.csv");
    const std::string inMissingFolder = Path("fehlt/liste.csv");
    std::string bytes;
    EXPECT_EQ(ReadCsvFile(missing, bytes), "Die Datei \"" + missing + "\" kann nicht gelesen werden.");
    EXPECT_EQ(ReadCsvFile(folder_.string(), bytes),
              "Die Datei \"" + folder_.string() + "\" kann nicht gelesen werden.");
    EXPECT_EQ(WriteCsvFile(inMissingFolder, "x"),
              "Die Datei \"" + inMissingFolder + "\" kann nicht geschrieben werden.");
    // A folder in the way: the new content cannot replace it, and nothing is left beside it.
    const std::string folderInTheWay = Path("ordner.csv");
    std::filesystem::create_directory(folderInTheWay);
    EXPECT_EQ(WriteCsvFile(folderInTheWay, "x"),
              "Die Datei \"" + folderInTheWay + "\" kann nicht geschrieben werden.");
    EXPECT_TRUE(std::filesystem::is_directory(folderInTheWay));
    EXPECT_FALSE(std::filesystem::exists(folderInTheWay + ".part"));
}

} // namespace
} // namespace kw
