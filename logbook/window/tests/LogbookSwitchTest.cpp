#include "logbook/journal/TripJournal.h"
#include "logbook/print/PrintPreview.h"
#include "logbook/window/tests/LogbookFixture.h"
#include "runtime/report/PrinterChoice.h"
#include "runtime/report/tests/ModalAnswer.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <sqlite3.h>

namespace kw::test {
namespace {

class LogbookSwitchTest : public LogbookFixture {
protected:
    void StoreTwoYears() {
        Store(Trip(1, PackDate(3, 3, 2013), 500, 600, "Alt"));
        Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Neu A"));
        Store(Trip(1, PackDate(9, 1, 2014), 1200, 1300, "Neu B"));
        Store(Trip(2, PackDate(4, 1, 2014), 7000, 7070, "Zweiter Wagen"));
    }
    bool Marked(int vehicle) const {
        return Find<QPushButton>(qPrintable(QStringLiteral("vehicleButton%1").arg(vehicle)))->isChecked();
    }
    void ExpectOnlyMarked(int vehicle) const {
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(Marked(n), n == vehicle) << "vehicle " << n;
        }
    }
};

TEST_F(LogbookSwitchTest, VehicleButtonsActAsRadioButtonsAndSaveTheChoice) {
    StoreTwoYears();
    WinFahrtenbuch& window = OpenWindow(2014);
    ASSERT_EQ(ListRows(), 3);

    Click("vehicleButton2");
    EXPECT_EQ(window.CurrentVehicle(), 2);
    ExpectOnlyMarked(2);
    ASSERT_EQ(ListRows(), 1);
    EXPECT_EQ(Cell(0, 3), QStringLiteral("Zweiter Wagen"));
    EXPECT_EQ(window.EntryRecord().AUTONR, 2);
    EXPECT_EQ(SavedParameters().CurrentVehicle, 2);

    Click("vehicleButton4");
    ExpectOnlyMarked(4);
    EXPECT_EQ(ListRows(), 0);
    EXPECT_EQ(SavedParameters().CurrentVehicle, 4);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(LogbookSwitchTest, FilledFieldRefusesChangeOfVehicleOrYear) {
    struct Case {
        const char* what;
        std::function<void(LogbookSwitchTest&)> operate;
    };
    const Case cases[] = {
        {"vehicle 2", [](LogbookSwitchTest& t) { t.Click("vehicleButton2"); }},
        {"year down", [](LogbookSwitchTest& t) { t.Find<QSpinBox>("yearSpin")->stepDown(); }},
        {"year typed", [](LogbookSwitchTest& t) { t.Find<QSpinBox>("yearSpin")->setValue(2020); }},
    };
    StoreTwoYears();
    WinFahrtenbuch& window = OpenWindow(2014);
    Type("startKmEdit", QStringLiteral("1500"));
    for (const Case& c : cases) {
        NoticeTestSeam::Reset();
        NoticeTestSeam::SetNextAnswers({});
        c.operate(*this);
        QCoreApplication::processEvents();
        ASSERT_EQ(Notices().size(), 1u) << c.what;
        EXPECT_EQ(Notices()[0].lines[1],
                  QStringLiteral("Zum Wechsel müssen die Datensatz-Eingabefelder leer sein."))
            << c.what;
        EXPECT_EQ(Notices()[0].lines[2],
                  QStringLiteral("Bitte die Eingabefelder entweder löschen oder bestätigen."))
            << c.what;
        EXPECT_EQ(Find<QSpinBox>("yearSpin")->value(), 2014) << c.what;
        EXPECT_EQ(window.ListedYear(), 2014) << c.what;
        EXPECT_EQ(window.CurrentVehicle(), 1) << c.what;
        ExpectOnlyMarked(1);
        EXPECT_EQ(ListRows(), 3) << c.what;
        EXPECT_EQ(Field("startKmEdit")->text(), QStringLiteral("1500")) << c.what;
    }
}

TEST_F(LogbookSwitchTest, YearSpinFollowsEachStep) {
    StoreTwoYears();
    WinFahrtenbuch& window = OpenWindow(2014);
    QSpinBox* spin = Find<QSpinBox>("yearSpin");
    struct Step {
        bool up;
        int year;
        int rows;
    };
    const Step steps[] = {
        {false, 2013, 1}, {false, 2012, 0}, {true, 2013, 1}, {true, 2014, 3}, {true, 2015, 0}};
    for (const Step& step : steps) {
        step.up ? spin->stepUp() : spin->stepDown();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.ListedYear(), step.year);
        EXPECT_EQ(ListRows(), step.rows) << step.year;
    }
    EXPECT_TRUE(Notices().empty());
}

TEST_F(LogbookSwitchTest, ChosenVehicleButtonNamesTheVehicle) {
    QString nextName;
    int edits = 0;
    companions_.editVehicleName = [&](QWidget*, int vehicle, std::array<char, 15>& name) {
        ++edits;
        EXPECT_EQ(vehicle, 1);
        SetFixedFromUtf8(name.data(), name.size(), nextName.toStdString());
    };
    WinFahrtenbuch& window = OpenWindow(2014);
    struct Case {
        const char* name;
        const char* caption;
    };
    const Case cases[] = {{"Firmenwagen", "&1 - Firmenwagen"},
                          {"  VW Käfer  ", "&1 -   VW Käfer"},
                          {"Gelb & Grün", "&1 - Gelb && Grün"},
                          {"", "&1. Auto"}};
    for (const Case& c : cases) {
        nextName = QString::fromUtf8(c.name);
        Click("vehicleButton1");
        EXPECT_EQ(Find<QPushButton>("vehicleButton1")->text(), QString::fromUtf8(c.caption));
        ExpectOnlyMarked(1);
        EXPECT_EQ(window.CurrentVehicle(), 1);
        const Parameters saved = SavedParameters();
        EXPECT_EQ(std::string(saved.VehicleName[0].data(), 15), [&] {
            std::string cp1252;
            Utf8ToCp1252(c.name, cp1252);
            cp1252.resize(15, ' ');
            return cp1252;
        }()) << c.name;
    }
    EXPECT_EQ(edits, 4);
    EXPECT_EQ(Find<QPushButton>("vehicleButton2")->text(), QStringLiteral("&2. Auto"));
}

TEST_F(LogbookSwitchTest, NameEditorOverTheButtonStoresOnEnterAndKeepsOnEsc) {
    companions_.editVehicleName = DefaultCompanions().editVehicleName;
    parameters_.CurrentVehicle = 2;
    OpenWindow(2014);
    struct Case {
        const char* typed;
        Qt::Key key;
        const char* shownBefore;
        const char* stored;
    };
    const Case cases[] = {{"Kombi", Qt::Key_Return, "", "Kombi"},
                          {"Verworfen", Qt::Key_Escape, "Kombi", "Kombi"},
                          {"Transporter", Qt::Key_Tab, "Kombi", "Transporter"}};
    for (const Case& c : cases) {
        QString shownName;
        // The editor is modal: answer it from inside its own loop.
        QTimer::singleShot(0, [&] {
            auto* field = qobject_cast<QLineEdit*>(
                QApplication::activeModalWidget() != nullptr
                    ? QApplication::activeModalWidget()->findChild<QLineEdit*>(QStringLiteral("name"))
                    : nullptr);
            ASSERT_NE(field, nullptr);
            shownName = field->text();
            field->setText(QString::fromLatin1(c.typed));
            QTest::keyClick(field, c.key);
        });
        Click("vehicleButton2");
        EXPECT_EQ(shownName, QString::fromLatin1(c.shownBefore)) << c.typed;
        EXPECT_EQ(Find<QPushButton>("vehicleButton2")->text(),
                  QStringLiteral("&2 - ") + QString::fromLatin1(c.stored))
            << c.typed;
        std::string padded(c.stored);
        padded.resize(15, ' ');
        EXPECT_EQ(std::string(SavedParameters().VehicleName[1].data(), 15), padded) << c.typed;
        ExpectOnlyMarked(2);
    }
}

TEST_F(LogbookSwitchTest, PrintAndInfoGetTheListedYearVehicleAndDataFolder) {
    StoreTwoYears();
    std::vector<std::string> opened;
    companions_.printLogbook = [&](QWidget* logbook, const TripList& list, int year, std::string_view name,
                                   const JournalPrint& journal) {
        EXPECT_EQ(logbook, window_.get());
        opened.push_back("print " + std::to_string(year) + " " + std::to_string(list.rows.size()) +
                         " rows [" + std::string(name) + "] " + (journal.present ? "journal" : "none"));
    };
    companions_.showInstallInfo = [&](QWidget*, const std::string& folder) {
        opened.push_back("info " + folder);
    };
    SetFixed(parameters_.VehicleName[0].data(), 15, "Kombi");
    OpenWindow(2014);
    Find<QSpinBox>("yearSpin")->stepDown();
    Click("printButton");
    Find<QAction>("infoAction")->trigger();
    EXPECT_EQ(opened, (std::vector<std::string>{"print 2013 1 rows [Kombi          ] journal",
                                                "info " + dir_.path().toStdString() + "/"}));
}

TEST_F(LogbookSwitchTest, FailedPrintIsToldInTheNoticeWindow) {
    if (PrintersInstalled()) {
        GTEST_SKIP() << "with a printer installed the printer choice comes before the preview";
    }
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    companions_.printLogbook = DefaultCompanions().printLogbook;
    OpenWindow(2014);
    // The chosen file lies in a folder that is not there: the print fails.
    const QString path = dir_.filePath(QStringLiteral("fehlt/Fahrtenbuch 2014.pdf"));
    AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    int noticesWhilePreviewOpen = -1;
    AnswerNextModal<PrintPreview>([&](PrintPreview* preview) {
        preview->PrintAllPages();
        noticesWhilePreviewOpen = static_cast<int>(Notices().size());
        preview->reject();
    });
    Click("printButton");
    ASSERT_EQ(noticesWhilePreviewOpen, 1);
    EXPECT_EQ(Notices()[0].lines[1], QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden:"));
    EXPECT_EQ(Notices()[0].lines[2], QStringLiteral("Fahrtenbuch 2014.pdf"));
}

TEST_F(LogbookSwitchTest, HeldParameterFileIsToldOnceAndTheProgramGoesOn) {
    parameters_.VehicleName[0] = {'G', 'o', 'l', 'f', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    Store(Trip(2, PackDate(4, 1, 2014), 7000, 7070, "Zweiter Wagen"));
    WinFahrtenbuch& window = OpenWindow(2014);
    // A backup program in the middle of copying holds Para.dat.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(parameterPath_.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Click("vehicleButton2");
    Click("vehicleButton3");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(programEnds_, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.CurrentVehicle(), 3);
    EXPECT_EQ(Find<QPushButton>("vehicleButton1")->text(), QStringLiteral("&1 - Golf"));
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_TRUE(
        Notices()[0].lines[1].startsWith(QStringLiteral("Zugriff auf die Datei \"Para.dat\" verweigert")));
    EXPECT_EQ(Notices()[0].lines[2],
              QStringLiteral("Fahrzeugnamen und Fahrzeugwahl gelten nur bis zum Programmende."));
    // Free again: the next choice is saved with the name.
    Click("vehicleButton2");
    ASSERT_EQ(ListRows(), 1);
    const Parameters saved = SavedParameters();
    EXPECT_EQ(saved.CurrentVehicle, 2);
    EXPECT_EQ(saved.VehicleName[0], parameters_.VehicleName[0]);
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(LogbookSwitchTest, ForeignParameterFileEndsTheProgramWithoutLosingATakenOutTrip) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    WinFahrtenbuch& window = OpenWindow(2014);
    DoubleClickRow(0);
    ASSERT_EQ(FileList(1, 2014).rows.size(), 0u);
    // Para.dat overwritten by something that is not a parameter file.
    QFile para(QString::fromStdString(parameterPath_));
    ASSERT_TRUE(para.open(QIODevice::WriteOnly | QIODevice::Truncate));
    para.write(QByteArray(4096, 'x'));
    para.close();
    Click("vehicleButton2");
    EXPECT_EQ(programEnds_, 1);
    EXPECT_FALSE(window.isVisible());
    ASSERT_FALSE(Notices().empty());
    EXPECT_EQ(Notices().back().lines[1],
              QStringLiteral("Die Datei \"Para.dat\" ist keine Datei von Kilometer-Wart oder beschädigt."));
    const TripList stored = FileList(1, 2014);
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0].STARTKM, 1000);
    // Back as the take-out's return, so that the next start has nothing to put back a second time.
    std::vector<JournalEntry> open;
    ASSERT_EQ(file_.Journal().OpenTakeOuts(open), 0);
    EXPECT_TRUE(open.empty());
}

} // namespace
} // namespace kw::test
