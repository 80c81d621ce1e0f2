#include "logbook/journal/JournalVerify.h"
#include "logbook/journal/TripJournal.h"
#include "logbook/journal/tests/JournalTestHelpers.h"
#include "logbook/window/tests/LogbookFixture.h"

namespace kw::test {
namespace {

using LogbookJournalTest = LogbookFixture;

std::vector<std::string> Kinds(TripFile& file) {
    std::vector<std::string> kinds;
    file.Journal().ForEach([&](const JournalEntry& entry) {
        kinds.push_back(entry.kind);
        return true;
    });
    return kinds;
}

TEST_F(LogbookJournalTest, TakingOutStoringAgainAndClearingAreRecorded) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    Store(Trip(1, PackDate(7, 1, 2014), 1400, 1420, "Kunde C"));
    OpenWindow(2014);
    DoubleClickRow(0);
    Click("takeOverButton");
    DoubleClickRow(0);
    Type("endKmEdit", QStringLiteral("1120"));
    Click("takeOverButton");
    DoubleClickRow(ListRows() - 1);
    Click("clearButton");

    EXPECT_EQ(Kinds(file_),
              (std::vector<std::string>{"angelegt", "angelegt", "entnommen", "unverändert zurück",
                                        "entnommen", "geändert", "entnommen", "gelöscht"}));
    const JournalVerdict verdict = VerifyJournal(file_.Journal());
    EXPECT_TRUE(verdict.intact) << verdict.message;
    EXPECT_EQ(FileList(1, 2014).rows.size(), 1u);
}

TEST_F(LogbookJournalTest, TripThatCouldNotGoBackAtStartIsInTheFieldsOfItsVehicle) {
    Store(Trip(2, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    std::int64_t takeOut = 0;
    TripRecord out{};
    ASSERT_EQ(file_.DeleteByStartKm(2, 1000, &out, &takeOut), 0);
    takenOut_ = TakenOutTrip{out, takeOut};
    WinFahrtenbuch& window = OpenWindow(2014);

    EXPECT_EQ(window.CurrentVehicle(), 2);
    EXPECT_EQ(Field("startKmEdit")->text(), QStringLiteral("1000"));
    EXPECT_EQ(Field("text1Edit")->text(), QStringLiteral("Kunde A"));
    EXPECT_TRUE(Find<QPushButton>("takeOverButton")->isEnabled());
    Click("takeOverButton");
    EXPECT_EQ(Kinds(file_).back(), "unverändert zurück");
    EXPECT_EQ(FileList(2, 2014).rows.size(), 1u);
    EXPECT_TRUE(VerifyJournal(file_.Journal()).intact);
}

TEST_F(LogbookJournalTest, PrintOfAChangedFileCarriesNoCheckValueAndTheWindowSaysWhy) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    std::vector<JournalPrint> printed;
    companions_.printLogbook = [&](QWidget*, const TripList&, int, std::string_view,
                                   const JournalPrint& journal) { printed.push_back(journal); };
    OpenWindow(2014);
    Click("printButton");
    test::RunSql(tripPath_, "UPDATE FAHRTEN SET TEXT1 = 'Kunde B' WHERE STARTKM = 1000");
    Click("printButton");

    ASSERT_EQ(printed.size(), 2u);
    EXPECT_TRUE(printed[0].covered) << printed[0].verdict;
    EXPECT_FALSE(printed[0].checkValue.empty());
    EXPECT_FALSE(printed[1].covered);
    EXPECT_TRUE(printed[1].checkValue.empty());
    const std::vector<ShownNotice> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    const std::string shown = notices[0].lines.join(QLatin1Char(' ')).simplified().toStdString();
    EXPECT_EQ(shown.rfind("Prüfkette verletzt – dieser Ausdruck ist nicht durch einen Prüfwert gedeckt.", 0),
              0u)
        << shown;
    EXPECT_NE(shown.find("Kunde B"), std::string::npos) << shown;
}

} // namespace
} // namespace kw::test
