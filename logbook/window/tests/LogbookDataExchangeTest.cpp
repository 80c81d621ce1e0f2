#include "logbook/window/tests/LogbookFixture.h"
#include "runtime/os/tests/FileSizeLimit.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>
#include <fstream>
#include <iterator>

namespace kw::test {
namespace {

std::vector<std::string> Lines(const ShownNotice& notice) {
    std::vector<std::string> lines;
    for (const QString& line : notice.lines) {
        lines.push_back(line.toStdString());
    }
    return lines;
}

class LogbookDataExchangeTest : public LogbookFixture {
protected:
    // The file dialog answers with `answer` and notes what it was asked.
    void AnswerFileDialog(std::string answer) {
        companions_.chooseFile = [this, answer](QWidget*, bool save, const std::string& title,
                                                const std::string& start, const std::string&) {
            asked_.push_back(title + (save ? " > " : " < ") + start);
            return answer;
        };
    }
    static std::string InHome(const char* name) {
        return QDir::home().filePath(QString::fromUtf8(name)).toStdString();
    }
    void Trigger(const char* action) {
        Find<QAction>(action)->trigger();
        QCoreApplication::processEvents();
    }
    std::string Path(const char* name) const {
        return dir_.filePath(QString::fromLatin1(name)).toStdString();
    }
    // Whole, whatever the file: a PDF need not keep to the bounds of an import.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in.good()) << path;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> asked_;
};

TEST_F(LogbookDataExchangeTest, MenuOffersTheExchangeBeforeBeenden) {
    OpenWindow();
    QStringList texts;
    for (const QAction* action : Find<QMenu>("programMenu")->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Drucken…"), QStringLiteral("Als &PDF speichern…"),
                                  QStringLiteral("&CSV exportieren…"), QStringLiteral("CSV &importieren…"),
                                  QStringLiteral("---"), QStringLiteral("&Beenden")}));
}

TEST_F(LogbookDataExchangeTest, ExportWritesTheListedYearOfTheChosenVehicle) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Büro", "Kunde; \"Süd\""));
    Store(Trip(1, PackDate(5, 1, 2014), 1300, 1350, "Lager"));
    Store(Trip(1, PackDate(5, 1, 2015), 1350, 1400, "Nächstes Jahr"));
    Store(Trip(2, PackDate(5, 1, 2014), 9000, 9100, "Anderer Wagen"));
    const std::string path = Path("liste.csv");
    AnswerFileDialog(path);
    OpenWindow(2014);
    Trigger("exportCsvAction");
    EXPECT_EQ(asked_, (std::vector<std::string>{"CSV exportieren > " + InHome("Fahrtenbuch 2014.csv")}));
    EXPECT_EQ(Read(path), "\xEF\xBB\xBF"
                          "Datum;Start;Ende;Text;privat;Geschäft;Text2\r\n"
                          "02.01.2014;1000;1100;Büro;;100;\"Kunde; \"\"Süd\"\"\"\r\n"
                          ";1100;1300;'- privat -;200;;\r\n"
                          "05.01.2014;1300;1350;Lager;;50;\r\n"
                          "Summe;;;;200;150;\r\n"
                          "Anteil;;;;57,14;42,86;\r\n");
    EXPECT_TRUE(Notices().empty());
}

TEST_F(LogbookDataExchangeTest, ImportStoresForTheChosenVehicleRebuildsTheListAndCounts) {
    Store(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "Büro"));
    const std::string path = Path("fahrten.csv");
    std::ofstream(path, std::ios::binary) << "Datum;Start-km;End-km;Text1;Text2\r\n"
                                             "12.01.2014;1100;1150;Kunde;\r\n"
                                             "12.01.2014;1050;1200;Doppelt;\r\n"
                                             "14.01.2014;1200;1260;Lager;\r\n"
                                             "31.02.2014;1300;1310;Falsch;\r\n";
    AnswerFileDialog(path);
    std::vector<std::string> shown;
    companions_.showImportResult = [&](QWidget*, const std::string& summary,
                                       const std::vector<std::string>& refusals) {
        shown.push_back(summary);
        shown.insert(shown.end(), refusals.begin(), refusals.end());
    };
    WinFahrtenbuch& window = OpenWindow(2014);
    ASSERT_EQ(ListRows(), 1);
    Trigger("importCsvAction");
    EXPECT_EQ(asked_,
              (std::vector<std::string>{"CSV importieren für 1. Auto < " + QDir::homePath().toStdString()}));
    EXPECT_TRUE(Notices().empty());
    // Every refused row with its reason, as the command line writes them.
    EXPECT_EQ(shown,
              (std::vector<std::string>{
                  "CSV-Import: 2 Fahrten gespeichert, 2 Zeilen abgewiesen.",
                  "Zeile 3: Km falsch! Es ist bereits eine Fahrt eingetragen, die | den Start-km-Stand 1050 "
                  "überschreitet: | 10.01.2014 / Start-km: 1000 / End-km: 1100 | Büro",
                  "Zeile 5: Feld \"Datum\": \"31.02.2014\" ist kein gültiges Datum (TT.MM.JJJJ)."}));
    EXPECT_EQ(ListRows(), 4);
    EXPECT_EQ(Cell(3, 3), QStringLiteral("Lager"));
    EXPECT_EQ(window.List().SumBusiness, 100 + 50 + 60);
    EXPECT_EQ(FileList(1, 2014).rows.size(), 4u);
}

