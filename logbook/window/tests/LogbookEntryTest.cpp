#include "logbook/window/tests/LogbookFixture.h"

#include <QCompleter>
#include <QSignalSpy>
#include <QStringListModel>
#include <sqlite3.h>

namespace kw::test {
namespace {

using LogbookEntryTest = LogbookFixture;

TEST_F(LogbookEntryTest, TypedTripIsStoredAndTheFieldsEmptied) {
    Store(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "Büro"));
    WinFahrtenbuch& window = OpenWindow(2014);
    QPushButton* takeOver = Find<QPushButton>("takeOverButton");
    QPushButton* clear = Find<QPushButton>("clearButton");

    Type("dateEdit", QStringLiteral("12.1.2014"));
    EXPECT_EQ(Field("dateEdit")->text(), QStringLiteral("12.01.2014"));
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_FALSE(takeOver->isEnabled());
    Type("startKmEdit", QStringLiteral("1150"));
    Type("endKmEdit", QStringLiteral("1200"));
    EXPECT_FALSE(takeOver->isEnabled());
    Type("text1Edit", QString::fromUtf8("Kunde Müller"));
    Type("text2Edit", QString::fromUtf8("Straße 5"));
    EXPECT_TRUE(takeOver->isEnabled());

    Click("takeOverButton");
    EXPECT_TRUE(Notices().empty());
    for (const char* field : {"dateEdit", "startKmEdit", "endKmEdit", "text1Edit", "text2Edit"}) {
        EXPECT_TRUE(Field(field)->text().isEmpty()) << field;
    }
    EXPECT_FALSE(takeOver->isEnabled());
    EXPECT_FALSE(clear->isEnabled());
    ASSERT_EQ(ListRows(), 3);
    EXPECT_EQ(Cell(1, 4), QStringLiteral("50"));
    EXPECT_EQ(Cell(2, 3), QString::fromUtf8("Kunde Müller"));
    EXPECT_EQ(Find<TripListView>("tripList")->SelectedRow(), 2);
    EXPECT_EQ(Text("sumBusiness"), QStringLiteral("150"));

    const TripList stored = FileList(1, 2014);
    ASSERT_EQ(stored.rows.size(), 3u);
    EXPECT_EQ(TrimmedFixed(stored.rows[2].TEXT2), "Stra\xdf"
                                                  "e 5");
    EXPECT_EQ(window.EntryRecord().AUTONR, 1);
}

// The stored trip stays in sight: the list shows its year and has it selected, also when it is not the
// year's last trip.
TEST_F(LogbookEntryTest, StoredTripIsSelectedInTheYearOfItsDate) {
    Store(Trip(1, PackDate(2, 1, 2013), 500, 600, "Alt"));
    Store(Trip(1, PackDate(5, 1, 2013), 700, 800, "Alt B"));
    Store(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "Neu"));
    const struct {
        const char* date;
        const char* start;
        const char* end;
        int year;     // the list's year afterwards
        int rows;     // its rows
        int selected; // the row of the stored trip
        const char* text;
        const char* hint; // in the emptied start km field: the highest end km
    } cases[] = {{"3.1.2013", "600", "650", 2013, 4, 1, "Zwischen", "1100"},
                 {"20.12.2015", "5000", "5100", 2015, 1, 0, "Nächstes Jahr", "5100"},
                 {"1.1.2014", "950", "990", 2014, 3, 0, "Davor", "5100"}};
    WinFahrtenbuch& window = OpenWindow(2014);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        TypeTrip(QString::fromLatin1(c.date), QString::fromLatin1(c.start), QString::fromLatin1(c.end),
                 QString::fromUtf8(c.text));
        Click("takeOverButton");
        ASSERT_TRUE(Notices().empty());
        EXPECT_EQ(Find<QSpinBox>("yearSpin")->value(), c.year);
        EXPECT_EQ(window.ListedYear(), c.year);
        EXPECT_EQ(ListRows(), c.rows);
        const int selected = Find<TripListView>("tripList")->SelectedRow();
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(Cell(selected, 3), QString::fromUtf8(c.text));
        EXPECT_EQ(Field("startKmEdit")->placeholderText(), QString::fromLatin1(c.hint));
        // The window's own record: a completion list may have left no window active offscreen.
        EXPECT_EQ(ControlNumber(window.focusWidget()), 13);
    }
}