// A device never ends: the import reads no further than a logbook can reach and says why it stopped.
TEST_F(LogbookDataExchangeTest, ImportFromADeviceStopsAtTheBounds) {
    AnswerFileDialog("/dev/zero");
    OpenWindow(2014);
    Trigger("importCsvAction");
    ASSERT_EQ(Notices().size(), 1u);
    std::string shown;
    for (const std::string& line : Lines(Notices()[0])) {
        shown += (shown.empty() || line.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(shown,
              "Zeile 1: Die Zeile ist länger als 4096 Bytes, so lang ist keine Zeile mit Fahrtdaten. Es "
              "wurde keine Fahrt gespeichert.");
    EXPECT_EQ(ListRows(), 0);
}

// A long import lets the window's events through and shows its progress; stopped there, it stores
// nothing.
TEST_F(LogbookDataExchangeTest, LongImportShowsProgressAndCanBeStopped) {
    const std::string path = Path("viele.csv");
    {
        std::ofstream csv(path, std::ios::binary);
        csv << "Datum;Start-km;End-km;Text1;Text2\n";
        for (int i = 0; i < 30000; ++i) {
            csv << "02.01.2014;" << 10 + 10 * i << ';' << 20 + 10 * i << ";Fahrt;\n";
        }
    }
    AnswerFileDialog(path);
    WinFahrtenbuch& window = OpenWindow(2014);
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "whole");
        const std::size_t noticesBefore = Notices().size();
        bool progressSeen = false;
        // Runs only if the import lets events through, which it does from its first row on.
        QTimer::singleShot(0, [&] {
            auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("importProgress"));
            progressSeen = progress != nullptr;
            if (progress != nullptr && stop) {
                progress->cancel();
            }
        });
        Trigger("importCsvAction");
        EXPECT_TRUE(progressSeen);
        ASSERT_EQ(Notices().size(), noticesBefore + 1);
        EXPECT_EQ(Lines(Notices().back())[1],
                  stop ? "CSV-Import abgebrochen: es wurde keine Fahrt gespeichert."
                       : "CSV-Import: 30000 Fahrten gespeichert, 0 Zeilen abgewiesen.");
        EXPECT_EQ(FileList(1, 2014).rows.size(), stop ? 0u : 30000u);
    }
}

TEST_F(LogbookDataExchangeTest, SavesThePrintedLogbookAsPdf) {
    Store(Trip(1, PackDate(10, 1, 2014), 1000, 1100, "Büro"));
    const std::string path = Path("fahrtenbuch.pdf");
    AnswerFileDialog(path);
    OpenWindow(2014);
    Trigger("savePdfAction");
    EXPECT_EQ(asked_, (std::vector<std::string>{"Als PDF speichern > " + InHome("Fahrtenbuch 2014.pdf")}));
    EXPECT_EQ(Read(path).substr(0, 5), "%PDF-");
    EXPECT_TRUE(Notices().empty());

    AnswerFileDialog(Path("fehlt/fahrtenbuch.pdf"));
    OpenWindow(2014);
    Trigger("savePdfAction");
    ASSERT_EQ(Notices().size(), 1u);
    // Broken into lines that the notice window shows whole.
    EXPECT_EQ(Lines(Notices()[0]),
              (std::vector<std::string>{"", "Die Datei \"" + Path("fehlt/fahrtenbuch.pdf") + "\" kann nicht",
                                        "geschrieben werden.", ""}));

    // The disk fills up while the PDF is written: the PDF saved before stays as it was.
    const std::string saved = Read(path);
    constexpr rlim_t kRoom = 4096;
    ASSERT_GT(saved.size(), kRoom);
    AnswerFileDialog(path);
    OpenWindow(2014);
    {
        const kw::testing::FileSizeLimit full(kRoom);
        ASSERT_TRUE(full.Active());
        Trigger("savePdfAction");
    }
    ASSERT_EQ(Notices().size(), 2u);
    EXPECT_EQ(Lines(Notices()[1]), (std::vector<std::string>{"", "Die Datei \"" + path + "\" kann nicht",
                                                             "geschrieben werden.", ""}));
    EXPECT_EQ(Read(path), saved);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".pdf")),
              QStringList{QStringLiteral("fahrtenbuch.pdf")});
}