QStringList Offered(QLineEdit* field) {
    return static_cast<QStringListModel*>(field->completer()->model())->stringList();
}

// Recurring trips: the texts stored for the vehicle complete the text fields, the most frequent first,
// and its highest end km is a hint in the empty start km field, never its content.
TEST_F(LogbookEntryTest, StoredTextsCompleteAndTheHighestEndKmIsAHint) {
    Store(Trip(1, PackDate(10, 1, 2013), 800, 900, "Baustelle"));
    Store(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "Büro", "Post"));
    Store(Trip(2, PackDate(10, 1, 2014), 50000, 50100, "Fremdes Auto"));
    OpenWindow(2014);
    EXPECT_EQ(Offered(Field("text1Edit")),
              (QStringList{QString::fromUtf8("Büro"), QStringLiteral("Baustelle")}));
    EXPECT_EQ(Field("startKmEdit")->placeholderText(), QStringLiteral("1100"));
    EXPECT_TRUE(Field("startKmEdit")->text().isEmpty());

    TypeTrip(QStringLiteral("12.1.2014"), QStringLiteral("1100"), QStringLiteral("1150"),
             QStringLiteral("Baustelle"));
    Click("takeOverButton");
    TypeTrip(QStringLiteral("13.1.2014"), QStringLiteral("1150"), QStringLiteral("1170"),
             QStringLiteral("Baustelle"));
    Type("text2Edit", QStringLiteral("Post"));
    Click("takeOverButton");
    ASSERT_TRUE(Notices().empty());
    EXPECT_EQ(Offered(Field("text1Edit")),
              (QStringList{QStringLiteral("Baustelle"), QString::fromUtf8("Büro")}));
    EXPECT_EQ(Offered(Field("text2Edit")), QStringList{QStringLiteral("Post")});
    EXPECT_EQ(Field("startKmEdit")->placeholderText(), QStringLiteral("1170"));
    EXPECT_TRUE(Field("startKmEdit")->text().isEmpty());
    // Left empty, the hint is no start km: the trip lacks a field.
    Type("dateEdit", QStringLiteral("14.1.2014"));
    Type("endKmEdit", QStringLiteral("1200"));
    Type("text1Edit", QStringLiteral("Post"));
    EXPECT_FALSE(Find<QPushButton>("takeOverButton")->isEnabled());

    QCompleter* completer = Field("text1Edit")->completer();
    completer->setCompletionPrefix(QStringLiteral("bau"));
    EXPECT_EQ(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion(), QStringLiteral("Baustelle"));

    Click("vehicleButton2"); // refused: the fields hold data
    Click("clearButton");
    Click("vehicleButton2");
    EXPECT_EQ(Offered(Field("text1Edit")), QStringList{QStringLiteral("Fremdes Auto")});
    EXPECT_EQ(Field("startKmEdit")->placeholderText(), QStringLiteral("50100"));
}

// The texts are offered anew only when the trips or the vehicle change: another year leaves them.
TEST_F(LogbookEntryTest, AnotherYearLeavesTheOfferedTextsAlone) {
    Store(Trip(1, PackDate(10, 1, 2013), 800, 900, "Baustelle"));
    Store(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "Büro"));
    OpenWindow(2014);
    QSignalSpy offered(Field("text1Edit")->completer()->model(), &QAbstractItemModel::modelReset);
    Find<QSpinBox>("yearSpin")->stepDown();
    QCoreApplication::processEvents();
    EXPECT_EQ(offered.count(), 0);
    EXPECT_EQ(Field("startKmEdit")->placeholderText(), QStringLiteral("1100"));

    TypeTrip(QStringLiteral("11.1.2013"), QStringLiteral("900"), QStringLiteral("950"),
             QStringLiteral("Neu"));
    Click("takeOverButton");
    ASSERT_TRUE(Notices().empty());
    EXPECT_EQ(offered.count(), 1);
    EXPECT_TRUE(Offered(Field("text1Edit")).contains(QStringLiteral("Neu")));
}

TEST_F(LogbookEntryTest, RefusedTripKeepsTheFieldsAndNamesTheConflict) {
    Store(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "Büro"));
    OpenWindow(2014);
    TypeTrip(QStringLiteral("12.01.2014"), QStringLiteral("1050"), QStringLiteral("1200"),
             QStringLiteral("Baustelle"));
    Click("takeOverButton");

    ASSERT_EQ(Notices().size(), 1u);
    const QStringList lines = Notices()[0].lines;
    EXPECT_EQ(lines[0], QStringLiteral("Km falsch! Es ist bereits eine Fahrt eingetragen, die"));
    EXPECT_EQ(lines[1], QString::fromUtf8("den Start-km-Stand 1050 überschreitet:"));
    EXPECT_EQ(lines[2], QStringLiteral("10.01.2014 / Start-km: 1000 / End-km: 1100"));
    EXPECT_TRUE(lines[3].startsWith(QString::fromUtf8("Büro ")));
    EXPECT_EQ(Field("startKmEdit")->text(), QStringLiteral("1050"));
    EXPECT_EQ(Field("text1Edit")->text(), QStringLiteral("Baustelle"));
    EXPECT_EQ(ListRows(), 1);
    EXPECT_EQ(FileList(1, 2014).rows.size(), 1u);
}

TEST_F(LogbookEntryTest, DateIsTakenAsTypedAndEmptiedOutsideTheYears) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"31.12.2099", "31.12.2099"}, {"01.01.2100", ""},
                          {"31.12.1979", ""},           {"30.02.2014", ""},
                          {"1.1.1980", "01.01.1980"},   {"1.2.", "01.02.2014"},
                          {"010226", "01.02.2026"},     {"1.2.26", "01.02.2026"},
                          {"01022026", "01.02.2026"},   {"31.02.2026", ""}};
    OpenWindow();
    for (const Case& c : cases) {
        Type("dateEdit", QString::fromLatin1(c.typed));
        EXPECT_EQ(Field("dateEdit")->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(LogbookEntryTest, TextFieldsRefuseWhatTheRecordCannotHold) {
    OpenWindow();
    Type("text1Edit", QString::fromUtf8("Fahrt nach Köln € ok"));
    EXPECT_EQ(Field("text1Edit")->text(), QString::fromUtf8("Fahrt nach Köln € ok"));
    // Neither Ł, ź nor the arrow exists in Windows-1252; the rest of the typing gets through.
    Type("text2Edit", QString::fromUtf8("Łódź → Kraków"));
    EXPECT_EQ(Field("text2Edit")->text(), QString::fromUtf8("ód  Kraków"));
    Type("startKmEdit", QStringLiteral("12a34567"));
    EXPECT_EQ(Field("startKmEdit")->text(), QStringLiteral("123456"));
    Type("text1Edit", QString(70, QLatin1Char('x')));
    EXPECT_EQ(Field("text1Edit")->text().size(), 60);
}

TEST_F(LogbookEntryTest, DoubleClickOnGapRowTakesNothingOut) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    Store(Trip(1, PackDate(7, 1, 2014), 1400, 1420, "Kunde C"));
    WinFahrtenbuch& window = OpenWindow(2014);
    ASSERT_EQ(ListRows(), 3);
    DoubleClickRow(1);
    EXPECT_EQ(ListRows(), 3);
    EXPECT_TRUE(IsEntryEmpty(window.EntryRecord()));
    EXPECT_TRUE(Field("startKmEdit")->text().isEmpty());
    EXPECT_FALSE(Find<QPushButton>("clearButton")->isEnabled());
    EXPECT_EQ(FileList(1, 2014).rows.size(), 3u);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(LogbookEntryTest, TakenOutTripIsDeletedByClearing) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A", "Zweite Zeile"));
    Store(Trip(1, PackDate(7, 1, 2014), 1400, 1420, "Kunde C"));
    OpenWindow(2014);
    DoubleClickRow(0);

    ASSERT_EQ(ListRows(), 1);
    EXPECT_EQ(Cell(0, 3), QStringLiteral("Kunde C"));
    EXPECT_EQ(Field("dateEdit")->text(), QStringLiteral("02.01.2014"));
    EXPECT_EQ(Field("startKmEdit")->text(), QStringLiteral("1000"));
    EXPECT_EQ(Field("endKmEdit")->text(), QStringLiteral("1100"));
    EXPECT_EQ(Field("text1Edit")->text(), QStringLiteral("Kunde A"));
    EXPECT_EQ(Field("text2Edit")->text(), QStringLiteral("Zweite Zeile"));
    EXPECT_TRUE(Find<QPushButton>("takeOverButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("clearButton")->isEnabled());

    // A second row cannot be taken out while the first is in the fields.
    DoubleClickRow(0);
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].lines[1],
              QStringLiteral("Zur Bearbeitung eines Datensatzes müssen die Eingabefelder leer sein."));
    EXPECT_EQ(Notices()[0].lines[2],
              QStringLiteral("Bitte die Eingabefelder entweder löschen oder bestätigen."));
    EXPECT_EQ(ListRows(), 1);

    Click("clearButton");
    EXPECT_TRUE(Field("text1Edit")->text().isEmpty());
    EXPECT_FALSE(Find<QPushButton>("clearButton")->isEnabled());
    const TripList stored = FileList(1, 2014);
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0].STARTKM, 1400);
}