// The dialogs start in the documents folder, then where the user went last in the run; the names they
// suggest carry the vehicle's name, and the import names the vehicle that receives the trips.
TEST_F(LogbookDataExchangeTest, FileDialogsStartInTheDocumentsThenWhereTheUserWentLast) {
    const QString documents = QDir::home().filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    SetFixed(parameters_.VehicleName[0].data(), 15, "Passat Kombi");
    SetFixed(parameters_.VehicleName[2].data(), 15, "AB/CD: 12.");
    const std::string chosen = Path("ablage/liste.csv");
    ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("ablage"))));
    AnswerFileDialog(chosen);
    OpenWindow(2014);
    Trigger("exportCsvAction");
    AnswerFileDialog({}); // cancelled: the folder stays
    Trigger("savePdfAction");
    Trigger("importCsvAction");
    Click("vehicleButton2");
    Trigger("savePdfAction");
    Click("vehicleButton3");
    Trigger("importCsvAction");
    Trigger("exportCsvAction");
    const std::string docs = documents.toStdString();
    const std::string ablage = Path("ablage");
    EXPECT_EQ(asked_, (std::vector<std::string>{
                          "CSV exportieren > " + docs + "/Fahrtenbuch 2014 Passat Kombi.csv",
                          "Als PDF speichern > " + ablage + "/Fahrtenbuch 2014 Passat Kombi.pdf",
                          "CSV importieren für Passat Kombi < " + ablage,
                          "Als PDF speichern > " + ablage + "/Fahrtenbuch 2014.pdf",
                          "CSV importieren für AB/CD: 12. < " + ablage,
                          "CSV exportieren > " + ablage + "/Fahrtenbuch 2014 AB-CD- 12.csv",
                      }));

    // A new run without the documents folder starts at home.
    ASSERT_TRUE(QDir(documents).removeRecursively());
    asked_.clear();
    AnswerFileDialog({});
    OpenWindow(2014);
    Trigger("exportCsvAction");
    EXPECT_EQ(asked_,
              (std::vector<std::string>{"CSV exportieren > " + InHome("Fahrtenbuch 2014 AB-CD- 12.csv")}));
}

TEST_F(LogbookDataExchangeTest, RefusedWhileTheEntryFieldsHoldDataAndNothingOnCancel) {
    AnswerFileDialog({});
    OpenWindow(2014);
    for (const char* action : {"savePdfAction", "exportCsvAction", "importCsvAction"}) {
        Trigger(action);
    }
    EXPECT_EQ(asked_.size(), 3u);
    EXPECT_TRUE(Notices().empty()) << "a cancelled file choice does nothing";

    Type("startKmEdit", QStringLiteral("1500"));
    for (const char* action : {"savePdfAction", "exportCsvAction", "importCsvAction"}) {
        NoticeTestSeam::Reset();
        NoticeTestSeam::SetNextAnswers({});
        Trigger(action);
        ASSERT_EQ(Notices().size(), 1u) << action;
        EXPECT_EQ(Notices()[0].lines[1],
                  QStringLiteral("Zum Wechsel müssen die Datensatz-Eingabefelder leer sein."));
        EXPECT_EQ(Notices()[0].lines[2],
                  QStringLiteral("Bitte die Eingabefelder entweder löschen oder bestätigen."));
    }
    EXPECT_EQ(asked_.size(), 3u) << "no file is asked for";
    EXPECT_EQ(Field("startKmEdit")->text(), QStringLiteral("1500"));
}

} // namespace
} // namespace kw::test