TEST_F(LogbookEntryTest, TakenOutTripChangedAndStoredAgain) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    OpenWindow(2014);
    DoubleClickRow(0);
    Type("endKmEdit", QStringLiteral("1180"));
    Click("takeOverButton");
    EXPECT_TRUE(Notices().empty());
    const TripList stored = FileList(1, 2014);
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0].ENDKM, 1180);
    EXPECT_EQ(Cell(0, 5), QStringLiteral("180"));
}

TEST_F(LogbookEntryTest, EscClearsOnlyWhatThereIsToClear) {
    WinFahrtenbuch& window = OpenWindow();
    QTest::keyClick(Field("dateEdit"), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());

    Type("startKmEdit", QStringLiteral("500"));
    ASSERT_TRUE(Find<QPushButton>("clearButton")->isEnabled());
    for (const char* from : {"startKmEdit", "tripList"}) {
        Type("text2Edit", QStringLiteral("Notiz"));
        QTest::keyClick(Find<QWidget>(from), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(Field("startKmEdit")->text().isEmpty()) << from;
        EXPECT_TRUE(Field("text2Edit")->text().isEmpty()) << from;
        EXPECT_FALSE(Find<QPushButton>("clearButton")->isEnabled()) << from;
        EXPECT_TRUE(window.isVisible()) << from;
    }
    EXPECT_TRUE(Notices().empty());
}

TEST_F(LogbookEntryTest, FailedStoreIsShownAndKeepsTheFields) {
    OpenWindow(2014);
    TypeTrip(QStringLiteral("12.01.2014"), QStringLiteral("100"), QStringLiteral("200"),
             QStringLiteral("Kunde"));
    // Another connection holds the write lock: the checks can read, the add cannot write.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(tripPath_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Click("takeOverButton");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].lines[0], QStringLiteral("Die Fahrt konnte nicht gespeichert werden:"))
        << Notices()[0].lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Field("startKmEdit")->text(), QStringLiteral("100"));
    EXPECT_EQ(Field("text1Edit")->text(), QStringLiteral("Kunde"));
    EXPECT_TRUE(Find<QPushButton>("takeOverButton")->isEnabled());
    EXPECT_EQ(ListRows(), 0);

    Click("takeOverButton");
    EXPECT_EQ(ListRows(), 1);
    EXPECT_TRUE(Field("startKmEdit")->text().isEmpty());
}

} // namespace
} // namespace kw::test
